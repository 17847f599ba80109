/*
 * Serves a responder over an in-memory link from a worker thread. start() installs a receiver that
 * appends the console's bytes to a shared inbox, then launches run(), which feeds them to the
 * responder. Answers come back through the answer sink into a Wire local to run(), and go to the
 * device end when they fall due. Shared::mutex guards the inbox and its flags, while statsMutex_
 * guards the copy of the counters that other threads read.
 */
#include "sim/in_process.h"

#include "sim/wire.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <vector>

namespace sim {

using SteadyClock = std::chrono::steady_clock;

// Every field is read and written under `mutex`. The receiver keeps only a weak reference, which
// it locks for the length of one call, so the block outlasts a call that overlaps stop().
struct InProcessSystem::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<uint8_t> inbox;
    bool stopping = false;
    bool attached = false; // false: bytes from the console are dropped (no unit on the line)
};

InProcessSystem::InProcessSystem(cvm::DeviceEnd& end, Responder& responder, LinkOptions options)
    : end_(end), responder_(&responder), options_(std::move(options))
{
}

InProcessSystem::InProcessSystem(cvm::DeviceEnd& end, std::unique_ptr<Responder> responder, LinkOptions options)
    : end_(end), owned_(std::move(responder)), responder_(owned_.get()), options_(std::move(options))
{
}

InProcessSystem::~InProcessSystem()
{
    stop();
}

bool InProcessSystem::running() const
{
    return worker_.joinable();
}

FaultStats InProcessSystem::faultStats() const
{
    std::lock_guard<std::mutex> lock(statsMutex_);
    return stats_;
}

bool InProcessSystem::start(QString* error)
{
    if (running())
        return true;
    if (!responder_) {
        if (error)
            *error = QStringLiteral("no simulated system to attach");
        return false;
    }
    // The log stays open across stop(), so a second start() goes on with the same file and time
    // base instead of truncating it.
    if (!options_.logPath.isEmpty() && !log_.isOpen() && !log_.open(options_.logPath, SteadyClock::now(), error))
        return false;
    shared_ = std::make_shared<Shared>();
    shared_->attached = true;
    // The receiver runs on the console's writing thread: it only queues. It holds the shared block, not
    // this object, so a late call after stop() is harmless.
    std::weak_ptr<Shared> weak = shared_;
    end_.setReceiver([weak](const uint8_t* data, size_t n) {
        const auto s = weak.lock();
        if (!s || !data || n == 0)
            return;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            if (!s->attached)
                return;
            s->inbox.insert(s->inbox.end(), data, data + n);
        }
        s->wake.notify_one();
    });
    worker_ = std::thread([this] { run(); });
    return true;
}

void InProcessSystem::stop()
{
    if (!running())
        return;
    // Cut off the input first, then set the flag under the mutex, so that the worker cannot miss
    // the wake-up between testing it and going to sleep. The block is released only after the join
    // because run() uses it to the end.
    end_.setReceiver({});
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping = true;
        shared_->attached = false;
    }
    shared_->wake.notify_one();
    worker_.join();
    shared_.reset();
}

void InProcessSystem::run()
{
    using std::chrono::milliseconds;
    Wire wire(options_, log_.isOpen() ? &log_ : nullptr);
    responder_->setAnswerSink([&wire](const Exchange& e) { wire.onExchange(e, SteadyClock::now()); });

    const auto tick = milliseconds(std::max(1, options_.tickMs));
    auto lastAdvance = SteadyClock::now();
    auto nextTick = lastAdvance + tick;
    std::vector<uint8_t> chunk;

    std::unique_lock<std::mutex> lock(shared_->mutex);
    while (!shared_->stopping) {
        auto wake = nextTick;
        if (auto due = wire.nextDue())
            wake = std::min(wake, *due);
        shared_->wake.wait_until(lock, wake, [&] { return shared_->stopping || !shared_->inbox.empty(); });
        if (shared_->stopping)
            break;
        chunk.swap(shared_->inbox);
        shared_->inbox.clear();
        // Feeding and sending run unlocked, so the receiver can queue more bytes meanwhile without
        // holding up the console's writing thread.
        lock.unlock();

        if (!chunk.empty()) {
            responder_->feed(chunk.data(), chunk.size());
            chunk.clear();
        }
        const auto now = SteadyClock::now();
        if (now >= nextTick) {
            const auto elapsed = std::chrono::duration_cast<milliseconds>(now - lastAdvance);
            if (elapsed.count() > 0) {
                responder_->advance(int(std::min<long long>(elapsed.count(), INT_MAX)));
                // Moves on by the whole milliseconds only: after 20.7 ms the responder gets 20 and
                // the 0.7 counts towards the next step.
                lastAdvance += elapsed;
            }
            nextTick = now + tick;
        }
        const std::vector<uint8_t> out = wire.takeDue(SteadyClock::now());
        if (!out.empty())
            end_.send(out.data(), out.size());
        {
            std::lock_guard<std::mutex> statsLock(statsMutex_);
            stats_ = wire.faultStats();
        }
        lock.lock();
    }
    lock.unlock();
    // The sink refers to the local `wire`, so it must be gone before this function returns.
    responder_->setAnswerSink({});
}

} // namespace sim
