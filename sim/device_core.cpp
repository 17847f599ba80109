/*
 * Holds the simulated units' state and turns one complete binary request into one answer frame.
 * The constructor repairs the topology and derives the virtual slot maps and the runtime state
 * from it; both are indexed by a unit's position in the list, not by its ID, so the handlers
 * translate IDs first. Requests then pass the length, silence and checksum checks before the
 * command code picks a handler. The remaining functions let tests read or pin parts of the same
 * state.
 */
#include "sim/device_core.h"

#include "link/frame.h"

#include <QStringEncoder>
#include <algorithm>

namespace sim {

// The length goes into one byte, so data must not exceed 255 bytes. The checksum is computed last,
// once length, code and data are in place; three data bytes for request 0x07 give six bytes
// starting 03 87.
Bytes dataFrame(uint8_t requestCode, const Bytes& data)
{
    Bytes f;
    f.reserve(data.size() + 3);
    f.push_back(uint8_t(data.size()));
    f.push_back(uint8_t(requestCode | 0x80));
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(cvm::frameChecksum(f.data(), data.size()));
    return f;
}

Bytes ackFrame()
{
    return {0x00, 0x80, 0x80};
}

Bytes errorFrame(uint8_t code)
{
    // The fourth byte is a placeholder until the checksum over the bytes before it is known.
    Bytes f{0x01, 0x81, code, 0};
    f[3] = cvm::frameChecksum(f.data(), 1);
    return f;
}

DeviceCore::DeviceCore(SimTopology topology, uint32_t seed) : topo_(std::move(topology)), rng_(seed)
{
    if (topo_.units.size() > size_t(kMaxUnits))
        topo_.units.resize(size_t(kMaxUnits));
    // Normalising comes before the virtual maps, which are built from the boxes and slots as they
    // finally stand.
    normaliseTopology(topo_);
    vmaps_.resize(topo_.units.size());
    for (size_t i = 0; i < topo_.units.size(); ++i) {
        // A description that slipped past validation keeps its modules but loses boxes it cannot address.
        if (!buildVirtualMap(topo_.units[i], &vmaps_[i], nullptr)) {
            topo_.units[i].boxes.clear();
            buildVirtualMap(topo_.units[i], &vmaps_[i], nullptr);
        }
    }
    if (!topo_.units.empty()) {
        // The connected unit has to exist because other code looks it up by ID; an unknown ID
        // falls back to the first unit, while an unknown clock master becomes "none".
        if (!topo_.unitById(topo_.system.connectedUnit))
            topo_.system.connectedUnit = topo_.units.front().id;
        if (topo_.system.clockMaster != kNoValue && !topo_.unitById(topo_.system.clockMaster))
            topo_.system.clockMaster = kNoValue;
    }
    topo_.system.clockSource &= 3;
    topo_.system.fs = topo_.system.fs ? 1 : 0;
    // The runtime entries must exist before the optics are drawn, since initOptics() writes into
    // them.
    initRuntime();
    initOptics();
}

int DeviceCore::unitIndex(int id) const
{
    for (size_t i = 0; i < topo_.units.size(); ++i)
        if (topo_.units[i].id == id)
            return int(i);
    return -1;
}

// Writes the list position to ui only on success. A slot past the unit's module list fails in the
// same way as an absent unit.
bool DeviceCore::resolveModule(int unitId, int slot, int* ui) const
{
    const int i = unitIndex(unitId);
    if (i < 0 || slot < 0 || slot >= int(topo_.units[size_t(i)].slots.size()))
        return false;
    *ui = i;
    return true;
}

// Slot bytes from 12 upwards address virtual slots, so 15 means virtual slot 3. A channel outside
// 0..7 does not fail the call: the slot is resolved and the box fields of the target are left as
// they were, which callers can use to tell the two cases apart.
bool DeviceCore::resolveVirtual(int unitId, int slotByte, int vch, Target* t) const
{
    const int i = unitIndex(unitId);
    const int v = slotByte - 12;
    if (i < 0 || v < 0 || v >= kUnitVirtualSlots || !vmaps_[size_t(i)].used[size_t(v)])
        return false;
    t->unit = i;
    t->vslot = v;
    if (vch >= 0 && vch < 8) {
        const VirtualChannel& c = vmaps_[size_t(i)].channels[size_t(v)][size_t(vch)];
        t->box = c.box;
        t->boxChannel = c.channel;
    }
    return true;
}

int DeviceCore::connectedFirmware() const
{
    const SimUnit* u = topo_.unitById(topo_.system.connectedUnit);
    return u ? u->firmware.number() : 0;
}

// The connected unit leads and the others follow by ascending ID: units 1, 3 and 7 with 3
// connected give 3, 1, 7.
std::vector<int> DeviceCore::updateOrder() const
{
    std::vector<int> ids;
    ids.push_back(topo_.system.connectedUnit);
    std::vector<int> others;
    for (const auto& u : topo_.units)
        if (u.id != topo_.system.connectedUnit)
            others.push_back(u.id);
    std::sort(others.begin(), others.end());
    ids.insert(ids.end(), others.begin(), others.end());
    return ids;
}

Bytes DeviceCore::answerFrame(const Bytes& rq)
{
    // The first byte counts only the data bytes; length, code and checksum make up the other
    // three. A request with one data byte must therefore be exactly four bytes long, and anything
    // else gets silence rather than an error frame.
    if (topo_.units.empty() || rq.size() < 3 || rq.size() != size_t(rq[0]) + 3)
        return {};
    // The boot loader and a unit busy writing its program do not speak the binary protocol.
    if (bootLoader_ || updating_)
        return {};
    // Tested after the silent states, so a boot loader does not even answer a damaged request.
    if (cvm::frameChecksum(rq.data(), rq[0]) != rq.back())
        return errorFrame(kErrChecksum);
    switch (rq[1]) {
    case 0x02:
        return rdSystemStatus(rq);
    case 0x03:
        return rdUnitConfiguration(rq);
    case 0x04:
        return rdAudioPeak(rq);
    case 0x05:
        return rdErrorStatus(rq);
    case 0x06:
        return wrKeyLock(rq);
    case 0x07:
        return rdOptTemp(rq);
    case 0x08:
        return setMasterClk(rq);
    case 0x09:
        return rdMasterClk(rq);
    case 0x0B:
        return rdExtraStatus(rq);
    case 0x0C:
        return rdSerialSetting(rq);
    case 0x0D:
        return rdGpiStatus(rq);
    case 0x0F:
        return rdFpgaVersions(rq);
    case 0x10:
        return delAllRoutings(rq);
    case 0x14:
        return setLvlColThr(rq);
    case 0x17:
        return executeRoutings(rq);
    case 0x18:
        return presetGpiNo(rq);
    case 0x19:
        return presetLrnOrGroup(rq);
    case 0x1A:
        return set1stRtNo(rq);
    case 0x1B:
        return rdRegisters(rq);
    case 0x1C:
        return setThreshold(rq);
    case 0x1D:
        return setSerialFormat(rq);
    case 0x1E:
        return wrE2Mask(rq);
    case 0x1F:
        return rdE2Mask(rq);
    case 0x20:
        return initAllChParams(rq);
    case 0x21:
        return errorControl(rq);
    case 0x22:
        return setMonChannel(rq);
    case 0x23:
        return rdSlotStatus(rq);
    case 0x24:
    case 0x25:
    case 0x26:
        return setHeadAmpSwitch(rq);
    case 0x27:
        return changeGain(rq);
    case 0x28:
        return setSrc(rq);
    case 0x29:
        return madiParam(rq);
    case 0x2A:
        return gpiParam(rq);
    case 0x2D:
        return rdRoutingNo(rq);
    case 0x2E:
        return set2wParams(rq);
    case 0x31:
        return wrUnitName(rq);
    case 0x33:
        return rdUnitName(rq);
    default:
        return errorFrame(kErrUnknownCommand);
    }
}

SimTopology DeviceCore::snapshot() const
{
    // The current names live as raw bytes in the runtime state, so the copy's names are replaced
    // by decoding those bytes up to the first zero byte.
    SimTopology t = topo_;
    const QByteArray codec = topo_.nameEncoding.toLatin1();
    QStringDecoder dec(codec.constData());
    for (size_t i = 0; i < t.units.size() && i < rt_.size(); ++i) {
        QByteArray raw = rt_[i].nameBytes;
        const qsizetype z = raw.indexOf('\0');
        if (z >= 0)
            raw.truncate(z);
        t.units[i].name = dec.isValid() ? dec.decode(raw) : QString::fromLatin1(raw);
    }
    return t;
}

bool DeviceCore::setBoxSwitches(int unitId, int boxId, uint8_t monitor, uint8_t talk, uint8_t cutFader, uint8_t second)
{
    SimUnit* u = topo_.unitById(unitId);
    if (!u)
        return false;
    for (auto& b : u->boxes)
        if (b.id == boxId) {
            b.monitorSw = monitor;
            b.talkSw = talk;
            b.cutFader = cutFader;
            b.secondFlags = second;
            return true;
        }
    return false;
}

bool DeviceCore::setOptical(int unitId, const SimOptical& o)
{
    const int i = unitIndex(unitId);
    if (i < 0)
        return false;
    rt_[size_t(i)].optical = o;
    // Pinned readings are skipped by both initOptics() and stepOptics().
    rt_[size_t(i)].opticalFixed = true;
    return true;
}

bool DeviceCore::releaseOptical(int unitId)
{
    const int i = unitIndex(unitId);
    if (i < 0)
        return false;
    rt_[size_t(i)].opticalFixed = false;
    // Redraws the readings of every unit that is not pinned, not just this one, and so also
    // advances the shared random generator.
    initOptics();
    return true;
}

std::optional<SimOptical> DeviceCore::optical(int unitId) const
{
    const int i = unitIndex(unitId);
    if (i < 0)
        return std::nullopt;
    return rt_[size_t(i)].optical;
}

// Abandons a transfer, a running update with its queued texts, and presets not yet executed.
// Topology and meters stay as they are; from here on answerFrame() returns silence.
void DeviceCore::enterBootLoader()
{
    bootLoader_ = true;
    debugMode_ = false;
    receiving_ = loaded_ = SimUpdateKind::None;
    updating_ = false;
    schedule_.clear();
    presets_.clear();
}

} // namespace sim
