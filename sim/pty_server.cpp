/*
 * Serves a responder on a pseudo-terminal, optionally reachable through a symbolic link. open()
 * must come first: it creates the stop pipe, log, wire, terminal and link, and routes answers into
 * the wire. serve() then loops on one thread, reading requests from the master, advancing
 * simulated time, writing bytes that are due and playing out a pulled and reconnected cable.
 * requestStop() ends the loop through the pipe. mutex_ covers only the slave name and the
 * counters, which the accessors copy out.
 */
#include "sim/pty_server.h"

#include "sim/posix_wait.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// readlink() does not terminate its result, so the returned length sets the end. An empty string
// means the link could not be read.
QString readLinkTarget(const QByteArray& path)
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.constData(), buf, sizeof buf - 1);
    if (n < 0)
        return {};
    return QFile::decodeName(QByteArray(buf, int(n)));
}

} // namespace

PtyServer::PtyServer(Responder& responder, PtyOptions options) : responder_(responder), options_(std::move(options)) {}

// The sink captures `this`, so it goes first. removeLink() comes before closePty() because it
// compares the link's target with the slave name, which closePty() clears.
PtyServer::~PtyServer()
{
    responder_.setAnswerSink({});
    removeLink();
    closePty();
    closeFd(stopPipe_[0]);
    closeFd(stopPipe_[1]);
}

void PtyServer::event(const QString& line)
{
    if (events_)
        events_(line);
}

bool PtyServer::openPty(QString* error)
{
    int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m < 0) {
        *error = errnoText("posix_openpt");
        return false;
    }
    char name[128];
    if (::grantpt(m) != 0 || ::unlockpt(m) != 0 || ::ptsname_r(m, name, sizeof name) != 0) {
        *error = errnoText("preparing the pseudo-terminal");
        ::close(m);
        return false;
    }
    // The slave stays open here for as long as the terminal exists; without it, the master would
    // report a hang-up whenever the console closes the port.
    int s = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s < 0) {
        *error = errnoText("opening the pseudo-terminal's slave");
        ::close(m);
        return false;
    }
    // Raw bytes both ways: no echo, no line editing, no CR/LF translation; the console sets its own
    // parameters when it opens the port, but until then nothing may be altered or echoed.
    termios t{};
    if (::tcgetattr(s, &t) == 0) {
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, B38400);
        ::cfsetospeed(&t, B38400);
        ::tcsetattr(s, TCSANOW, &t);
    }
    // With a non-blocking master, writeOut() gives up on a full queue and the read loop in serve()
    // ends at EAGAIN; otherwise either could stall simulated time.
    const int flags = ::fcntl(m, F_GETFL);
    ::fcntl(m, F_SETFL, flags | O_NONBLOCK);
    master_ = m;
    slave_ = s;
    connected_ = true;
    std::lock_guard<std::mutex> lock(mutex_);
    slaveName_ = QString::fromLocal8Bit(name);
    return true;
}

void PtyServer::closePty()
{
    closeFd(master_);
    closeFd(slave_);
    connected_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    slaveName_.clear();
}

bool PtyServer::makeLink(QString* error)
{
    if (options_.linkPath.isEmpty())
        return true;
    const QByteArray path = QFile::encodeName(options_.linkPath);
    // lstat() looks at the link itself, so a dangling one left by an earlier run counts as
    // replaceable.
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        *error = QStringLiteral("%1 exists and is not a symbolic link; not replacing it").arg(options_.linkPath);
        return false;
    }
    // Made beside the final name and renamed over it, so the path never points nowhere while replaced.
    const QByteArray tmp = path + ".cvm-sim-" + QByteArray::number(qint64(::getpid()));
    // A leftover from a process that had the same id would make symlink() fail with EEXIST.
    if (::lstat(tmp.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            *error = QStringLiteral("%1 exists and is not a symbolic link").arg(QFile::decodeName(tmp));
            return false;
        }
        ::unlink(tmp.constData());
    }
    const QByteArray target = QFile::encodeName(slaveName());
    if (::symlink(target.constData(), tmp.constData()) != 0) {
        *error = errnoText("creating the link") + QStringLiteral(" (%1)").arg(options_.linkPath);
        return false;
    }
    if (::rename(tmp.constData(), path.constData()) != 0) {
        *error = errnoText("creating the link") + QStringLiteral(" (%1)").arg(options_.linkPath);
        ::unlink(tmp.constData());
        return false;
    }
    // Set only once the link is in place, so removeLink() does nothing after a failed attempt.
    linked_ = true;
    return true;
}

void PtyServer::removeLink()
{
    if (!linked_)
        return;
    linked_ = false;
    // Another simulator may have taken the path over since; its link is not ours to remove.
    const QByteArray path = QFile::encodeName(options_.linkPath);
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode) && readLinkTarget(path) == slaveName())
        ::unlink(path.constData());
}

bool PtyServer::open(QString* error)
{
    QString dummy;
    QString& err = error ? *error : dummy;
    // The pipe is made once and kept if open() is called again.
    if (stopPipe_[0] < 0 && ::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        err = errnoText("pipe");
        return false;
    }
    const auto start = SteadyClock::now();
    if (!options_.link.logPath.isEmpty() && !log_.open(options_.link.logPath, start, &err))
        return false;
    wire_ = std::make_unique<Wire>(options_.link, log_.isOpen() ? &log_ : nullptr);
    if (!openPty(&err))
        return false;
    if (!makeLink(&err)) {
        closePty();
        return false;
    }
    responder_.setAnswerSink([this](const Exchange& e) {
        // A unit talking into a pulled cable reaches nobody.
        if (connected_)
            wire_->onExchange(e, SteadyClock::now());
    });
    return true;
}

void PtyServer::requestStop()
{
    if (stopPipe_[1] >= 0) {
        const char c = 's';
        // The byte stays in the pipe, so a request made between open() and serve() is not lost:
        // the first poll sees it.
        const ssize_t r = ::write(stopPipe_[1], &c, 1);
        (void)r; // a full pipe already holds a stop request
    }
}

QString PtyServer::slaveName() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return slaveName_;
}

FaultStats PtyServer::faultStats() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stats_;
}

// "ready" comes last, when the device and any link already exist, so a reader can wait for it and
// then connect.
void PtyServer::announce()
{
    event(QStringLiteral("device ") + slaveName());
    if (linked_)
        event(QStringLiteral("link ") + options_.linkPath);
    event(QStringLiteral("ready"));
}

void PtyServer::writeOut(const std::vector<uint8_t>& bytes)
{
    size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + off, bytes.size() - off);
        if (n > 0) {
            off += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The slave's input queue is full (nobody reads): like a line with no listener, the bytes are lost.
        return;
    }
}

// Blocks until a stop is requested (returns 0) or something fails (returns 1 with a message in
// `error`).
int PtyServer::serve(QString* error)
{
    QString dummy;
    QString& err = error ? *error : dummy;
    if (!wire_ || stopPipe_[0] < 0) {
        err = QStringLiteral("the pseudo-terminal is not open");
        return 1;
    }
    using std::chrono::milliseconds;
    // Stands for "not planned": as the largest time point it loses every std::min and no `now`
    // reaches it, so the loop needs no extra flags.
    constexpr auto never = SteadyClock::time_point::max();
    const auto start = SteadyClock::now();
    SimulationTicker ticker(responder_, options_.link.tickMs, start);
    auto pullAt = options_.pullCableAfterMs >= 0 ? start + milliseconds(options_.pullCableAfterMs) : never;
    auto reconnectAt = never;
    if (connected_)
        announce();

    int rc = 0;
    std::vector<uint8_t> in(4096);
    for (;;) {
        auto now = SteadyClock::now();
        if (connected_ && now >= pullAt) {
            // The link has to go while slaveName_ still holds the name it points to; closePty()
            // empties it.
            removeLink();
            closePty();
            wire_->clear();
            pullAt = never;
            // Counted from the moment of the pull: pulled at 1000 ms with a reconnect delay of
            // 500, the cable is back at about 1500 ms. Without a delay it stays out.
            reconnectAt = options_.reconnectAfterMs >= 0 ? now + milliseconds(options_.reconnectAfterMs) : never;
            event(QStringLiteral("cable pulled"));
        }
        if (!connected_ && now >= reconnectAt) {
            reconnectAt = never;
            // The new terminal may have another slave name, so the link is made again and the
            // device announced again.
            if (!openPty(&err) || !makeLink(&err)) {
                rc = 1;
                break;
            }
            announce();
        }
        ticker.advanceIfDue(now);
        if (connected_) {
            const std::vector<uint8_t> out = wire_->takeDue(now);
            if (!out.empty())
                writeOut(out);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stats_ = wire_->faultStats();
        }

        auto wake = std::min({ticker.nextDue(), pullAt, reconnectAt});
        if (connected_) {
            if (auto due = wire_->nextDue())
                wake = std::min(wake, *due);
        }
        pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {master_, POLLIN, 0}};
        // While the cable is out master_ is -1, so only the stop pipe is polled.
        const nfds_t nfds = connected_ ? 2 : 1;
        // Reads the clock afresh because the work above took time. A moment already past gives a
        // zero timeout, and a distant one is capped at 60 s, after which the loop simply goes
        // round again.
        const timespec timeout = untilPrecise(SteadyClock::now(), wake);
        const int pr = ::ppoll(fds, nfds, &timeout, nullptr);
        if (pr < 0) {
            // Typically the stop signal itself: its handler has written to the pipe, so the next
            // poll returns at once.
            if (errno == EINTR)
                continue;
            err = errnoText("poll");
            rc = 1;
            break;
        }
        if (fds[0].revents & POLLIN)
            break;
        if (connected_ && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[1].revents & POLLIN)) {
            // Cannot happen while the slave is held open; stop rather than spin on it.
            err = QStringLiteral("the pseudo-terminal hung up");
            rc = 1;
            break;
        }
        if (connected_ && (fds[1].revents & POLLIN)) {
            // Reads on until the master is empty, feeding pieces of up to 4096 bytes in the order
            // they arrived.
            for (;;) {
                const ssize_t n = ::read(master_, in.data(), in.size());
                if (n > 0) {
                    responder_.feed(in.data(), size_t(n));
                    if (!connected_)
                        break;
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                break; // EAGAIN: drained
            }
        }
    }
    // Every way out of the loop passes here, so the link goes on errors too. The descriptors stay
    // open until the destructor.
    removeLink();
    event(QStringLiteral("stopped"));
    return rc;
}

} // namespace sim
