// Sending one channel's routing number, the execute command and the start of automatic numbering.

#include "base/log_line.h"
#include "base/message_tables.h"
#include "base/status_texts.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "monitor/console_state.h"
#include "routing/routing_numbers.h"
#include "routing/routing_text.h"

namespace cvm {

namespace {

// "[ Ch: 2-o3 ]" / "[ Ch: 2-in ]" for an intercom entry k of the channel shown as `shown`.
QString intercomChItem(int shown, int k)
{
    return QStringLiteral("[ Ch: ") + QString::number(shown) + QLatin1Char('-') +
           (k == 0 ? QStringLiteral("in ]") : QStringLiteral("o") + QString::number(k) + QStringLiteral(" ]"));
}

} // namespace

// Resolves the index to a channel or intercom entry, then either writes the model (OFF-LINE) or
// sends the number over the link. On-line the model is left untouched here, so a caller must not
// expect to read the new number back from it straight after a success.
int RoutingNumbers::CmdPresetLrn(int unitId, int slot, int index, bool force, int32_t number, int32_t oldNumber)
{
    VxbUnit* u = model_.unitById(unitId);
    Module* m = u ? u->VxbMod(slot) : nullptr;
    if (!m || index < 0)
        return kRtNoModule;
    const bool ic = m->isIntercom();
    // Index 13 on an intercom module gives port 1 (13 / 9) and entry 4 (13 % 9), logged as "[ Ch:
    // 2-o4 ]".
    const int port = ic ? index / 9 : index;
    const int k = ic ? index % 9 : 0;
    // Negative indexes are already rejected above, so the casts to size_t cannot turn one into a
    // huge value. Both intercom tests are needed: one limits the port to the channels present, the
    // other protects the array access below.
    if (ic ? (port >= std::min<int>(m->chnum, 2) || size_t(index) >= m->intcmRtno.size())
           : size_t(index) >= m->rtno.size())
        return kRtNoModule;
    if (offLine()) {
        (ic ? m->intcmRtno : m->rtno)[size_t(index)] = number;
    } else {
        // Bit 0 carries the force flag and the bits above it the entry: entry 3 with force gives 3
        // * 2 + 1 = 7.
        const auto option = static_cast<uint8_t>((k * 2) | (force ? 1 : 0));
        const int r = link_.presetLrn(static_cast<uint8_t>(unitId), static_cast<uint8_t>(slot),
                                      static_cast<uint8_t>(port), option, wireRtNo(number), wireRtNo(oldNumber));
        // Returning here keeps the log line for numbers that were really stored or accepted.
        if (r != 1)
            return r;
    }
    QString line = texts_.text(MsgTable::CurrStsStrs, StatusText::RoutingNumberSet) + QStringLiteral(": ") +
                   unitItem(unitId) + slotItem(slot);
    line += ic ? intercomChItem(port + 1, k) : InSqar(QStringLiteral("Ch: ") + QString::number(index + 1));
    logLine(ui_, line + noItem(texts_, number), LogColour::WhiteSmoke);
    return 1;
}

int RoutingNumbers::CmdPresetLrnBox(int unitId, int boxIdx, int index, bool force, int32_t number, int32_t oldNumber)
{
    VxbUnit* u = model_.unitById(unitId);
    CcsBox* b = u ? u->box(boxIdx) : nullptr;
    if (!b || index < 0)
        return kRtNoModule;
    const bool ic = index >= 100;
    const int entry = ic ? index - 100 : index;
    // Intercom channels start at 2: index 113 gives entry 13, so channel 13 / 9 + 2 = 3 and k = 4.
    const int c = ic ? entry / 9 + 2 : index;
    const int k = ic ? entry % 9 : 0;
    if (ic ? entry >= CcsBox::kIntercomRtnos : index >= CcsBox::kRtnos)
        return kRtNoModule;
    if (offLine()) {
        if (ic)
            b->intcmRtno[size_t(entry)] = number;
        else
            b->rtno[size_t(index)] = number;
    } else {
        const uint8_t v = b->vslt[size_t(c)];
        // The sum sent below has to fit in one byte; a larger value would wrap and address another
        // slot. OFF-LINE edits skip this test because they need no virtual slot.
        if (v == kUnset || v > 255 - kVirtualSlotBase)
            return kRtNoModule;
        const auto option = static_cast<uint8_t>((k * 2) | (force ? 1 : 0));
        const int r = link_.presetLrn(static_cast<uint8_t>(unitId), static_cast<uint8_t>(v + kVirtualSlotBase),
                                      b->vch[size_t(c)], option, wireRtNo(number), wireRtNo(oldNumber));
        if (r != 1)
            return r;
    }
    QString line = texts_.text(MsgTable::CurrStsStrs, StatusText::RoutingNumberSet) + QStringLiteral(": ") +
                   unitItem(unitId) + boxItem(b->id);
    if (ic) {
        // Channel 2 is shown as 1, so index 113 reads "[ Ch: 2-o4 ]".
        line += intercomChItem(c - 1, k);
    } else if (b->type == BoxType::Commentary || b->type == BoxType::Remote) {
        line += InSqar(QStringLiteral("Ch: ") + texts_.text(MsgTable::VxbStdText, c == 0 ? 4 : 11));
    } else {
        line += InSqar(QStringLiteral("Ch: ") + QString::number(c + 1));
    }
    logLine(ui_, line + noItem(texts_, number), LogColour::WhiteSmoke);
    return 1;
}

int RoutingNumbers::executeRoutings(bool logIt, const QString& prefix)
{
    // Reports success without a log line, even when logIt is set.
    if (offLine())
        return 1;
    const int r = link_.executeRoutings();
    if (r == 1 && logIt)
        logLine(ui_, prefix + texts_.text(MsgTable::CurrStsStrs, StatusText::RoutingsExecuted), LogColour::WhiteSmoke);
    return r;
}

int RoutingNumbers::SendAutoAssignStart()
{
    // Success here can also mean that nothing was sent.
    if (!state_.control() || !connectedFwNew())
        return 1;
    uint16_t bitmap = 0;
    // One bit per unit ID: units 0 and 4 with new firmware give 0x0011. IDs from 16 up have no bit
    // in the 16-bit map and are skipped.
    for (const VxbUnit& u : model_.vxbs.units)
        if (u.id < 16 && u.firmwareNumber() >= 330)
            bitmap = static_cast<uint16_t>(bitmap | (1u << u.id));
    // A stored start outside 0..kMaxRtNo - 1 falls back to 0.
    const int start = model_.AutoAssignNo >= 0 && model_.AutoAssignNo < kMaxRtNo ? model_.AutoAssignNo : 0;
    return link_.set1stRtNoByGrpRtng(static_cast<uint8_t>(start), bitmap);
}

} // namespace cvm
