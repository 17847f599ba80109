/*
 * Renders the system model in two forms, a JSON object for scripts and lines of text for people.
 * Both walk the units in model order, then the slots and boxes of each, and share the small
 * helpers for firmware, clock and model names, so a change there shows in both. The model is only
 * read, and nothing is cached between calls. The error lines come from the caller, already worded.
 */
#include "cli/system_report.h"

#include "model/const_data.h"
#include "model/type_text.h"

#include <QJsonArray>

namespace cvm::cli {

QString firmwareText(const VxbUnit& unit)
{
    QString s = QStringLiteral("%1.%2.%3").arg(unit.sver_maj).arg(unit.sver_mid).arg(unit.sver_min);
    if (unit.sver_der != 255 && unit.sver_der != 0)
        s += QStringLiteral(".%1").arg(unit.sver_der);
    return s;
}

QString rateText(uint8_t fs)
{
    switch (fs) {
    case 0:
        return QStringLiteral("48 kHz");
    case 1:
        return QStringLiteral("96 kHz");
    default:
        return QStringLiteral("unknown");
    }
}

namespace {

QString unitModelText(const SystemModel& model, const VxbUnit& u)
{
    // The model name depends on the whole system as well as the unit: the same type string is
    // shown as MRX-72 only when the model says the system is one.
    if (u.type == QLatin1String("VXB-64") && model.isMrx72System())
        return QStringLiteral("MRX-72");
    return u.type;
}

// An empty name from the table means an unlisted source, and it is replaced so that neither form
// shows a blank.
QString clockSourceText(uint8_t src)
{
    const QString s = ConstData::clkSrcStr(src);
    return s.isEmpty() ? QStringLiteral("unknown") : s;
}

// Ids count from 0 and the output from 1, so id 0 gives 1. An id of kMaxUnits or more names no
// unit and becomes null, which a script can tell from a number.
QJsonValue unitNumberOrNull(uint8_t id)
{
    return id < kMaxUnits ? QJsonValue(int(id) + 1) : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject systemToJson(const SystemModel& model, const QList<UnitErrorLine>& errors)
{
    QJsonArray units;
    for (const VxbUnit& u : model.vxbs.units) {
        QJsonArray modules;
        // Slots with no module or with type 0 are left out, so the array index is not the slot
        // number; the "slot" letter identifies the module.
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || m->type == 0)
                continue;
            modules.append(QJsonObject{{"slot", ConstData::slotLetter(s)},
                                       {"type", ConstData::modStrF(m->type)},
                                       {"channels", int(m->chnum)},
                                       {"version", int(m->ver)}});
        }
        QJsonArray boxes;
        for (const CcsBox& b : u.boxes) {
            boxes.append(QJsonObject{{"id", BoxIdStr(b.id)},
                                     {"type", BtId2BtName(b.type, b.chnum, 2)},
                                     {"slot", ConstData::slotLetter(b.comm_slt)},
                                     {"position", int(b.bcch)}});
        }
        units.append(QJsonObject{{"unit", int(u.id) + 1},
                                 {"type", unitModelText(model, u)},
                                 {"name", u.name},
                                 {"firmware", firmwareText(u)},
                                 {"fpga", int(u.fver)},
                                 {"locked", u.lock},
                                 {"modules", modules},
                                 {"boxes", boxes}});
    }
    // Without errors this stays an empty array, so the key is present in either case.
    QJsonArray errs;
    for (const UnitErrorLine& e : errors)
        errs.append(QJsonObject{{"tag", e.tag}, {"text", e.text}});
    const SystemInfo& sp = model.sysParams;
    // QJsonObject keeps its keys sorted, so the order written here is not the order printed.
    return QJsonObject{{"connectedUnit", unitNumberOrNull(sp.PcConnectedUnit)},
                       {"clock", QJsonObject{{"master", unitNumberOrNull(sp.ClkMstrUnit)},
                                             {"source", clockSourceText(sp.ClkSrc)},
                                             {"rate", rateText(sp.Fs)}}},
                       {"loop", sp.LoopConnection},
                       {"units", units},
                       {"errors", errs}};
}

// Builds a list of lines and joins them at the end: the clock first, then each unit with its
// modules and boxes, then the errors.
QString systemToText(const SystemModel& model, const QList<UnitErrorLine>& errors)
{
    QStringList out;
    const SystemInfo& sp = model.sysParams;
    // The text counterpart of unitNumberOrNull(): the same limit, with "none" in place of null.
    const QString master =
        sp.ClkMstrUnit < kMaxUnits ? QStringLiteral("unit %1").arg(int(sp.ClkMstrUnit) + 1) : QStringLiteral("none");
    out << QStringLiteral("Clock master %1, source %2, %3").arg(master, clockSourceText(sp.ClkSrc), rateText(sp.Fs));
    for (const VxbUnit& u : model.vxbs.units) {
        // The number is filled in first, then all strings in a single arg() call. Chained calls
        // would search the inserted text again, so a unit named "%4" would be overwritten by the
        // firmware version.
        out << QStringLiteral("Unit %1  %2  \"%3\"  firmware %4%5")
                   .arg(int(u.id) + 1)
                   .arg(unitModelText(model, u), u.name, firmwareText(u),
                        u.lock ? QStringLiteral("  (key lock on)") : QString());
        for (int s = 0; s < u.nos; ++s) {
            // The same filter as in systemToJson(); both must agree on what an empty slot is.
            const Module* m = u.VxbMod(s);
            if (!m || m->type == 0)
                continue;
            out << QStringLiteral("  %1  %2  %3 ch")
                       .arg(ConstData::slotLetter(s), ConstData::modStrF(m->type))
                       .arg(m->chnum);
        }
        for (const CcsBox& b : u.boxes)
            out << QStringLiteral("  box %1  %2  on slot %3, position %4")
                       .arg(BoxIdStr(b.id), BtId2BtName(b.type, b.chnum, 2), ConstData::slotLetter(b.comm_slt))
                       .arg(int(b.bcch) + 1);
    }
    // One line is printed even without errors, so the reader can tell a clean result from a
    // cut-off one.
    if (errors.isEmpty())
        out << QStringLiteral("No unit errors");
    for (const UnitErrorLine& e : errors)
        out << QStringLiteral("Error %1").arg(e.text);
    // The closing newline is part of the result, so the caller adds none.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace cvm::cli
