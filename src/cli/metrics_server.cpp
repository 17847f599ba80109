/*
 * Serves one text over HTTP while limiting what each client can take up. GuardedTcpServer accepts
 * the sockets, applies the limits and queues the accepted ones for QHttpServer, which parses the
 * request and calls the text source for each GET of the metrics path. Everything runs in the event
 * loop of the owning thread, so requests are answered only while that loop runs. listen() has to
 * succeed before anything is served.
 */
#include "cli/metrics_server.h"

#include "base/host_port.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace cvm::cli {

// Hands QHttpServer only sockets it may keep for a bounded time and a bounded number of bytes.
class GuardedTcpServer : public QTcpServer {
public:
    GuardedTcpServer(MetricsServerLimits limits, QObject* parent) : QTcpServer(parent), limits_(limits) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The descriptor is adopted even for a connection over the limit, because the socket
        // object is what closes it.
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        if (open_ >= limits_.maxConnections) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        ++open_;
        // The count falls when the socket object is destroyed, whichever way the connection ended.
        // Refused sockets return above without this handler and were never counted, so the two
        // stay balanced.
        connect(socket, &QObject::destroyed, this, [this] { --open_; });
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        // Connected before the HTTP server's own handler, so this sees each chunk before it is taken.
        auto received = std::make_shared<qint64>(0);
        connect(socket, &QIODevice::readyRead, socket, [socket, received, max = limits_.maxRequestBytes] {
            *received += socket->bytesAvailable();
            if (*received > max)
                socket->abort();
        });
        // The lifetime runs from the accept and is not renewed by traffic. The socket is the
        // timer's context, so nothing fires once it is deleted.
        QTimer::singleShot(limits_.connectionLifetimeMs, socket, [socket] { socket->abort(); });
        // Overriding incomingConnection() replaces the base class's queueing, so the socket must
        // be queued and announced here or the HTTP server would not learn of it.
        addPendingConnection(socket);
        Q_EMIT newConnection();
    }

private:
    MetricsServerLimits limits_;
    int open_ = 0;
};

MetricsServer::MetricsServer(TextSource metrics, MetricsServerLimits limits)
    : metrics_(std::move(metrics)), http_(std::make_unique<QHttpServer>())
{
    tcp_ = new GuardedTcpServer(limits, http_.get());
    // The text is made anew for each request. metrics_ is declared before http_ and so outlives
    // it, which keeps the captured `this` usable.
    http_->route(QStringLiteral("/metrics"), QHttpServerRequest::Method::Get, [this] {
        QHttpServerResponse r("text/plain; version=0.0.4; charset=utf-8", metrics_());
        return r;
    });
}

// Defined here because unique_ptr needs the complete QHttpServer, which the header only declares.
MetricsServer::~MetricsServer() = default;

quint16 MetricsServer::listen(const QHostAddress& address, quint16 port, QString* error)
{
    if (!tcp_->listen(address, port)) {
        if (error)
            *error =
                QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(tcp_->errorString());
        return 0;
    }
    // bind() takes a server that is already listening, hence the order. The returned port is the
    // real one when 0 was asked for.
    http_->bind(tcp_);
    return tcp_->serverPort();
}

bool parseMetricsAddress(const QString& text, QHostAddress* address, quint16* port, QString* error)
{
    const auto hp = parseHostPort(text, QStringLiteral("127.0.0.1"), error);
    if (!hp)
        return false;
    QHostAddress a;
    // "localhost" is mapped by hand, since setAddress() reads only numeric addresses and does no
    // name look-up.
    if (hp->host == QLatin1String("localhost")) {
        a = QHostAddress(QHostAddress::LocalHost);
    } else if (!a.setAddress(hp->host)) {
        *error = QStringLiteral("\"%1\" is not an IP address").arg(hp->host);
        return false;
    }
    *address = a;
    *port = hp->port;
    return true;
}

} // namespace cvm::cli
