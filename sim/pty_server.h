#pragma once
// Serves a simulated system on a pseudo-terminal, so that the console opens it like a serial port.
// One thread: poll() on the master and a stop pipe, with time-outs for the simulation tick and for paced
// output; nothing waits busily.
//
// A pulled cable closes the pseudo-terminal (the console's open port sees a hang-up, as with an unplugged
// USB adapter) and removes the link; reconnecting opens a new pseudo-terminal and points the same link at
// it, so that a console that re-opens the port by the link's path finds the unit again. The simulated
// system keeps running meanwhile; only its line is gone.

#include "sim/exchange_log.h"
#include "sim/link_options.h"
#include "sim/responder.h"
#include "sim/wire.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace sim {

struct PtyOptions {
    LinkOptions link;
    QString linkPath;          // a symbolic link to the slave's name, when not empty
    int pullCableAfterMs = -1; // < 0: never
    int reconnectAfterMs = -1; // after the pull; < 0: the cable stays out
};

class PtyServer {
public:
    // Status lines for a person or a driving script: "device NAME", "link PATH", "ready",
    // "cable pulled", "stopped". Called on the serving thread.
    using EventSink = std::function<void(const QString& line)>;

    PtyServer(Responder& responder, PtyOptions options);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    void setEventSink(EventSink sink) { events_ = std::move(sink); }

    // Opens the pseudo-terminal, the link and the log. False with a message on failure.
    bool open(QString* error);
    // Serves until requestStop(); 0 on a clean stop, 1 on a failure (message in `error`).
    int serve(QString* error);
    // Safe from a signal handler and from any thread.
    void requestStop();

    // The current slave device name (changes when the cable is reconnected); empty while pulled.
    QString slaveName() const;
    FaultStats faultStats() const;

private:
    bool openPty(QString* error);
    void closePty();
    bool makeLink(QString* error);
    void removeLink();
    void announce();
    void writeOut(const std::vector<uint8_t>& bytes);
    void event(const QString& line);

    Responder& responder_;
    PtyOptions options_;
    EventSink events_;
    ExchangeLog log_;
    std::unique_ptr<Wire> wire_;

    int master_ = -1;
    int slave_ = -1; // held open so that the master never sees a hang-up while no console is attached
    int stopPipe_[2] = {-1, -1};
    bool connected_ = false;
    bool linked_ = false;

    mutable std::mutex mutex_; // guards slaveName_ and stats_ for readers on other threads
    QString slaveName_;
    FaultStats stats_;
};

} // namespace sim
