// Communication interfaces and their boxes, program versions and box revisions.

#include "monitor/status_reader.h"

#include "base/change_feed.h"
#include "link/commands.h"
#include "model/box_addressing.h"
#include "model/module_views.h"
#include "model/system_model.h"
#include "model/version_codes.h"
#include "monitor/console_state.h"

#include <algorithm>
#include <span>

namespace cvm {

using namespace status;

namespace {

std::span<const uint8_t> bytesOf(const ResponseBuffer& b)
{
    // The view does not own the bytes. It is good only until the buffer is written again, so
    // callers decode it at once.
    return std::span<const uint8_t>(b.data(), b.size());
}

// Whether a channel-count byte fits the arrays a box of this type keeps.
bool boxCountFits(uint8_t type, uint8_t chnum)
{
    const int lo = BoxChannels(chnum).talkSources();      // audio boxes: inputs
    const int hi = BoxChannels(chnum).intercomChannels(); // audio boxes: outputs
    switch (type) {
    case box::Commentary:
    case box::Remote:
        // Intercom channels: nine routing entries and eight cross-point gains each, eight channels at most.
        return hi <= CcsBox::kIntercomGains / 8 && lo <= hi;
    case box::Audio44:
        return lo <= 4 && hi <= 4;
    case box::Audio8:
        return lo + hi <= CcsBox::kRtnos;
    // Other type codes pass unchecked, since only the four types above have limits to test here.
    default:
        return true;
    }
}

} // namespace

int StatusReader::RdCommIfInfo(bool init)
{
    if (offLine())
        return kOk;
    // readCommIf adds each interface's boxes to this total, so it has to start from zero on every
    // read.
    state_.boxTotal = 0;
    for (VxbUnit& u : model_.vxbs.units) {
        // 65535 means not read yet. readCommIf stores a threshold only while it finds this mark,
        // so the first interface of the unit that reports one decides it. Without the reset a
        // re-read would keep the old thresholds.
        u.fdrthr = 65535;
        u.monthr = 65535;
        if (init)
            u.Clear();
        for (int s = 0; s < u.nos; ++s) {
            // The first failure ends the whole read. Slots and units already read keep their new
            // values, and boxTotal then covers only those.
            const int rc = readCommIf(u, s, init);
            if (rc != kOk)
                return rc;
        }
    }
    return kOk;
}

int StatusReader::readCommIf(VxbUnit& u, int s, bool init)
{
    int rc = CmdRdSlotStatus(u.id, static_cast<uint8_t>(s));
    if (rc != kOk)
        return rc;
    SlotStatus st;
    // Decoded without an expected type, because a slot holding some other module is no error here:
    // the next test leaves it with kOk.
    if (decodeSlotStatus(bytesOf(rcv_), kAnyModuleType, 0, st) != kOk)
        return refuse(QStringLiteral("Slot status shorter than its layout"), u.id, s);
    if (st.type != mod::CommIf)
        return kOk;
    Module* m = u.VxbMod(s);
    // The model must already hold the interface in this slot. Boxes are never attached on the word
    // of the answer alone. An empty slot shows as type 0 in the message.
    if (!m || m->type != mod::CommIf)
        return refuse(QStringLiteral("Communication interface reported in a slot configured for module type %1")
                          .arg(m ? m->type : 0),
                      u.id, s);

    // The IDs, the number of boxes and the channel counts are all tested before u.boxes is
    // touched, so a refusal up to that point leaves the unit's box list as it was.
    int reported = 0;
    for (size_t p = 0; p < st.boxIds.size(); ++p) {
        const uint8_t id = st.boxIds[p];
        if (id == kNone)
            continue;
        if (id >= kMaxBoxes)
            return refuse(QStringLiteral("Box ID %1 at position %2").arg(id).arg(p), u.id, s);
        ++reported;
    }
    // Only boxes of other interfaces count here. Those of this slot are about to be replaced by
    // the reported ones, and counting both would refuse a plain re-read of a full unit.
    int elsewhere = 0;
    for (const CcsBox& b : u.boxes)
        elsewhere += b.comm_slt != s;
    if (elsewhere + reported > kMaxBoxes)
        return refuse(QStringLiteral("More than %1 boxes on the unit").arg(kMaxBoxes), u.id, s);

    BoxChCounts counts{};
    // RdBoxChNum wants the position in the unit list, not the unit ID. The mask keeps the table
    // index within 0 to 15.
    const int listIdx = model_.IdxOfUid[u.id & 0x0F];
    if ((rc = RdBoxChNum(listIdx, s, counts)) != kOk)
        return rc;
    // A position without a box is skipped, so whatever its count byte holds cannot cause a
    // refusal.
    for (size_t p = 0; p < st.boxIds.size(); ++p) {
        if (st.boxIds[p] != kNone && !boxCountFits(st.boxType, counts[p]))
            return refuse(
                QStringLiteral("Channel count 0x%1 of the box at position %2").arg(counts[p], 2, 16, QChar('0')).arg(p),
                u.id, s);
    }

    // Boxes this interface held so far; a re-read keeps their values for the boxes still there.
    std::vector<CcsBox> previous;
    std::vector<CcsBox> kept;
    // Splits the list by interface while keeping the order on both sides. The elements are moved
    // out, so u.boxes holds only emptied boxes until the next statement puts the kept ones back.
    for (CcsBox& b : u.boxes)
        (b.comm_slt == s ? previous : kept).push_back(std::move(b));
    u.boxes = std::move(kept);

    BoxIdArray ids{};
    VirtualSlotArray vslots{};
    std::copy(st.boxIds.begin(), st.boxIds.end(), ids.begin());
    std::copy(st.virtualSlots.begin(), st.virtualSlots.end(), vslots.begin());
    // From here on u.boxes holds the newly attached boxes of this slot next to those of the other
    // interfaces.
    const int added = AttachCommIfBoxes(u, static_cast<uint8_t>(s), st.boxType, ids, vslots, counts);

    // A virtual slot outside the unit's 32 would address some other slot on the link.
    for (const CcsBox& b : u.boxes) {
        if (b.comm_slt != s)
            continue;
        for (uint8_t v : b.vslt) {
            if (v != kNone && v >= kUnitVirtualSlots) {
                // The text is built before the erase, because b refers into the vector that the
                // erase changes.
                const QString why = QStringLiteral("Virtual slot %1 of box %2").arg(v).arg(b.id);
                // One bad virtual slot drops all boxes of this interface, not just the one
                // concerned. The former boxes in previous are not put back.
                std::erase_if(u.boxes, [s](const CcsBox& x) { return x.comm_slt == s; });
                return refuse(why, u.id, s);
            }
        }
    }
    if (!init) {
        for (CcsBox& b : u.boxes) {
            if (b.comm_slt != s)
                continue;
            for (const CcsBox& old : previous) {
                // Old values carry over only if ID, type and interface position all agree. A box
                // that was moved to another position or swapped for another type starts with the
                // values it was attached with.
                if (old.id == b.id && old.type == b.type && old.bcch == b.bcch) {
                    // The count is set aside and put back after the copy, so that the one just
                    // read from the unit wins over the remembered one.
                    const uint8_t chnum = b.chnum;
                    SystemModel::CopyCcsBox(old, b, false);
                    b.chnum = chnum;
                    b.vsbp = old.vsbp;
                    break;
                }
            }
        }
    }

    const CommIfView comm(*m);
    comm.setBoxType(st.boxType);
    // For an interface the module's gain arrays hold box IDs, not gains. Current and pending
    // copies get the same value, so no edit appears to be waiting.
    for (size_t p = 0; p < 4 && p < m->gain_bxi.size() && p < m->gain_bxiT.size(); ++p)
        m->gain_bxi[p] = m->gain_bxiT[p] = st.boxIds[p];
    // In the same way these arrays hold the first nine virtual slots here, while for a GPI module
    // they hold its output settings.
    for (size_t v = 0; v < 9 && v < m->grp_exslt_dir.size() && v < m->grp_exslt_dirT.size(); ++v)
        m->grp_exslt_dir[v] = m->grp_exslt_dirT[v] = st.virtualSlots[v];
    comm.setBoxCount(static_cast<uint8_t>(added));
    state_.boxTotal += added;

    // The boxes are attached and counted by now. A failed register read below ends the read but
    // does not take them back.
    RegisterRead reg;
    if (st.boxType == box::Commentary) {
        if ((rc = cmd_.cmdReadModRegs(u.id, static_cast<uint8_t>(s), kRegCommentarySetting, 1, reg)) != kOk)
            return rc;
        comm.setSetting(reg.byte(0));
        if ((rc = cmd_.cmdReadModRegs(u.id, static_cast<uint8_t>(s), kRegFaderThreshold, 1, reg)) != kOk)
            return rc;
        // A single byte is at most 255 and so can never be mistaken for the 65535 mark.
        if (u.fdrthr == 65535)
            u.fdrthr = reg.byte(0);
    } else if (st.boxType == box::Remote) {
        if ((rc = cmd_.cmdReadModRegs(u.id, static_cast<uint8_t>(s), kRegMonitorThreshold, 2, reg)) != kOk)
            return rc;
        // Two registers form one value, low byte first: 0x2C then 0x01 gives 0x012C, which is 300.
        if (u.monthr == 65535)
            u.monthr = reg.le16(0);
    }
    return kOk;
}

int StatusReader::RdBoxChNum(int listIdx, int slot, BoxChCounts& counts)
{
    // Cleared first and filled only after a good answer, so after a failure the caller finds zeros
    // rather than older counts.
    counts.fill(0);
    VxbUnit* u = model_.vxbs.unitAt(listIdx);
    if (!u)
        return kNotInModel;
    if (offLine()) {
        // With no link the counts come from the boxes in the model, each placed at its position on
        // the interface. Positions without a box stay 0.
        for (const CcsBox& b : u->boxes) {
            if (b.comm_slt == slot && b.bcch < counts.size())
                counts[b.bcch] = b.chnum;
        }
        return kOk;
    }
    RegisterRead reg;
    const int rc = cmd_.cmdReadModRegs(u->id, static_cast<uint8_t>(slot), kRegBoxChannelCounts, 4, reg);
    // refuse is called only for what it reports. The caller still gets the link's own code from
    // the return below.
    if (rc == kRespMismatch)
        refuse(QStringLiteral("Channel counts answered for another interface"), u->id, slot);
    if (rc != kOk)
        return rc;
    for (size_t p = 0; p < counts.size(); ++p)
        counts[p] = reg.byte(p);
    return kOk;
}

uint8_t StatusReader::BoxIdInUnit(int listIdx, int slot, uint8_t boxId, int position) const
{
    // The result is an index into the unit's box list, not a box ID, and kNone if nothing matches.
    const VxbUnit* u = model_.vxbs.unitAt(listIdx);
    if (!u)
        return kNone;
    for (size_t i = 0; i < u->boxes.size(); ++i) {
        const CcsBox& b = u->boxes[i];
        if (b.comm_slt != slot)
            continue;
        // With a box ID given, the position is ignored. With kNone as ID, the position decides: ID
        // 255 and position 2 finds the box whose bcch is 2.
        if (boxId == kNone ? b.bcch == position : b.id == boxId)
            return static_cast<uint8_t>(i);
    }
    return kNone;
}

// --- program versions and box revisions ----------------------------------------------------------------

int StatusReader::RdFPGA_Ver(uint8_t id)
{
    if (offLine())
        return kOk;
    std::vector<int> which;
    // kNone asks for every unit of the list.
    if (id == kNone) {
        for (int i = 0; i < model_.vxbs.uNum(); ++i)
            which.push_back(i);
    } else {
        if (!model_.unitById(id))
            return kNotInModel;
        which.push_back(model_.IdxOfUid[id]);
    }
    // Decided once for all units, so that every box in this pass is treated alike.
    const bool allNew = model_.ChkAllUnitsVersionNew(kFwAllNewBoxRev);
    for (int idx : which) {
        VxbUnit& u = model_.vxbs.units[size_t(idx)];
        ProgramVersions pv;
        int rc = cmd_.cmdRdFpgaVersions(u.id, pv);
        if (rc != kOk)
            return rc;
        u.fver = pv.fpga;
        // Bounded by the answer and by the model, whichever has fewer slots.
        for (int s = 0; s < pv.slots && s < u.nos; ++s) {
            Module* m = u.VxbMod(s);
            if (!m)
                continue;
            // Must be stored before RdBoxRev runs, because that tests this very version to see
            // whether the interface can report box revisions.
            m->ver = pv.module[size_t(s)];
            if (m->type == mod::CommIf && (rc = RdBoxRev(idx, s, allNew)) != kOk)
                return rc;
        }
        if ((rc = readAuxVersions(u)) != kOk)
            return rc;
    }
    return kOk;
}

int StatusReader::readAuxVersions(VxbUnit& u)
{
    // Below firmware number 360 the registers are not asked and both versions become 0, which
    // differs from kNone, the result of asking and finding nothing.
    if (FirmwareVersion(255, model_.sysParams.PcConnectedUnit) < kFwAuxPrograms) {
        u.esver = 0;
        u.pwver = 0;
        return kOk;
    }
    RegisterRead reg;
    int rc = cmd_.cmdReadModRegs(u.id, 29, 3, 1, reg);
    if (rc != kOk)
        return rc;
    const bool present = reg.byte(0) != 0;
    if ((rc = cmd_.cmdReadModRegs(u.id, 28, 0, 1, reg)) != kOk)
        return rc;
    const uint8_t es = reg.byte(0);
    // A reported number gets bit 4 set: 3 becomes 19. If the register reads 255, the first
    // register decides: nonzero gives 16, zero gives kNone.
    u.esver = es == kNone ? (present ? 16 : kNone) : static_cast<uint8_t>(es | 16);
    if ((rc = cmd_.cmdReadModRegs(u.id, 30, 4, 1, reg)) != kOk)
        return rc;
    const uint8_t pw = reg.byte(0);
    // Here a reported number is kept as it is. Only 255 is replaced, by 16 for one unit type and
    // by kNone for the others.
    u.pwver = pw == kNone ? (u.type == QLatin1String("VXB-64") ? 16 : kNone) : pw;
    return kOk;
}

int StatusReader::RdBoxRev(int listIdx, int slot, bool allNew)
{
    VxbUnit* u = model_.vxbs.unitAt(listIdx);
    const Module* m = u ? u->VxbMod(slot) : nullptr;
    if (!m)
        return kNotInModel;
    const bool anyBox =
        std::any_of(u->boxes.begin(), u->boxes.end(), [slot](const CcsBox& b) { return b.comm_slt == slot; });
    if (!anyBox)
        return kOk;
    // Interfaces before version 18 are not asked. The zeros passed on are ignored, since the last
    // argument makes SetBoxRev mark the revisions as unknown.
    if (m->ver < kBoxRevRegisterVersion) {
        SetBoxRev(listIdx, slot, {0, 0}, 0, allNew, false);
        return kOk;
    }
    RegisterRead reg;
    int rc = cmd_.cmdReadModRegs(u->id, static_cast<uint8_t>(slot), kRegBoxRevisions, 2, reg);
    if (rc != kOk)
        return rc;
    const std::array<uint8_t, 2> revs{reg.byte(0), reg.byte(1)};
    uint8_t fader = 0;
    // The fader flags are read for commentary interfaces only; for others the 0 stands and
    // SetBoxRev does not look at it.
    if (CommIfView(*m).boxType() == box::Commentary) {
        if ((rc = cmd_.cmdReadModRegs(u->id, static_cast<uint8_t>(slot), kRegNoFader, 1, reg)) != kOk)
            return rc;
        fader = reg.byte(0);
    }
    SetBoxRev(listIdx, slot, revs, fader, allNew, true);
    return kOk;
}

void StatusReader::SetBoxRev(int listIdx, int slot, const std::array<uint8_t, 2>& revisions, uint8_t faderFlags,
                             bool allNew, bool interfaceNew)
{
    VxbUnit* u = model_.vxbs.unitAt(listIdx);
    const Module* m = u ? u->VxbMod(slot) : nullptr;
    if (!m)
        return;
    const bool commentary = CommIfView(*m).boxType() == box::Commentary;
    for (CcsBox& b : u->boxes) {
        // Two bytes hold four revisions, so a position from 4 on would index past the array.
        if (b.comm_slt != slot || b.bcch >= 4)
            continue;
        const int p = b.bcch;
        if (!interfaceNew) {
            b.rev_real = kNone;
            continue;
        }
        // Each byte holds two positions, the lower in its low half, and three bits count. Bytes
        // 0x52 and 0x07 give 2, 5, 7 and 0 for positions 0 to 3.
        const uint8_t r = static_cast<uint8_t>((revisions[size_t(p / 2)] >> ((p % 2) * 4)) & 7);
        b.rev_real = r;
        // rev_real takes every reported revision, but rev and nofdr change only if all units are
        // new enough. A revision of 0 leaves nofdr alone. With flags 0x04 only position 2 gets
        // nofdr set.
        if (allNew) {
            b.rev = r;
            if (b.rev != 0 && commentary)
                b.nofdr = (faderFlags >> p) & 1;
        }
    }
}

int StatusReader::UpdateFPGAver_SeriFmtInfo()
{
    // Off-line there is nothing to read, yet the change is still published. A failed read returns
    // before that.
    if (!offLine()) {
        const int rc = RdFPGA_Ver(kNone);
        if (rc != kOk)
            return rc;
    }
    // Each unit's serial-format choices follow its FPGA version (serialFormatChoices).
    feed_.publish(ChangeKind::SystemSettings);
    return kOk;
}

int StatusReader::GetFPGA_Versions(uint8_t unitId, FpgaVersionTable& table) const
{
    // Answers from the model without using the link, so the versions are those of the last read.
    // The table stays untouched for an unknown unit.
    const VxbUnit* u = model_.unitById(unitId);
    if (!u)
        return kNotInModel;
    table = versionCodesOf(*u);
    return kOk;
}

} // namespace cvm
