/*
 * Holds received bytes in a queue and hands them to a reader or to a handler running on the port's
 * own thread. Bytes enter through arriveLocked and leave through read, a discard, or opening and
 * closing. Callers of waitForData sleep on dataCv_, while the port thread and
 * setDataReceivedHandler sleep on stateCv_. One mutex, m_, guards the shared state; it is released
 * around the handler call, so a handler can itself call read.
 */
#include "link/buffered_port.h"

#include <algorithm>

namespace cvm {

// thread_ is the last member declared, so the mutex, the condition variables and the flags already
// exist when portThreadLoop starts using them.
BufferedPort::BufferedPort() : thread_([this] { portThreadLoop(); })
{
    std::lock_guard lk(m_);
    portThreadId_ = thread_.get_id();
}

BufferedPort::~BufferedPort()
{
    stopPortThread();
}

void BufferedPort::stopPortThread()
{
    {
        std::lock_guard lk(m_);
        // A repeated call ends here, so the join below is reached by one caller only.
        if (stopping_)
            return;
        stopping_ = true;
    }
    dataCv_.notify_all();
    stateCv_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

PortResult BufferedPort::open(const QString& name)
{
    std::lock_guard lk(m_);
    if (open_)
        return PortResult::failure(PortError::InvalidOperation, QStringLiteral("The port is already open."));
    if (PortResult r = injected(PortOp::Open); !r.ok())
        return r;
    name_ = name;
    open_ = true;
    input_.clear();
    return PortResult::success();
}

void BufferedPort::close()
{
    {
        std::lock_guard lk(m_);
        open_ = false;
        input_.clear();
    }
    // Wakes waitForData, which then finds open_ false and returns false. A handler call already in
    // progress is not waited for.
    dataCv_.notify_all();
    stateCv_.notify_all();
}

bool BufferedPort::isOpen() const
{
    std::lock_guard lk(m_);
    return open_;
}

QString BufferedPort::name() const
{
    std::lock_guard lk(m_);
    return name_;
}

PortResult BufferedPort::discardInput()
{
    std::lock_guard lk(m_);
    if (!open_)
        return PortResult::failure(PortError::InvalidOperation, portErrorText(PortError::InvalidOperation));
    if (PortResult r = injected(PortOp::DiscardInput); !r.ok())
        return r;
    input_.clear();
    return PortResult::success();
}

PortResult BufferedPort::discardOutput()
{
    std::lock_guard lk(m_);
    if (!open_)
        return PortResult::failure(PortError::InvalidOperation, portErrorText(PortError::InvalidOperation));
    // Writes are handed over at once, so nothing is ever waiting on the way out.
    return injected(PortOp::DiscardOutput);
}

PortResult BufferedPort::bytesToRead(size_t& n)
{
    std::lock_guard lk(m_);
    // Set before the checks, so a failed call leaves 0 and not an old count.
    n = 0;
    if (!open_)
        return PortResult::failure(PortError::InvalidOperation, portErrorText(PortError::InvalidOperation));
    if (PortResult r = injected(PortOp::BytesToRead); !r.ok())
        return r;
    n = input_.size();
    return PortResult::success();
}

PortResult BufferedPort::read(uint8_t* buf, size_t max, size_t& got)
{
    std::lock_guard lk(m_);
    got = 0;
    if (buf == nullptr && max > 0)
        return PortResult::failure(PortError::NullArgument, portErrorText(PortError::NullArgument));
    if (!open_)
        return PortResult::failure(PortError::InvalidOperation, portErrorText(PortError::InvalidOperation));
    if (PortResult r = injected(PortOp::Read); !r.ok())
        return r;
    // With 10 bytes waiting and max 4, got becomes 4, 6 bytes stay queued and consumed_ grows by
    // 4, which tells portThreadLoop that the handler made progress.
    got = std::min(max, input_.size());
    std::copy_n(input_.begin(), got, buf);
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(got));
    consumed_ += got;
    return PortResult::success();
}

bool BufferedPort::waitForData(int ms, Clock& clock)
{
    std::unique_lock lk(m_);
    // A handler change during the wait makes the numbers differ and ends the wait, even if the new
    // handler is the same function.
    const unsigned epoch = handlerEpoch_;
    const qint64 deadline = clock.nowMs() + std::max(ms, 0);
    for (;;) {
        if (!input_.empty())
            return true;
        if (!open_ || stopping_ || epoch != handlerEpoch_)
            return false;
        // True means the buffer may have changed, so it is checked again before the deadline is
        // looked at.
        if (onStarved(lk))
            continue;
        const qint64 remaining = deadline - clock.nowMs();
        if (remaining <= 0)
            return false;
        // The wait may end early, for instance on a notification meant for another waiter; the
        // loop then recomputes what is left of the deadline.
        clock.waitFor(dataCv_, lk, static_cast<int>(std::min<qint64>(remaining, 1 << 30)));
    }
}

void BufferedPort::setDataReceivedHandler(DataReceivedHandler h)
{
    std::unique_lock lk(m_);
    handler_ = std::move(h);
    ++handlerEpoch_;
    stalled_ = false;
    dataCv_.notify_all();
    stateCv_.notify_all();
    // Waits for the running call to end, so the old handler is no longer executing on return. The
    // port thread itself must skip this: a handler replacing itself would wait for its own return.
    if (std::this_thread::get_id() != portThreadId_)
        stateCv_.wait(lk, [this] { return !running_; });
}

void BufferedPort::arrive(const uint8_t* data, size_t n)
{
    std::lock_guard lk(m_);
    arriveLocked(data, n);
}

void BufferedPort::arriveLocked(const uint8_t* data, size_t n)
{
    // An empty arrival must not count, because the lines below would end a stall without any new
    // byte.
    if (!open_ || data == nullptr || n == 0)
        return;
    input_.insert(input_.end(), data, data + n);
    ++arrivals_;
    stalled_ = false;
    dataCv_.notify_all();
    stateCv_.notify_all();
}

bool BufferedPort::handlerIdleLocked() const
{
    if (!handler_ || !open_ || stopping_)
        return true;
    return !running_ && (input_.empty() || stalled_);
}

void BufferedPort::portThreadLoop()
{
    std::unique_lock lk(m_);
    for (;;) {
        stateCv_.wait(lk, [this] { return stopping_ || (handler_ && open_ && !input_.empty() && !stalled_); });
        if (stopping_)
            return;
        // Calls a copy, since handler_ may be replaced while the lock is released.
        DataReceivedHandler h = handler_;
        // Counts from before the call show its effect: if 10 bytes wait and the handler reads 4,
        // it is called again for the other 6; if it reads none and none arrive, the thread sleeps
        // until arriveLocked clears stalled_.
        const auto arrivalsBefore = arrivals_;
        const auto consumedBefore = consumed_;
        running_ = true;
        lk.unlock();
        try {
            h();
        } catch (...) {
            // A handler must not take the port thread down with it.
        }
        lk.lock();
        running_ = false;
        // A call that took nothing (a failed read) is not repeated until new bytes come: no spinning.
        stalled_ = !input_.empty() && arrivals_ == arrivalsBefore && consumed_ == consumedBefore;
        stateCv_.notify_all();
    }
}

} // namespace cvm
