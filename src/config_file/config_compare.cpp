/*
 * Matches the loaded configuration in vxbs_tmp with the live units in vxbs, pairing them by unit
 * id. The two compare functions prepare the file's side for sending, so they change vxbs_tmp: one
 * disables what does not fit, the other takes over the live layout. Their UnitDifferences result
 * feeds differenceQuestion, which words it for the user. valueDifferences changes nothing and
 * lists single values. The remaining functions copy data between the box tables, the file model
 * and the live model.
 */
#include "config_file/config_compare.h"
#include "base/load_texts.h"

#include "base/message_tables.h"
#include "model/const_data.h"
#include "model/module_views.h"
#include "model/type_text.h"

#include <QStringList>

namespace cvm {

namespace {

// Both types are mapped before the comparison, so a single 2-wire module in the file matches a
// dual one in the live unit, and the reverse.
bool sameModuleType(uint8_t a, uint8_t b)
{
    // The two 2-wire intercom kinds take the same parameters.
    auto norm = [](uint8_t t) { return t == ModType::IntcmSngl ? ModType::Intcm2W : t; };
    return norm(a) == norm(b);
}

void fillEmptySlots(VxbUnit& u)
{
    for (int s = 0; s < u.nos; ++s) {
        // Gives an empty slot a module of type None with no channels, so that slot walks find an
        // object there.
        if (!u.VxbMod(s))
            u.InitUnitConfig(s, ModType::None, 0);
    }
}

// Marks the unit in uidbm[2] and adds the item to its text. The id serves as bit number and as
// index into diffStr. With typeOnly set the bit is still marked but no text is added, since the
// unit type already explains the rest.
void addDiff(UnitDifferences& d, uint8_t id, const QString& item, bool& typeOnly)
{
    d.uidbm[2] |= static_cast<uint16_t>(1u << id);
    if (typeOnly)
        return;
    QString& s = d.diffStr[id];
    // The separator goes only between items, so the text never starts with a comma.
    if (!s.isEmpty())
        s += QStringLiteral(", ");
    s += item;
}

QString unitNumbers(uint16_t mask)
{
    QStringList n;
    // Bit positions are ids from 0, while users see numbers from 1: mask 0x0005 gives "1, 3".
    for (int id = 0; id < kMaxUnits; ++id)
        if (mask & (1u << id))
            n << QString::number(id + 1);
    return n.join(QStringLiteral(", "));
}

} // namespace

// Returns the position in vxbs.units, not the id. Without a match it returns kUnset; the callers
// pass the result straight to unitAt and treat a null unit as "not in the system".
uint8_t vxbsHasSameUnitID(const SystemModel& model, int id)
{
    for (size_t i = 0; i < model.vxbs.units.size(); ++i)
        if (model.vxbs.units[i].id == id)
            return static_cast<uint8_t>(i);
    return kUnset;
}

// Fills uidbm[0] with units only in the file, [1] with units only in the system and [2] with units
// that differ. On the way it sets mismatched file modules to None and drops mismatched boxes, so
// that the apply steps pass over them.
UnitDifferences CompareAndCheckVxbsTmp(SystemModel& model, bool offLine)
{
    UnitDifferences d;
    uint16_t named = 0;
    for (VxbUnit& t : model.vxbs_tmp.units) {
        if (t.id < kMaxUnits)
            named |= static_cast<uint16_t>(1u << t.id);
        // Off-line no file unit gets a live partner: each one only has its empty slots filled and
        // no difference is recorded.
        const uint8_t pos = offLine ? kUnset : vxbsHasSameUnitID(model, t.id);
        const VxbUnit* live = model.vxbs.unitAt(pos);
        if (!live) {
            fillEmptySlots(t);
            if (!offLine && t.id < kMaxUnits)
                d.uidbm[0] |= static_cast<uint16_t>(1u << t.id);
            continue;
        }
        bool typeOnly = false;
        // Another unit type or slot count disables every module of the file's unit. One "Unit
        // Type" item stands for all of it; typeOnly keeps the slot and box checks below from
        // adding more text.
        if (t.type != live->type || t.nos != live->nos) {
            for (int s = 0; s < t.nos; ++s)
                if (Module* m = t.VxbMod(s))
                    m->type = ModType::None;
            addDiff(d, t.id, QStringLiteral("Unit Type"), typeOnly);
            typeOnly = true;
        }
        // Only the slots both units have: a VXB-16 in the file against a VXB-64 on-line (or the
        // reverse) must not walk past either unit's slots.
        const int slots = std::min<int>(t.nos, live->nos);
        for (int s = 0; s < slots; ++s) {
            if (!t.VxbMod(s))
                t.InitUnitConfig(s, ModType::None, 0);
            Module* tm = t.VxbMod(s);
            const uint8_t lt = live->modType(s);
            const uint8_t lc = live->VxbMod(s) ? live->VxbMod(s)->chnum : 0;
            if (!tm)
                continue;
            // A slot empty in the file has just become None, so a module that is only in the live
            // unit also shows up here as a type difference.
            if (!sameModuleType(tm->type, lt)) {
                tm->type = ModType::None;
                addDiff(d, t.id, QStringLiteral("Slot ") + ConstData::slotLetter(s) + QStringLiteral(": Type"),
                        typeOnly);
            } else if (tm->type != ModType::CommIf && tm->chnum != lc) {
                // Setting the type to None is what takes the slot out of the load. Communication
                // interfaces are exempt from the channel count check.
                tm->type = ModType::None;
                addDiff(d, t.id, QStringLiteral("Slot ") + ConstData::slotLetter(s) + QStringLiteral(": Ch-number"),
                        typeOnly);
            }
        }
        fillEmptySlots(t);
        uint16_t removed = 0;
        // The index moves on only when the box stays. After an erase the next box has slid into
        // position i, and advancing would skip it.
        for (size_t i = 0; i < t.boxes.size();) {
            const CcsBox& tb = t.boxes[i];
            const CcsBox* lb = live->box(live->idxOfBox(tb.id));
            if (!lb) {
                // A box that only the file has is reported but kept in the list; the apply steps
                // skip it because they find no live box for it.
                addDiff(d, t.id, QStringLiteral("Box ") + BoxIdStr(tb.id) + QStringLiteral(": in-only-File"), typeOnly);
                ++i;
                continue;
            }
            if (lb->type != tb.type || lb->chnum != tb.chnum) {
                addDiff(d, t.id,
                        QStringLiteral("Box ") + BoxIdStr(tb.id) +
                            (lb->type != tb.type ? QStringLiteral(": Type") : QStringLiteral(": Ch-number")),
                        typeOnly);
                // Remembered before the erase, because tb refers to the element that is about to
                // go. The live box check further down needs this mask.
                if (tb.id < kMaxBoxesPerUnit)
                    removed |= static_cast<uint16_t>(1u << tb.id);
                t.boxes.erase(t.boxes.begin() + static_cast<long>(i));
                continue;
            }
            ++i;
        }
        // Where a box sits is decided by the live system, so the boxes that remain take their
        // interface slot and position from there.
        for (CcsBox& tb : t.boxes) {
            if (const CcsBox* lb = live->box(live->idxOfBox(tb.id))) {
                tb.bcch = lb->bcch;
                tb.comm_slt = lb->comm_slt;
            }
        }
        for (const CcsBox& lb : live->boxes) {
            // An index of kMaxBoxesPerUnit or more means not found. A box erased above is also not
            // found, so the mask excludes it: box 3 with a differing type sets bit 0x0008 and is
            // listed once as a type difference, not again as only online.
            if (t.idxOfBox(lb.id) >= kMaxBoxesPerUnit && !(lb.id < 16 && (removed & (1u << lb.id))))
                addDiff(d, t.id, QStringLiteral("Box ") + BoxIdStr(lb.id) + QStringLiteral(": in-only-Online"),
                        typeOnly);
        }
    }
    // Live units that no file unit named. Off-line this is left out, so uidbm[1] stays 0.
    if (!offLine) {
        for (const VxbUnit& l : model.vxbs.units)
            if (l.id < kMaxUnits && !(named & (1u << l.id)))
                d.uidbm[1] |= static_cast<uint16_t>(1u << l.id);
    }
    return d;
}

// Here the file's units take over the live layout instead of being checked against it: type, name,
// slots, modules and boxes. Nothing can differ after that, so only uidbm[0], units missing in the
// system, is ever set.
UnitDifferences CompareAndCheckVxbsTmpNoCfg(SystemModel& model)
{
    UnitDifferences d;
    for (VxbUnit& t : model.vxbs_tmp.units) {
        const VxbUnit* live = model.vxbs.unitAt(vxbsHasSameUnitID(model, t.id));
        if (!live) {
            if (t.id < kMaxUnits)
                d.uidbm[0] |= static_cast<uint16_t>(1u << t.id);
            continue;
        }
        t.type = live->type;
        t.name = t.nameT = live->name;
        // The slot count is set before the loop, which addresses the slots by the live unit's
        // count. An empty live slot becomes None with no channels.
        t.SetNos(live->nos);
        for (int s = 0; s < live->nos; ++s) {
            const Module* m = live->VxbMod(s);
            t.InitUnitConfig(s, m ? m->type : ModType::None, m ? m->chnum : 0);
        }
        t.Clear();
        for (const CcsBox& lb : live->boxes) {
            // Add may return null, and such a box is left out. The fields that Add does not take
            // as arguments are copied afterwards.
            if (CcsBox* b = t.Add(lb.type, lb.id, lb.comm_slt, lb.bcch)) {
                b->chnum = lb.chnum;
                b->rev = lb.rev;
                b->nofdr = lb.nofdr;
            }
        }
    }
    return d;
}

// An empty string means there is nothing to ask. Otherwise the opening question is followed by up
// to three blocks: units only in the file, units with differences, units only in the system. The
// line breaks are carriage returns.
QString differenceQuestion(const UnitDifferences& d, const MessageTables& texts)
{
    if (!d.any())
        return QString();
    QString s = texts.text(MsgTable::LCF_StsWarMsg, LoadCompareText::AskLoadAndSend);
    if (d.uidbm[0])
        s += QStringLiteral("\r\r") + texts.text(MsgTable::LCF_StsWarMsg, LoadCompareText::UnitsOnlyInFile) +
             QStringLiteral(":\r ") + InSqar(QStringLiteral("Unit Id: ") + unitNumbers(d.uidbm[0]));
    if (d.uidbm[2]) {
        QStringList items;
        // One bracketed entry for each marked unit, numbered from 1, holding the items that
        // addDiff joined with commas.
        for (int id = 0; id < kMaxUnits; ++id)
            if (d.uidbm[2] & (1u << id))
                items << InSqar(QStringLiteral("Unit Id ") + QString::number(id + 1) + QStringLiteral(": ") +
                                d.diffStr[static_cast<size_t>(id)]);
        s += QStringLiteral("\r\r") + texts.text(MsgTable::LCF_StsWarMsg, LoadCompareText::UnitsWithDifferences) +
             QStringLiteral(":\r ") + items.join(QStringLiteral("\r "));
    }
    if (d.uidbm[1])
        s += QStringLiteral("\r\r") + texts.text(MsgTable::LCF_StsWarMsg, LoadCompareText::UnitsOnlyInSystem) +
             QStringLiteral(":\r ") + InSqar(QStringLiteral("Unit Id: ") + unitNumbers(d.uidbm[1]));
    return s;
}

// Lists the values a load would change, one line each, with the online value first and the file's
// after the arrow. The mask picks the groups. Only units, slots and boxes found on both sides with
// matching types are compared.
QStringList valueDifferences(const SystemModel& model, uint16_t sections)
{
    QStringList out;
    auto num = [](long long v) { return QString::number(v); };
    for (const VxbUnit& t : model.vxbs_tmp.units) {
        const VxbUnit* l = model.vxbs.unitAt(vxbsHasSameUnitID(model, t.id));
        if (!l)
            continue;
        const QString unit = QStringLiteral("Unit ") + num(t.id + 1);
        auto diff = [&](const QString& where, const QString& what, const QString& file, const QString& online) {
            // Equal texts add no line. A channel number of 5 online and 12 in the file ends as "ch
            // 3 number 5 -> 12"; an empty what leaves out the middle part, as for the unit name.
            if (file != online)
                out << unit + QStringLiteral(" ") + where + QStringLiteral(": ") +
                           (what.isEmpty() ? QString() : what + QStringLiteral(" ")) + online + QStringLiteral(" -> ") +
                           file;
        };
        const bool cfg = sections & 0x0001;
        // One chosen bit is enough to compare the whole group. The masks do not overlap: 0x2BF0
        // leaves out 0x0400, which belongs to routing.
        const bool routing = sections & (0x0004 | 0x0400 | 0x0008);
        const bool params = sections & 0x2BF0;
        if (cfg)
            diff(QStringLiteral("name"), QString(), QLatin1Char('"') + t.name + QLatin1Char('"'),
                 QLatin1Char('"') + l->name + QLatin1Char('"'));
        for (int s = 0; s < std::min<int>(t.nos, l->nos); ++s) {
            const Module* tm = t.VxbMod(s);
            const Module* lm = l->VxbMod(s);
            if (!tm || !lm || tm->type == ModType::None || !sameModuleType(tm->type, lm->type))
                continue;
            const QString slot = QStringLiteral("slot ") + ConstData::slotLetter(s);
            // A communication interface's "channels" are its box positions: a file holds no names for them.
            if (cfg && tm->type != ModType::CommIf)
                for (int i = 0; i < std::min(tm->name.size(), lm->name.size()); ++i)
                    diff(slot, QStringLiteral("name ") + num(i + 1), QLatin1Char('"') + tm->name[i] + QLatin1Char('"'),
                         QLatin1Char('"') + lm->name[i] + QLatin1Char('"'));
            if (routing) {
                for (size_t c = 0; c < std::min(tm->rtno.size(), lm->rtno.size()); ++c)
                    diff(slot, QStringLiteral("ch ") + num(static_cast<long long>(c) + 1) + QStringLiteral(" number"),
                         num(tm->rtno[c]), num(lm->rtno[c]));
                for (size_t c = 0; c < std::min(tm->intcmRtno.size(), lm->intcmRtno.size()); ++c)
                    diff(slot, QStringLiteral("intercom entry ") + num(static_cast<long long>(c)),
                         num(tm->intcmRtno[c]), num(lm->intcmRtno[c]));
                // grp_exslt_dir is used in two ways: for a GPI module it holds directions, which
                // are compared with the parameters below, and for other modules a group.
                // Communication interfaces are left out here.
                for (size_t c = 0; c < std::min(tm->grp_exslt_dir.size(), lm->grp_exslt_dir.size()); ++c)
                    if (tm->type != ModType::Gpi && tm->type != ModType::CommIf)
                        diff(slot,
                             QStringLiteral("ch ") + num(static_cast<long long>(c) + 1) + QStringLiteral(" group"),
                             num(tm->grp_exslt_dir[c]), num(lm->grp_exslt_dir[c]));
            }
            if (params) {
                // Only what the file holds for this kind of module.
                const std::array<uint8_t, 3> masks = fileSwitchMasks(*tm);
                // Both modules are cut down with the masks of the file's module. Without that, a
                // live bit the file cannot hold would look like a difference.
                const auto sw = [&masks](const Module& m) {
                    const std::array<uint8_t, 3> b = maskedPackedBytes(m, masks);
                    return QString::number(b[0]) + QLatin1Char('/') + QString::number(b[1]) + QLatin1Char('/') +
                           QString::number(b[2]);
                };
                diff(slot, QStringLiteral("switches"), sw(*tm), sw(*lm));
                if (tm->type == ModType::MicIn)
                    for (size_t c = 0; c < std::min(tm->gain_bxi.size(), lm->gain_bxi.size()); ++c)
                        diff(slot,
                             QStringLiteral("ch ") + num(static_cast<long long>(c) + 1) + QStringLiteral(" gain code"),
                             num(tm->gain_bxi[c]), num(lm->gain_bxi[c]));
                // Except on 4-wire modules, entries 0, 9, 18 and so on are skipped: read in rows
                // of eight, they form the diagonal.
                for (size_t c = 0; c < std::min(tm->intcmGain.size(), lm->intcmGain.size()); ++c)
                    if (tm->type == ModType::Intcm4W || c % 9 != 0)
                        diff(slot, QStringLiteral("intercom gain ") + num(static_cast<long long>(c)),
                             num(tm->intcmGain[c]), num(lm->intcmGain[c]));
                if (tm->type == ModType::Gpi)
                    for (size_t c = 0; c < std::min(tm->grp_exslt_dir.size(), lm->grp_exslt_dir.size()); ++c)
                        diff(slot,
                             QStringLiteral("ch ") + num(static_cast<long long>(c) + 1) + QStringLiteral(" direction"),
                             num(tm->grp_exslt_dir[c]), num(lm->grp_exslt_dir[c]));
            }
        }
        for (const CcsBox& tb : t.boxes) {
            const CcsBox* lb = l->box(l->idxOfBox(tb.id));
            // The channel count must match as well as the type, since names and numbers are
            // compared position by position.
            if (!lb || lb->type != tb.type || lb->chnum != tb.chnum)
                continue;
            const QString box = QStringLiteral("box ") + BoxIdStr(tb.id);
            if (cfg)
                for (int c = 0; c < tb.BoxChMax(); ++c)
                    diff(box, QStringLiteral("name ") + num(c), QLatin1Char('"') + tb.ReadBoxName(c) + QLatin1Char('"'),
                         QLatin1Char('"') + lb->ReadBoxName(c) + QLatin1Char('"'));
            if (routing)
                for (size_t c = 0; c < tb.rtno.size(); ++c)
                    diff(box, QStringLiteral("number ") + num(static_cast<long long>(c)), num(tb.rtno[c]),
                         num(lb->rtno[c]));
            if (params) {
                const auto sw = [&num](const CcsBox& b) {
                    const BoxMicView v(b);
                    return num(v.phantom().bits()) + QLatin1Char('/') + num(v.pad().bits()) + QLatin1Char('/') +
                           num(v.limiter().bits());
                };
                diff(box, QStringLiteral("switches"), sw(tb), sw(*lb));
                const bool audio = tb.type == BoxType::Audio44 || tb.type == BoxType::Audio8;
                // Audio boxes have one gain per input, limited by the array; the other box types
                // have a single one.
                const size_t gains = audio ? std::min<size_t>(BoxChannels(tb).inputs(), tb.gain.size()) : 1;
                for (size_t c = 0; c < gains; ++c)
                    diff(box, QStringLiteral("gain code ") + num(static_cast<long long>(c)), num(tb.gain[c]),
                         num(lb->gain[c]));
            }
        }
    }
    if (sections & 0x0002) {
        const SystemInfo& a = model.sysParams_tmp;
        const SystemInfo& b = model.sysParams;
        // Any of the three values differing gives one line with all six. The master is shown from
        // 1, while source and rate appear as their plain codes.
        if (a.ClkMstrUnit != b.ClkMstrUnit || a.ClkSrc != b.ClkSrc || a.Fs != b.Fs)
            out << QStringLiteral("Clock: master %1 source %2 rate %3 -> master %4 source %5 rate %6")
                       .arg(b.ClkMstrUnit + 1)
                       .arg(b.ClkSrc)
                       .arg(b.Fs)
                       .arg(a.ClkMstrUnit + 1)
                       .arg(a.ClkSrc)
                       .arg(a.Fs);
    }
    return out;
}

// Works out where each box of the file sits from the communication interfaces, whose gain_bxi
// entries hold box ids by position. Entry 3 with value 5 in slot 2 gives box 5 a bcch of 3 and a
// comm_slt of 2. A box named by no interface keeps the values it had.
void CopyBcchCommIf2Box(SystemModel& model)
{
    for (VxbUnit& u : model.vxbs_tmp.units) {
        std::vector<bool> placed(u.boxes.size(), false);
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || m->type != ModType::CommIf)
                continue;
            for (int pos = 0; pos < Module::kBoxPositions && pos < static_cast<int>(m->gain_bxi.size()); ++pos) {
                const uint8_t id = m->gain_bxi[static_cast<size_t>(pos)];
                // An id this high is not a box, so the position counts as unoccupied.
                if (id >= kMaxBoxesPerUnit)
                    continue;
                for (size_t i = 0; i < u.boxes.size(); ++i) {
                    // Each box is placed once. If an id appears at two positions, the first one
                    // wins, unless the list holds a second box with that id, which then takes the
                    // second position.
                    if (!placed[i] && u.boxes[i].id == id) {
                        placed[i] = true;
                        u.boxes[i].bcch = static_cast<uint8_t>(pos);
                        u.boxes[i].comm_slt = static_cast<uint8_t>(s);
                        break;
                    }
                }
            }
        }
    }
}

// The off-line take-over: the file's units replace the live ones completely. Of the system
// parameters only the five named here are copied; the others keep their live values.
void CopyVxbsTmp2VxbsOFL(SystemModel& model)
{
    model.vxbs = model.vxbs_tmp;
    model.IdxOfUid = model.IdxOfUidtmp;
    // Rebuilt from the list just copied, so that the index by unit id fits the positions in vxbs.
    SystemModel::buildIdxOfUid(model.vxbs, model.IdxOfUid);
    model.sysParams.PcConnectedUnit = model.sysParams_tmp.PcConnectedUnit;
    model.sysParams.ClkMstrUnit = model.sysParams_tmp.ClkMstrUnit;
    model.sysParams.Fs = model.sysParams_tmp.Fs;
    model.sysParams.ClkSrc = model.sysParams_tmp.ClkSrc;
    model.sysParams.LoopConnection = model.sysParams_tmp.LoopConnection;
}

// Puts the live GPI numbers into the file's model where both sides have a GPI module in the same
// slot. Sending the file's numbers afterwards leaves those of the system as they are.
void CopyCurrentGPINo2Tmp(SystemModel& model)
{
    for (VxbUnit& t : model.vxbs_tmp.units) {
        const VxbUnit* live = model.vxbs.unitAt(vxbsHasSameUnitID(model, t.id));
        if (!live)
            continue;
        for (int s = 0; s < std::min<int>(t.nos, live->nos); ++s) {
            Module* tm = t.VxbMod(s);
            const Module* lm = live->VxbMod(s);
            if (!tm || !lm || tm->type != ModType::Gpi || lm->type != ModType::Gpi)
                continue;
            // The current and the pending number are set together so that they agree. Channels
            // beyond the shorter list keep the file's values.
            for (size_t c = 0; c < std::min(tm->rtno.size(), lm->rtno.size()); ++c)
                tm->rtno[c] = tm->rtnoT[c] = lm->rtno[c];
        }
    }
}

} // namespace cvm
