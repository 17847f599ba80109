/*
 * Resolves unit ids, slots and box indexes to model objects, and supplies link addresses, routing
 * sources and log text. Module and box look-ups first turn the unit id into a list position, then
 * fetch the object from that unit; a failed step gives an empty result. The references returned
 * hold raw pointers, so they are good only while the model keeps those objects in place.
 */
#include "params/param_parts.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "base/change_feed.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "monitor/status_reader_types.h"
#include "params/param_keys.h"

#include <algorithm>

namespace cvm::params {

using namespace status;

std::optional<ModuleRef> moduleAt(SystemModel& model, int unitId, int slot)
{
    const int idx = listIdxOf(model, unitId);
    VxbUnit* u = model.vxbs.unitAt(idx);
    if (!u)
        return std::nullopt;
    Module* m = u->VxbMod(slot);
    if (!m)
        return std::nullopt;
    return ModuleRef{u, idx, slot, m};
}

std::optional<BoxRef> boxAt(SystemModel& model, int unitId, int boxIdx)
{
    const int idx = listIdxOf(model, unitId);
    VxbUnit* u = model.vxbs.unitAt(idx);
    CcsBox* b = u ? u->box(boxIdx) : nullptr;
    if (!b)
        return std::nullopt;
    return BoxRef{u, idx, boxIdx, b};
}

int boxAddress(const SystemModel& model, int listIdx, int boxIdx)
{
    const auto& units = model.vxbs.units;
    if (listIdx < 0 || size_t(listIdx) >= units.size())
        return -1;
    const auto& boxes = units[size_t(listIdx)].boxes;
    if (boxIdx < 0 || size_t(boxIdx) >= boxes.size())
        return -1;
    // The address uses the box's ID, not its list index: a box with ID 3 gives 23 wherever it
    // stands in the list.
    return kBoxSlotBase + boxes[size_t(boxIdx)].id;
}

uint32_t paramBitsOfSelector(int selector)
{
    // Bits are translated one by one, so a combined selector works: 9 gives ParamPhantom |
    // ParamGain. Other bits are ignored.
    uint32_t bits = 0;
    if (selector & kSelPhantom)
        bits |= ParamPhantom;
    if (selector & kSelPad)
        bits |= ParamPad;
    if (selector & kSelLimiter)
        bits |= ParamLimiter;
    if (selector & kSelGain)
        bits |= ParamGain;
    return bits;
}

int listIdxOf(const SystemModel& model, int unitId)
{
    if (unitId < 0 || unitId >= static_cast<int>(model.IdxOfUid.size()))
        return -1;
    const uint8_t idx = model.IdxOfUid[size_t(unitId)];
    const VxbUnit* u = model.vxbs.unitAt(idx);
    // The unit's own id must match, so a table entry that points to a different unit gives -1
    // instead of the wrong unit.
    return u && u->id == unitId ? idx : -1;
}

bool boxLinkAddress(const CcsBox& box, int ch, uint8_t& slot, uint8_t& vch)
{
    if (ch < 0 || ch >= CcsBox::kChannels)
        return false;
    const uint8_t v = box.vslt[size_t(ch)];
    if (v == kNone || v >= kUnitVirtualSlots)
        return false;
    // Virtual slots follow link slot 11, so v = 3 becomes slot 15. Both outputs stay untouched
    // when the function returns false.
    slot = static_cast<uint8_t>(v + 12);
    vch = box.vch[size_t(ch)];
    return true;
}

std::optional<ChAddr> sourceOfOutput(const SystemModel& model, const VxbUnit& unit, int slot, int ch)
{
    const Module* m = unit.VxbMod(slot);
    if (!m || ch < 0)
        return std::nullopt;
    // MADI outputs start at entry 64 of rtno, so output 5 reads rtno[69]; their number is limited
    // to half of NumOfMADI_Ch().
    const int ri = m->type == mod::Madi ? ch + kMadiOutputRtIndex : ch;
    if (m->type == mod::Madi && ch >= model.NumOfMADI_Ch() / 2)
        return std::nullopt;
    if (ri >= static_cast<int>(m->rtno.size()))
        return std::nullopt;
    const Routing* r = model.rtlst.byNumber(m->rtno[size_t(ri)]);
    if (!r || !r->hasSrc())
        return std::nullopt;
    return r->Src();
}

QString slotLetter(int slot)
{
    if (slot < 0 || slot >= 20)
        return QStringLiteral("?");
    // Slot 0 gives "A" and slot 19, the last one accepted, gives "T".
    return QString(QChar(char16_t(u'A' + slot)));
}

QString onOff(bool on)
{
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

QString paramChangedLine(const MessageTables& texts, const QString& parts)
{
    return texts.text(MsgTable::CurrStsStrs, StatusText::ParamChanged) + QStringLiteral(": ") + parts;
}

void logLine(UiPort& ui, const QString& text, const QString& colour)
{
    ui.AddStatusComment(text, LogMode::FullLine, colour);
}

} // namespace cvm::params
