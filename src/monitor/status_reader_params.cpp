// Slot status on-line and off-line, and the channel parameters of modules and boxes.

#include "base/log_line.h"
#include "base/status_texts.h"
#include "monitor/status_reader.h"

#include "base/change_feed.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "link/commands.h"
#include "model/const_data.h"
#include "model/module_views.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "monitor/status_offline.h"

#include <span>

namespace cvm {

using namespace status;

namespace {

std::span<const uint8_t> bytesOf(const ResponseBuffer& b)
{
    return std::span<const uint8_t>(b.data(), b.size());
}

// Current value from the unit; the pending copy follows unless an unapplied edit must survive (polling).
template <class C, class S> void takeGain(C& current, C& pending, size_t i, S value, bool keepPending)
{
    // An answer may carry more gains than the model keeps for this module or box; the surplus is
    // dropped.
    if (i >= current.size())
        return;
    current[i] = static_cast<typename C::value_type>(value);
    if (!keepPending && i < pending.size())
        pending[i] = current[i];
}

bool isRemoteMicModule(uint8_t type)
{
    // Outputs whose source head amplifiers can be controlled from here (and the line inputs, whose page
    // shows the same controls for their own channels' sources).
    return type == mod::LineIn || type == mod::LineOut || type == mod::Aes3Out || type == mod::Aes3Bid;
}

} // namespace

int StatusReader::CmdRdSlotStatus(uint8_t unitId, uint8_t slot)
{
    // The emulated answer goes into the same buffer as a real one, so callers decode both the same
    // way.
    if (offLine()) {
        const VxbUnit* u = model_.unitById(unitId);
        return u ? cmdRdSlotStatusOFL(*u, slot, rcv_) : kNotInModel;
    }
    // rcv_ is replaced only on success. After a failure it still holds an earlier answer, so
    // callers must test the result before decoding.
    const int rc = cmd_.cmdRdSlotStatus(unitId, slot);
    if (rc == kOk)
        rcv_ = cmd_.response();
    return rc;
}

int StatusReader::CmdRdSlotStsBox(uint8_t unitId, int boxIdx, int intercomIdx, int channel, bool noUpdate)
{
    // intercomIdx and noUpdate serve the off-line emulation only. On the link the virtual slot of
    // the given channel alone selects what is read.
    const VxbUnit* u = model_.unitById(unitId);
    const CcsBox* b = u ? u->box(boxIdx) : nullptr;
    if (!b || channel < 0 || channel >= CcsBox::kChannels)
        return kNotInModel;
    if (offLine())
        return cmdRdSlotStsBoxOFL(*u, *b, intercomIdx, channel, noUpdate, rcv_);
    const uint8_t v = b->vslt[size_t(channel)];
    if (v == kNone || v >= kUnitVirtualSlots)
        return kNotInModel; // a box without a virtual address cannot be reached
    // Virtual slots are addressed from slot number 12 upwards: 0 becomes 12 and 31 becomes 43. The
    // test above keeps the sum within that range.
    const int rc = cmd_.cmdRdSlotStatus(unitId, static_cast<uint8_t>(v + 12));
    if (rc == kOk)
        rcv_ = cmd_.response();
    return rc;
}

void StatusReader::copyModuleStatus(Module& m, const SlotStatus& st, ReadOccasion occasion)
{
    // Only gains distinguish polling from the other occasions. The switch bits below are
    // overwritten with the unit's state on every read.
    const bool keep = occasion == ReadOccasion::Polling;
    switch (m.type) {
    case mod::MicIn: {
        const MicInView mic(m);
        mic.phantom().setBits(st.phantom);
        mic.limiter().setBits(st.limiter);
        mic.pad().setBits(st.pad);
        for (size_t c = 0; c < st.gainCount; ++c)
            takeGain(m.gain_bxi, m.gain_bxiT, c, st.gain[c], keep);
        break;
    }
    case mod::Aes3In:
    case mod::Aes3Bid: {
        const Aes3View aes(m);
        aes.src().setBits(st.src);
        aes.errors().setBits(st.errors);
        aes.emphasis().setBits(st.emphasis);
        break;
    }
    case mod::IntcmSngl:
    case mod::Intcm2W: {
        const IntercomView ic(m);
        ic.setTwoWireType(st.twoWireType);
        ic.linePower().setBits(st.linePower);
        ic.termination().setBits(st.termination);
    }
        [[fallthrough]]; // the same 18 gains, from byte 8 on (the decoder placed them)
    case mod::Intcm4W:
        for (size_t i = 0; i < st.intcmGain.size(); ++i)
            takeGain(m.intcmGain, m.intcmGainT, i, st.intcmGain[i], keep);
        break;
    case mod::Madi: {
        const MadiView madi(m);
        madi.legacy().set(st.legacy);
        madi.src().set(st.madiSrc);
        madi.optical().set(st.optical);
        break;
    }
    case mod::Gpi:
        // The pending copy follows here even when polling, unlike the gains. The loop stops at the
        // shortest of the answer and the two arrays.
        for (size_t c = 0; c < st.gpiChannels && c < m.grp_exslt_dir.size() && c < m.grp_exslt_dirT.size(); ++c)
            m.grp_exslt_dir[c] = m.grp_exslt_dirT[c] = st.gpiOutput[c];
        break;
    default:
        // The interface's boxes were taken when the system was read; the page only shows them.
        break;
    }
}

int StatusReader::UpdateChParams(int listIdx, int slot, ReadOccasion occasion)
{
    VxbUnit* u = model_.vxbs.unitAt(listIdx);
    if (!u || slot < 0 || slot >= u->nos)
        return kNotInModel;
    // The order matters: read, decode against the type the model expects, copy into the module,
    // read the source head amplifiers, and publish last, so that listeners find complete values.
    // Any failure returns before the publish.
    int rc = CmdRdSlotStatus(u->id, static_cast<uint8_t>(slot));
    if (rc != kOk)
        return rc;
    Module* m = u->VxbMod(slot);
    // An empty slot is read and decoded too, with type None, so a module the console does not know
    // of is noticed.
    const uint8_t type = m ? m->type : mod::None;
    SlotStatus st;
    if (decodeSlotStatus(bytesOf(rcv_), type, m ? m->chnum : 0, st) != kOk) {
        const ResponseView r(bytesOf(rcv_));
        return refuse(QStringLiteral("Module type %1 reported where the console knows type %2").arg(r.at(4)).arg(type),
                      u->id, slot);
    }
    if (m) {
        copyModuleStatus(*m, st, occasion);
        // The callback is optional. These modules are handled as a whole, with -1 in place of a
        // group number.
        if (remoteMic_ && isRemoteMicModule(type)) {
            if ((rc = remoteMic_(listIdx, slot, -1, occasion)) != kOk)
                return rc;
        } else if (remoteMic_ && type == mod::Madi) {
            // MADI channels are handled in groups of 16: 64 channels make four calls, with groups
            // 0 to 3.
            for (int g = 0; g < model_.NumOfMADI_Ch() / 16; ++g) {
                if ((rc = remoteMic_(listIdx, slot, g, occasion)) != kOk)
                    return rc;
            }
        }
    }
    feed_.publish(ChangeKind::ModuleParams, listIdx, slot);
    return kOk;
}

int StatusReader::readBoxMic(VxbUnit& u, int boxIdx, ReadOccasion occasion)
{
    // Channel 0 carries the head amplifiers. Audio boxes answer with one entry per input,
    // commentary and remote boxes with a single amplifier picked out of a shared answer.
    int rc = CmdRdSlotStsBox(u.id, boxIdx, 0, 0, false);
    if (rc != kOk)
        return rc;
    CcsBox& b = u.boxes[size_t(boxIdx)];
    const bool keep = occasion == ReadOccasion::Polling;
    BoxMicStatus st;
    const int inputs = BoxChannels(b).inputs();
    const BoxMicView mic(b);
    if (b.type == box::Audio44 || b.type == box::Audio8) {
        // Messages about a box give 20 plus its ID as the slot: box 3 shows as 23.
        if (decodeBoxMicStatus(bytesOf(rcv_), b.type, b.type == box::Audio44 && b.bcch != 0, inputs, st) != kOk)
            return refuse(QStringLiteral("Box slot status shorter than its layout"), u.id, 20 + b.id);
        mic.phantom().setBits(st.phantom);
        mic.limiter().setBits(st.limiter);
        mic.pad().setBits(st.pad);
        for (size_t i = 0; i < st.inputs; ++i)
            takeGain(b.gain, b.gainT, i, st.gain[i], keep);
        return kOk;
    }
    // Other box types have no head amplifier values to take, so a good answer is enough.
    if (b.type != box::Commentary && b.type != box::Remote)
        return kOk;
    if (decodeBoxMicStatus(bytesOf(rcv_), b.type, false, 1, st) != kOk)
        return refuse(QStringLiteral("Box slot status shorter than its layout"), u.id, 20 + b.id);
    // On the link the head amplifier sits at the box's virtual channel (two per interface position);
    // the off-line answer puts it first.
    const int pos = offLine() ? 0 : b.vch[0];
    const ResponseView r(bytesOf(rcv_));
    // Each switch byte has eight bits, one per position, and the gains start at byte 9. Position 2
    // therefore needs byte 11 to be present, which is tested before it is read.
    if (pos >= 8 || !r.holds(9 + size_t(pos)))
        return refuse(QStringLiteral("Box slot status shorter than its layout"), u.id, 20 + b.id);
    // Bit 0 of the box's bytes takes the answer's bit at that position; its other bits stay.
    const auto take = [pos](const SwitchBits<uint8_t>& bits, uint8_t raw) { bits.set(0, (raw >> pos) & 1u); };
    // With raw byte 0x04 and position 2 the box's bit 0 becomes 1; at any other position it
    // becomes 0.
    take(mic.phantom(), st.rawPhantom);
    take(mic.limiter(), st.rawLimiter);
    take(mic.pad(), st.rawPad);
    takeGain(b.gain, b.gainT, 0, r.at(9 + size_t(pos)), keep);
    return kOk;
}

int StatusReader::readBoxIntercom(VxbUnit& u, int boxIdx, ReadOccasion occasion)
{
    const bool keep = occasion == ReadOccasion::Polling;
    // Limited by the size of the gain array as well, at 16 gains per group, whatever the channel
    // count says.
    const int groups = std::min(BoxChannels(u.boxes[size_t(boxIdx)]).intercomGroups(), CcsBox::kIntercomGains / 16);
    for (int g = 0; g < groups; ++g) {
        // Channel 0 belongs to readBoxMic, so the intercom groups use channels 2, 4, 6 and so on.
        // Group 1 reads channel 4, passes index 2 to the emulation, and fills the gains from index
        // 16 on.
        const int channel = 2 * g + 2;
        int rc = CmdRdSlotStsBox(u.id, boxIdx, g + 1, channel, false);
        if (rc != kOk)
            return rc;
        // Looked up anew after each command rather than held across it, since the list of boxes
        // may have changed if the console ran on meanwhile.
        CcsBox& b = u.boxes[size_t(boxIdx)];
        BoxIntercomStatus st;
        if (decodeBoxIntercomStatus(bytesOf(rcv_), st) != kOk)
            return refuse(QStringLiteral("Box intercom status shorter than its layout"), u.id, 20 + b.id);
        for (size_t j = 0; j < st.gain.size(); ++j)
            takeGain(b.intcmGain, b.intcmGainT, size_t(16 * g) + j, st.gain[j], keep);
    }
    return kOk;
}

int StatusReader::UpdateBoxChParams(int listIdx, int boxIdx, ReadOccasion occasion)
{
    VxbUnit* u = model_.vxbs.unitAt(listIdx);
    const CcsBox* b = u ? u->box(boxIdx) : nullptr;
    if (!b)
        return kNotInModel;
    // Boxes built off-line have no virtual address: nothing can be sent to them.
    if (!offLine() && !b->hasVirtualAddress())
        return kOk;
    // The head amplifier is read first, and the intercom gains follow only if that succeeded.
    // Audio boxes have no intercom part.
    int rc = readBoxMic(*u, boxIdx, occasion);
    if (rc == kOk && (b->type == box::Commentary || b->type == box::Remote))
        rc = readBoxIntercom(*u, boxIdx, occasion);
    if (rc != kOk)
        return rc;
    const VxbUnit* now = model_.vxbs.unitAt(listIdx); // a dialog on the way may have let the console run on
    // If the box has gone in the meantime, nothing is published, but the read still counts as
    // successful.
    if (const CcsBox* read = now ? now->box(boxIdx) : nullptr)
        feed_.publish(ChangeKind::BoxParams, listIdx, kBoxSlotBase + read->id);
    return kOk;
}

int StatusReader::RdAllChannelParameters()
{
    // The loops below end through rc instead of returning, so that the cursor is put back on a
    // failure too.
    ui_.SetWaitCursor(true);
    int rc = kOk;
    for (int i = 0; i < model_.vxbs.uNum() && rc == kOk; ++i) {
        const VxbUnit& u = model_.vxbs.units[size_t(i)];
        // Within a unit the modules come before the boxes, and the first failure stops both loops
        // and all further units.
        for (int s = 0; s < u.nos && rc == kOk; ++s)
            rc = UpdateChParams(i, s, ReadOccasion::FullRead);
        for (int b = 0; b < model_.vxbs.units[size_t(i)].bNum() && rc == kOk; ++b)
            rc = UpdateBoxChParams(i, b, ReadOccasion::FullRead);
    }
    ui_.SetWaitCursor(false);
    // Reported only if every module and box was read; otherwise the caller learns of the failure
    // through rc.
    if (rc == kOk)
        logLine(texts_.text(MsgTable::CurrStsStrs, StatusText::AllParamsRead), LogColour::WhiteSmoke);
    return rc;
}

} // namespace cvm
