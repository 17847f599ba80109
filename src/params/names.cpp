/*
 * Keeps unit and channel names in the model as pairs, a current name and a pending edit in nameT,
 * beside a backup table of channel names. Edits land in nameT; the apply methods compare the pair
 * and hand differences to ChNameChgMod or ChNameChgBox, which write the current name and the
 * backup, may rename the channel's routing number, and publish the change. Channel names change in
 * the model alone, while unit names are also written to and read from the units over the link.
 * Default names start with the unit's name, so unit names have to be settled before channel
 * defaults are built.
 */
#include "params/names.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "base/change_feed.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "link/commands.h"
#include "model/module_views.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "monitor/console_state.h"
#include "params/param_keys.h"

namespace cvm {

using namespace params;
using namespace status;

namespace {

// Values of Module::ioType(). Two more are tested as plain numbers below: 0 stops an apply, and 2
// makes every channel of the module an output.
constexpr int kIoInput = 1;
constexpr int kIoBoth = 3;

// Entries 0 and 1 of a remote box name no microphone.
int firstBoxEntry(const CcsBox& b)
{
    return b.type == box::Remote ? 2 : 0;
}

// Exclusive upper bound for box entries. The clamp to kChannels keeps an index below it inside the
// name arrays, whatever count the box reports.
int boxEntries(const CcsBox& b)
{
    return std::min<int>(b.BoxChMax(), CcsBox::kChannels);
}

// The smaller of the two sizes, so that one range check covers both name and nameT. This counts
// name entries, not channels: a 4-wire intercom port takes two of them.
int moduleEntries(const Module& m)
{
    return static_cast<int>(std::min(m.name.size(), m.nameT.size()));
}

// Restoring the cursor in the destructor covers the early returns after a failed link command as
// well.
struct WaitCursor {
    explicit WaitCursor(UiPort& ui) : ui_(ui) { ui_.SetWaitCursor(true); }
    ~WaitCursor() { ui_.SetWaitCursor(false); }
    UiPort& ui_;
};

} // namespace

// Both tables start out full of empty strings, and an empty entry later means that no backup
// exists. The index functions reach 22527 for modules and 2047 for boxes, so the tables need at
// least 22528 and 2048 entries.
Names::Names(const ParamParts& parts)
    : p_(parts), modBackup_(size_t(kModuleBackupEntries)), boxBackup_(size_t(kBoxBackupEntries))
{
}

// --- backup ----------------------------------------------------------------------------------------------

int Names::moduleBackupIndex(int unitId, int slot, int entry)
{
    // These limits are the strides of the formula below; changing one without the other would make
    // the entries of two slots overlap. Unit 2, slot 3, entry 5 gives (2 * 11 + 3) * 128 + 5 =
    // 3205.
    if (unitId < 0 || unitId >= 16 || slot < 0 || slot >= 11 || entry < 0 || entry >= 128)
        return -1;
    return (unitId * 11 + slot) * 128 + entry;
}

int Names::boxBackupIndex(int unitId, int boxId, int boxType, int entry)
{
    // Remote boxes have no microphone names: their intercom names start the box's part of the table.
    const int e = boxType == box::Remote ? entry - 2 : entry;
    // Entries 0 and 1 of a remote box become negative here and are refused. Entry 4 of remote box
    // 2 on unit 1 has e = 2 and lands at (1 * 16 + 2) * 8 + 2 = 146. Since the type shifts the
    // entry, a name must be read back with the same box type it was stored under.
    if (unitId < 0 || unitId >= 16 || boxId < 0 || boxId >= 16 || e < 0 || e >= 8)
        return -1;
    return (unitId * 16 + boxId) * 8 + e;
}

// An address outside the table and an entry never stored both give an empty string; the restoring
// code treats either as "no backup" and builds a default.
QString Names::moduleBackup(int unitId, int slot, int entry) const
{
    const int i = moduleBackupIndex(unitId, slot, entry);
    return i < 0 ? QString() : modBackup_[size_t(i)];
}

QString Names::boxBackup(int unitId, int boxId, int boxType, int entry) const
{
    const int i = boxBackupIndex(unitId, boxId, boxType, entry);
    return i < 0 ? QString() : boxBackup_[size_t(i)];
}

// An address outside the table is ignored without a result.
void Names::setModuleBackup(int unitId, int slot, int entry, const QString& name)
{
    const int i = moduleBackupIndex(unitId, slot, entry);
    if (i >= 0)
        modBackup_[size_t(i)] = name;
}

void Names::setBoxBackup(int unitId, int boxId, int boxType, int entry, const QString& name)
{
    const int i = boxBackupIndex(unitId, boxId, boxType, entry);
    if (i >= 0)
        boxBackup_[size_t(i)] = name;
}

// Saves the current names, not the pending ones, so an unapplied edit is not kept. Slots without a
// module are passed over and retain what the table already held for them.
void Names::BackupChNames()
{
    for (const VxbUnit& u : p_.model.vxbs.units) {
        for (int s = 0; s < u.nos; ++s) {
            if (const Module* m = u.VxbMod(s)) {
                for (int e = 0; e < moduleEntries(*m); ++e)
                    setModuleBackup(u.id, s, e, m->name[e]);
            }
        }
        for (const CcsBox& b : u.boxes) {
            for (int e = firstBoxEntry(b); e < boxEntries(b); ++e)
                setBoxBackup(u.id, b.id, b.type, e, b.name[size_t(e)]);
        }
    }
}

// --- unit names ----------------------------------------------------------------------------------------

QString Names::storedUnitName(const QString& name) const
{
    // The round trip through the link's codec gives the name as it survives encoding. OFF-LINE
    // this is the only thing that brings a typed name into that form.
    return p_.cmd.nameCodec().decode(p_.cmd.nameCodec().encode(name));
}

// Bits of the mask are list indexes, not unit IDs. The first failing command ends the loop: units
// already written keep their new names, the failing one and those after it keep their pending
// edits, and chg can therefore be true together with an error code.
int Names::ExecuteChangeUnitName(uint32_t uidxBm, bool& chg)
{
    chg = false;
    // The limit of 32 is the width of the mask; shifting by more than 31 would be undefined.
    for (int i = 0; i < p_.model.vxbs.uNum() && i < 32; ++i) {
        if (!((uidxBm >> i) & 1u))
            continue;
        VxbUnit& u = p_.model.vxbs.units[size_t(i)];
        if (u.nameT == u.name)
            continue;
        if (!p_.state.offLine()) {
            const int rc = p_.cmd.cmdWrUnitName(u.id, u.nameT);
            if (rc != kOk)
                return rc;
        }
        // Reached only after the write succeeded, or OFF-LINE. Both names take the codec's form;
        // if nameT kept the typed text and the codec had altered it, the pair would still differ
        // and the next apply would send it again.
        u.name = u.nameT = storedUnitName(u.nameT);
        chg = true;
        changed_ = true;
        p_.feed.publish(Change::of(ChangeKind::Pending, i).withParams(ParamName));
        p_.feed.publish(Change::of(ChangeKind::Names, i).withParams(ParamName));
        logLine(p_.ui,
                p_.texts.text(MsgTable::CurrStsStrs, StatusText::UnitNameChanged) + QStringLiteral(": ") +
                    InSqar(QStringLiteral("Unit Id: ") + QString::number(u.id + 1)),
                LogColour::WhiteSmoke);
    }
    return kOk;
}

// An ID of 255 reads every unit. A failed read returns before any channel name is touched, though
// units read earlier in the loop keep the names just received. OFF-LINE the reading is skipped but
// the channel names are still filled in.
int Names::RdUnitNameAndSetChNames(int id)
{
    if (id != 255 && listIdxOf(p_.model, id) < 0)
        return kNotInModel;
    WaitCursor wait(p_.ui);
    if (!p_.state.offLine()) {
        for (VxbUnit& u : p_.model.vxbs.units) {
            if (id != 255 && u.id != id)
                continue;
            QString name;
            const int rc = p_.cmd.cmdRdUnitName(u.id, name);
            if (rc != kOk)
                return rc;
            u.name = u.nameT = name;
        }
    }
    // Has to follow the reads, because new defaults begin with the unit's name. It covers all
    // units even when one was read, and false lets backed-up names win over defaults.
    SetDefaultChNamesAll(false);
    logLine(p_.ui, p_.texts.text(MsgTable::CurrStsStrs, StatusText::UnitNamesRead), LogColour::WhiteSmoke);
    return kOk;
}

// Takes the position in the unit list, unlike the channel methods, which take a unit ID. Nothing
// is sent until ExecuteChangeUnitName runs.
int Names::changeUnitName(int listIdx, const QString& text)
{
    VxbUnit* u = p_.model.vxbs.unitAt(listIdx);
    if (!u)
        return kNotInModel;
    u->nameT = text.left(kMaxNameChars);
    p_.feed.publish(Change::of(ChangeKind::Pending, listIdx).withParams(ParamName));
    return kOk;
}

// --- defaults ------------------------------------------------------------------------------------------

QString Names::defaultModuleName(const VxbUnit& unit, int slot, int entry) const
{
    const Module* m = unit.VxbMod(slot);
    const QString prefix = unit.name + QLatin1Char(' ') + slotLetter(slot);
    if (!m)
        return prefix;
    // Entries alternate R and T within a port: entry 5 gives 5 / 2 + 1 = 3 and an odd remainder,
    // so "ch-3T".
    if (m->type == mod::Intcm4W)
        return prefix +
               QStringLiteral(": ch-%1%2").arg(entry / 2 + 1).arg(entry % 2 ? QLatin1Char('T') : QLatin1Char('R'));
    // Inputs fill the lower half and outputs the upper, each numbered from 1: with 8 channels,
    // entry 5 becomes "ch-out2". Requiring two channels keeps half above zero for the remainder
    // below.
    if (m->ioType() == kIoBoth && m->chnum >= 2) {
        const int half = m->chnum / 2;
        if (entry < half)
            return prefix + QStringLiteral(": ch-in") + QString::number(entry + 1);
        return prefix + QStringLiteral(": ch-out") + QString::number(entry % half + 1);
    }
    return prefix + QStringLiteral(": ch-") + QString::number(entry + 1);
}

QString Names::defaultBoxName(const VxbUnit& unit, const CcsBox& box, int entry) const
{
    // The box ID is written in hexadecimal, so box 10 shows as "a".
    const QString prefix = unit.name + QStringLiteral(": Box ") + QString::number(box.id, 16) + QStringLiteral(": ch-");
    if (box.type == box::Commentary || box.type == box::Remote) {
        if (entry < 2)
            return box.type == box::Remote ? QString()
                                           : prefix + (entry == 0 ? QStringLiteral("Ma") : QStringLiteral("Mb"));
        // Entries 0 and 1 lie before the numbered channels, which makes entry 2 "ch-1".
        return prefix + QString::number(entry - 1);
    }
    return prefix + QString::number(entry + 1);
}

// Builds the default without consulting or updating the backup, and publishes nothing. With
// current false the name is only a pending edit that still needs an apply. A bad address returns
// an empty string.
QString Names::SetDefaultName2aCh(int unitId, int slot, int entry, bool current)
{
    const auto r = moduleAt(p_.model, unitId, slot);
    if (!r || entry < 0 || entry >= moduleEntries(*r->module))
        return QString();
    const QString n = defaultModuleName(*r->unit, slot, entry);
    r->module->nameT[entry] = n;
    if (current)
        r->module->name[entry] = n;
    return n;
}

// With init false a backed-up name is preferred; with init true the backup is ignored and
// overwritten. Pending and current names are set alike, so unapplied edits are lost. Routing names
// and the changed flag are left alone.
int Names::SetDefaultChNamesMd(int unitId, int slot, bool init)
{
    const auto r = moduleAt(p_.model, unitId, slot);
    if (!r)
        return kNotInModel;
    Module& m = *r->module;
    for (int e = 0; e < moduleEntries(m); ++e) {
        const QString bup = init ? QString() : moduleBackup(unitId, slot, e);
        const QString n = bup.isEmpty() ? defaultModuleName(*r->unit, slot, e) : bup;
        m.name[e] = m.nameT[e] = n;
        // A default becomes the backup too. A later call with init false then returns this same
        // text, even if the unit has been renamed in between.
        setModuleBackup(unitId, slot, e, n);
        if (m.type == mod::MicIn)
            p_.feed.publish(Change::of(ChangeKind::Names, r->listIdx)
                                .withParams(ParamName)
                                .aboutNumber(haIndexOfModule(*r->unit, slot, e)));
    }
    return kOk;
}

int Names::SetDefaultChNamesBx(int unitId, int boxIdx, bool init)
{
    const auto r = boxAt(p_.model, unitId, boxIdx);
    if (!r)
        return kNotInModel;
    CcsBox& b = *r->box;
    for (int e = firstBoxEntry(b); e < boxEntries(b); ++e) {
        // The backup is keyed by box ID while boxIdx is a list position, so a name still finds its
        // box after the list order changes.
        const QString bup = init ? QString() : boxBackup(unitId, b.id, b.type, e);
        const QString n = bup.isEmpty() ? defaultBoxName(*r->unit, b, e) : bup;
        b.name[size_t(e)] = b.nameT[size_t(e)] = n;
        setBoxBackup(unitId, b.id, b.type, e, n);
        const int ha = haIndexOfBox(*r->unit, b, e);
        if (ha >= 0)
            p_.feed.publish(Change::of(ChangeKind::Names, r->listIdx).withParams(ParamName).aboutNumber(ha));
    }
    return kOk;
}

void Names::SetDefaultChNamesAll(bool init)
{
    for (const VxbUnit& u : p_.model.vxbs.units) {
        for (int s = 0; s < u.nos; ++s) {
            if (u.VxbMod(s))
                SetDefaultChNamesMd(u.id, s, init);
        }
        for (int b = 0; b < u.bNum(); ++b)
            SetDefaultChNamesBx(u.id, b, init);
    }
}

// Position of a mic channel within its unit, counting four for each mic-in module in a lower slot.
// With mic-in modules in slots 0 and 3, entry 2 of slot 3 gives 4 + 2 = 6. The slot's own type is
// not checked, so callers test for a mic-in module first.
int Names::haIndexOfModule(const VxbUnit& unit, int slot, int entry) const
{
    int mics = 0;
    for (int s = 0; s < slot; ++s)
        mics += unit.modType(s) == mod::MicIn ? 1 : 0;
    return 4 * mics + entry;
}

// Box inputs are numbered after all mic-in modules of the unit. With two such modules, an 8-input
// Audio8 box with ID 1 and an Audio44 box with ID 4, entry 3 of the latter gives 8 + 8 + 3 = 19.
// Box entries that are not such inputs give -1, and callers then skip the announcement.
int Names::haIndexOfBox(const VxbUnit& unit, const CcsBox& box, int entry) const
{
    const int inputs = BoxChannels(box).inputs();
    const bool audio44 = box.type == box::Audio44 && entry < 4 && entry < inputs;
    const bool audio8 = box.type == box::Audio8 && entry < inputs;
    if (!audio44 && !audio8)
        return -1;
    int index = 0;
    for (int s = 0; s < unit.nos; ++s)
        index += unit.modType(s) == mod::MicIn ? 4 : 0;
    for (const CcsBox& other : unit.boxes) {
        // Comparing IDs makes the result independent of the order of the box list, and also leaves
        // out the box itself.
        if (other.id >= box.id)
            continue;
        if (other.type == box::Audio44)
            index += 4;
        else if (other.type == box::Audio8 && BoxChannels(other).inputs() == 8)
            index += 8;
    }
    return index + entry;
}

// --- channel names ---------------------------------------------------------------------------------------

void Names::renameRouting(int32_t rtno, const QString& name)
{
    // A number the routing list does not know is passed over silently, and the channel's own
    // rename still stands.
    if (Routing* r = p_.model.rtlst.byNumber(rtno)) {
        r->name = name;
        p_.feed.publish(Change::of(ChangeKind::Names).withParams(ParamRoutingNumber).aboutNumber(rtno));
    }
}

// Makes a name current. It does not touch nameT, so the caller must have put the same text there;
// otherwise the old pending text would look like a new edit at the next apply.
int Names::ChNameChgMod(int unitId, int slot, int entry, const QString& newName, RoutingName routingName, Mark mark)
{
    const auto r = moduleAt(p_.model, unitId, slot);
    if (!r || entry < 0 || entry >= moduleEntries(*r->module))
        return kNotInModel;
    Module& m = *r->module;
    // Must be taken before the assignment below, after which the two names are always equal.
    const bool differs = m.name[entry] != newName;
    m.name[entry] = newName;
    setModuleBackup(unitId, slot, entry, newName);
    p_.feed.publish(Change::of(ChangeKind::Pending, r->listIdx, slot).onChannel(entry).withParams(ParamName));
    p_.feed.publish(Change::of(ChangeKind::Names, r->listIdx, slot).onChannel(entry).withParams(ParamName));
    if (routingName == RoutingName::Follow) {
        if (m.isIntercom()) {
            // The port's own number is entry c * 9, named after the port (a 4-wire port's "R" side);
            // entries c * 9 + k are its listen inputs, other channels' numbers, never renamed here.
            const int c = m.type == mod::Intcm4W ? entry / 2 : entry;
            // Entry 4 of a 4-wire module is the R side of port 2, so c = 2 and idx = 18. Entry 5
            // is the same port's T side and leaves the routing name unchanged.
            const int idx = c * 9;
            const bool own = m.type != mod::Intcm4W || entry % 2 == 0;
            if (own && idx < static_cast<int>(m.intcmRtno.size()) && m.intcmRtno[size_t(idx)] != 0)
                renameRouting(m.intcmRtno[size_t(idx)], newName);
        } else {
            const int io = m.ioType();
            // Only inputs pass their name on. An output's entry in rtno is the number of the
            // source feeding it, so renaming from there would rename that source. With 16 channels
            // in both directions, entries 0 to 7 qualify; a number of 0 means none.
            const int inputs = io == kIoInput ? m.chnum : io == kIoBoth ? m.chnum / 2 : 0;
            if (entry < inputs && entry < static_cast<int>(m.rtno.size()) && m.rtno[size_t(entry)] != 0)
                renameRouting(m.rtno[size_t(entry)], newName);
        }
    }
    if (m.type == mod::MicIn)
        p_.feed.publish(Change::of(ChangeKind::Names, r->listIdx)
                            .withParams(ParamName)
                            .aboutNumber(haIndexOfModule(*r->unit, slot, entry)));
    // The model, the backup and the announcements are updated even for an equal name; only the
    // changed flag and the log line depend on this test.
    if (mark == Mark::Always || differs) {
        changed_ = true;
        // The log names the port rather than the entry, so a 4-wire entry is halved and its side
        // added as a letter: entry 5 is logged as channel index 2 with "T".
        const int ch = m.type == mod::Intcm4W ? entry / 2 : entry;
        QString text = p_.texts.text(MsgTable::CurrStsStrs, StatusText::ChannelNameChanged) + QStringLiteral(": ") +
                       StrUidSltCh(p_.texts, unitId, slot, ch, 0);
        if (m.type == mod::Intcm4W)
            text += InSqar(entry % 2 ? QStringLiteral("T") : QStringLiteral("R"));
        logLine(p_.ui, text + InSqar(QStringLiteral("Name: ") + newName), LogColour::WhiteSmoke);
    }
    p_.feed.publish(ChangeKind::Groups);
    return kOk;
}

// Box counterpart of ChNameChgMod, with the same demand on nameT. In announcements and log lines a
// box takes the slot number 20 + ID, so box 3 appears as 23 and cannot be mistaken for a module
// slot.
int Names::ChNameChgBox(int unitId, int boxIdx, int entry, const QString& newName, RoutingName routingName, Mark mark)
{
    const auto r = boxAt(p_.model, unitId, boxIdx);
    if (!r || entry < firstBoxEntry(*r->box) || entry >= boxEntries(*r->box))
        return kNotInModel;
    CcsBox& b = *r->box;
    const bool differs = b.name[size_t(entry)] != newName;
    b.name[size_t(entry)] = newName;
    setBoxBackup(unitId, b.id, b.type, entry, newName);
    p_.feed.publish(Change::of(ChangeKind::Pending, r->listIdx, 20 + b.id).onChannel(entry).withParams(ParamName));
    p_.feed.publish(Change::of(ChangeKind::Names, r->listIdx, 20 + b.id).onChannel(entry).withParams(ParamName));
    if (routingName == RoutingName::Follow) {
        if (b.type == box::Audio44 || b.type == box::Audio8) {
            if (entry < BoxChannels(b).inputs() && entry < CcsBox::kRtnos && b.rtno[size_t(entry)] != 0)
                renameRouting(b.rtno[size_t(entry)], newName);
        } else if (entry >= 2) {
            // Each intercom channel owns a run of nine numbers, the first being its own: entry 3
            // gives (3 - 2) * 9 = 9. Entries 0 and 1 have no number to rename here.
            const int idx = (entry - 2) * 9;
            if (idx < CcsBox::kIntercomRtnos && b.intcmRtno[size_t(idx)] != 0)
                renameRouting(b.intcmRtno[size_t(idx)], newName);
        }
    }
    const int ha = haIndexOfBox(*r->unit, b, entry);
    if (ha >= 0)
        p_.feed.publish(Change::of(ChangeKind::Names, r->listIdx).withParams(ParamName).aboutNumber(ha));
    if (mark == Mark::Always || differs) {
        changed_ = true;
        logLine(p_.ui,
                p_.texts.text(MsgTable::CurrStsStrs, StatusText::ChannelNameChanged) + QStringLiteral(": ") +
                    StrUidSltCh(p_.texts, unitId, 20 + b.id, entry, b.type) +
                    InSqar(QStringLiteral("Name: ") + newName),
                LogColour::WhiteSmoke);
    }
    p_.feed.publish(ChangeKind::Groups);
    return kOk;
}

// True when at least one name was applied. Mark::Always is passed because the comparison has
// already been made here.
bool Names::ApplyChNameChgMod(int unitId, int slot)
{
    const auto r = moduleAt(p_.model, unitId, slot);
    if (!r || r->module->chnum == 0 || r->module->ioType() == 0)
        return false;
    bool any = false;
    for (int e = 0; e < moduleEntries(*r->module); ++e) {
        const QString pending = r->module->nameT[e];
        if (pending != r->module->name[e]) {
            ChNameChgMod(unitId, slot, e, pending, RoutingName::Follow, Mark::Always);
            any = true;
        }
    }
    return any;
}

bool Names::ApplyChNameChgBox(int unitId, int boxIdx)
{
    const auto r = boxAt(p_.model, unitId, boxIdx);
    if (!r)
        return false;
    bool any = false;
    for (int e = firstBoxEntry(*r->box); e < boxEntries(*r->box); ++e) {
        QString n;
        // A result of 1 selects the entry for applying, and n then carries the name to make
        // current.
        if (r->box->RenameBox(e, n, 2) == 1) {
            ChNameChgBox(unitId, boxIdx, e, n, RoutingName::Follow, Mark::Always);
            any = true;
        }
    }
    return any;
}

// Sets pending and current name in one go, replacing any unapplied edit of that entry. Unlike
// changeModChName it does not cut the text to kMaxNameChars.
int Names::ExecSetChNmMod(int unitId, int slot, int entry, const QString& name, RoutingName routingName)
{
    const auto r = moduleAt(p_.model, unitId, slot);
    if (!r || entry < 0 || entry >= moduleEntries(*r->module))
        return kNotInModel;
    r->module->nameT[entry] = name;
    return ChNameChgMod(unitId, slot, entry, name, routingName, Mark::IfDifferent);
}

int Names::ExecSetChNmBox(int unitId, int boxIdx, int entry, const QString& name, RoutingName routingName)
{
    const auto r = boxAt(p_.model, unitId, boxIdx);
    if (!r || entry < firstBoxEntry(*r->box) || entry >= boxEntries(*r->box))
        return kNotInModel;
    r->box->nameT[size_t(entry)] = name;
    return ChNameChgBox(unitId, boxIdx, entry, name, routingName, Mark::IfDifferent);
}

// Changes the pending name alone; ApplyChNameChgMod later makes it current.
int Names::changeModChName(int unitId, int slot, int entry, const QString& text)
{
    const auto r = moduleAt(p_.model, unitId, slot);
    if (!r || entry < 0 || entry >= moduleEntries(*r->module))
        return kNotInModel;
    return storePendingName(r->module->nameT[entry], text, r->listIdx, slot, entry);
}

// The reference points straight into the model, so the caller must have checked the entry first.
// slotOrBox is a module slot, or 20 + ID for a box.
int Names::storePendingName(QString& pending, const QString& text, int listIdx, int slotOrBox, int entry)
{
    pending = text.left(kMaxNameChars);
    p_.feed.publish(Change::of(ChangeKind::Pending, listIdx, slotOrBox).onChannel(entry).withParams(ParamName));
    return kOk;
}

int Names::changeBoxChName(int unitId, int boxIdx, int entry, const QString& text)
{
    const auto r = boxAt(p_.model, unitId, boxIdx);
    if (!r || entry < firstBoxEntry(*r->box) || entry >= boxEntries(*r->box))
        return kNotInModel;
    CcsBox& b = *r->box;
    return storePendingName(b.nameT[size_t(entry)], text, r->listIdx, 20 + b.id, entry);
}

QString Names::sourceName(const ChAddr& src) const
{
    const VxbUnit* u = p_.model.unitById(src.unit);
    if (!u)
        return QString();
    // Source addresses use the same numbering as the announcements: below 20 a module slot, from
    // 20 on a box ID plus 20.
    if (src.slot < 20) {
        const Module* m = u->VxbMod(src.slot);
        if (!m)
            return QString();
        // A 4-wire source is addressed by port, and its name is that of the R side: port 2 reads
        // entry 4.
        const int e = m->type == mod::Intcm4W ? src.ch * 2 : src.ch;
        return e < static_cast<int>(m->name.size()) ? m->name[e] : QString();
    }
    const CcsBox* b = u->box(u->idxOfBox(uint8_t(src.slot - 20)));
    return b ? b->ReadBoxName(src.ch) : QString();
}

// Proposes the source's name for each output as a pending edit and returns how many were proposed;
// an apply has to follow. Input modules keep an empty range and return 0.
int Names::CopyInChName2OutCh(int unitId, int slot)
{
    const auto r = moduleAt(p_.model, unitId, slot);
    if (!r)
        return 0;
    Module& m = *r->module;
    int first = 0, last = 0;
    // MADI outputs have their own starting index and take half the channel count: if
    // NumOfMADI_Ch() is 64, 32 entries are visited.
    if (m.type == mod::Madi) {
        first = kMadiOutputRtIndex;
        last = kMadiOutputRtIndex + p_.model.NumOfMADI_Ch() / 2;
    } else if (m.ioType() == 2) {
        last = m.chnum;
    } else if (m.ioType() == kIoBoth) {
        first = m.chnum / 2;
        last = m.chnum;
    }
    int count = 0;
    for (int c = first; c < last && c < moduleEntries(m) && c < static_cast<int>(m.rtno.size()); ++c) {
        const Routing* rt = p_.model.rtlst.byNumber(m.rtno[size_t(c)]);
        if (!rt || !rt->hasSrc())
            continue;
        const QString n = sourceName(rt->Src());
        // An unapplied edit of the operator's own wins over the source's name.
        if (n.isEmpty() || m.nameT[c] != m.name[c] || m.name[c] == n)
            continue;
        // From here on the entry counts as an unapplied edit, so a second run before the apply
        // skips it and does not count it again.
        m.nameT[c] = n;
        p_.feed.publish(Change::of(ChangeKind::Pending, r->listIdx, slot).onChannel(c).withParams(ParamName));
        ++count;
    }
    return count;
}

// --- Initialize Names ------------------------------------------------------------------------------------

int Names::InitNames(int unitChRtno)
{
    WaitCursor wait(p_.ui);
    // Bit 2 resets unit names, bit 1 channel names and bit 4 routing names; 7 does all three.
    // Units come first because channel defaults contain the unit's name, and a failed write
    // returns before channel or routing names are touched.
    if (unitChRtno & 2) {
        const bool mrx = p_.model.isMrx72System();
        for (VxbUnit& u : p_.model.vxbs.units)
            u.nameT = mrx ? QStringLiteral("MRX-72") : u.type;
        bool chg = false;
        // The mask selects every unit, but those whose name already equals the new one are not
        // written.
        const int rc = ExecuteChangeUnitName(0xFFFFFFFFu, chg);
        if (rc != kOk) {
            logLine(p_.ui, p_.texts.text(MsgTable::CurrStsStrs, StatusText::UnitNameChangeFailed),
                    LogColour::OrangeRed);
            return rc;
        }
        p_.feed.publish(ChangeKind::Names);
        p_.feed.publish(ChangeKind::SystemSettings);
    }
    if (unitChRtno & 1) {
        // Passing true discards the backups, which would otherwise bring the old names back.
        SetDefaultChNamesAll(true);
        changed_ = true;
    }
    if (unitChRtno & 4) {
        for (int i : p_.model.DelNameOfRtNoAll()) {
            // The returned indexes count from 0 and routing numbers from 1, so index 0 is
            // announced as number 1.
            p_.feed.publish(Change::of(ChangeKind::Names).withParams(ParamRoutingNumber).aboutNumber(i + 1));
            changed_ = true;
        }
    }
    p_.feed.publish(ChangeKind::Names);
    if (unitChRtno & 1) {
        p_.feed.publish(ChangeKind::Routing);
        p_.feed.publish(ChangeKind::Groups);
    }
    return kOk;
}

} // namespace cvm
