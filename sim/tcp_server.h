#pragma once
// Serves a simulated system over TCP as a serial device server in raw-socket mode does: the bytes of one
// connection are the unit's line. One connection at a time (a second one is closed at once, as such a
// server refuses a port in use); when it ends, the next client may connect. One thread: poll() on the
// listening socket, the connection and a stop pipe, with time-outs for the simulation tick and paced output.
//
// A pulled cable drops the connection and stops listening (a network outage); reconnecting listens again
// on the same address.

#include "sim/exchange_log.h"
#include "sim/link_options.h"
#include "sim/responder.h"
#include "sim/wire.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace sim {

struct TcpOptions {
    LinkOptions link;
    QString host = QStringLiteral("127.0.0.1"); // loopback unless another address is asked for
    quint16 port = 0;                           // 0: any free port (printed as "listen HOST:PORT")
    int pullCableAfterMs = -1;
    int reconnectAfterMs = -1;
};

// "HOST:PORT", "[IPV6]:PORT" or ":PORT"/"PORT" (loopback) into `o`; false with a message.
bool parseListenAddress(const QString& text, TcpOptions* o, QString* error);

class TcpServer {
public:
    // Status lines: "listen HOST:PORT", "ready", "client connected", "client gone", "cable pulled",
    // "stopped". Called on the serving thread.
    using EventSink = std::function<void(const QString& line)>;

    TcpServer(Responder& responder, TcpOptions options);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    void setEventSink(EventSink sink) { events_ = std::move(sink); }
    bool open(QString* error);
    int serve(QString* error);
    void requestStop();
    quint16 port() const { return boundPort_; }

private:
    bool listenOn(QString* error);
    void stopListening();
    void dropClient(const char* why);
    void writeOut(const std::vector<uint8_t>& bytes);
    void event(const QString& line);

    Responder& responder_;
    TcpOptions options_;
    EventSink events_;
    ExchangeLog log_;
    std::unique_ptr<Wire> wire_;
    int listen_ = -1;
    int client_ = -1;
    int stopPipe_[2] = {-1, -1};
    quint16 boundPort_ = 0;
};

} // namespace sim
