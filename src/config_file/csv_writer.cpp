/*
 * Turns the units of a model, the clock settings and the routing names into the text of a
 * configuration file. write() starts from an empty line list, lets one method per section append
 * to it in a fixed order, and encodes the lines at the end. Most sections walk the units directly,
 * while routings, groups and GPI numbers first go through lists built from the same units. The
 * cell helpers return an empty string for an address the format cannot express, and the sections
 * then drop that endpoint. The version flag leaves out whole sections and single cells for version
 * 3.
 */
#include "config_file/csv_writer.h"

#include "config_file/config_lists.h"
#include "config_file/csv_cells.h"
#include "model/checked.h"
#include "model/const_data.h"
#include "model/gain_rule.h"
#include "model/module_views.h"
#include "model/type_text.h"

#include <QLocale>
#include <algorithm>

namespace cvm {

namespace {

QString num(int v)
{
    return QString::number(v);
}

// The slot count decides before the stored type text does, so units with 6 or 11 slots get a fixed
// name whatever their type field holds.
QString unitTypeText(const VxbUnit& u)
{
    if (u.nos == 6)
        return QStringLiteral("VXB-16");
    if (u.nos == 11)
        return QStringLiteral("VXB-64");
    return sanitizeCell(u.type);
}

bool isAudioBox(const CcsBox& b)
{
    return b.type == BoxType::Audio44 || b.type == BoxType::Audio8;
}

// In these boxes indexes 0 and 1 are the microphones and the intercom channels start at 2, which
// is why the channel helpers treat them apart from audio boxes.
bool isTalkBox(const CcsBox& b)
{
    return b.type == BoxType::Commentary || b.type == BoxType::Remote;
}

} // namespace

// Any version other than 3 is written as version 4.
CsvWriter::CsvWriter(const CsvWriteInput& in) : in_(in), v4_(in.version != 3) {}

// Compares with >= and so counts every type from Audio44 upwards; it depends on the numeric order
// of BoxType, unlike isAudioBox, which names its two types.
bool CsvWriter::hasAudioBox(const VxbList& units)
{
    for (const VxbUnit& u : units.units)
        for (const CcsBox& b : u.boxes)
            if (b.type >= BoxType::Audio44)
                return true;
    return false;
}

QByteArray CsvWriter::write()
{
    // Without this a second call would return the first file's lines again in front of the new
    // ones.
    lines_.clear();
    static const VxbList kEmpty;
    // The sections dereference in_.units without a test. The replacement is static because in_
    // keeps its address after this call returns.
    if (!in_.units)
        in_.units = &kEmpty;
    const QDateTime at = in_.savedAt.isValid() ? in_.savedAt : QDateTime::currentDateTime();
    // The date follows the locale of the system, so the same model can give a different first line
    // on another machine. The time is always in 24-hour form.
    line(QStringLiteral("//,Saved: ") + QLocale::system().toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         at.time().toString(QStringLiteral("HH:mm:ss")));
    line(v4_ ? QStringLiteral("VER,4") : QStringLiteral("VER,3"));
    if (in_.mrx)
        line(QStringLiteral("MRX,1"));
    // CFG describes the units, modules and boxes that the later sections refer to by number, so it
    // goes first.
    writeCfg();
    writeClk();
    writeArt();
    writeGrp();
    if (v4_)
        writeGpn();
    writeMic();
    writeAin();
    writeIc4();
    writeIc2();
    writeCbx();
    writeAbx();
    writeMad();
    if (v4_)
        writeGpd();
    writeNrn();

    // The three bytes are the UTF-8 byte order mark, which lets spreadsheet programs recognise the
    // encoding of names outside ASCII.
    QByteArray out("\xEF\xBB\xBF");
    out.reserve(64 * 1024);
    for (const QString& l : lines_) {
        out += l.toUtf8();
        out += "\r\n";
    }
    return out;
}

// Puts a comma before each cell, not between cells, so a data row starts with an empty cell 0 and
// its first value is cell 1, where the reader looks for it. Cells 5 and 7 become ,5,7. Nothing is
// quoted here, so free text has to go through sanitizeCell first.
void CsvWriter::row(const QStringList& cells)
{
    QString s;
    for (const QString& c : cells) {
        s += QLatin1Char(',');
        s += c;
    }
    lines_.append(s);
}

// Unit ids need not match positions in the list, hence the search. Null when no unit has the id.
const VxbUnit* CsvWriter::unitById(int id) const
{
    for (const VxbUnit& u : in_.units->units)
        if (u.id == id)
            return &u;
    return nullptr;
}

// Addresses use one slot number for modules and boxes: from kBoxSlotBase upwards it means a box,
// whose id is the distance from that base. The upper limit is tested before the cast, so a larger
// slot cannot wrap round to the id of another box.
const CcsBox* CsvWriter::boxOf(int unitId, int slot) const
{
    const VxbUnit* u = unitById(unitId);
    if (!u || slot < kBoxSlotBase || slot >= kBoxSlotBase + kMaxBoxesPerUnit)
        return nullptr;
    return u->box(u->idxOfBox(static_cast<uint8_t>(slot - kBoxSlotBase)));
}

// A module slot gives its token without a look at the unit, while a box slot gives one only if the
// box exists. The empty result tells the caller to drop the endpoint.
QString CsvWriter::slotCell(int unitId, int slot) const
{
    if (slot < kBoxSlotBase)
        return slotToken(slot);
    return boxOf(unitId, slot) ? boxToken(static_cast<uint8_t>(slot - kBoxSlotBase)) : QString();
}

// ch is zero-based. Modules and audio boxes write it plus one; in a commentary box 0 is M, 1 is Mb
// and 2 is channel 1. Mb exists only in version 4, so in version 3 a routing from the second
// microphone loses its source.
QString CsvWriter::sourceChCell(int unitId, int slot, int ch) const
{
    if (slot < kBoxSlotBase)
        return num(ch + 1);
    const CcsBox* b = boxOf(unitId, slot);
    if (!b)
        return QString();
    if (isAudioBox(*b))
        return num(ch + 1);
    if (b->type == BoxType::Commentary && ch == 0)
        return QStringLiteral("M");
    if (b->type == BoxType::Commentary && ch == 1)
        return v4_ ? QStringLiteral("Mb") : QString();
    // The microphones of a remote box have no token in the format.
    return ch >= 2 ? num(ch - 1) : QString();
}

// Same numbering as for sources, except that the microphones of a talk box have no cell here,
// because they cannot receive a signal.
QString CsvWriter::destChCell(int unitId, int slot, int ch) const
{
    if (slot < kBoxSlotBase)
        return num(ch + 1);
    const CcsBox* b = boxOf(unitId, slot);
    if (!b)
        return QString();
    if (isAudioBox(*b))
        return num(ch + 1);
    return ch >= 2 ? num(ch - 1) : QString();
}

// Group members of a talk box count differently from routing endpoints: 200 and 201 are the
// microphones and the intercom channels start at 0. Index 0 is therefore channel 1 here, while in
// sourceChCell channel 1 is index 2.
QString CsvWriter::memberChCell(int unitId, int slot, int ch) const
{
    if (slot < kBoxSlotBase)
        return num(ch + 1);
    const CcsBox* b = boxOf(unitId, slot);
    if (!b)
        return QString();
    if (isAudioBox(*b))
        return num(ch + 1);
    if (ch == 200)
        return b->type == BoxType::Commentary ? QStringLiteral("M") : QString();
    if (ch == 201)
        return b->type == BoxType::Commentary && v4_ ? QStringLiteral("Mb") : QString();
    return ch < 200 ? num(ch + 1) : QString();
}

// --- CFG --------------------------------------------------------------------------------------------------

void CsvWriter::writeCfg()
{
    // A section is enclosed by two calls with the same keyword, and both are made even when there
    // are no rows between them.
    keyword("CFG");
    line(QStringLiteral("//,Unit,Type,Name"));
    QString slotComment = QStringLiteral("//,,Slot,Module,Ch Num");
    for (int n = 1; n <= kMaxModuleChannels; ++n)
        slotComment += QStringLiteral(",NameCh") + num(n);
    const bool sep = in_.audioSeparator;
    for (const VxbUnit& u : in_.units->units) {
        // The unit row carries the unit number; the module and box rows below it leave that cell
        // empty and belong to the unit above them.
        row({num(u.id + 1), unitTypeText(u), sanitizeCell(u.name)});
        line(slotComment);
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || m->type == ModType::None)
                continue;
            // This module type has no channel names. Its row gives the type of the connected boxes
            // and their ids, read from gain_bxi, which holds box ids here and not gains.
            if (m->type == ModType::CommIf) {
                QStringList cells{QString(), slotToken(s), QStringLiteral("COMM.")};
                const uint8_t boxType = CommIfView(*m).boxType();
                cells.append(BtId2BtName(boxType, 0, boxType == BoxType::Audio8 ? 4 : 2));
                for (int k = 0; k < Module::kBoxPositions; ++k) {
                    const int id = valueAt(m->gain_bxi, k, kUnset);
                    // An unused position is skipped without an empty cell, so the ids close up and
                    // a cell does not tell which position the box was on.
                    if (id < kMaxBoxesPerUnit)
                        cells.append(BoxIdStr(id));
                }
                row(cells);
                continue;
            }
            // Version 3 has no GPI sections, so it leaves out the GPI modules too. A module
            // without channels gets no row in either version.
            if (m->chnum == 0 || (!v4_ && m->type == ModType::Gpi))
                continue;
            QStringList cells{QString(), slotToken(s), ConstData::modStrF(m->type), num(m->chnum)};
            // A four-wire intercom module has two names per channel, so 2 channels give 4 name
            // cells.
            const int names = m->type == ModType::Intcm4W ? 2 * m->chnum : m->chnum;
            for (int c = 0; c < names; ++c)
                cells.append(sanitizeCell(valueAt(m->name, c)));
            row(cells);
        }
        for (const CcsBox& b : u.boxes) {
            QStringList cells{QString(), boxToken(b.id), BtId2BtName(b.type, b.chnum, 2),
                              boxByteText(b.chnum, sep, v4_ && b.type == BoxType::Commentary && !b.nofdr)};
            const int high = BoxChannels(b).outputs(); // talk boxes: intercom channels
            const int low = BoxChannels(b).inputs();
            int first = 0;
            // With last below first, a box of a type not handled below gets a row without names.
            int last = -1;
            if (b.type == BoxType::Commentary) {
                // The range covers both microphones and the intercom channels: with 4 channels it
                // runs from 0 to 5. A remote box skips the microphones and starts at 2.
                last = high + 1;
            } else if (b.type == BoxType::Remote) {
                first = 2;
                last = high + 1;
            } else if (isAudioBox(b)) {
                // Inputs and outputs are named in one run: 4 of each give indexes 0 to 7.
                last = low + high - 1;
            }
            for (int c = first; c <= last; ++c) {
                // Index 1 is the second microphone, which version 3 does not know. It is left out
                // entirely, so in that version the first intercom channel's name directly follows
                // the first microphone's.
                if (!v4_ && b.type == BoxType::Commentary && c == 1)
                    continue;
                cells.append(sanitizeCell(b.ReadBoxName(c)));
            }
            row(cells);
        }
    }
    keyword("CFG");
}

// --- CLK --------------------------------------------------------------------------------------------------

void CsvWriter::writeClk()
{
    keyword("CLK");
    line(QStringLiteral("//,Mstr,Src,Fs"));
    // A master outside the range of units means that none is chosen, and the cell stays empty. The
    // row itself is written in any case.
    const QString master = in_.clockMaster < kMaxUnits ? num(in_.clockMaster + 1) : QString();
    row({master, clockSourceToken(in_.clockSource), rateToken(in_.fs)});
    keyword("CLK");
}

// --- ART --------------------------------------------------------------------------------------------------

void CsvWriter::writeArt()
{
    keyword("ART");
    line(QStringLiteral("//,RtNo,In,,,Out1,,,,Out2,,,,Out3,,,,Out4,,,,Out5"));
    QString sub = QStringLiteral("//,");
    for (int i = 0; i < 6; ++i)
        sub += i == 0 ? QStringLiteral(",Unit,Slot,Ch") : QStringLiteral(",Unit,Slot,Ch,SubCh");
    line(sub);
    // The routings are collected again from the numbers stored in the units, so the rows show what
    // the units hold and not what some separate list says.
    const RtList list = buildRoutingList(*in_.units, in_.fs == 1);
    for (int n = 1; n <= kMaxRtNo; ++n) {
        const Routing* r = list.byNumber(n);
        if (!r)
            continue;
        QStringList cells{num(n)};
        bool hasSource = false;
        if (r->hasSrc()) {
            const ChAddr& s = r->src;
            const QString slot = slotCell(s.unit, s.slot);
            const QString ch = sourceChCell(s.unit, s.slot, s.ch);
            // The source needs both cells. A box that no longer exists empties the slot cell, a
            // channel without a token empties the other.
            if (!slot.isEmpty() && !ch.isEmpty()) {
                cells << num(s.unit + 1) << slot << ch;
                hasSource = true;
            }
        }
        // Three empty cells hold the place of the source. Without them the first destination would
        // slide from cell 5 to cell 2 and be read back as the source.
        if (!hasSource)
            cells << QString() << QString() << QString();
        int dests = 0;
        for (const DsnCh& d : r->dsns) {
            const QString slot = slotCell(d.ch.unit, d.ch.slot);
            const QString ch = destChCell(d.ch.unit, d.ch.slot, d.ch.ch);
            // A dropped destination leaves no gap, which matters because reading stops at the
            // first empty unit cell.
            if (slot.isEmpty() || ch.isEmpty())
                continue;
            // The sub channel cell is written even when it is empty, since the next destination
            // has to start four cells on. Index 0 is written as 1; values from 8 up mean none.
            cells << num(d.ch.unit + 1) << slot << ch << (d.subch < 8 ? num(d.subch + 1) : QString());
            ++dests;
        }
        if (!hasSource && dests == 0)
            continue;
        // Cuts the empty sub channel of the last destination. The routing number is never empty,
        // so it stops the loop.
        while (!cells.isEmpty() && cells.back().isEmpty())
            cells.removeLast();
        row(cells);
    }
    keyword("ART");
}

// --- GRP --------------------------------------------------------------------------------------------------

void CsvWriter::writeGrp()
{
    keyword("GRP");
    QString head = QStringLiteral("//,GrpNo");
    // Each heading spans the three columns of a member, so two more commas follow all but the last
    // one.
    for (int i = 1; i <= kMaxGroupMembers; ++i)
        head += (i == 8 ? QStringLiteral(",Membe8") : QStringLiteral(",Member") + num(i)) +
                (i < kMaxGroupMembers ? QStringLiteral(",,") : QString());
    line(head);
    QString sub = QStringLiteral("//,");
    for (int i = 0; i < kMaxGroupMembers; ++i)
        sub += QStringLiteral(",Unit,Slot,Ch");
    line(sub);
    const GrpList groups = buildGroupList(*in_.units, in_.fs == 1);
    for (int g = 1; g <= kMaxGroups; ++g) {
        const RtGroup* grp = groups.group(g);
        // Empty groups get no row, so a group missing from the file has no members.
        if (!grp || grp->numOfmem == 0)
            continue;
        QStringList cells{num(g)};
        int members = 0;
        for (int i = 0; i < grp->numOfmem; ++i) {
            const GrpMem* m = grp->Member(i);
            if (!m)
                continue;
            const QString slot = slotCell(m->uid, m->slot);
            const QString ch = memberChCell(m->uid, m->slot, m->ch);
            // Members that cannot be expressed are left out and the rest close up, so a member's
            // place in the file may differ from its place in the group.
            if (slot.isEmpty() || ch.isEmpty())
                continue;
            cells << num(m->uid + 1) << slot << ch;
            ++members;
        }
        // The count is of members written, not of numOfmem; a group whose members were all dropped
        // would otherwise leave a row with just its number.
        if (members > 0)
            row(cells);
    }
    keyword("GRP");
}

// --- GPN --------------------------------------------------------------------------------------------------

void CsvWriter::writeGpn()
{
    keyword("GPN");
    line(QStringLiteral("//,Box GPI Ch: 1=Remote(On) 2=CutSw 3=Fader 4=On(status)"));
    line(QStringLiteral("//,GPI No,In,,,Out1,,,,Out2,,,,Out3,,,,Out4,,,,Out5"));
    QString sub = QStringLiteral("//,");
    for (int i = 0; i < 6; ++i)
        sub += QStringLiteral(",Unit,Slot,Ch");
    line(sub);
    const RtList list = buildGpiList(*in_.units);
    for (int n = 1; n <= kGpiListSize; ++n) {
        const Routing* r = list.byNumber(n);
        if (!r || (!r->hasSrc() && r->dsns.empty()))
            continue;
        QStringList cells{num(n)};
        // The last number never gets a source here, in line with the reader, which refuses a GPN
        // row that gives it one.
        const QString srcSlot = r->hasSrc() && n != kGpiListSize ? slotCell(r->src.unit, r->src.slot) : QString();
        // Only the slot can be inexpressible here, because the channel is a plain number for
        // modules and boxes alike. The empty cells keep the destinations starting at cell 5, as in
        // ART.
        if (!srcSlot.isEmpty())
            cells << num(r->src.unit + 1) << srcSlot << num(r->src.ch + 1);
        else
            cells << QString() << QString() << QString();
        for (const DsnCh& d : r->dsns) {
            const QString slot = slotCell(d.ch.unit, d.ch.slot);
            // Three cells per destination, since a GPI line has no sub channel. This has to match
            // the step of three with which the reader walks the row.
            if (!slot.isEmpty())
                cells << num(d.ch.unit + 1) << slot << num(d.ch.ch + 1);
        }
        while (!cells.isEmpty() && cells.back().isEmpty())
            cells.removeLast();
        // One cell left means that only the number survived, so the row would say nothing.
        if (cells.size() > 1)
            row(cells);
    }
    keyword("GPN");
}

// --- module parameter sections ------------------------------------------------------------------------

void CsvWriter::writeMic()
{
    keyword("MIC");
    line(QStringLiteral("//,Unit,Slot,CH1,,,,CH2,,,,CH3,,,,CH4"));
    line(QStringLiteral("//,,,+48v,Pad,Lmt,Gain,+48v,Pad,Lmt,Gain,+48v,Pad,Lmt,Gain,+48v,Pad,Lmt,Gain"));
    for (const VxbUnit& u : in_.units->units) {
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || m->type != ModType::MicIn)
                continue;
            QStringList cells{num(u.id + 1), slotToken(s)};
            // The limit of 8 is the one the reader uses, as the three flags are kept as one bit
            // per channel in a byte.
            for (int c = 0; c < std::min<int>(m->chnum, 8); ++c) {
                const MicInView v(*m);
                // The flags and the gain come in the order the reader expects for each channel.
                // micFileCell turns the stored code back into the file's gain with its inverted
                // sign.
                cells << onOff(v.phantom().on(c)) << onOff(v.pad().on(c)) << onOff(v.limiter().on(c))
                      << num(gain::micFileCell(valueAt(m->gain_bxi, c)));
            }
            row(cells);
        }
    }
    keyword("MIC");
}

void CsvWriter::writeAin()
{
    keyword("AIN");
    line(QStringLiteral("//,Unit,Slot,CH1/2,CH3/4,CH5/6,CH7/8"));
    line(QStringLiteral("//,,,SRC,SRC,SRC,SRC"));
    for (const VxbUnit& u : in_.units->units) {
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || (m->type != ModType::Aes3In && m->type != ModType::Aes3Bid))
                continue;
            const Aes3View aes(*m);
            const int pairs = std::min(aes.pairs(), 8);
            QStringList cells{num(u.id + 1), slotToken(s)};
            // One cell for each channel pair. A module may have more or fewer pairs than the four
            // in the heading; the row follows the module.
            for (int k = 0; k < pairs; ++k)
                cells << onOff(aes.src().on(k));
            row(cells);
        }
    }
    keyword("AIN");
}

void CsvWriter::writeIc4()
{
    keyword("IC4");
    line(QStringLiteral("//,Unit,Slot,Ch,Gain in,Gain o1,Gain o2,Gain o3,Gain o4,Gain o5,Gain o6,Gain o7,Gain o8"));
    for (const VxbUnit& u : in_.units->units) {
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || m->type != ModType::Intcm4W)
                continue;
            for (int c = 0; c < std::min<int>(m->chnum, 2); ++c) {
                QStringList cells;
                // Unit and slot stand only in the row of the first channel. The reader carries
                // them over to the second, so the two rows must stay next to each other and in
                // this order.
                cells << (c == 0 ? num(u.id + 1) : QString()) << (c == 0 ? slotToken(s) : QString()) << num(c + 1)
                      << num(gain::intcmInDb(valueAt(m->intcmGain, 9 * c)));
                // Entry 9 * c is the input gain written just before; the cross points follow it.
                // For the second channel they are entries 10 to 18 minus the last, that is 10 to
                // 17.
                for (int k = 1; k <= 8; ++k)
                    cells << num(gain::cpDb(valueAt(m->intcmGain, 9 * c + k)));
                row(cells);
            }
        }
    }
    keyword("IC4");
}

void CsvWriter::writeIc2()
{
    keyword("IC2");
    line(QStringLiteral("//,Unit,Slot,Ch,Pow,Trm,Gain o1,Gain o2,Gain o3,Gain o4,Gain o5,Gain o6,Gain o7,Gain o8"));
    for (const VxbUnit& u : in_.units->units) {
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || (m->type != ModType::Intcm2W && m->type != ModType::IntcmSngl))
                continue;
            for (int c = 0; c < std::min<int>(m->chnum, 2); ++c) {
                QStringList cells;
                cells << (c == 0 ? num(u.id + 1) : QString()) << (c == 0 ? slotToken(s) : QString()) << num(c + 1)
                      << onOff(IntercomView(*m).linePower().on(c)) << onOff(IntercomView(*m).termination().on(c));
                // Starts at k = 1 because entry 9 * c, the input gain, has no column in this
                // section; the two switches take its place.
                for (int k = 1; k <= 8; ++k)
                    cells << num(gain::cpDb(valueAt(m->intcmGain, 9 * c + k)));
                row(cells);
            }
        }
    }
    keyword("IC2");
}

void CsvWriter::writeCbx()
{
    keyword("CBX");
    line(QStringLiteral("//,Unit,Box,Ch,+48v,Pad,Lmt,Gain"));
    for (const VxbUnit& u : in_.units->units) {
        for (const CcsBox& b : u.boxes) {
            if (!isTalkBox(b))
                continue;
            // The one head amplifier counts as on when its byte holds any bit.
            const BoxMicView v(b);
            // The microphone row comes first and is the only one that names unit and box; the
            // numbered rows after it rely on the reader carrying both over.
            row({num(u.id + 1), boxToken(b.id), QStringLiteral("M"), onOff(v.phantom().bits() != 0),
                 onOff(v.pad().bits() != 0), onOff(v.limiter().bits() != 0), num(gain::micFileCell(b.gain[0]))});
            // The numbered rows have other columns than the microphone row, so this heading is
            // repeated for each box, between the two kinds.
            line(QStringLiteral("//,,,,Gain o1,Gain o2,Gain o3,Gain o4,Gain o5,Gain o6,Gain o7,Gain o8"));
            // Limited by the gain array as well as by the box, the same pair of limits that the
            // reader applies to the channel number.
            for (int mon = 1; mon <= std::min<int>(BoxChannels(b).intercomChannels(), CcsBox::kIntercomGains / 8);
                 ++mon) {
                QStringList cells{QString(), QString(), num(mon)};
                for (int k = 1; k <= 8; ++k)
                    cells << num(gain::cpDb(valueAt(b.intcmGain, (mon - 1) * 8 + k - 1)));
                row(cells);
            }
        }
    }
    keyword("CBX");
}

void CsvWriter::writeAbx()
{
    keyword("ABX");
    QString head = QStringLiteral("//,Unit,Box");
    QString sub = QStringLiteral("//,,");
    for (int c = 1; c <= 8; ++c) {
        head += QStringLiteral(",CH") + num(c) + (c < 8 ? QStringLiteral(",,,") : QString());
        sub += QStringLiteral(",+48v,Pad,Lmt,Gain");
    }
    line(head);
    line(sub);
    for (const VxbUnit& u : in_.units->units) {
        for (const CcsBox& b : u.boxes) {
            const BoxMicView v(b);
            // b.gain is indexed directly below, so the count is cut to the size of that array.
            // Boxes that have outputs only end up with 0 and get no row.
            const int inputs = std::min<int>(BoxChannels(b).inputs(), CcsBox::kGains);
            if (!isAudioBox(b) || inputs == 0)
                continue;
            QStringList cells{num(u.id + 1), boxToken(b.id)};
            for (int c = 0; c < inputs; ++c)
                cells << onOff(v.phantom().on(c)) << onOff(v.pad().on(c)) << onOff(v.limiter().on(c))
                      << num(gain::micFileCell(b.gain[static_cast<size_t>(c)]));
            row(cells);
        }
    }
    keyword("ABX");
}

void CsvWriter::writeMad()
{
    keyword("MAD");
    line(QStringLiteral("//,Unit,Slot,Legacy,SRC,Opt(/coax)"));
    for (const VxbUnit& u : in_.units->units) {
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || m->type != ModType::Madi)
                continue;
            const MadiView madi(*m);
            row({num(u.id + 1), slotToken(s), onOff(madi.legacy().on()), onOff(madi.src().on()),
                 onOff(madi.optical().on())});
        }
    }
    keyword("MAD");
}

void CsvWriter::writeGpd()
{
    keyword("GPD");
    QString head = QStringLiteral("//,Unit,Slot");
    // The heading has a fixed 42 columns, while the rows below have as many cells as the module
    // has channels.
    for (int n = 1; n <= 42; ++n)
        head += QStringLiteral(",CH") + num(n);
    line(head);
    for (const VxbUnit& u : in_.units->units) {
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || m->type != ModType::Gpi)
                continue;
            QStringList cells{num(u.id + 1), slotToken(s)};
            // The reader compares with the exact text Out, so this spelling is part of the format;
            // any nonzero direction counts as an output.
            for (int c = 0; c < m->chnum; ++c)
                cells << (valueAt(m->grp_exslt_dir, c) != 0 ? QStringLiteral("Out") : QStringLiteral("In"));
            row(cells);
        }
    }
    keyword("GPD");
}

void CsvWriter::writeNrn()
{
    keyword("NRN");
    line(QStringLiteral("//,Ofs,1,2,3,4,5,6,7,8,9,10"));
    // Without a name list the section still appears, with its heading and no rows.
    if (in_.names) {
        for (int ofs = 0; ofs < kMaxRtNo; ofs += 10) {
            // The offset is one less than the first number in the row: 20+ stands for 21 to 30,
            // which matches the reader's offset + 1 + i.
            QStringList cells{num(ofs) + QLatin1Char('+')};
            bool any = false;
            for (int n = ofs + 1; n <= std::min(ofs + 10, kMaxRtNo); ++n) {
                const Routing* r = in_.names->byNumber(n);
                const QString name = r ? sanitizeCell(r->name) : QString();
                any = any || !name.isEmpty();
                // An empty name still takes its cell, because the position in the row is all that
                // tells which number a name belongs to.
                cells << name;
            }
            // A block of ten without a single name is left out; the offset in each row makes such
            // gaps harmless.
            if (any)
                row(cells);
        }
    }
    keyword("NRN");
}

} // namespace cvm
