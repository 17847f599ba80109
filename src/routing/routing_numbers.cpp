/*
 * Reads routing numbers and groups from the units into the model and derives the routing list from
 * them. An answer is decoded from the link's shared buffer and stored in current/pending pairs,
 * where ReadRule decides whether a pending number survives. The reads do not touch the routing
 * list: RestructRoutingList rebuilds it from the current numbers, and RebuildAvailableLrn then
 * derives the free numbers from it. The source and name look-ups and NextUnusedRtNo work on those
 * results, so they need that order of calls.
 */
#include "routing/routing_numbers.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "base/message_tables.h"
#include "base/ui_port.h"
#include "link/responses_routing.h"
#include "model/const_data.h"
#include "model/module_views.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "routing/routing_channel.h"
#include "routing/routing_text.h"

#include <algorithm>

namespace cvm {

namespace {

// Gives null for an index outside the vector. ReadRule skips null pointers, so a model vector
// shorter than the channel count is not written past its end.
template <class V> auto* elem(V& v, long long i)
{
    return i >= 0 && static_cast<size_t>(i) < v.size() ? &v[static_cast<size_t>(i)] : nullptr;
}

// One value read from a unit into a current/pending pair: a pending edit survives a protected manual
// read, and one that an apply did not send survives the apply's read-back.
struct ReadRule {
    bool protect = false; // edit protection
    bool inApplying = false;
    void number(int32_t* cur, int32_t* pend, int32_t v) const
    {
        if (!cur || !pend)
            return;
        // The old value has to be saved before it is overwritten, because a pending value that
        // differs from it is what marks an edit. While applying, with 5 current, 9 pending and 5
        // read back, 9 stays pending; with 5 in both and 7 read, both become 7.
        const int32_t old = *cur;
        *cur = v;
        if (!protect && !(inApplying && *pend != old))
            *pend = v;
    }
    // Groups get no edit test here: with `withPending` set, a pending group edit is overwritten.
    // The caller therefore has to work edit protection into that flag.
    static void group(uint8_t* cur, uint8_t* pend, uint8_t g, bool withPending)
    {
        if (cur)
            *cur = g;
        if (pend && withPending)
            *pend = g;
    }
};

// A MADI read that fails with this code shows that the system runs at 96 kHz.
constexpr int kMadiBlockMissing = -14;

} // namespace

// Packs a position into decimal digits: unit index, two digits for slot or box, three for the
// channel, one for k. Unit index 1, slot 23, channel 5 and k 2 give 1230052. The fields must stay
// below 100, 1000 and 10, or they spill into their neighbours.
int32_t encodeRtPosition(int unitIdx, int slotOrBox, int ch, int k)
{
    return ((unitIdx * 100 + slotOrBox) * 1000 + ch) * 10 + k;
}

// Takes the digits apart again: 1230052 gives k 2, channel 123005 % 1000 = 5, slot 123 % 100 = 23
// and unit index 1.
void decodeRtPosition(int32_t code, int& unitIdx, int& slotOrBox, int& ch, int& k)
{
    k = code % 10;
    ch = (code / 10) % 1000;
    slotOrBox = (code / 10000) % 100;
    unitIdx = code / 1000000;
}

// Without a feed from the caller, changes go to the object's own one, so feed_ can be used without
// a null test. A feed passed in is kept as a pointer and must outlive this object.
RoutingNumbers::RoutingNumbers(SystemModel& model, ConsoleState& state, Commands& commands, UiPort& ui,
                               const MessageTables& texts, ChangeFeed* feed)
    : model_(model), state_(state), link_(commands, model, state), ui_(ui), texts_(texts),
      feed_(feed ? feed : &ownFeed_)
{
}

// A change carries the unit's list index, so the ID is translated first. The index from IdxOfUid
// counts only if the unit found there really has this ID; otherwise the change goes out with -1
// for both unit and slot.
void RoutingNumbers::publishFor(ChangeKind what, int unitId, int slotOrBox, uint32_t params, int channel)
{
    int listIdx = -1;
    if (unitId >= 0 && unitId < int(model_.IdxOfUid.size())) {
        const uint8_t idx = model_.IdxOfUid[size_t(unitId)];
        const VxbUnit* u = model_.vxbs.unitAt(idx);
        listIdx = u && u->id == unitId ? idx : -1;
    }
    Change c = Change::of(what, listIdx, listIdx < 0 ? -1 : slotOrBox).withParams(params);
    if (channel >= 0)
        c.onChannel(channel);
    feed_->publish(c);
}

bool RoutingNumbers::offLine() const
{
    return state_.offLine();
}

bool RoutingNumbers::unitFwNew(int unitId) const
{
    return model_.FirmwareVersion(255, unitId) >= 330;
}

bool RoutingNumbers::connectedFwNew() const
{
    return unitFwNew(model_.sysParams.PcConnectedUnit);
}

const VxbList& RoutingNumbers::liveUnits() const
{
    return model_.vxbs;
}

// Both conditions are needed: a read that is not manual updates pending numbers even while the
// routing list is being edited, unless inApplying holds them back.
bool RoutingNumbers::editProtected(bool manual) const
{
    return manual && watch().routingListEditing;
}

int RoutingNumbers::CmdRdRoutingNo(uint8_t unitId, uint8_t slot, uint8_t sub)
{
    return link_.rdRoutingNo(unitId, slot, sub);
}

// Reads one module with the sequence its class needs: one command per intercom port, one per block
// for MADI and GPI, and a single one for other audio modules. An empty slot is a success, since it
// has nothing to read. An error returns at once: values stored from earlier blocks stay, and no
// change is published.
int RoutingNumbers::UpdateRtNosMod(int unitId, int slot, RtNoRead how)
{
    const bool grpPending = how.groupPending;
    VxbUnit* u = model_.unitById(unitId);
    if (!u)
        return kRtNoModule;
    Module* m = u->VxbMod(slot);
    if (!m || m->type == ModType::None)
        return 1;
    const ReadRule rule{editProtected(how.manual), how.inApplying};
    const auto id = static_cast<uint8_t>(unitId);
    const auto sl = static_cast<uint8_t>(slot);
    const uint8_t cls = m->ioType();
    // This refers to the link's buffer and is no copy: each further read changes what it shows, so
    // every answer below is decoded before the next command.
    const auto& resp = link_.response();

    if (cls == IoClass::Intercom) {
        // ReadRule::group does not know about edit protection, so it is applied here by switching
        // off the pending write.
        const bool groupPending = grpPending && !rule.protect;
        for (int p = 0; p < std::min<int>(m->chnum, 2); ++p) {
            const int r = CmdRdRoutingNo(id, sl, static_cast<uint8_t>(p));
            if (r != 1)
                return r;
            IntercomPortRoutingNumbers port;
            if (const int d = decodeIntercomPortRoutingNumbers(resp, port); d != 1)
                return d;
            // A port fills nine entries: its own number at 9p and its eight listen numbers after
            // it. Port 1 has its own in entry 9 and the others in 10..17.
            rule.number(elem(m->intcmRtno, 9 * p), elem(m->intcmRtnoT, 9 * p), port.own);
            ReadRule::group(elem(m->grp_exslt_dir, p), elem(m->grp_exslt_dirT, p), port.group, groupPending);
            for (int k = 1; k <= 8; ++k)
                rule.number(elem(m->intcmRtno, 9 * p + k), elem(m->intcmRtnoT, 9 * p + k), port.listen[size_t(k - 1)]);
        }
    } else if (m->type == ModType::Madi) {
        const bool groupPending = grpPending && !rule.protect;
        const bool fs96 = model_.isFs96();
        for (int b = 0; b < 16 && 8 * b < m->chnum; ++b) {
            // At 96 kHz the test leaves out blocks 4..7 and 12..15, that is channels 32..63 and
            // 96..127. Asking for them would fail the whole read; their stored numbers stay as
            // they are.
            if (fs96 && (b / 4) % 2 == 1)
                continue;
            const int r = CmdRdRoutingNo(id, sl, static_cast<uint8_t>(b));
            if (r != 1)
                return r;
            MadiRoutingBlock blk;
            if (const int d = decodeMadiRoutingBlock(resp, b < 8, blk); d != 1)
                return d;
            for (int i = 0; i < 8 && 8 * b + i < m->chnum; ++i) {
                const int c = 8 * b + i;
                rule.number(elem(m->rtno, c), elem(m->rtnoT, c), blk.numbers[size_t(i)]);
                // Numbers are stored for inputs and outputs alike, groups for the inputs alone.
                if (c < moduleInputCount(*m, fs96))
                    ReadRule::group(elem(m->grp_exslt_dir, c), elem(m->grp_exslt_dirT, c), blk.groups[size_t(i)],
                                    groupPending);
            }
        }
    } else if (cls == IoClass::Gpi) {
        for (int r0 = 0; r0 < 2 && (r0 == 0 || m->chnum > kGpiChannelsPerBlock); ++r0) {
            const int r = CmdRdRoutingNo(id, sl, static_cast<uint8_t>(r0));
            if (r != 1)
                return r;
            GpiRoutingBlock blk;
            // The last block may be partly filled, so the decoder is told how many channels remain
            // after the blocks before it.
            const int count = std::min<int>(kGpiChannelsPerBlock, m->chnum - kGpiChannelsPerBlock * r0);
            if (const int d = decodeGpiRoutingBlock(resp, count, blk); d != 1)
                return d;
            for (int i = 0; i < blk.count; ++i) {
                const int c = kGpiChannelsPerBlock * r0 + i;
                rule.number(elem(m->rtno, c), elem(m->rtnoT, c), blk.numbers[size_t(i)]);
            }
        }
    } else if (cls != IoClass::NoAudio) {
        // Modules without audio (interfaces, main boards) carry no numbers and are not asked.
        const int r = CmdRdRoutingNo(id, sl, 255);
        if (r != 1)
            return r;
        ModuleRoutingNumbers nums;
        const int inputs = routingGroupInputs(cls, m->chnum);
        if (const int d = decodeModuleRoutingNumbers(resp, m->chnum, inputs, nums); d != 1)
            return d;
        const bool groupPending = grpPending && !rule.protect;
        for (int c = 0; c < nums.channels; ++c)
            rule.number(elem(m->rtno, c), elem(m->rtnoT, c), nums.numbers[size_t(c)]);
        for (int i = 0; i < nums.groupInputs; ++i)
            ReadRule::group(elem(m->grp_exslt_dir, i), elem(m->grp_exslt_dirT, i), nums.groups[size_t(i)],
                            groupPending);
    }
    // Reached only after the last block has been stored, so a listener is told once and finds the
    // module's new values complete.
    publishFor(ChangeKind::Routing, unitId, slot, ParamRoutingNumber | ParamGroup);
    return 1;
}

// Reads one box. `parts` is a bit mask: 1 for the microphone channels, 2 for the intercom
// channels, 4 for the GPI numbers, which only a Commentary box with a non-zero rev has. Audio
// boxes are read whole whatever the mask, except that 4 alone returns early. As with modules, an
// error keeps what was stored before it and publishes nothing.
int RoutingNumbers::UpdateRtNosBox(int unitId, int boxIdx, int parts, RtNoRead how)
{
    VxbUnit* u = model_.unitById(unitId);
    if (!u)
        return kRtNoModule;
    CcsBox* b = u->box(boxIdx);
    if (!b)
        return kRtNoModule;
    const bool gpiBox = b->type == BoxType::Commentary && b->rev != 0;
    if (parts == 4 && !gpiBox)
        return 1;
    const ReadRule rule{editProtected(how.manual), how.inApplying};
    const bool groupPending = how.groupPending;
    const auto id = static_cast<uint8_t>(unitId);
    const auto& resp = link_.response();
    // OFF-LINE the model is the unit: every value reads back as its current value.
    const bool fromModel = offLine();

    auto readVirtual = [&](int vsltIdx, VirtualSlotRoutingNumbers& out) -> int {
        // kUnset means that no virtual slot is assigned. The upper limit keeps the sum with
        // kVirtualSlotBase within the one byte the command takes.
        const uint8_t v = b->vslt[size_t(vsltIdx)];
        if (v == kUnset || v > 255 - kVirtualSlotBase)
            return kRtNoModule;
        const int r = CmdRdRoutingNo(id, static_cast<uint8_t>(v + kVirtualSlotBase), 255);
        return r == 1 ? decodeVirtualSlotRoutingNumbers(resp, out) : r;
    };
    // Box channel c from a virtual-slot answer, through its virtual channel.
    auto takeChannel = [&](const VirtualSlotRoutingNumbers& vs, int c, bool withGroup) {
        // An answer holds eight virtual channels, so this test also guards the array index. A box
        // channel mapped to none of them keeps its values.
        const uint8_t v = b->vch[size_t(c)];
        if (v >= 8)
            return;
        rule.number(&b->rtno[size_t(c)], &b->rtnoT[size_t(c)], vs.numbers[v]);
        if (withGroup)
            ReadRule::group(&b->grp[size_t(c)], &b->grpT[size_t(c)], vs.groups[v], groupPending);
    };
    // Feeds the current numbers through the rule as if they had just been read. Current values
    // stay the same, and a pending one falls back to them unless protection or a running apply
    // keeps it. Groups are left alone.
    auto keepModel = [&](int first, int end) {
        for (int c = first; c < end && c < CcsBox::kRtnos; ++c)
            rule.number(&b->rtno[size_t(c)], &b->rtnoT[size_t(c)], b->rtno[size_t(c)]);
    };

    if (b->type == BoxType::Commentary || b->type == BoxType::Remote) {
        if ((parts & 1) && b->type == BoxType::Commentary) {
            const int mics = b->rev != 0 ? 2 : 1;
            if (fromModel) {
                keepModel(0, mics);
            } else {
                VirtualSlotRoutingNumbers vs;
                if (const int r = readVirtual(0, vs); r != 1)
                    return r;
                for (int c = 0; c < mics; ++c)
                    takeChannel(vs, c, true);
            }
        }
        if (parts & 2) {
            // Box channels 0 and 1 are not intercom channels, so j counts from channel 2. Numbers
            // are indexed by j, but virtual slot, virtual channel and group by c: for j = 1 they
            // are entries 9..17 of intcmRtno and entry 3 of grp.
            for (int j = 0; j + 2 < boxIntercomEnd(*b); ++j) {
                const int c = j + 2;
                auto* own = &b->intcmRtno[size_t(9 * j)];
                if (fromModel) {
                    for (int k = 0; k <= 8; ++k)
                        rule.number(own + k, &b->intcmRtnoT[size_t(9 * j + k)], own[k]);
                    continue;
                }
                const uint8_t v = b->vslt[size_t(c)];
                if (v == kUnset || v > 255 - kVirtualSlotBase)
                    return kRtNoModule;
                // The virtual channel goes along as the sub-address, so the answer covers one
                // intercom port and not the whole virtual slot.
                const int r = CmdRdRoutingNo(id, static_cast<uint8_t>(v + kVirtualSlotBase), b->vch[size_t(c)]);
                if (r != 1)
                    return r;
                IntercomPortRoutingNumbers port;
                if (const int d = decodeIntercomPortRoutingNumbers(resp, port); d != 1)
                    return d;
                rule.number(own, &b->intcmRtnoT[size_t(9 * j)], port.own);
                ReadRule::group(&b->grp[size_t(c)], &b->grpT[size_t(c)], port.group, groupPending);
                for (int k = 1; k <= 8; ++k)
                    rule.number(own + k, &b->intcmRtnoT[size_t(9 * j + k)], port.listen[size_t(k - 1)]);
            }
        }
        if ((parts & 4) && gpiBox) {
            if (fromModel) {
                keepModel(2, 6);
            } else {
                // The GPI numbers are not asked for through a virtual slot but through the box ID
                // + 100, so box 3 is addressed as 103. The four values land in rtno[2..5], the
                // same range keepModel covers above.
                const int r = CmdRdRoutingNo(id, static_cast<uint8_t>(b->id + 100), 0xAA);
                if (r != 1)
                    return r;
                CommentaryGpiNumbers g;
                if (const int d = decodeCommentaryGpiNumbers(resp, g); d != 1)
                    return d;
                for (int i = 0; i < 4; ++i)
                    rule.number(&b->rtno[size_t(2 + i)], &b->rtnoT[size_t(2 + i)], g.numbers[size_t(i)]);
            }
        }
    } else if (b->type == BoxType::Audio44 || b->type == BoxType::Audio8) {
        const bool quad = b->type == BoxType::Audio44;
        if (fromModel) {
            keepModel(0, 8);
        } else if (quad) {
            // Two virtual slots carry four channels each: vslt[0] serves channels 0..3 and vslt[4]
            // serves 4..7. Groups are taken from the first half alone.
            for (int h = 0; h < 2; ++h) {
                VirtualSlotRoutingNumbers vs;
                if (const int r = readVirtual(4 * h, vs); r != 1)
                    return r;
                for (int i = 0; i < 4; ++i)
                    takeChannel(vs, 4 * h + i, h == 0);
            }
        } else {
            VirtualSlotRoutingNumbers vs;
            // The direction of the box decides which entry holds its virtual slot, and groups are
            // taken only when it has eight inputs.
            if (const int r = readVirtual(b->isEightIn() ? 0 : 1, vs); r != 1)
                return r;
            for (int c = 0; c < 8; ++c)
                takeChannel(vs, c, b->isEightIn());
        }
    }
    publishFor(ChangeKind::Routing, unitId, kBoxSlotBase + b->id, ParamRoutingNumber | ParamGroup);
    return 1;
}

// Reads the modules and then the boxes of each unit, and stops at the first result other than 1.
// The loops test `result` instead of returning, so the wait cursor is switched off after a failure
// too. With onlyGpi set, the read is limited to GPI modules and the GPI part of the boxes.
int RoutingNumbers::RdAllRtNoAndGrp(RtNoReadAll how)
{
    const bool onlyGpi = how.onlyGpi;
    ui_.SetWaitCursor(true);
    int result = 1;
    for (size_t ui = 0; ui < model_.vxbs.units.size() && result == 1; ++ui) {
        VxbUnit& u = model_.vxbs.units[ui];
        const int id = u.id;
        for (int s = 0; s < u.nos && result == 1; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || (onlyGpi && m->type != ModType::Gpi))
                continue;
            // Noted before the read, because the error code may change the rate setting only while
            // that setting still holds 2.
            const bool madiUnknown = m->type == ModType::Madi && model_.sysParams.Fs == 2;
            result = UpdateRtNosMod(id, s, RtNoRead{.groupPending = true, .inApplying = how.inApplying});
            if (result == kMadiBlockMissing && madiUnknown) {
                // Blocks 4..7 and 12..15 exist only at 48 kHz: the system runs at 96 kHz.
                model_.sysParams.Fs = 1;
                // The result stays kMadiBlockMissing, so the loops end here. The caller gets the
                // code with the rate already changed, and the remaining modules and boxes have not
                // been read.
                feed().publish(ChangeKind::SystemSettings);
            }
        }
        for (int bi = 0; bi < u.bNum() && result == 1; ++bi)
            result =
                UpdateRtNosBox(id, bi, onlyGpi ? 4 : 7, RtNoRead{.groupPending = true, .inApplying = how.inApplying});
    }
    if (result == 1 && how.log)
        logLine(ui_, texts_.text(MsgTable::CurrStsStrs, StatusText::NumbersRead), LogColour::WhiteSmoke);
    ui_.SetWaitCursor(false);
    return result;
}

// Rebuilds the sources and destinations of a list from the current numbers in `units`; pending
// ones play no part. It returns kRebuildComplete, or 0 after a mere clearing. At the first number
// out of range it stops with the packed position, and the list then holds only the connections
// entered before it. With intoSnapshot set the live list stays untouched.
int32_t RoutingNumbers::RestructRoutingList(const VxbList& units, RoutingListRebuild how)
{
    RtList& list = how.intoSnapshot ? model_.rtlst_bk : model_.rtlst;
    if (list.rtgs.size() < size_t(kMaxRtNo))
        list.rtgs.resize(size_t(kMaxRtNo));
    list.clearConnections();
    if (how.onlyClear)
        return 0;
    const bool fs96 = model_.isFs96();
    for (size_t ui = 0; ui < units.units.size(); ++ui) {
        const VxbUnit& u = units.units[ui];
        // Enters number n for a channel; false (with the position) for a number outside 0..256.
        int32_t bad = 0;
        auto enter = [&](int32_t n, int slot, int ch, int k, bool source, uint8_t sub) {
            // Zero means that the channel has no number, which is neither a connection nor an
            // error.
            if (n == 0)
                return true;
            Routing* r = list.byNumber(n);
            if (!r || n > kMaxRtNo) {
                bad = encodeRtPosition(int(ui), slot, ch, k);
                return false;
            }
            if (source)
                r->AddSrc(u.id, static_cast<uint8_t>(slot), static_cast<uint8_t>(ch));
            else
                r->AddDsn(u.id, static_cast<uint8_t>(slot), static_cast<uint8_t>(ch), sub);
            return true;
        };
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m)
                continue;
            const uint8_t cls = m->ioType();
            if (cls == IoClass::Intercom) {
                for (int p = 0; p < std::min<int>(m->chnum, 2); ++p)
                    for (int k = 0; k <= 8; ++k) {
                        const size_t e = size_t(9 * p + k);
                        // A port's own number (k = 0) makes it a source, with 255 as sub. The
                        // numbers it listens to make it a destination with sub 0..7: port 1 with k
                        // = 3 reads entry 12 and enters sub 2.
                        if (e < m->intcmRtno.size() &&
                            !enter(m->intcmRtno[e], s, p, k, k == 0, static_cast<uint8_t>(k == 0 ? 255 : k - 1)))
                            return bad;
                    }
            } else if (cls >= IoClass::Input && cls <= IoClass::Both) {
                // Inputs come first on a combined module: with 16 channels, 0..7 are entered as
                // sources and 8..15 as destinations.
                const int inputs = cls == IoClass::Output ? 0 : (cls == IoClass::Input ? m->chnum : m->chnum / 2);
                for (int c = 0; c < m->chnum && size_t(c) < m->rtno.size(); ++c) {
                    // The model may still hold numbers for channels that do not exist at this
                    // rate; entering them would show connections that are not there.
                    if (madiChannelMissing(*m, fs96, c))
                        continue;
                    if (!enter(m->rtno[size_t(c)], s, c, 0, c < inputs, 255))
                        return bad;
                }
            }
        }
        for (const CcsBox& b : u.boxes) {
            const int slot = kBoxSlotBase + b.id;
            if (b.type == BoxType::Audio44 || b.type == BoxType::Audio8) {
                const int n = std::min<int>(b.type == BoxType::Audio8 ? 8 : b.BoxChMax(), CcsBox::kRtnos);
                for (int c = 0; c < n; ++c)
                    if (!enter(b.rtno[size_t(c)], slot, c, 0, isBoxInputCh(b, c), 255))
                        return bad;
            } else if (b.type == BoxType::Commentary || b.type == BoxType::Remote) {
                for (int c = 0; c < 2; ++c)
                    if (isBoxInputCh(b, c) && !enter(b.rtno[size_t(c)], slot, c, 0, true, 255))
                        return bad;
                // Intercom channels start at box channel 2, so channel 3 uses entries 9..17. As on
                // a module, the first of the nine is the source.
                for (int c = 2; c < boxIntercomEnd(b); ++c)
                    for (int k = 0; k <= 8; ++k)
                        if (!enter(b.intcmRtno[size_t(9 * (c - 2) + k)], slot, c, k, k == 0,
                                   static_cast<uint8_t>(k == 0 ? 255 : k - 1)))
                            return bad;
            }
        }
    }
    return kRebuildComplete;
}

// Depends on an up-to-date live list, so RestructRoutingList has to run first. A number counts as
// used when it has a source; one that has destinations alone stays free.
void RoutingNumbers::RebuildAvailableLrn()
{
    model_.ClearAvailableLrn();
    for (int n = 1; n <= kMaxRtNo; ++n)
        if (const Routing* r = model_.rtlst.byNumber(n); r && r->hasSrc())
            SystemModel::setNoUsed(model_.AvailableLrn, n);
}

// Searches upwards from the configured start and wraps round at the end. With start 254 and
// numbers 255 and 256 in use, the third step reaches index 0 and gives number 1. The number is
// marked as used before it is returned, so repeated calls hand out different ones until the record
// is rebuilt.
int32_t RoutingNumbers::NextUnusedRtNo()
{
    // The setting may hold anything: a start outside 0..255 begins with number 1.
    const int start = model_.AutoAssignNo >= 0 && model_.AutoAssignNo < kMaxRtNo ? model_.AutoAssignNo : 0;
    for (int i = 0; i < kMaxRtNo; ++i) {
        const int idx = (start + i) % kMaxRtNo;
        if (SystemModel::isNoFree(model_.AvailableLrn, idx + 1)) {
            SystemModel::setNoUsed(model_.AvailableLrn, idx + 1);
            return idx + 1;
        }
    }
    return kNoFreeRtNo;
}

// Looks up the current number of a source channel; the result says why a channel cannot be one.
// Result 1 with `number` at 0 is a valid source that has no number yet. `chCount` is filled as
// soon as the module or box is found, so it also holds for kRtIsOutput.
int32_t RoutingNumbers::RtNoOfSrcChannel(int unitId, int slotOrBox, int ch, bool fourWireButton, int32_t& number,
                                         int& chCount) const
{
    number = 0;
    chCount = 0;
    const VxbUnit* u = model_.unitById(unitId);
    if (!u || ch < 0)
        return kRtNoModule;
    if (slotOrBox < kBoxSlotBase) {
        const Module* m = u->VxbMod(slotOrBox);
        if (!m || m->type == ModType::None)
            return kRtNoModule;
        chCount = m->chnum;
        const uint8_t cls = m->ioType();
        if (cls == IoClass::Intercom) {
            int port = ch;
            if (m->type == ModType::Intcm4W) {
                // Here `ch` counts name entries, two to a 4-wire port: 2 is port 1 itself, and 3
                // is the side it hears, which is no source.
                if (ch % 2 == 1)
                    return fourWireButton ? kRtOdd4WireWithButton : kRtOdd4Wire;
                port = ch / 2;
            }
            if (port >= std::min<int>(m->chnum, 2) || size_t(9 * port) >= m->intcmRtno.size())
                return kRtNoModule;
            number = m->intcmRtno[size_t(9 * port)];
            return 1;
        }
        if (cls == IoClass::Output || (cls == IoClass::Both && ch >= m->chnum / 2))
            return kRtIsOutput;
        if ((cls != IoClass::Input && cls != IoClass::Both) || ch >= m->chnum || size_t(ch) >= m->rtno.size())
            return kRtNoModule;
        number = m->rtno[size_t(ch)];
        return 1;
    }
    const CcsBox* b = u->box(u->idxOfBox(static_cast<uint8_t>(slotOrBox - kBoxSlotBase)));
    if (!b)
        return kRtNoModule;
    chCount = b->BoxChMax();
    if (b->type == BoxType::Audio8 && !b->isEightIn())
        return kRtIsOutput;
    if (b->type == BoxType::Audio44 && ch >= BoxChannels(*b).inputs())
        return kRtIsOutput;
    // Audio boxes keep all their numbers in rtno. The other boxes do so for channels 0 and 1 and
    // hold the rest in intcmRtno, nine entries to a channel.
    if (ch < 2 || b->type == BoxType::Audio44 || b->type == BoxType::Audio8) {
        if (ch >= CcsBox::kRtnos)
            return kRtNoModule;
        number = b->rtno[size_t(ch)];
        return 1;
    }
    if (ch >= boxIntercomEnd(*b))
        return kRtNoModule;
    number = b->intcmRtno[size_t(9 * (ch - 2))];
    return 1;
}

// A number other than 0 is looked up directly, and unit, slot and channel are then ignored. With 0
// the number is first taken from the given module channel. A default ChAddr comes back when
// module, channel or number cannot be found.
ChAddr RoutingNumbers::SrcChOfAudioOut(int32_t number, int unitId, int slot, int ch) const
{
    if (number == 0) {
        const VxbUnit* u = model_.unitById(unitId);
        const Module* m = u ? u->VxbMod(slot) : nullptr;
        if (!m)
            return {};
        int c = ch;
        // At 96 kHz the MADI output rows 32..63 are channels 64..95.
        if (m->type == ModType::Madi && model_.isFs96() && c >= model_.NumOfMADI_Ch() / 2 && c < 64)
            c = c - model_.NumOfMADI_Ch() / 2 + 64;
        if (c < 0 || size_t(c) >= m->rtno.size())
            return {};
        number = m->rtno[size_t(c)];
    }
    const Routing* r = model_.rtlst.byNumber(number);
    return r ? r->Src() : ChAddr();
}

// Returns the current name, or an empty one if the unit or module is missing. For a 4-wire module
// `ch` is the port, as in the routing list, so port 1 reads entry 2; RtNoOfSrcChannel takes the
// name entry instead.
QString RoutingNumbers::channelName(int unitId, int slotOrBox, int ch) const
{
    const VxbUnit* u = model_.unitById(unitId);
    if (!u || ch < 0)
        return {};
    if (slotOrBox < kBoxSlotBase) {
        const Module* m = u->VxbMod(slotOrBox);
        if (!m)
            return {};
        const int idx = m->type == ModType::Intcm4W ? 2 * ch : ch;
        return idx < m->name.size() ? m->name[idx] : QString();
    }
    const CcsBox* b = u->box(u->idxOfBox(static_cast<uint8_t>(slotOrBox - kBoxSlotBase)));
    return b ? b->ReadBoxName(ch) : QString();
}

// Returns 1 with the name, 0 for a number without a source, -10 for number 0 or one not in the
// list, and -11 when the source's unit, module or box is gone. The name is cleared first, so it is
// empty after every result but 1, and may be empty even then.
int32_t RoutingNumbers::GetSrcChName(int32_t number, QString& name) const
{
    name.clear();
    const Routing* r = model_.rtlst.byNumber(number);
    if (!r || number == 0)
        return -10;
    if (!r->hasSrc())
        return 0;
    // A tentative drag-and-drop source carries its unit ID + 100.
    const int unitId = r->src.unit >= 100 ? r->src.unit - 100 : r->src.unit;
    const VxbUnit* u = model_.unitById(unitId);
    if (!u)
        return -11;
    // A box is looked up by its ID, and an index at or beyond bNum() means that the unit has no
    // such box.
    if (r->src.slot < kBoxSlotBase ? !u->VxbMod(r->src.slot)
                                   : u->idxOfBox(static_cast<uint8_t>(r->src.slot - kBoxSlotBase)) >= u->bNum())
        return -11;
    name = channelName(unitId, r->src.slot, r->src.ch);
    return 1;
}

} // namespace cvm
