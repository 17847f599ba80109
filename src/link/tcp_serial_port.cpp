/*
 * Carries the line's bytes over a TCP socket and calls the data-received handler from a thread of
 * its own. open() resolves the name, connects and starts portThreadLoop(), which polls the socket
 * together with a wake-up pipe; when peek() sees data, the handler runs and fetches it through
 * read() and waitForData(). m_ guards the open, stopping and handler state, while fd_, lost_ and
 * consumed_ are atomics read without it. close() and setDataReceivedHandler() change the guarded
 * state and write to the pipe, so that a blocked poll returns and the state is read again. Once
 * lost_ is set it stays set until close() and a new open().
 */
#include "link/tcp_serial_port.h"

#include "link/tcp_address.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cvm {

namespace {

QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// Whatever is not a permission or bad-socket error counts as Io, including ETIMEDOUT from a
// connection attempt; PortError::Timeout comes only from write().
PortResult fromErrno(int e, const QString& where)
{
    PortError kind = PortError::Io;
    if (e == EACCES || e == EPERM)
        kind = PortError::Access;
    else if (e == EBADF || e == ENOTCONN)
        kind = PortError::InvalidOperation;
    return PortResult::failure(kind, QStringLiteral("%1 (%2)").arg(errnoText(e), where));
}

PortResult closedPort()
{
    return PortResult::failure(PortError::InvalidOperation, portErrorText(PortError::InvalidOperation));
}

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Connects one resolved address within the time-out; the socket on success, -1 with errno set otherwise.
int connectWithin(const addrinfo* ai, int timeoutMs)
{
    // The socket is non-blocking so that connect() returns at once and the poll below can limit
    // the wait.
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0)
        return -1;
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0 && errno != EINPROGRESS) {
        // close() may overwrite errno, so the cause is saved first and put back for the caller.
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int rc;
    do {
        // A signal starts the poll again with the full time-out, not with what was left of it.
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    int soError = 0;
    socklen_t len = sizeof soError;
    // A writable socket means only that the attempt has ended; SO_ERROR tells whether it
    // succeeded. A refused connection, for instance, gives rc 1 and soError ECONNREFUSED.
    if (rc <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
        // Three sources for the cause: poll returning 0 is the time-out, a pending socket error
        // comes next, and errno covers a failed poll or getsockopt.
        const int e = rc == 0 ? ETIMEDOUT : (soError != 0 ? soError : errno);
        ::close(fd);
        errno = e;
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    return fd;
}

} // namespace

TcpSerialPort::TcpSerialPort()
{
    // Both pipe ends are non-blocking: wake() must not stall on a full pipe, and drainWake()
    // relies on the read failing once the pipe is empty. If the pipe cannot be made, the
    // descriptors stay -1 and open() refuses.
    int p[2];
    if (::pipe2(p, O_NONBLOCK | O_CLOEXEC) == 0) {
        wakeRead_ = p[0];
        wakeWrite_ = p[1];
    }
}

TcpSerialPort::~TcpSerialPort()
{
    // The port thread polls the pipe, so it has to be stopped before the pipe's ends are closed.
    close();
    if (wakeRead_ >= 0)
        ::close(wakeRead_);
    if (wakeWrite_ >= 0)
        ::close(wakeWrite_);
}

void TcpSerialPort::wake()
{
    if (wakeWrite_ >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t w = ::write(wakeWrite_, &c, 1); // a full pipe already wakes
    }
}

void TcpSerialPort::drainWake()
{
    // Takes every pending byte, so several wake-ups can merge into one. A wake-up therefore
    // carries no meaning of its own, and whoever drains it must look at the state again.
    char buf[64];
    while (wakeRead_ >= 0 && ::read(wakeRead_, buf, sizeof buf) > 0) {
    }
}

PortResult TcpSerialPort::open(const QString& name)
{
    std::unique_lock lk(m_);
    if (open_)
        return PortResult::failure(PortError::InvalidOperation, QStringLiteral("The port is already open."));
    if (wakeRead_ < 0)
        return PortResult::failure(PortError::Io, QStringLiteral("No wake-up channel for the port thread."));
    QString why;
    const auto address = parseTcpAddress(name, &why);
    if (!address)
        return PortResult::failure(PortError::OtherArgument, why);

    addrinfo hints{};
    // Either address family is accepted, and AI_ADDRCONFIG leaves out families for which this
    // machine has no address configured.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    const QByteArray host = address->host.toUtf8();
    const QByteArray service = QByteArray::number(address->port);
    const int gai = ::getaddrinfo(host.constData(), service.constData(), &hints, &list);
    if (gai != 0)
        return PortResult::failure(
            PortError::OtherArgument,
            QStringLiteral("%1: %2").arg(address->host, QString::fromLocal8Bit(gai_strerror(gai))));
    int fd = -1;
    // Stands in if the list holds no address to try; otherwise the error of the last attempt is
    // reported.
    int lastErrno = ECONNREFUSED;
    // Addresses are tried in the resolver's order until one connects. Each has its own time-out,
    // so two silent addresses take up to 2 x 3000 ms.
    for (const addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next) {
        fd = connectWithin(ai, kConnectTimeoutMs);
        if (fd < 0)
            lastErrno = errno;
    }
    ::freeaddrinfo(list);
    if (fd < 0)
        return fromErrno(lastErrno, address->toString());

    // Wake-ups left from an earlier close() or handler change mean nothing to the new thread.
    drainWake();
    fd_ = fd;
    name_ = name;
    open_ = true;
    stopping_ = false;
    lost_ = false;
    // m_ is still held here, so the new thread stops at its first lock until open() returns and by
    // then sees the id and flags in place.
    thread_ = std::thread([this] { portThreadLoop(); });
    portThreadId_ = thread_.get_id();
    return PortResult::success();
}

void TcpSerialPort::close()
{
    // The thread object is moved out under the lock but joined outside it, because the port thread
    // needs m_ to notice the stop and to finish a running handler.
    std::thread t;
    {
        std::lock_guard lk(m_);
        if (!open_)
            return;
        open_ = false;
        stopping_ = true;
        t = std::move(thread_);
    }
    wake();
    if (t.joinable()) {
        if (t.get_id() == std::this_thread::get_id())
            t.detach(); // closed from the handler itself: the loop ends when the handler returns
        else
            t.join();
    }
    // The descriptor is closed only after the join. Closed earlier, its number could be given to
    // another file while the port thread was still polling or reading it.
    const int fd = fd_.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    std::lock_guard lk(m_);
    stopping_ = false;
    stateCv_.notify_all();
}

bool TcpSerialPort::isOpen() const
{
    std::lock_guard lk(m_);
    return open_;
}

QString TcpSerialPort::name() const
{
    std::lock_guard lk(m_);
    return name_;
}

TcpSerialPort::Peek TcpSerialPort::peek() const
{
    const int fd = fd_.load();
    if (fd < 0)
        return Peek::Closed;
    // MSG_PEEK leaves the byte in the socket's queue, so looking takes nothing away from a later
    // read(). Errors other than an interruption or an empty queue count as closed.
    char c;
    for (;;) {
        const ssize_t r = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (r > 0)
            return Peek::Data;
        if (r == 0)
            return Peek::Closed; // an orderly close by the far end
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? Peek::Nothing : Peek::Closed;
    }
}

PortResult TcpSerialPort::write(const uint8_t* data, size_t n)
{
    if (data == nullptr && n > 0)
        return PortResult::failure(PortError::NullArgument, portErrorText(PortError::NullArgument));
    // The descriptor is used below without the lock, which rests on write() and close() being
    // called from the same thread.
    const int fd = fd_.load();
    if (fd < 0 || !isOpen())
        return closedPort();
    if (lost_)
        return PortResult::failure(PortError::Io, QStringLiteral("The connection was closed by the far end."));
    // One deadline covers the whole buffer, not each send. If the first part took 300 ms, the rest
    // has 700 ms; after a time-out, part of the data may already have gone out.
    const qint64 deadline = steadyMs() + kWriteTimeoutMs;
    size_t off = 0;
    while (off < n) {
        // Without MSG_NOSIGNAL, sending on a connection the far end has dropped would raise
        // SIGPIPE, which ends the process by default.
        const ssize_t w = ::send(fd, data + off, n - off, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            off += size_t(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            const int e = errno;
            lost_ = true;
            return fromErrno(e, name());
        }
        const qint64 remaining = deadline - steadyMs();
        if (remaining <= 0)
            return PortResult::failure(PortError::Timeout, portErrorText(PortError::Timeout));
        pollfd p{fd, POLLOUT, 0};
        // A poll that times out or is interrupted falls through to one more send attempt before
        // the deadline is tested again.
        if (::poll(&p, 1, int(remaining)) < 0 && errno != EINTR)
            return fromErrno(errno, name());
    }
    return PortResult::success();
}

PortResult TcpSerialPort::discardInput()
{
    const int fd = fd_.load();
    if (fd < 0 || !isOpen())
        return closedPort();
    if (lost_)
        return PortResult::failure(PortError::Io, QStringLiteral("The connection was closed by the far end."));
    uint8_t buf[512];
    // Reads until the socket reports nothing left. Bytes thrown away count in consumed_ as well,
    // so to runHandler() a discard is progress just like a read.
    for (;;) {
        const ssize_t r = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (r > 0) {
            consumed_ += size_t(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0) {
            lost_ = true;
            return PortResult::failure(PortError::Io, QStringLiteral("The connection was closed by the far end."));
        }
        return errno == EAGAIN || errno == EWOULDBLOCK ? PortResult::success() : fromErrno(errno, name());
    }
}

PortResult TcpSerialPort::discardOutput()
{
    // Nothing is dropped here; the call only reports whether the connection is still usable.
    if (fd_.load() < 0 || !isOpen())
        return closedPort();
    return lost_ ? PortResult::failure(PortError::Io, QStringLiteral("The connection was closed by the far end."))
                 : PortResult::success();
}

PortResult TcpSerialPort::bytesToRead(size_t& n)
{
    // Set before the checks, so a failure leaves the caller with 0 and not an old count.
    n = 0;
    const int fd = fd_.load();
    if (fd < 0)
        return closedPort();
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) != 0)
        return fromErrno(errno, name());
    n = waiting > 0 ? size_t(waiting) : 0;
    return PortResult::success();
}

PortResult TcpSerialPort::read(uint8_t* buf, size_t max, size_t& got)
{
    got = 0;
    if (buf == nullptr && max > 0)
        return PortResult::failure(PortError::NullArgument, portErrorText(PortError::NullArgument));
    const int fd = fd_.load();
    if (fd < 0)
        return closedPort();
    // Has to come before recv(): with a length of 0 it can return 0, which the loop below would
    // take for a close by the far end.
    if (max == 0)
        return PortResult::success();
    for (;;) {
        const ssize_t r = ::recv(fd, buf, max, MSG_DONTWAIT);
        if (r > 0) {
            got = size_t(r);
            consumed_ += got;
            return PortResult::success();
        }
        // The end of the stream is reported as success with nothing read; lost_ carries the news
        // to the next write() or discard.
        if (r == 0) {
            lost_ = true;
            return PortResult::success();
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return PortResult::success();
        return fromErrno(errno, name());
    }
}

bool TcpSerialPort::waitForData(int ms, Clock& clock)
{
    // The epoch noted here shows whether the handler was replaced during the wait. If so, the wait
    // ends early and the thread returns to its loop.
    unsigned epoch;
    {
        std::lock_guard lk(m_);
        epoch = handlerEpoch_;
    }
    // A negative time counts as 0, which still gives one look at the socket.
    const qint64 deadline = clock.nowMs() + std::max(ms, 0);
    for (;;) {
        const Peek state = peek();
        if (state == Peek::Data)
            return true;
        if (state == Peek::Closed)
            lost_ = true;
        {
            std::lock_guard lk(m_);
            if (!open_ || stopping_ || epoch != handlerEpoch_ || lost_)
                return false;
        }
        const qint64 remaining = deadline - clock.nowMs();
        if (remaining <= 0)
            return false;
        pollfd p[2] = {{fd_.load(), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // Polling runs in real time while the deadline is on the caller's clock, so each round
        // works out the remainder anew. The cap keeps the value within int.
        const int rc = ::poll(p, 2, int(std::min<qint64>(remaining, 1 << 30)));
        if (rc < 0 && errno != EINTR)
            return false;
        if (rc > 0 && (p[1].revents & POLLIN))
            drainWake(); // only the port thread waits here; its loop re-checks the state
    }
}

void TcpSerialPort::setDataReceivedHandler(DataReceivedHandler h)
{
    std::unique_lock lk(m_);
    handler_ = std::move(h);
    ++handlerEpoch_;
    wake();
    // The port thread is exempt, since a handler that replaces itself would wait for its own call
    // to end. The wait releases m_, which runHandler() needs to clear running_.
    if (std::this_thread::get_id() != portThreadId_)
        stateCv_.wait(lk, [this] { return !running_; });
}

void TcpSerialPort::runHandler(const DataReceivedHandler& h)
{
    // Only the difference is used, so the count need not start from zero with each connection.
    const auto consumedBefore = consumed_.load();
    {
        std::lock_guard lk(m_);
        if (stopping_ || !open_)
            return;
        running_ = true;
    }
    try {
        h();
    } catch (...) {
        // A handler must not take the port thread down with it.
    }
    {
        std::lock_guard lk(m_);
        running_ = false;
        stateCv_.notify_all();
    }
    // A call that took nothing is not repeated at once: no spinning on an error.
    if (consumed_.load() == consumedBefore) {
        // Unread bytes keep the socket readable, so the loop would call the handler again
        // immediately. The pause lasts at most 100 ms and ends early on a wake-up.
        pollfd w{wakeRead_, POLLIN, 0};
        if (::poll(&w, 1, 100) > 0)
            drainWake();
    }
}

void TcpSerialPort::portThreadLoop()
{
    for (;;) {
        DataReceivedHandler h;
        {
            std::lock_guard lk(m_);
            if (stopping_ || !open_)
                return;
            // A copy, so the call runs without m_ held and the handler is free to use methods that
            // lock it.
            h = handler_;
        }
        const bool watch = h && !lost_;
        // poll() ignores a descriptor of -1. With no handler set or the line lost, only the pipe
        // can end the wait; watching a closed connection would return at once every time.
        pollfd p[2] = {{wakeRead_, POLLIN, 0}, {watch ? fd_.load() : -1, POLLIN, 0}};
        const int rc = ::poll(p, 2, -1);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            std::unique_lock lk(m_); // nothing sensible left to poll: wait to be closed
            stateCv_.wait(lk, [this] { return stopping_ || !open_; });
            return;
        }
        if (p[0].revents & POLLIN)
            drainWake();
        // watch was worked out before the wait, so after a wake-up alone the loop goes round to
        // fetch the current handler.
        if (!watch || p[1].revents == 0)
            continue;
        switch (peek()) {
        case Peek::Data:
            runHandler(h);
            break;
        case Peek::Closed:
            lost_ = true; // stop watching; writes and discards report it, the polling cycle reopens
            break;
        case Peek::Nothing:
            break; // woken without data: not a close
        }
    }
}

} // namespace cvm
