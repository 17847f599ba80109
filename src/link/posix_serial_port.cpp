#include "link/posix_serial_port.h"

#include "link/port_holder.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace cvm {

namespace {

PortResult fromErrno(int e)
{
    PortError kind = PortError::Io;
    switch (e) {
    case EACCES:
    case EPERM:
    case EBUSY:
        kind = PortError::Access;
        break;
    case EBADF:
        kind = PortError::InvalidOperation;
        break;
    case EINVAL:
    case ENOTTY:
        kind = PortError::OtherArgument;
        break;
    case EFAULT:
        kind = PortError::NullArgument;
        break;
    default:
        break;
    }
    return PortResult::failure(kind, QString::fromLocal8Bit(std::strerror(e)));
}

// "The port X is in use by NAME (pid N)." when a process holding it can be found.
QString portInUseText(const QString& name)
{
    const QString holder = portHolder(name);
    if (holder.isEmpty())
        return QStringLiteral("The port %1 is in use by another program.").arg(name);
    return QStringLiteral("The port %1 is in use by %2.").arg(name, holder);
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

int waitingBytes(int fd)
{
    int n = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &n) != 0)
        return -1;
    return n;
}

} // namespace

PosixSerialPort::PosixSerialPort()
{
    int p[2];
    if (::pipe2(p, O_NONBLOCK | O_CLOEXEC) == 0) {
        wakeRead_ = p[0];
        wakeWrite_ = p[1];
    }
}

PosixSerialPort::~PosixSerialPort()
{
    close();
    if (wakeRead_ >= 0)
        ::close(wakeRead_);
    if (wakeWrite_ >= 0)
        ::close(wakeWrite_);
}

void PosixSerialPort::wake()
{
    if (wakeWrite_ >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t w = ::write(wakeWrite_, &c, 1); // a full pipe already wakes
    }
}

void PosixSerialPort::drainWake()
{
    char buf[64];
    while (wakeRead_ >= 0 && ::read(wakeRead_, buf, sizeof buf) > 0) {
    }
}

PortResult PosixSerialPort::openDevice(const QString& name, int& fdOut)
{
    const QByteArray path = name.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (e == EBUSY)
            return PortResult::failure(PortError::Access, portInUseText(name));
        return fromErrno(e);
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        const int e = errno;
        ::close(fd);
        return PortResult::failure(e == ENOTTY ? PortError::OtherArgument : fromErrno(e).error,
                                   QStringLiteral("%1 is not a serial port.").arg(name));
    }
    // Exclusive use, as a COM port is. TIOCEXCL does not stop a second root program (and some devices
    // refuse it), so an advisory lock as other serial programs take it comes first.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return PortResult::failure(PortError::Access, portInUseText(name));
    }
    ::ioctl(fd, TIOCEXCL);

    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    tio.c_cflag &= ~(CSIZE | CSTOPB);
    tio.c_cflag |= CS8 | CREAD | CLOCAL | PARENB | PARODD | CRTSCTS;
    // Check the parity of what comes in, and mark a damaged byte so the frame it is in can be refused.
    tio.c_iflag &= ~(IGNPAR | ISTRIP);
    tio.c_iflag |= INPCK | PARMRK;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // A pseudo-terminal may refuse hardware handshake or parity; the link works without them there.
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        tio.c_cflag &= ~CRTSCTS;
        if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
            tio.c_cflag &= ~(PARENB | PARODD);
            tio.c_iflag &= ~(INPCK | PARMRK);
            ::tcsetattr(fd, TCSANOW, &tio);
        }
    }
    // What the driver really holds: an adapter may accept the call and still drop a setting.
    termios got{};
    QStringList refused;
    if (::tcgetattr(fd, &got) != 0) {
        refused << QStringLiteral("all line settings (they cannot be read back)");
    } else {
        if (::cfgetispeed(&got) != B38400 || ::cfgetospeed(&got) != B38400)
            refused << QStringLiteral("38400 baud");
        if ((got.c_cflag & CSIZE) != CS8)
            refused << QStringLiteral("8 data bits");
        if ((got.c_cflag & (PARENB | PARODD)) != (PARENB | PARODD))
            refused << QStringLiteral("odd parity");
        if (got.c_cflag & CSTOPB)
            refused << QStringLiteral("1 stop bit");
        if (!(got.c_cflag & CRTSCTS))
            refused << QStringLiteral("RTS/CTS handshake");
    }
    flowControl_ = (got.c_cflag & CRTSCTS) != 0;
    parity_ = (got.c_cflag & (PARENB | PARODD)) == (PARENB | PARODD);
    marksParity_ = (got.c_iflag & PARMRK) != 0 && (got.c_iflag & INPCK) != 0;
    ::tcflush(fd, TCIOFLUSH);
    {
        std::lock_guard lk(m_);
        refused_ = refused;
    }
    fdOut = fd;
    return PortResult::success();
}

QStringList PosixSerialPort::refusedSettings() const
{
    std::lock_guard lk(m_);
    return refused_;
}

PortResult PosixSerialPort::open(const QString& name)
{
    {
        std::lock_guard lk(m_);
        if (open_)
            return PortResult::failure(PortError::InvalidOperation, QStringLiteral("The port is already open."));
    }
    if (name.isEmpty())
        return PortResult::failure(PortError::OtherArgument, QStringLiteral("The port name is empty."));
    if (wakeRead_ < 0)
        return PortResult::failure(PortError::Io, QStringLiteral("No wake-up channel for the port thread."));

    int fd = -1;
    if (PortResult r = openDevice(name, fd); !r.ok())
        return r;

    std::lock_guard lk(m_);
    drainWake();
    fd_ = fd;
    name_ = name;
    open_ = true;
    stopping_ = false;
    lost_ = false;
    markState_ = 0;
    emptyWakes_ = 0;
    inputErrors_ = 0;
    thread_ = std::thread([this] { portThreadLoop(); });
    portThreadId_ = thread_.get_id();
    return PortResult::success();
}

PortResult PosixSerialPort::recoverIfLost()
{
    const int fd = fd_.load();
    if (!lost_ && fd >= 0) {
        // A hang-up the port thread has not seen yet is found here, so the exchange fails at its start.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && waitingBytes(fd) <= 0)
            lost_ = true;
    }
    if (!lost_)
        return PortResult::success();
    QString name;
    {
        std::lock_guard lk(m_);
        name = name_;
    }
    int fresh = -1;
    // The old descriptor still holds the lock and the exclusive flag: let them go before opening again.
    const int old = fd_.exchange(-1);
    if (old >= 0) {
        ::ioctl(old, TIOCNXCL);
        ::close(old);
    }
    const PortResult r = openDevice(name, fresh);
    if (!r.ok())
        return PortResult::failure(PortError::Io, QStringLiteral("The line hung up (%1).").arg(r.text));
    pollfd p{fresh, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        ::close(fresh);
        return PortResult::failure(PortError::Io, QStringLiteral("The line hung up."));
    }
    fd_ = fresh;
    lost_ = false;
    wake();
    return PortResult::success();
}

void PosixSerialPort::close()
{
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
    const int fd = fd_.exchange(-1);
    if (fd >= 0) {
        ::ioctl(fd, TIOCNXCL); // a pseudo-terminal keeps the flag while its master lives
        ::close(fd);
    }
    std::lock_guard lk(m_);
    stopping_ = false;
    stateCv_.notify_all();
}

bool PosixSerialPort::isOpen() const
{
    std::lock_guard lk(m_);
    return open_;
}

QString PosixSerialPort::name() const
{
    std::lock_guard lk(m_);
    return name_;
}

PortResult PosixSerialPort::write(const uint8_t* data, size_t n)
{
    if (data == nullptr && n > 0)
        return PortResult::failure(PortError::NullArgument, portErrorText(PortError::NullArgument));
    const int fd = fd_.load();
    if (fd < 0 || !isOpen())
        return closedPort();
    const qint64 deadline = steadyMs() + kWriteTimeoutMs;
    size_t off = 0;
    while (off < n) {
        const ssize_t w = ::write(fd, data + off, n - off);
        if (w > 0) {
            off += size_t(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno != EAGAIN)
            return fromErrno(errno);
        const qint64 remaining = deadline - steadyMs();
        if (remaining <= 0)
            return PortResult::failure(PortError::Timeout, portErrorText(PortError::Timeout));
        pollfd p{fd, POLLOUT, 0};
        const int rc = ::poll(&p, 1, int(remaining));
        if (rc < 0 && errno != EINTR)
            return fromErrno(errno);
        if (rc > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return PortResult::failure(PortError::Io, QStringLiteral("The line is broken."));
    }
    return waitWritten(fd, int(std::max<qint64>(0, deadline - steadyMs())));
}

PortResult PosixSerialPort::waitWritten(int fd, int timeoutMs)
{
    // A write is finished when its bytes have left, so that a handshake that never lets them out shows
    // as a write time-out. There is no event for an empty output queue: wait in steps that grow.
    const qint64 deadline = steadyMs() + timeoutMs;
    // The first steps are short: a frame of a few bytes leaves in well under a millisecond at 38400 baud,
    // and every exchange waits here once.
    int stepUs = 100;
    for (;;) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            return PortResult::success();
        const qint64 remaining = deadline - steadyMs();
        if (remaining <= 0)
            return PortResult::failure(PortError::Timeout, portErrorText(PortError::Timeout));
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<qint64>(stepUs, remaining * 1000)));
        stepUs = std::min(stepUs * 2, 50'000);
    }
}

PortResult PosixSerialPort::discardInput()
{
    if (!isOpen())
        return closedPort();
    // Every exchange starts here, so a port that stopped reading is reopened before the next one.
    if (PortResult r = recoverIfLost(); !r.ok())
        return r;
    const int fd = fd_.load();
    if (fd < 0)
        return closedPort();
    return ::tcflush(fd, TCIFLUSH) == 0 ? PortResult::success() : fromErrno(errno);
}

PortResult PosixSerialPort::discardOutput()
{
    const int fd = fd_.load();
    if (fd < 0 || !isOpen())
        return closedPort();
    return ::tcflush(fd, TCOFLUSH) == 0 ? PortResult::success() : fromErrno(errno);
}

PortResult PosixSerialPort::bytesToRead(size_t& n)
{
    n = 0;
    const int fd = fd_.load();
    if (fd < 0)
        return closedPort();
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) != 0)
        return fromErrno(errno);
    n = waiting > 0 ? size_t(waiting) : 0;
    return PortResult::success();
}

PortResult PosixSerialPort::read(uint8_t* buf, size_t max, size_t& got)
{
    got = 0;
    if (buf == nullptr && max > 0)
        return PortResult::failure(PortError::NullArgument, portErrorText(PortError::NullArgument));
    const int fd = fd_.load();
    if (fd < 0)
        return closedPort();
    if (max == 0)
        return PortResult::success();
    for (;;) {
        const ssize_t r = ::read(fd, buf, max);
        if (r >= 0) {
            consumed_ += size_t(r);
            got = marksParity_ ? unmarkParity(buf, size_t(r)) : size_t(r);
            return PortResult::success();
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN)
            return PortResult::success();
        return fromErrno(errno);
    }
}

size_t PosixSerialPort::unmarkParity(uint8_t* buf, size_t n)
{
    // With PARMRK a damaged byte x arrives as 0xFF 0x00 x and a real 0xFF as 0xFF 0xFF; a sequence may be
    // split across reads, so its state is kept between them.
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = buf[i];
        switch (markState_) {
        case 0:
            if (b == 0xFF)
                markState_ = 1;
            else
                buf[out++] = b;
            break;
        case 1:
            if (b == 0xFF) {
                buf[out++] = 0xFF;
                markState_ = 0;
            } else if (b == 0x00) {
                markState_ = 2;
            } else {
                buf[out++] = 0xFF; // not a mark after all
                buf[out++] = b;
                markState_ = 0;
            }
            break;
        default:
            ++inputErrors_;
            buf[out++] = b; // kept, so the frame keeps its length; the engine refuses it
            markState_ = 0;
            break;
        }
    }
    return out;
}

bool PosixSerialPort::waitForData(int ms, Clock& clock)
{
    unsigned epoch;
    {
        std::lock_guard lk(m_);
        epoch = handlerEpoch_;
    }
    const qint64 deadline = clock.nowMs() + std::max(ms, 0);
    for (;;) {
        const int fd = fd_.load();
        if (waitingBytes(fd) > 0)
            return true;
        {
            std::lock_guard lk(m_);
            if (!open_ || stopping_ || epoch != handlerEpoch_ || fd < 0 || lost_)
                return false;
        }
        const qint64 remaining = deadline - clock.nowMs();
        if (remaining <= 0)
            return false;
        pollfd p[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int rc = ::poll(p, 2, int(std::min<qint64>(remaining, 1 << 30)));
        if (rc < 0 && errno != EINTR)
            return false;
        if (rc > 0 && (p[1].revents & POLLIN)) {
            // Only the port thread waits here, so it may take the wake-up; its loop re-checks the state.
            drainWake();
        }
        if (rc > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && waitingBytes(fd) <= 0) {
            lost_ = true;
            return false;
        }
    }
}

void PosixSerialPort::setDataReceivedHandler(DataReceivedHandler h)
{
    std::unique_lock lk(m_);
    handler_ = std::move(h);
    ++handlerEpoch_;
    wake();
    if (std::this_thread::get_id() != portThreadId_)
        stateCv_.wait(lk, [this] { return !running_; });
}

void PosixSerialPort::portThreadLoop()
{
    for (;;) {
        DataReceivedHandler h;
        {
            std::lock_guard lk(m_);
            if (stopping_ || !open_)
                return;
            h = handler_;
        }
        const int fd = fd_.load();
        const bool watch = h && !lost_;
        pollfd p[2] = {{wakeRead_, POLLIN, 0}, {watch ? fd : -1, POLLIN, 0}};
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
        if (!watch || p[1].revents == 0)
            continue;
        if (waitingBytes(fd) > 0) {
            emptyWakes_ = 0;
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
            // A call that took nothing (reading fails) is not repeated at once: no spinning on an error.
            if (consumed_.load() == consumedBefore) {
                pollfd w{wakeRead_, POLLIN, 0};
                if (::poll(&w, 1, 100) > 0)
                    drainWake();
            }
            continue;
        }
        if (p[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // The line hung up (the far end of a pseudo-terminal closed, a USB adapter was pulled). Stop
            // watching it, so that we do not spin; the next exchange reopens it or reports it gone.
            lost_ = true;
            continue;
        }
        // Readable without a byte: the sender's input flush took the bytes between the wake-up and the
        // count. That is no hang-up. Should a driver keep saying so, pause briefly instead of spinning.
        if (++emptyWakes_ >= 3) {
            pollfd w{wakeRead_, POLLIN, 0};
            if (::poll(&w, 1, 5) > 0)
                drainWake();
        }
    }
}

} // namespace cvm
