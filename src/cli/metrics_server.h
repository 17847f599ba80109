#pragma once
// The HTTP side of `cvmctl serve`: GET /metrics answers the text the callback makes; every other request
// gets 404. Connections are bounded in number, in what they may send and in how long they may stay, so a
// client that connects and sends nothing (or far too much) cannot hold the server.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>

class QHttpServer;

namespace cvm::cli {

class GuardedTcpServer;

struct MetricsServerLimits {
    int maxConnections = 16;
    qint64 maxRequestBytes = 16 * 1024;
    int connectionLifetimeMs = 10000;
};

class MetricsServer {
public:
    using TextSource = std::function<QByteArray()>;

    explicit MetricsServer(TextSource metrics, MetricsServerLimits limits = {});
    ~MetricsServer();

    // Listens on `address`:`port` (0: a free port); the bound port, 0 with a message on failure.
    quint16 listen(const QHostAddress& address, quint16 port, QString* error);

private:
    TextSource metrics_;
    std::unique_ptr<QHttpServer> http_;
    GuardedTcpServer* tcp_ = nullptr; // owned by http_
};

// "HOST:PORT", "[IPV6]:PORT" or "PORT" (127.0.0.1); false with a message.
bool parseMetricsAddress(const QString& text, QHostAddress* address, quint16* port, QString* error);

} // namespace cvm::cli
