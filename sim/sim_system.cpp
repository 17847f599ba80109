/*
 * Assembles console bytes into requests, has the device core answer them and passes the resulting
 * exchanges to the answer sink. feed() and advance() change the state and fill outbox_ under the
 * one lock, then call drain(), which delivers with the lock released. Partly received requests
 * live in members, so a request may be split over several calls, and advance() drops one that
 * stays unfinished too long. The remaining methods mostly forward to the core under the same lock,
 * so they can be called from other threads or from inside the sink.
 */
#include "sim/sim_system.h"

#include <QStringDecoder>

namespace sim {

namespace {

// A request left unfinished this long is noise; the unit forgets it. The console types text commands one
// character at a time with up to 100 ms between characters, so text gets far longer.
constexpr int kBinaryGiveUpMs = 500;
constexpr int kTextGiveUpMs = 5000;
// Checked after the byte is stored: 256 bytes without a CR are kept, and a 257th that is not a CR
// discards them all. Whatever follows is then read as the start of a new request.
constexpr size_t kMaxTextLine = 256;

} // namespace

SimSystem::SimSystem(SimTopology topology, uint32_t seed)
    : core_(std::make_unique<DeviceCore>(std::move(topology), seed))
{
}

SimSystem::~SimSystem() = default;

// Setting the fault, its counter and its flag under one lock keeps feed() from counting a request
// against a half-changed fault. Calling it again re-arms a fault that has already struck.
void SimSystem::setAimedFault(const AimedFault& fault)
{
    std::lock_guard lk(m_);
    aimed_ = fault;
    aimedSeen_ = 0;
    aimedStruck_ = false;
}

bool SimSystem::aimedFaultStruck() const
{
    std::lock_guard lk(m_);
    return aimedStruck_;
}

void SimSystem::feed(const uint8_t* data, size_t n)
{
    if (!data || n == 0)
        return;
    {
        std::lock_guard lk(m_);
        // Any byte restarts the give-up time, so it measures the silence since the last chunk and
        // not the age of the request.
        quietMs_ = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t b = data[i];
            // While a file is being received its bytes go to the core first, because their values
            // could otherwise pass for a frame or a text command. This is asked again for every
            // byte, as a single chunk may hold the end of a file and the next command.
            if (core_->receivingFile()) {
                Bytes record;
                Bytes answer;
                const auto r = core_->feedFileByte(b, &record, &answer);
                if (r == DeviceCore::FileByte::Consumed)
                    continue;
                afterText_ = true;
                if (r == DeviceCore::FileByte::RecordDone) {
                    outbox_.push_back({std::move(record), std::move(answer)});
                    continue;
                }
                // Not part of the file: this byte starts the next command.
            }
            if (kind_ == Pending::None) {
                // Line ends after a text command or a program file (a frame may still start with 10 or 13).
                if (afterText_ && (b == '\n' || b == '\r'))
                    continue;
                // Frames start with their DBC (small); text commands with a printable character.
                kind_ = b > 47 ? Pending::Text : Pending::Binary;
            }
            pending_.push_back(b);
            if (kind_ == Pending::Binary) {
                // The first byte counts the data and three more bytes surround it: a first byte of
                // 2 completes the frame at 5 bytes, 0 at 3. A complete frame therefore has at
                // least three bytes, which makes reading pending_[1] valid.
                if (pending_.size() == size_t(pending_[0]) + 3) {
                    Bytes answer;
                    // The order of these tests matters: the counter moves only for the aimed
                    // command, and only until the fault has struck. It is compared before it is
                    // raised, so after = 0 hits the first matching request and after = 2 the
                    // third; the earlier ones are answered normally below.
                    if (aimed_.active() && !aimedStruck_ && pending_[1] == aimed_.command &&
                        aimedSeen_++ == aimed_.after) {
                        aimedStruck_ = true;
                        // The core is not asked, so the request changes nothing in the simulated
                        // state. With drop the answer stays empty, which the sink takes as
                        // silence.
                        if (!aimed_.drop)
                            answer = errorFrame(aimed_.code);
                    } else {
                        answer = core_->answerFrame(pending_);
                    }
                    outbox_.push_back({std::move(pending_), std::move(answer)});
                    // A moved-from vector has no guaranteed content, so it is cleared before the
                    // next request is collected in it.
                    pending_.clear();
                    kind_ = Pending::None;
                    afterText_ = false;
                }
                continue;
            }
            if (b == '\r') {
                // Whether EUC-JP is available depends on how Qt was built, hence the Latin-1
                // fallback. The CR is left out of the decoded line but stays in the recorded
                // request.
                QStringDecoder dec("EUC-JP");
                const QByteArray raw(reinterpret_cast<const char*>(pending_.data()), qsizetype(pending_.size() - 1));
                const QString line = dec.isValid() ? dec.decode(raw) : QString::fromLatin1(raw);
                Bytes answer = core_->answerText(line);
                outbox_.push_back({std::move(pending_), std::move(answer)});
                pending_.clear();
                kind_ = Pending::None;
                afterText_ = true;
            } else if (pending_.size() > kMaxTextLine) {
                pending_.clear(); // no command is this long: line noise
                kind_ = Pending::None;
            }
        }
    }
    // Called after the block above has released the lock: drain() takes the same non-recursive
    // mutex and would otherwise deadlock.
    drain();
}

void SimSystem::advance(int ms)
{
    if (ms <= 0)
        return;
    {
        std::lock_guard lk(m_);
        if (!pending_.empty()) {
            quietMs_ += ms;
            // Time counts in whole steps of advance(): with steps of 200 ms an unfinished frame
            // goes at the third, when 600 reaches the limit of 500.
            if (quietMs_ >= (kind_ == Pending::Binary ? kBinaryGiveUpMs : kTextGiveUpMs)) {
                pending_.clear();
                kind_ = Pending::None;
                quietMs_ = 0;
            }
        }
        std::vector<Bytes> texts;
        core_->advance(ms, &texts);
        for (auto& t : texts)
            outbox_.push_back({{}, std::move(t)});
    }
    drain();
}

// Hands queued exchanges to the sink in order, outside the lock. Whoever finds the queue being drained
// leaves its exchanges to the drainer, so a sink that feeds bytes back in cannot deadlock or reorder.
void SimSystem::drain()
{
    std::unique_lock lk(m_);
    if (draining_)
        return;
    draining_ = true;
    while (!outbox_.empty()) {
        // Taken out of the queue before unlocking, because the sink or another thread may add
        // exchanges while the lock is free.
        Exchange e = std::move(outbox_.front());
        outbox_.pop_front();
        lk.unlock();
        try {
            emit(e);
        } catch (...) {
            // A failing sink loses this answer but must not stop the unit from answering the next request.
        }
        lk.lock();
    }
    // The last test for an empty queue and this reset happen under one hold of the lock. An
    // exchange queued by another thread is thus either seen by the loop or finds draining_ false
    // and is delivered by that thread.
    draining_ = false;
}

int SimSystem::unitCount() const
{
    std::lock_guard lk(m_);
    return int(core_->topology().units.size());
}

SimTopology SimSystem::snapshot() const
{
    std::lock_guard lk(m_);
    return core_->snapshot();
}

size_t SimSystem::pendingPresets() const
{
    std::lock_guard lk(m_);
    return core_->pendingPresets();
}

int SimSystem::executeCount() const
{
    std::lock_guard lk(m_);
    return core_->executeCount();
}

std::optional<SimOptical> SimSystem::optical(int unitId) const
{
    std::lock_guard lk(m_);
    return core_->optical(unitId);
}

bool SimSystem::inBootLoader() const
{
    std::lock_guard lk(m_);
    return core_->inBootLoader();
}

bool SimSystem::updating() const
{
    std::lock_guard lk(m_);
    return core_->updating();
}

bool SimSystem::setLevel(int unitId, int slot, int ch, std::optional<double> dBFS)
{
    std::lock_guard lk(m_);
    return core_->setLevel(unitId, slot, ch, dBFS);
}

bool SimSystem::setBoxLevel(int unitId, int boxId, int ch, std::optional<double> dBFS)
{
    std::lock_guard lk(m_);
    return core_->setBoxLevel(unitId, boxId, ch, dBFS);
}

// Waits while feed() works through a chunk, so a change made from another thread takes effect
// between chunks and not in the middle of one.
void SimSystem::setMetersFrozen(bool frozen)
{
    std::lock_guard lk(m_);
    core_->setMetersFrozen(frozen);
}

bool SimSystem::setGpiInput(int unitId, int slot, int ch, bool on)
{
    std::lock_guard lk(m_);
    return core_->setGpiInput(unitId, slot, ch, on);
}

bool SimSystem::setBoxSwitches(int unitId, int boxId, uint8_t monitor, uint8_t talk, uint8_t cutFader, uint8_t second)
{
    std::lock_guard lk(m_);
    return core_->setBoxSwitches(unitId, boxId, monitor, talk, cutFader, second);
}

bool SimSystem::setOptical(int unitId, const SimOptical& values)
{
    std::lock_guard lk(m_);
    return core_->setOptical(unitId, values);
}

bool SimSystem::releaseOptical(int unitId)
{
    std::lock_guard lk(m_);
    return core_->releaseOptical(unitId);
}

void SimSystem::raiseUnitError(uint8_t code, std::vector<uint8_t> details)
{
    // Keeps the first four detail bytes and drops the rest; a shorter list is passed on unpadded.
    if (details.size() > 4)
        details.resize(4);
    std::lock_guard lk(m_);
    core_->raiseError({code, std::move(details)});
}

void SimSystem::clearUnitErrors()
{
    std::lock_guard lk(m_);
    core_->clearErrors();
}

int SimSystem::pendingErrorCount() const
{
    std::lock_guard lk(m_);
    return int(core_->topology().system.pendingErrors.size());
}

void SimSystem::setStatusFlags(uint8_t flags)
{
    std::lock_guard lk(m_);
    core_->setStatusFlags(flags);
}

// Leaves pending_ alone: a request that is half received at this moment goes on being collected
// and meets the core in its new state.
void SimSystem::enterBootLoader()
{
    std::lock_guard lk(m_);
    core_->enterBootLoader();
}

void SimSystem::setUpdateTiming(const SimUpdateTiming& t)
{
    std::lock_guard lk(m_);
    core_->setUpdateTiming(t);
}

void SimSystem::setNextFirmwareVersion(const SimVersion& v)
{
    std::lock_guard lk(m_);
    core_->setNextFirmwareVersion(v);
}

void SimSystem::setNextFpgaVersion(uint8_t v)
{
    std::lock_guard lk(m_);
    core_->setNextFpgaVersion(v);
}

// Neither feed() nor advance() looks at this setting, so requests still reach the core and
// simulated time still passes during a stall.
void SimSystem::setUpdateStall(bool stall)
{
    std::lock_guard lk(m_);
    core_->setUpdateStall(stall);
}

} // namespace sim
