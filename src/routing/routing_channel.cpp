/*
 * Turns an address of unit, slot or box and channel into an RtChannel, which then hands out
 * pointers to the channel's own number, listen numbers and group inside the model. Callers resolve
 * with findRtChannel or memberChannel, test valid(), and test each pointer for null before use.
 * Writing through a pointer changes the model directly, and it lasts only as long as the container
 * behind it keeps its storage. Resolving also accepts output channels; moduleInputCount and
 * isBoxInputCh tell which ones are inputs.
 */
#include "routing/routing_channel.h"

#include "model/const_data.h"
#include "model/module_views.h"

#include <algorithm>

namespace cvm {

namespace {

// Gives null instead of reading past the container. The signed index lets a negative one be caught
// before it is converted to size_t.
template <class V> auto* elem(V& v, long long i)
{
    return i >= 0 && static_cast<size_t>(i) < v.size() ? &v[static_cast<size_t>(i)] : nullptr;
}

bool boxIsTalkBox(const CcsBox& b)
{
    return b.type == BoxType::Commentary || b.type == BoxType::Remote;
}

} // namespace

// Where a module has both directions the inputs are the lower half, so 16 channels give 0 to 7.
// Classes without inputs return 0, which makes the callers' loops skip them.
int moduleInputCount(const Module& m, bool fs96)
{
    switch (m.ioType()) {
    case IoClass::Input:
        return m.chnum;
    case IoClass::Both:
        if (m.type == ModType::Madi)
            return std::min<int>(m.chnum / 2, SystemModel::numOfMadiCh(fs96 ? 1 : 0) / 2);
        return m.chnum / 2;
    case IoClass::Intercom:
        return std::min<int>(m.chnum, 2);
    default:
        return 0;
    }
}

// With fs96 each block of 64 channels keeps only its first 32: 0 to 31 and 64 to 95 exist.
bool madiChannelMissing(const Module& m, bool fs96, int ch)
{
    return m.type == ModType::Madi && fs96 && ((ch >= 32 && ch < 64) || ch >= 96);
}

// One past the last intercom channel; 2 means there are none. Four intercom channels end at 6,
// unless the number table, with 9 cells per channel, holds fewer.
int boxIntercomEnd(const CcsBox& b)
{
    if (!boxIsTalkBox(b))
        return 2;
    return 2 + std::min<int>(b.intercomChannels(), CcsBox::kIntercomRtnos / 9);
}

bool isBoxInputCh(const CcsBox& b, int ch)
{
    switch (b.type) {
    case BoxType::Audio44:
        return ch >= 0 && ch < std::min(BoxChannels(b).inputs(), 4);
    case BoxType::Audio8:
        return b.isEightIn() && ch >= 0 && ch < 8;
    case BoxType::Commentary:
    case BoxType::Remote:
        if (ch == 0)
            return true;
        // Channel 1 counts as an input only while `rev` is set; channel 0 does without any
        // condition.
        if (ch == 1)
            return b.rev != 0;
        return ch >= 2 && ch < boxIntercomEnd(b);
    default:
        return false;
    }
}

bool RtChannel::isIntercom() const
{
    if (mod)
        return mod->isIntercom();
    return box && boxIsTalkBox(*box) && ch >= 2;
}

// Intercom channels count from 1 starting at channel 2, hence ch - 1: with two talk sources,
// channel 4 is the third and the first that only listens.
bool RtChannel::listenOnly() const
{
    return box && box->type == BoxType::Commentary && ch >= 2 && ch - 1 > BoxChannels(*box).talkSources();
}

// An intercom channel takes 9 consecutive cells, its own number first and eight listen numbers
// after it. Module port 1 and box channel 3 both start at cell 9, since a box's intercom channels
// begin at 2.
int32_t* RtChannel::own(bool pending) const
{
    if (mod) {
        if (mod->isIntercom())
            return elem(pending ? mod->intcmRtnoT : mod->intcmRtno, 9LL * ch);
        return elem(pending ? mod->rtnoT : mod->rtno, ch);
    }
    if (box) {
        if (isIntercom())
            return elem(pending ? box->intcmRtnoT : box->intcmRtno, 9LL * (ch - 2));
        return elem(pending ? box->rtnoT : box->rtno, ch);
    }
    return nullptr;
}

int32_t* RtChannel::listen(int k, bool pending) const
{
    // k = 0 would hit the channel's own number and k = 9 that of the next channel.
    if (k < 1 || k > 8 || !isIntercom())
        return nullptr;
    if (mod)
        return elem(pending ? mod->intcmRtnoT : mod->intcmRtno, 9LL * ch + k);
    return elem(pending ? box->intcmRtnoT : box->intcmRtno, 9LL * (ch - 2) + k);
}

uint8_t* RtChannel::group(bool pending) const
{
    if (mod)
        return elem(pending ? mod->grp_exslt_dirT : mod->grp_exslt_dir, ch);
    if (box)
        return elem(pending ? box->grpT : box->grp, ch);
    return nullptr;
}

uint8_t RtChannel::memberCh() const
{
    if (box)
        return encodeBoxMemberCh(box->type, static_cast<uint8_t>(ch));
    return static_cast<uint8_t>(ch);
}

// Leaves both outputs untouched when it returns false. The limit on v keeps the sum with
// kVirtualSlotBase within a byte.
bool RtChannel::linkAddress(uint8_t& slot, uint8_t& chByte) const
{
    if (mod) {
        slot = slotOrBox;
        chByte = static_cast<uint8_t>(ch);
        return true;
    }
    if (!box || ch < 0 || ch >= CcsBox::kChannels)
        return false;
    const uint8_t v = box->vslt[static_cast<size_t>(ch)];
    const uint8_t c = box->vch[static_cast<size_t>(ch)];
    if (v == kUnset || c == kUnset || v > 255 - kVirtualSlotBase)
        return false;
    slot = static_cast<uint8_t>(v + kVirtualSlotBase);
    chByte = c;
    return true;
}

// The result is filled in only after every check has passed, so any failure returns it empty, with
// neither module nor box set.
RtChannel findRtChannel(SystemModel& model, int unitId, int slotOrBox, int ch)
{
    RtChannel r;
    VxbUnit* u = model.unitById(unitId);
    if (!u || ch < 0)
        return r;
    if (slotOrBox >= 0 && slotOrBox < kBoxSlotBase) {
        Module* m = u->VxbMod(slotOrBox);
        if (!m)
            return r;
        const int limit = m->isIntercom() ? std::min<int>(m->chnum, 2) : m->chnum;
        if (ch >= limit || madiChannelMissing(*m, model.isFs96(), ch))
            return r;
        r.unit = u;
        r.mod = m;
    } else if (slotOrBox >= kBoxSlotBase && slotOrBox < kBoxSlotBase + kMaxBoxesPerUnit) {
        // The address carries the box ID, which must be translated to an index first.
        CcsBox* b = u->box(u->idxOfBox(static_cast<uint8_t>(slotOrBox - kBoxSlotBase)));
        if (!b || ch >= CcsBox::kChannels)
            return r;
        if (boxIsTalkBox(*b) ? ch >= boxIntercomEnd(*b) : ch >= std::min<int>(b->BoxChMax(), CcsBox::kRtnos))
            return r;
        r.unit = u;
        r.box = b;
    } else {
        return r;
    }
    r.slotOrBox = static_cast<uint8_t>(slotOrBox);
    r.ch = ch;
    return r;
}

// A box member's channel is stored encoded by box type, so the box has to be found before the
// channel can be decoded. An unset unit ID marks an empty entry.
RtChannel memberChannel(SystemModel& model, const GrpMem& m)
{
    if (m.uid == kUnset)
        return {};
    if (m.slot >= kBoxSlotBase) {
        VxbUnit* u = model.unitById(m.uid);
        const CcsBox* b = u ? u->box(u->idxOfBox(static_cast<uint8_t>(m.slot - kBoxSlotBase))) : nullptr;
        if (!b)
            return {};
        return findRtChannel(model, m.uid, m.slot, decodeBoxMemberCh(b->type, m.ch));
    }
    return findRtChannel(model, m.uid, m.slot, m.ch);
}

} // namespace cvm
