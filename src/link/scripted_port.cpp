/*
 * Plays scripted replies to the receiving side of a BufferedPort. A write takes the next matching
 * reply and queues its pieces in pending_; deliverLocked feeds them in while the handler is idle,
 * and onStarved feeds them when a running handler wants more. A held reply closes a gate at which
 * the handler parks, letting the write return before the answer is complete. The script, queues
 * and flags are shared between the test thread and the port thread under m_.
 */
#include "link/scripted_port.h"

namespace cvm {

ScriptedPort::ScriptedPort()
{
    open(QStringLiteral("SCRIPTED"));
}

ScriptedPort::~ScriptedPort()
{
    {
        // With the gate open, onStarved has no reason to keep waiting. The thread is stopped here,
        // while the members that onStarved uses still exist.
        std::lock_guard lk(m_);
        gateClosed_ = false;
    }
    stopPortThread();
}

void ScriptedPort::add(ScriptedReply r)
{
    std::lock_guard lk(m_);
    script_.push_back(std::move(r));
}

void ScriptedPort::replyText(const QByteArray& text, bool onLineEnd)
{
    add({{Bytes(text.begin(), text.end())}, onLineEnd, false});
}

void ScriptedPort::failNext(PortOp op, PortError e, const QString& text)
{
    std::lock_guard lk(m_);
    failures_[static_cast<size_t>(op)].push_back(PortResult::failure(e, text.isEmpty() ? portErrorText(e) : text));
}

void ScriptedPort::setOpenState(bool open)
{
    {
        std::lock_guard lk(m_);
        // Closing drops input that has already arrived, but leaves script_ and pending_ alone.
        // Both condition variables are notified because onStarved waits on one and deliverLocked
        // on the other, and each tests open_.
        open_ = open;
        if (!open)
            input_.clear();
    }
    dataCv_.notify_all();
    stateCv_.notify_all();
}

// Takes no lock itself, so the caller must hold m_, as write does. A discard is counted even when
// a planned failure makes it fail.
PortResult ScriptedPort::injected(PortOp op)
{
    auto& q = failures_[static_cast<size_t>(op)];
    if (op == PortOp::DiscardInput)
        ++discards_;
    if (q.empty())
        return PortResult::success();
    PortResult r = q.front();
    q.pop_front();
    return r;
}

PortResult ScriptedPort::write(const uint8_t* data, size_t n)
{
    std::unique_lock lk(m_);
    if (data == nullptr && n > 0)
        return PortResult::failure(PortError::NullArgument, portErrorText(PortError::NullArgument));
    if (!open_)
        return PortResult::failure(PortError::InvalidOperation, portErrorText(PortError::InvalidOperation));
    // A planned failure returns before the write is recorded and before a reply is used up, so the
    // same reply is still there for a retry.
    if (PortResult r = injected(PortOp::Write); !r.ok())
        return r;
    writes_.emplace_back(data, data + n);

    // A new write ends a late answer's wait: what was held back arrives first.
    if (gateClosed_) {
        // parked_ is cleared here rather than left to the woken handler; otherwise deliverLocked
        // below could still see it set and return before the released pieces are delivered.
        gateClosed_ = false;
        parked_ = false;
        for (Bytes& b : held_)
            pending_.push_back(std::move(b));
        held_.clear();
        dataCv_.notify_all();
    }
    const bool lineEnd = n > 0 && data[n - 1] == 13;
    // A reply waiting for a line end stays at the front and blocks those behind it. If "A", "B"
    // and CR are written singly, only the third write triggers it.
    if (!script_.empty() && (!script_.front().onLineEnd || lineEnd)) {
        ScriptedReply r = std::move(script_.front());
        script_.pop_front();
        // The error count rises before any piece is delivered, so the handler can already see it
        // when the first piece arrives.
        if (r.damaged)
            ++inputErrors_;
        for (size_t i = 0; i < r.pieces.size(); ++i) {
            if (r.holdRest && i > 0)
                held_.push_back(std::move(r.pieces[i]));
            else
                pending_.push_back(std::move(r.pieces[i]));
        }
        gateClosed_ = r.holdRest;
    }
    deliverLocked(lk);
    return PortResult::success();
}

void ScriptedPort::inject(const Bytes& bytes)
{
    // Injected bytes queue behind pieces already pending and use up no scripted reply.
    std::unique_lock lk(m_);
    pending_.push_back(bytes);
    deliverLocked(lk);
}

void ScriptedPort::deliverLocked(std::unique_lock<std::mutex>& lk)
{
    // Let the pieces arrive one by one and wait until the handler has dealt with each of them (or is
    // parked at the gate of a held reply).
    for (;;) {
        // These conditions are tested again after each wake-up, since wait releases m_ and the
        // state may change meanwhile.
        if (parked_ || stopping_ || !open_)
            return;
        if (!handlerRunningLocked() && handlerIdleLocked() && !pending_.empty()) {
            Bytes piece = std::move(pending_.front());
            pending_.pop_front();
            arriveLocked(piece.data(), piece.size());
            continue;
        }
        if (handlerIdleLocked() && pending_.empty())
            return;
        stateCv_.wait(lk);
    }
}

bool ScriptedPort::onStarved(std::unique_lock<std::mutex>& lk)
{
    if (!pending_.empty()) {
        Bytes piece = std::move(pending_.front());
        pending_.pop_front();
        arriveLocked(piece.data(), piece.size());
        return true;
    }
    if (!gateClosed_)
        return false;
    // A change of epoch during the wait also ends it, so the handler does not stay parked for a
    // reply that no longer concerns it.
    const unsigned epoch = handlerEpoch_;
    parked_ = true;
    stateCv_.notify_all();
    dataCv_.wait(lk, [&] { return !gateClosed_ || stopping_ || !open_ || epoch != handlerEpoch_; });
    parked_ = false;
    stateCv_.notify_all();
    // True means the gate was opened and the released pieces can follow; false means the wait
    // ended for another reason with the gate still closed.
    return gateClosed_ ? false : true;
}

std::vector<Bytes> ScriptedPort::writes() const
{
    std::lock_guard lk(m_);
    return writes_;
}

Bytes ScriptedPort::written() const
{
    std::lock_guard lk(m_);
    Bytes all;
    for (const Bytes& w : writes_)
        all.insert(all.end(), w.begin(), w.end());
    return all;
}

uint64_t ScriptedPort::inputErrors() const
{
    std::lock_guard lk(m_);
    return inputErrors_;
}

int ScriptedPort::discardCount() const
{
    std::lock_guard lk(m_);
    return discards_;
}

// A reply leaves this count when it is triggered, even if some of its pieces are still held back.
size_t ScriptedPort::repliesLeft() const
{
    std::lock_guard lk(m_);
    return script_.size();
}

} // namespace cvm
