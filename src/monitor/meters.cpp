/*
 * Reads peak codes and meter values from the units, stores them and publishes change notices for
 * the windows. The module path runs from ReadAudioPeakMod through UpdateAudioPeakMod to
 * followUnitMeter, which brings the console's meter in line with the unit's own. The box path runs
 * from ReadAudioPeakBox to UpdateAudioPeakBox, which fills boxLevels_ as well as the model. An
 * answer marked frozen ends a unit's or box's read early with kOk. The chosen channel lives in the
 * model's lvlUnit, lvlSlot and lvlCh, whereas its value, caption and visibility are kept here.
 */
#include "monitor/meters.h"
#include "base/warning_texts.h"

#include "base/change_feed.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "link/commands.h"
#include "model/checked.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "monitor/meters_display.h"
#include "monitor/status_reader_types.h"

#include <algorithm>
#include <span>

namespace cvm {

using namespace status;

namespace {

// Units from this firmware mark "no meter channel" by the value 255; older ones by channel 8.
constexpr int kFwMeterValueNone = 322;
constexpr int kBlock0Channels = 8;
constexpr int kMaxMeterValue = 20;
constexpr size_t kBoxTableBytes = 64; // blocks 1 and 2: two bytes per virtual slot

} // namespace

Meters::Meters(SystemModel& model, ConsoleState& state, Commands& commands, UiPort& ui, const MessageTables& texts,
               ChangeFeed& feed)
    : model_(model), state_(state), cmd_(commands), ui_(ui), texts_(texts), feed_(feed), caption_(kLvlMeterNotSelected)
{
}

void Meters::showError(const QString& text, const QString& supplement, const QString& tag)
{
    if (errorDialog_)
        errorDialog_(text, supplement, tag);
    else
        ui_.ShowErrorDialog(text, supplement, tag);
}

void Meters::setMeterValue(int value)
{
    meterValue_ = value;
    feed_.publish(ChangeKind::ChannelMeter);
}

void Meters::clipWarningFor(uint8_t unitId, int slot, int ch)
{
    QString text = texts_.text(MsgTable::WarMsgs, WarningText::ClipDetected);
    // In CONTROL mode the operator can act on the gain at once, so the advice is left out.
    if (!state_.control())
        text += QStringLiteral("\r\n") + texts_.text(MsgTable::WarMsgs, WarningText::GainNeedsControl);
    const QString supplement =
        QStringLiteral("Unit%1 - Slot%2 - Channel%3").arg(unitId + 1).arg(meterSlotLetter(slot)).arg(ch + 1);
    // The tag is the same for each clip on one channel, which lets the dialog policy recognise a
    // box that is already open. It carries the zero-based numbers, while the text counts from one:
    // unit ID 2, channel 3 reads as Unit3 and Channel4.
    const QString tag = QStringLiteral("W0%1-%2-%3-").arg(unitId).arg(slot).arg(ch);
    showError(text, supplement, tag);
}

int Meters::ReadAudioPeakMod()
{
    if (state_.offLine())
        return kOk;
    // The size is read anew on each turn, because a clip dialog inside the call can let the unit
    // list change.
    for (int i = 0; i < static_cast<int>(model_.vxbs.units.size()); ++i) {
        const int rc = UpdateAudioPeakMod(i);
        if (rc != kOk)
            return rc;
    }
    return kOk;
}

int Meters::UpdateAudioPeakMod(int listIdx)
{
    if (state_.offLine())
        return kOk;
    VxbUnit* u = model_.vxbs.unitAt(listIdx);
    if (!u)
        return kNotInModel;
    const uint8_t id = u->id;

    AudioPeakModules pk;
    int rc = cmd_.cmdRdAudioPeak(id, pk);
    if (rc != kOk)
        return rc;
    // Nothing has been stored yet, so a frozen answer leaves the old peaks as they are and also
    // skips the MADI and GPI reads and the meter step.
    if (pk.frozen())
        return kOk;

    struct Clip {
        int slot;
        int ch;
    };
    // Clips are collected as plain numbers and reported after the loop. A dialog inside the loop
    // could let the model change while `u` and `m` still point into it.
    std::vector<Clip> clips;
    const int slots = std::min<int>(u->nos, kMaxSlots);
    for (int s = 0; s < slots; ++s) {
        Module* m = u->VxbMod(s);
        if (!m || m->type == mod::None || m->type == mod::Madi || m->type == mod::Gpi)
            continue;
        // This answer is used for at most eight channels per slot. A module with 16 channels and
        // 16 peak entries gets channels 0 to 7 from it, and the other entries keep their values.
        const int n = std::min({int(m->chnum), kBlock0Channels, int(m->peak.size())});
        for (int c = 0; c < n; ++c) {
            const uint8_t code = pk.codes[size_t(s)][size_t(c)];
            m->peak[size_t(c)] = code;
            if (code == 1 && m->type == mod::MicIn && clipWarning_)
                clips.push_back({s, c});
        }
    }
    for (const Clip& c : clips)
        clipWarningFor(id, c.slot, c.ch);
    // A dialog may have let the console run on; continue only with the same unit.
    u = model_.vxbs.unitAt(listIdx);
    // The list position may now belong to another unit, so the ID has to match too; otherwise the
    // remaining reads would go to the old ID and be stored in the wrong unit.
    if (!u || u->id != id)
        return kOk;

    for (int s = 0; s < std::min<int>(u->nos, kMaxSlots); ++s) {
        Module* m = u->VxbMod(s);
        if (!m)
            continue;
        // MADI and GPI modules were skipped above because each needs a request of its own. A
        // failure or a frozen answer here returns before the LEDs are published and the meter is
        // updated.
        if (m->type == mod::Madi) {
            AudioPeakMadi md;
            if ((rc = cmd_.cmdRdAudioPeak(id, static_cast<uint8_t>(s), m->chnum, md)) != kOk)
                return rc;
            if (md.frozen())
                return kOk;
            const size_t n = std::min<size_t>(md.channels, m->peak.size());
            for (size_t c = 0; c < n; ++c)
                m->peak[c] = md.codes[c];
        } else if (m->type == mod::Gpi) {
            GpiStatus g;
            if ((rc = cmd_.cmdRdGpiStatus(id, static_cast<uint8_t>(s), m->chnum, g)) != kOk)
                return rc;
            if (g.frozen())
                return kOk;
            const size_t n = std::min<size_t>(g.channels, m->peak.size());
            // GPI channels have no level: 4 is the blue code for an input that is on, 0 the white
            // one.
            for (size_t c = 0; c < n; ++c)
                m->peak[c] = g.on[c] ? 4 : 0;
        }
    }

    // The watched module strip of this unit shows its LEDs from `peak`.
    const Watch& w = feed_.watch();
    // Only the strip being watched gets a notice; the levels of other modules change silently in
    // the model.
    if (w.strip == Watch::Strip::Module && w.unit == listIdx && u->VxbMod(w.slotOrBox))
        feed_.publish(ChangeKind::Meters, listIdx, w.slotOrBox);

    followUnitMeter(listIdx, pk.meterSlot, pk.meterChannel, pk.meterValue);
    return kOk;
}

// Decides who owns the meter. With no channel chosen, any unit with a valid selection takes it;
// the unit that owns it can move or release it; another unit takes it over only when its selected
// slot is the module strip being watched.
void Meters::followUnitMeter(int listIdx, uint8_t s, uint8_t m, uint8_t v)
{
    const VxbUnit* u = model_.vxbs.unitAt(listIdx);
    if (!u)
        return;
    const uint8_t id = u->id;
    // The marker sits in a different byte depending on the firmware. At 321, channel 8 means no
    // selection whatever the value is; at 322, channel 8 with value 12 passes this test and is
    // then checked against the module's channel count.
    bool none = u->firmwareNumber() >= kFwMeterValueNone ? v == 255 : m == 8;
    // A slot or channel the unit does not have cannot be shown: treat it as no selection.
    const Module* sel = u->VxbMod(s);
    if (!none && (!sel || sel->type == mod::None || m >= sel->chnum))
        none = true;

    if (model_.lvlUnit == kNone) {
        if (!none)
            LvlMeterChSelect(id, s, m, true);
    } else if (model_.lvlUnit == id) {
        if (none)
            LvlMeterChSelect(kNone, kNone, kNone, false);
        else
            LvlMeterChSelect(id, s, m, true);
    } else if (const Watch& w = feed_.watch();
               !none && w.strip == Watch::Strip::Module && w.unit == listIdx && w.slotOrBox == s) {
        LvlMeterChSelect(id, s, m, true);
    }
    // Otherwise the meter stays on its channel, which the strips mark from the model's lvlUnit/lvlSlot/lvlCh.

    if (model_.lvlUnit == id) {
        // This comes after the selection because LvlMeterChSelect resets the value to 0. After a
        // release lvlUnit no longer equals `id`, so that 0 stands. A reported value of 25 is shown
        // as 20, and a GPI channel as 0.
        const bool gpi = sel && sel->type == mod::Gpi;
        setMeterValue(gpi ? 0 : std::min<int>(v, kMaxMeterValue));
    }
}

void Meters::LvlMeterChSelect(uint8_t unitId, uint8_t slot, uint8_t ch, bool on)
{
    // The value is reset on each selection, so the level of the previous channel never appears
    // under the new caption.
    meterValue_ = 0;
    if (on) {
        model_.lvlUnit = unitId;
        model_.lvlSlot = slot;
        model_.lvlCh = ch;
        const VxbUnit* u = model_.unitById(unitId);
        caption_ = lvlMeterCaption(unitId, slot, ch, u ? u->modType(slot) : mod::None);
    } else {
        model_.lvlUnit = model_.lvlSlot = model_.lvlCh = kNone;
        caption_ = kLvlMeterNotSelected;
    }
    feed_.publish(ChangeKind::ChannelMeter);
}

void Meters::clearLevelMeter()
{
    meterValue_ = 0;
    feed_.publish(ChangeKind::ChannelMeter);
}

void Meters::Update20dotLvlMeter(bool clear, bool show)
{
    if (clear)
        meterValue_ = 0;
    visible_ = show;
    feed_.publish(ChangeKind::ChannelMeter);
}

int Meters::ReadAudioPeakBox()
{
    const Watch& w = feed_.watch();
    if (state_.offLine() || w.strip != Watch::Strip::Box || w.slotOrBox < kBoxSlotBase)
        return kOk;
    const VxbUnit* u = model_.vxbs.unitAt(w.unit);
    if (!u)
        return kOk;
    // The watch numbers a box as kBoxSlotBase plus its ID, and the model wants its index. The
    // limit of 255 keeps the cast from wrapping: a difference of 256 would otherwise become ID 0
    // and could name a real box.
    const uint8_t boxIdx = u->idxOfBox(static_cast<uint8_t>(std::min(w.slotOrBox - kBoxSlotBase, 255)));
    if (!u->box(boxIdx))
        return kOk;
    return UpdateAudioPeakBox(w.unit, boxIdx);
}

int Meters::UpdateAudioPeakBox(int listIdx, int boxIdx)
{
    if (state_.offLine())
        return kOk;
    VxbUnit* u = model_.vxbs.unitAt(listIdx);
    CcsBox* b = u ? u->box(boxIdx) : nullptr;
    if (!b || !b->hasVirtualAddress())
        return kOk;
    const uint8_t id = u->id;

    // Block 2 is requested only when an entry of the box points at virtual slot 16 or higher.
    // Otherwise its part of the table stays zero and no entry of the box refers to it.
    const bool upper =
        std::any_of(b->vslt.begin(), b->vslt.end(), [](uint8_t v) { return v >= 16 && v < kUnitVirtualSlots; });
    // Both blocks are gathered in a local table first, so a failure or a frozen answer at block 2
    // leaves the box with its old levels, not half of the new ones.
    std::array<uint8_t, kBoxTableBytes> table{};
    for (uint8_t block = 1; block <= (upper ? 2 : 1); ++block) {
        AudioPeakVirtual pv;
        const int rc = cmd_.cmdRdAudioPeak(id, block, pv);
        if (rc != kOk)
            return rc;
        if (pv.frozen())
            return kOk;
        std::copy(pv.table.begin(), pv.table.end(), table.begin() + (block - 1) * pv.table.size());
    }
    const std::span<const uint8_t> t(table.data(), table.size());

    BoxLevels levels;
    levels.listIdx = listIdx;
    levels.boxIdx = boxIdx;
    // The comparison relies on the order of the type values: Audio44 and the types above it have
    // eight level LEDs, a Commentary box with a nonzero revision two, and the others one.
    const int count = b->type >= box::Audio44 ? 8 : (b->type == box::Commentary && b->rev != 0 ? 2 : 1);
    levels.levelCount = static_cast<uint8_t>(count);
    for (int i = 0; i < count; ++i) {
        const uint8_t v = b->vslt[size_t(i)];
        const uint8_t code = v < kUnitVirtualSlots ? virtualPeakCode(t, v, b->vch[size_t(i)]) : 0;
        b->peak[size_t(i)] = code;
        levels.level[size_t(i)] = code;
    }

    if (b->type == box::Commentary || b->type == box::Remote) {
        // Intercom channels use virtual-slot entries 2.. of the box; at most 8 of them fit.
        const int channels = std::min<int>(b->intercomChannels(), CcsBox::kChannels - 2);
        levels.intercomCount = static_cast<uint8_t>(channels);
        for (int c = 0; c < channels; ++c) {
            const size_t v = b->vslt[size_t(c + 2)];
            const size_t h = b->vch[size_t(c + 2)];
            std::array<uint8_t, 2> codes{};
            for (size_t j = 0; j < 2; ++j) {
                // Two codes per intercom channel; a channel past the slot's eight codes reads as nothing.
                codes[j] = v < size_t(kUnitVirtualSlots) ? virtualPeakCode(t, v, 2 * h + j) : 0;
                // Channel c fills peak entries 2c + 1 and 2c + 2: channel 0 takes 1 and 2, channel
                // 1 takes 3 and 4. Entry 1 thereby replaces a second microphone's code, which
                // remains readable in levels.level[1].
                setAt(b->peak, long(2 * c) + long(j) + 1, codes[j]);
            }
            levels.intercom[size_t(c)] = codes;
        }
    }
    // The levels are stored before the notice goes out, so a listener that reads boxLevels() finds
    // the new ones. The notice carries the box ID, not its index, in the same form as the watch.
    boxLevels_ = levels;
    feed_.publish(ChangeKind::Meters, listIdx, kBoxSlotBase + b->id);
    return kOk;
}

} // namespace cvm
