/*
 * Carries a simulated unit's line over one TCP connection from a single poll loop. open() must
 * come first: it makes the stop pipe, the optional log and the wire, starts listening and hooks
 * the responder's answers to the wire. serve() then feeds received bytes to the responder and
 * sends what the wire hands back as due. The same loop drives the simulation tick, the cable pull
 * and the reconnect, and ends on a byte in the stop pipe or on an error.
 */
#include "sim/tcp_server.h"

#include "sim/posix_wait.h"

#include "base/host_port.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <climits>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

// A failed parse leaves *o untouched; success changes only host and port.
bool parseListenAddress(const QString& text, TcpOptions* o, QString* error)
{
    const auto hp = cvm::parseHostPort(text, QStringLiteral("127.0.0.1"), error);
    if (!hp)
        return false;
    o->host = hp->host;
    o->port = hp->port;
    return true;
}

TcpServer::TcpServer(Responder& responder, TcpOptions options) : responder_(responder), options_(std::move(options)) {}

// The responder is held by reference and must outlive the server. The sink captures this, so it is
// removed before the members it uses go away.
TcpServer::~TcpServer()
{
    responder_.setAnswerSink({});
    closeFd(client_);
    closeFd(listen_);
    closeFd(stopPipe_[0]);
    closeFd(stopPipe_[1]);
}

// Calling an empty std::function would throw, so without a sink the line is dropped.
void TcpServer::event(const QString& line)
{
    if (events_)
        events_(line);
}

// Tries each address the host resolves to and keeps the first that binds and listens. With port 0
// the system picks a port, which getsockname reads back into boundPort_ for announcing and for
// listening again later.
bool TcpServer::listenOn(QString* error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const QByteArray host = options_.host.toUtf8();
    // After a pulled cable, listen again where the clients know us.
    const QByteArray service = QByteArray::number(boundPort_ ? boundPort_ : options_.port);
    if (const int gai = ::getaddrinfo(host.constData(), service.constData(), &hints, &list); gai != 0) {
        *error = QStringLiteral("%1: %2").arg(options_.host, QString::fromLocal8Bit(gai_strerror(gai)));
        return false;
    }
    int fd = -1;
    for (const addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        // A connection closed from this side can linger in TIME_WAIT; without SO_REUSEADDR the
        // bind after a cable pull could then fail with the address in use.
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // The message is built before closeFd because closing may change errno. The loop goes on
        // to the next address only if closeFd leaves fd negative.
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, 4) != 0) {
            *error = errnoText("listening") + QStringLiteral(" (%1:%2)").arg(options_.host).arg(QLatin1String(service));
            closeFd(fd);
        }
    }
    ::freeaddrinfo(list);
    if (fd < 0) {
        if (error->isEmpty())
            *error = QStringLiteral("no address to listen on for %1").arg(options_.host);
        return false;
    }
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        boundPort_ = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                                : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    }
    listen_ = fd;
    return true;
}

void TcpServer::stopListening()
{
    closeFd(listen_);
}

// Does nothing without a client, so callers need not check and "client gone" is reported once per
// connection. The wire outlives the connection and serves the next client too, hence the clear.
void TcpServer::dropClient(const char* why)
{
    if (client_ < 0)
        return;
    closeFd(client_);
    wire_->clear();
    event(QLatin1String(why));
}

bool TcpServer::open(QString* error)
{
    QString dummy;
    QString& err = error ? *error : dummy;
    if (stopPipe_[0] < 0 && ::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        err = errnoText("pipe");
        return false;
    }
    if (!options_.link.logPath.isEmpty() && !log_.open(options_.link.logPath, SteadyClock::now(), &err))
        return false;
    // The wire gets a pointer to log_, which is declared before wire_ and so is destroyed after
    // it.
    wire_ = std::make_unique<Wire>(options_.link, log_.isOpen() ? &log_ : nullptr);
    if (!listenOn(&err))
        return false;
    // Installed last, so an open() that failed earlier leaves no new sink in the responder.
    responder_.setAnswerSink([this](const Exchange& e) {
        // A unit talking with nobody connected reaches nobody.
        if (client_ >= 0)
            wire_->onExchange(e, SteadyClock::now());
    });
    return true;
}

// Wakes ppoll through the pipe. Nothing reads the byte back, so a stop requested between open()
// and serve() still takes effect at the first poll.
void TcpServer::requestStop()
{
    if (stopPipe_[1] >= 0) {
        const char c = 's';
        [[maybe_unused]] const ssize_t r = ::write(stopPipe_[1], &c, 1); // a full pipe already holds a stop
    }
}

// Sends everything or drops the client; a partial send moves off forward and tries again.
// MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end the
// process.
void TcpServer::writeOut(const std::vector<uint8_t>& bytes)
{
    size_t off = 0;
    while (off < bytes.size() && client_ >= 0) {
        const ssize_t n = ::send(client_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n > 0) {
            off += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Waits up to a second for room in the socket buffer. The serving thread does nothing
            // else meanwhile, so ticks and stop requests are held up too.
            pollfd p{client_, POLLOUT, 0};
            if (::poll(&p, 1, 1000) > 0)
                continue;
        }
        dropClient("client gone"); // the client stopped reading or went away
    }
}

// Blocks until a stop request (returns 0) or a failure (returns 1 with a message).
int TcpServer::serve(QString* error)
{
    QString dummy;
    QString& err = error ? *error : dummy;
    if (!wire_ || stopPipe_[0] < 0) {
        err = QStringLiteral("the server is not open");
        return 1;
    }
    using std::chrono::milliseconds;
    constexpr auto never = SteadyClock::time_point::max();
    const auto start = SteadyClock::now();
    SimulationTicker ticker(responder_, options_.link.tickMs, start);
    // With a pull after 2000 ms and a reconnect after 500, the line drops at 2.0 s and listens
    // again at about 2.5 s, since the second delay counts from the pull. A negative delay disables
    // its step; without a reconnect the loop runs on with nothing listening.
    auto pullAt = options_.pullCableAfterMs >= 0 ? start + milliseconds(options_.pullCableAfterMs) : never;
    auto reconnectAt = never;
    const auto announce = [this] {
        const QString h = options_.host.contains(u':') ? QStringLiteral("[%1]").arg(options_.host) : options_.host;
        event(QStringLiteral("listen %1:%2").arg(h).arg(boundPort_));
        event(QStringLiteral("ready"));
    };
    announce();

    int rc = 0;
    std::vector<uint8_t> in(4096);
    for (;;) {
        auto now = SteadyClock::now();
        if (listen_ >= 0 && now >= pullAt) {
            dropClient("client gone");
            stopListening();
            pullAt = never;
            reconnectAt = options_.reconnectAfterMs >= 0 ? now + milliseconds(options_.reconnectAfterMs) : never;
            event(QStringLiteral("cable pulled"));
        }
        if (listen_ < 0 && now >= reconnectAt) {
            reconnectAt = never;
            if (!listenOn(&err)) {
                rc = 1;
                break;
            }
            announce();
        }
        // The tick runs before the wire is asked for its next due time, so output it causes is
        // counted in the wake time below.
        ticker.advanceIfDue(now);
        if (client_ >= 0) {
            const std::vector<uint8_t> out = wire_->takeDue(now);
            if (!out.empty())
                writeOut(out);
        }

        auto wake = std::min({ticker.nextDue(), pullAt, reconnectAt});
        if (client_ >= 0) {
            if (auto due = wire_->nextDue())
                wake = std::min(wake, *due);
        }
        // poll skips negative descriptors and clears their revents, so the table needs no special
        // case while there is no client or the cable is pulled.
        pollfd fds[3] = {{stopPipe_[0], POLLIN, 0}, {listen_, POLLIN, 0}, {client_, POLLIN, 0}};
        const timespec timeout = untilPrecise(SteadyClock::now(), wake); // a paced line wakes to the microsecond
        const int pr = ::ppoll(fds, 3, &timeout, nullptr);
        if (pr < 0) {
            if (errno == EINTR)
                continue;
            err = errnoText("poll");
            rc = 1;
            break;
        }
        if (fds[0].revents & POLLIN)
            break;
        if (listen_ >= 0 && (fds[1].revents & POLLIN)) {
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            // A second caller is accepted just to be closed. Left in the backlog, it would keep
            // the listening socket readable and make the loop spin.
            if (fd >= 0 && client_ >= 0) {
                ::close(fd); // the line is in use
            } else if (fd >= 0) {
                // Without this, Nagle's algorithm could hold back small writes and upset the
                // pacing.
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                client_ = fd;
                event(QStringLiteral("client connected"));
            }
        }
        // A client accepted just above was not in the table during this poll, so its revents are 0
        // and it is first read on the next pass. Hang-up and error also go to recv, which tells
        // how the connection ended.
        if (client_ >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            // Reads until the socket would block. Answers produced by feed() are sent no earlier
            // than the next pass of the outer loop.
            for (;;) {
                const ssize_t n = ::recv(client_, in.data(), in.size(), 0);
                if (n > 0) {
                    responder_.feed(in.data(), size_t(n));
                    if (client_ < 0)
                        break;
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    break;
                dropClient("client gone"); // closed by the client, or reset
                break;
            }
        }
    }
    // Shared by the stop and error exits; either call is harmless if the pull has already closed
    // its descriptor.
    dropClient("client gone");
    stopListening();
    event(QStringLiteral("stopped"));
    return rc;
}

} // namespace sim
