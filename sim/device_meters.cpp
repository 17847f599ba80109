// Signal levels, GPI states and optical readings: what the units measure rather than what they store.
// Inputs wander around a programme level (now and then one clips); outputs show the level of the source
// that feeds them through their routing number, so the console's meters tell a consistent story.

#include "sim/device_core.h"

#include <QStringEncoder>
#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Meters move in whole steps of this length; time left over is carried to the next call.
constexpr int kStepMs = 50;
constexpr float kSilent = -120.0f;
// 36000 steps of 50 ms are 1800 seconds.
constexpr double kClipChancePerStep = 1.0 / 36000.0; // about once in half an hour per channel

// Classes 1 and 4 have only inputs. Class 3 is mixed, with its inputs first, so a channel below
// the input count is an input and the rest are outputs. Channels of other classes take their level
// from a source.
bool isModuleInput(const SimSlot& s, int c)
{
    const uint8_t cls = moduleClass(s.type);
    return cls == 1 || cls == 4 || (cls == 3 && c < moduleInputCount(s.type, s.channels));
}

bool boxChannelIsInput(const SimBox& b, int c)
{
    switch (b.type) {
    case box::Audio44:
        return c < 4;
    // This type is all inputs or all outputs, told apart by its channel count.
    case box::Audio8:
        return b.chnum == 8;
    default:
        return true; // microphones and intercom talk/monitor levels
    }
}

// The 32 name bytes in the unit's code page, never ending in half a character.
QByteArray encodeName(const QString& name, const QString& codecName)
{
    const QByteArray codec = codecName.toLatin1();
    QStringEncoder enc(codec.constData());
    // Latin-1 has one byte per character, so this fallback can be cut at 32 bytes directly.
    if (!enc.isValid())
        return name.toLatin1().left(32);
    QString n = name;
    QByteArray b = enc.encode(n);
    // Drops one character at a time and encodes again, taking both halves of a surrogate pair
    // together. In UTF-8, eleven three-byte characters make 33 bytes; dropping one leaves 30. A
    // new encoder is used each round so that no state carries over from the previous attempt.
    while (b.size() > 32 && !n.isEmpty()) {
        n.chop(n.size() >= 2 && n.at(n.size() - 1).isLowSurrogate() ? 2 : 1);
        QStringEncoder again(codec.constData());
        b = again.encode(n);
    }
    return b;
}

} // namespace

// Discards all runtime state and sizes it to the topology. The vector sizes double as range checks
// later on: a slot without a module keeps an empty meter list, so any channel number is refused
// there. About 70 percent of the channels are drawn as active; the others stay silent.
void DeviceCore::initRuntime()
{
    rt_.assign(topo_.units.size(), UnitRuntime{});
    std::bernoulli_distribution active(0.7);
    for (size_t ui = 0; ui < topo_.units.size(); ++ui) {
        const SimUnit& u = topo_.units[ui];
        UnitRuntime& r = rt_[ui];
        for (size_t s = 0; s < u.slots.size() && s < size_t(kMaxSlots); ++s) {
            r.slotMeters[s].assign(u.slots[s].channels, Meter{});
            for (auto& m : r.slotMeters[s])
                m.active = active(rng_);
            // Only GPI modules get states, so gpiState() and setGpiInput() need no separate test
            // of the module type.
            r.gpiState[s].assign(u.slots[s].type == mod::Gpi ? u.slots[s].channels : 0, 0);
        }
        r.boxMeters.assign(u.boxes.size(), {});
        for (auto& bm : r.boxMeters)
            for (auto& m : bm)
                m.active = active(rng_);
        r.nameBytes = encodeName(u.name, topo_.nameEncoding);
    }
}

void DeviceCore::initOptics()
{
    const size_t n = topo_.units.size();
    std::uniform_int_distribution<int> rx(700, 1500);
    std::uniform_int_distribution<int> tx(4500, 5500);
    std::uniform_int_distribution<int> temp(38 * 256, 44 * 256);
    for (size_t i = 0; i < n; ++i) {
        UnitRuntime& r = rt_[i];
        if (r.opticalFixed)
            continue;
        const uint8_t id = topo_.units[i].id;
        // Fibres run in list order; the up side leads to the next unit, the down side to the previous one.
        const bool wrap = topo_.system.loop && n > 1;
        // With three units and no loop, the first has no down neighbour and the last no up
        // neighbour. With a loop they lead to each other. A single unit never wraps onto itself.
        const int up = i + 1 < n ? int(i + 1) : (wrap ? 0 : -1);
        const int down = i > 0 ? int(i - 1) : (wrap ? int(n - 1) : -1);
        SimOptical& o = r.optical;
        o.txUp = uint16_t(tx(rng_));
        o.txDown = uint16_t(tx(rng_));
        o.rxUp = up >= 0 ? uint16_t(rx(rng_)) : 1; // nothing received: -40 dBm
        o.rxDown = down >= 0 ? uint16_t(rx(rng_)) : 1;
        o.tempUp = uint16_t(temp(rng_));
        o.tempDown = uint16_t(temp(rng_));
        // An open end reports the unit's own ID as its neighbour.
        const uint8_t upId = up >= 0 ? topo_.units[size_t(up)].id : id;
        const uint8_t downId = down >= 0 ? topo_.units[size_t(down)].id : id;
        // Up neighbour 3 and down neighbour 1 give 0x13.
        o.neighbours = uint8_t((downId << 4) | (upId & 0x0F));
    }
}

// Frozen meters also freeze the optics, but a running update goes on regardless. The optics take
// at most one step per call: 2500 ms move them once and carry 500 ms over.
void DeviceCore::advance(int ms, std::vector<Bytes>* unsolicited)
{
    if (ms <= 0)
        return;
    if (!metersFrozen_)
        stepMeters(ms);
    opticMs_ += ms;
    if (opticMs_ >= 1000) {
        opticMs_ %= 1000;
        if (!metersFrozen_)
            stepOptics();
    }
    advanceUpdate(ms, unsolicited);
}

void DeviceCore::stepMeters(int ms)
{
    meterMs_ += ms;
    // A long jump in time needs no more steps than it takes the walk to settle.
    const int steps = std::min(meterMs_ / kStepMs, 100);
    // Keeps only the unfinished part of a step: 130 ms make two steps and leave 30 ms. Time beyond
    // the limit of 100 steps, or 5 seconds, is dropped rather than caught up later.
    meterMs_ %= kStepMs;
    std::uniform_real_distribution<float> level(-45.0f, -8.0f);
    std::normal_distribution<float> noise(0.0f, 1.5f);
    std::bernoulli_distribution retarget(0.02);
    std::bernoulli_distribution clip(kClipChancePerStep);
    std::bernoulli_distribution gpiToggle(0.002);
    // The order of the tests matters: a level set by a test beats everything, an inactive channel
    // never clips, and a clip in progress suspends the walk.
    auto walk = [&](Meter& m) {
        if (m.fixed)
            return;
        if (!m.active) {
            m.db = kSilent;
            return;
        }
        if (m.clipMs > 0) {
            // A clip of 300 ms lasts six steps at a level above the walk's own ceiling of -3 dB.
            // The walk's clamp brings the level back down afterwards.
            m.clipMs -= kStepMs;
            m.db = 0.5f;
            return;
        }
        // A channel coming from silence jumps straight to its target instead of creeping up from
        // -120 dB. The walk's floor of -80 dB keeps a moving channel from triggering this.
        if (m.db < -90.0f)
            m.db = m.target;
        if (retarget(rng_))
            m.target = level(rng_);
        // Covers a quarter of the remaining distance plus some noise: from -40 dB towards -20 dB
        // the level moves to about -35 dB.
        m.db = std::clamp(m.db + (m.target - m.db) * 0.25f + noise(rng_), -80.0f, -3.0f);
        if (clip(rng_))
            m.clipMs = 300;
    };
    for (int step = 0; step < steps; ++step) {
        for (size_t ui = 0; ui < topo_.units.size(); ++ui) {
            const SimUnit& u = topo_.units[ui];
            UnitRuntime& r = rt_[ui];
            for (size_t s = 0; s < u.slots.size(); ++s) {
                // Outputs are left out because moduleCode() and meterValue() look up their
                // source's level when asked.
                for (int c = 0; c < int(r.slotMeters[s].size()); ++c)
                    if (isModuleInput(u.slots[s], c))
                        walk(r.slotMeters[s][size_t(c)]);
                // Only inputs toggle on their own, and only while the top bit is clear, which
                // marks a state held by setGpiInput(). At 0.002 per step a change comes about
                // every 25 seconds.
                for (size_t c = 0; c < r.gpiState[s].size(); ++c)
                    if (!u.slots[s].gpiOutput[c] && !(r.gpiState[s][c] & 0x80) && gpiToggle(rng_))
                        r.gpiState[s][c] ^= 1;
            }
            // Entries 8 to 23 are intercom talk and monitor levels and walk in every box, whatever
            // its type.
            for (size_t b = 0; b < u.boxes.size(); ++b)
                for (int c = 0; c < 24; ++c)
                    if (c >= 8 || boxChannelIsInput(u.boxes[b], c))
                        walk(r.boxMeters[b][size_t(c)]);
        }
    }
}

void DeviceCore::stepOptics()
{
    std::uniform_int_distribution<int> drift(-1, 1);
    auto nudge = [&](uint16_t& v, int step, int lo, int hi) {
        // A reading of 1 stands for a fibre end that receives nothing. Without this test the clamp
        // would lift it to the lower limit and make the missing neighbour appear to send light.
        if (v > 1)
            v = uint16_t(std::clamp(int(v) + drift(rng_) * step, lo, hi));
    };
    for (auto& r : rt_) {
        if (r.opticalFixed)
            continue;
        SimOptical& o = r.optical;
        nudge(o.rxUp, 10, 500, 2000);
        nudge(o.rxDown, 10, 500, 2000);
        nudge(o.txUp, 20, 4000, 6000);
        nudge(o.txDown, 20, 4000, 6000);
        nudge(o.tempUp, 16, 30 * 256, 55 * 256);
        nudge(o.tempDown, 16, 30 * 256, 55 * 256);
    }
}

uint8_t DeviceCore::peakCode(int ui, float db) const
{
    // Silence is settled before the thresholds, so it yields 0 even if a threshold is zero.
    if (db <= -119.0f)
        return 0;
    const auto& thr = topo_.units[size_t(ui)].levelThresholds;
    // The thresholds are linear amplitudes with 32768 as 0 dB, so -20 dB compares as about 3277.
    // The first threshold reached decides, and the codes returned do not rise with the level.
    const double amp = 32768.0 * std::pow(10.0, double(db) / 20.0);
    if (amp >= thr[0])
        return 1; // red
    if (amp >= thr[1])
        return 3; // yellow
    if (amp >= thr[2])
        return 2; // green
    return 0;
}

// The level a source of this number shows, or silence.
static float sourceLevel(const std::vector<SimUnit>& units, const auto& runtime, int number)
{
    // Zero means unrouted, and this test keeps it from matching every other channel that has no
    // number.
    if (number <= 0 || number > 256)
        return kSilent;
    // The first match wins, in unit order and with a unit's modules before its boxes, so a number
    // used twice shows the earlier source.
    for (size_t ui = 0; ui < units.size(); ++ui) {
        const SimUnit& u = units[ui];
        for (size_t s = 0; s < u.slots.size(); ++s) {
            const SimSlot& m = u.slots[s];
            const uint8_t cls = moduleClass(m.type);
            if (cls == 4) {
                // The numbers of an intercom module's two channels sit at entries 0 and 9 of its
                // own table, while their meters are entries 0 and 1.
                for (int p = 0; p < 2; ++p)
                    if (m.intcmRtno[size_t(9 * p)] == number && size_t(p) < runtime[ui].slotMeters[s].size())
                        return runtime[ui].slotMeters[s][size_t(p)].db;
                continue;
            }
            if (cls != 1 && cls != 3)
                continue;
            const int inputs = moduleInputCount(m.type, m.channels);
            for (int c = 0; c < inputs && c < int(runtime[ui].slotMeters[s].size()); ++c)
                if (m.rtno[size_t(c)] == number)
                    return runtime[ui].slotMeters[s][size_t(c)].db;
        }
        for (size_t b = 0; b < u.boxes.size(); ++b) {
            const SimBox& x = u.boxes[b];
            // Boxes of a type below Audio44 offer only their first two channels as sources here.
            for (int c = 0; c < 8; ++c)
                if (boxChannelIsInput(x, c) && (x.type >= box::Audio44 || c < 2) && x.rtno[size_t(c)] == number)
                    return runtime[ui].boxMeters[b][size_t(c)].db;
        }
    }
    return kSilent;
}

uint8_t DeviceCore::moduleCode(int ui, int slot, int ch) const
{
    const SimSlot& s = topo_.units[size_t(ui)].slots[size_t(slot)];
    const auto& meters = rt_[size_t(ui)].slotMeters[size_t(slot)];
    if (ch < 0 || ch >= int(meters.size()))
        return 0;
    const Meter& m = meters[size_t(ch)];
    // A level fixed by a test on an output shows as it is and overrides the source it is routed
    // to.
    if (isModuleInput(s, ch) || m.fixed)
        return peakCode(ui, m.db);
    return peakCode(ui, sourceLevel(topo_.units, rt_, s.rtno[size_t(ch)]));
}

uint8_t DeviceCore::virtualCode(int ui, int vslot, int index) const
{
    const UnitVirtualMap& vm = vmaps_[size_t(ui)];
    if (vslot < 0 || vslot >= kUnitVirtualSlots || !vm.used[size_t(vslot)] || index < 0 || index >= 8)
        return 0;
    const SimUnit& u = topo_.units[size_t(ui)];
    if (vm.intercom[size_t(vslot)]) {
        // Two intercom channels per virtual slot, a talk and a monitor level each.
        const int h = index / 2;
        // Index 3 is the second intercom channel's monitor level. If that maps to box channel 3,
        // the meter read is 8 + 2 * 1 + 1 = 11. Box channels below 2 are refused first, as they
        // would give an offset into the audio meters.
        const VirtualChannel& c = vm.channels[size_t(vslot)][size_t(h)];
        if (c.box < 0 || c.channel < 2)
            return 0;
        return peakCode(ui, rt_[size_t(ui)].boxMeters[size_t(c.box)][size_t(8 + 2 * (c.channel - 2) + index % 2)].db);
    }
    const VirtualChannel& c = vm.channels[size_t(vslot)][size_t(index)];
    if (c.box < 0 || c.channel >= 8)
        return 0;
    const SimBox& b = u.boxes[size_t(c.box)];
    const Meter& m = rt_[size_t(ui)].boxMeters[size_t(c.box)][size_t(c.channel)];
    if (boxChannelIsInput(b, c.channel) || m.fixed)
        return peakCode(ui, m.db);
    // An output keeps no walking level of its own, so its routing number leads to the source.
    return peakCode(ui, sourceLevel(topo_.units, rt_, b.rtno[size_t(c.channel)]));
}

uint8_t DeviceCore::meterValue(int ui) const
{
    const UnitRuntime& r = rt_[size_t(ui)];
    const SimUnit& u = topo_.units[size_t(ui)];
    // A slot past the module list, a GPI module or a channel out of range reads as 0.
    if (r.meterSlot >= u.slots.size() || u.slots[r.meterSlot].type == mod::Gpi)
        return 0;
    const auto& meters = r.slotMeters[r.meterSlot];
    if (r.meterCh >= meters.size())
        return 0;
    const SimSlot& s = u.slots[r.meterSlot];
    const Meter& m = meters[r.meterCh];
    const float db = (isModuleInput(s, r.meterCh) || m.fixed) ? m.db : sourceLevel(topo_.units, rt_, s.rtno[r.meterCh]);
    if (peakCode(ui, db) == 1)
        return 20;
    // Steps of 3 dB starting at -60 dB: -30 dB gives 10 and -3 dB gives 19. The value 20 is kept
    // for a level that peakCode() calls red, so a loud level below that threshold stops at 19.
    return uint8_t(std::clamp(int(std::lround((double(db) + 60.0) / 3.0)), 0, 19));
}

bool DeviceCore::gpiState(int ui, int slot, int ch) const
{
    const SimSlot& s = topo_.units[size_t(ui)].slots[size_t(slot)];
    const auto& st = rt_[size_t(ui)].gpiState[size_t(slot)];
    if (ch < 0 || ch >= int(st.size()))
        return false;
    // Bit 0 is the state and bit 7 marks it as held. A held output reports its own state and no
    // longer follows an input.
    if (!s.gpiOutput[size_t(ch)] || (st[size_t(ch)] & 0x80))
        return st[size_t(ch)] & 0x01;
    // An output follows the GPI input that carries its number.
    const int n = s.rtno[size_t(ch)];
    if (n <= 0 || n > 128)
        return false;
    // The search covers all units, so an output may follow an input elsewhere. The first input
    // with the number decides, and an output with the same number is passed over.
    for (size_t u = 0; u < topo_.units.size(); ++u)
        for (size_t k = 0; k < topo_.units[u].slots.size(); ++k) {
            const SimSlot& o = topo_.units[u].slots[k];
            if (o.type != mod::Gpi)
                continue;
            for (size_t c = 0; c < o.rtno.size() && c < rt_[u].gpiState[k].size(); ++c)
                if (!o.gpiOutput[c] && o.rtno[c] == n)
                    return rt_[u].gpiState[k][c] & 0x01;
        }
    return false;
}

// Pins a channel's level, or releases it when no value is given. After a release an active input
// walks on from the pinned level, an inactive one falls silent at the next step, and an output
// shows its source again.
bool DeviceCore::setLevel(int unitId, int slot, int ch, std::optional<double> dBFS)
{
    const int ui = unitIndex(unitId);
    if (ui < 0 || slot < 0 || slot >= kMaxSlots)
        return false;
    auto& meters = rt_[size_t(ui)].slotMeters[size_t(slot)];
    if (ch < 0 || ch >= int(meters.size()))
        return false;
    Meter& m = meters[size_t(ch)];
    m.fixed = dBFS.has_value();
    if (dBFS)
        m.db = float(*dBFS);
    return true;
}

// Channels 0 to 7 are the audio channels and 8 to 23 the intercom levels, in the order
// virtualCode() reads them.
bool DeviceCore::setBoxLevel(int unitId, int boxId, int ch, std::optional<double> dBFS)
{
    const int ui = unitIndex(unitId);
    if (ui < 0 || ch < 0 || ch >= 24)
        return false;
    const auto& boxes = topo_.units[size_t(ui)].boxes;
    for (size_t b = 0; b < boxes.size(); ++b)
        if (boxes[b].id == boxId) {
            Meter& m = rt_[size_t(ui)].boxMeters[b][size_t(ch)];
            m.fixed = dBFS.has_value();
            if (dBFS)
                m.db = float(*dBFS);
            return true;
        }
    return false;
}

bool DeviceCore::setGpiInput(int unitId, int slot, int ch, bool on)
{
    const int ui = unitIndex(unitId);
    if (ui < 0 || slot < 0 || slot >= kMaxSlots)
        return false;
    auto& st = rt_[size_t(ui)].gpiState[size_t(slot)];
    if (ch < 0 || ch >= int(st.size()))
        return false;
    // Switching off stores 0x80, which holds the channel off; it does not hand it back to the
    // random toggling.
    st[size_t(ch)] = uint8_t(0x80 | (on ? 1 : 0)); // held by the test until changed again
    return true;
}

} // namespace sim
