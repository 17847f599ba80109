/*
 * Fills the temporary model from the decoded lines of a configuration file, one row at a time.
 * readPass follows the open section through KeyDetect, hands each data row of a selected section
 * to that section's reader and stops at the first non-zero code. prepareTmpUnits has to run
 * beforehand, because rows look units up in vxbs_tmp and do not create them. A CFG unit row sets
 * the current unit, which the module and box rows below it fill in. Hooks let the surrounding load
 * compare the CFG rows, drop the CLK section or end the pass.
 */
#include "config_file/csv_reader.h"

#include "config_file/csv_cells.h"
#include "model/checked.h"
#include "model/const_data.h"
#include "model/gain_rule.h"
#include "model/module_views.h"
#include "model/type_text.h"

#include <algorithm>

namespace cvm {

namespace {

// Off-line every CFG row gives the values other sections may set: every gain reads 0 dB in the file's
// terms and every mic gain 17 dB.
constexpr uint8_t kDefaultMicGain = gain::kMicDefaultCode;
constexpr uint8_t kDefaultInGain = gain::kIntcmInZeroDbCode;
constexpr uint8_t kDefaultXpGain = gain::kIntcmCpZeroDbCode;

void defaultModuleGains(Module& m)
{
    if (m.type == ModType::MicIn) {
        std::fill(m.gain_bxi.begin(), m.gain_bxi.end(), kDefaultMicGain);
        m.gain_bxiT = m.gain_bxi;
    } else if (m.isIntercom()) {
        // Entries 0, 9, 18 and so on are the diagonal of a matrix with eight columns and take the
        // input gain; those between take the crosspoint gain.
        for (size_t i = 0; i < m.intcmGain.size(); ++i)
            m.intcmGain[i] = i % 9 == 0 ? kDefaultInGain : kDefaultXpGain;
        m.intcmGainT = m.intcmGain;
    }
}

void defaultBoxGains(CcsBox& b, bool offLine)
{
    const int high = BoxChannels(b).outputs(); // talk boxes: intercom channels
    const int low = BoxChannels(b).inputs();   // talk boxes: talk sources
    auto xp = [&](int rows) {
        // Eight crosspoints per row, cut off at the size of the array: 3 rows set entries 0 to 23.
        for (int i = 0; i < std::min(rows * 8, CcsBox::kIntercomGains); ++i)
            b.intcmGain[static_cast<size_t>(i)] = b.intcmGainT[static_cast<size_t>(i)] = kDefaultXpGain;
    };
    // A Remote box gets its first gain on-line as well; the other kinds are left alone unless the
    // read is off-line.
    if (b.type == BoxType::Remote) {
        b.gain[0] = b.gainT[0] = kDefaultMicGain;
        if (offLine)
            xp(low);
    } else if (!offLine) {
        return;
    } else if (b.type == BoxType::Commentary) {
        b.gain[0] = b.gainT[0] = kDefaultMicGain;
        xp(high);
    } else {
        for (int c = 0; c < std::min(low, CcsBox::kGains); ++c)
            b.gain[static_cast<size_t>(c)] = b.gainT[static_cast<size_t>(c)] = kDefaultMicGain;
    }
}

// A box byte the box record can hold: at most 10 named channels, 8 monitor channels, 8 inputs.
bool boxByteFits(uint8_t type, uint8_t chnum)
{
    const int high = BoxChannels(chnum).outputs(); // talk boxes: intercom channels
    const int low = BoxChannels(chnum).inputs();   // talk boxes: talk sources
    // These kinds have two names besides the intercom channels, hence high + 2. The others name
    // inputs and outputs in one run, so with ten names 8 inputs and 2 outputs fit, 8 and 3 do not.
    if (type == BoxType::Commentary || type == BoxType::Remote)
        return high <= 8 && high + 2 <= CcsBox::kChannels && low <= 8;
    return low <= 8 && low + high <= CcsBox::kChannels;
}

} // namespace

// Bit 0 of `units` is ID 0, which the file calls unit 1: 0x0005 creates IDs 0 and 2. The index is
// rebuilt after the last Add, since tmpUnit finds units through it.
void prepareTmpUnits(SystemModel& model, uint16_t units)
{
    model.vxbs_tmp.Clear();
    for (int id = 0; id < kMaxUnits; ++id) {
        if (units & (1u << id))
            model.vxbs_tmp.Add(QString(), static_cast<uint8_t>(id));
    }
    SystemModel::buildIdxOfUid(model.vxbs_tmp, model.IdxOfUidtmp);
}

// v4_ and cfgRead_ read opt_ rather than `options`, which has been moved from; this relies on opt_
// being declared before them. Without hooks the pointer goes to the reader's own noHooks_, so the
// calls need no null check.
CsvReader::CsvReader(SystemModel& model, CsvReadOptions options, CsvReadHooks* hooks)
    : model_(model), opt_(std::move(options)), hooks_(hooks ? hooks : &noHooks_), v4_(opt_.version == 4),
      cfgRead_((opt_.selection & Section::CFG) != 0)
{
}

VxbUnit* CsvReader::tmpUnit(int id) const
{
    return SystemModel::unitById(model_.vxbs_tmp, model_.IdxOfUidtmp, id);
}

int CsvReader::unitCell(const QString& cell, VxbUnit*& unit) const
{
    unit = nullptr;
    const auto n = cellInt(cell);
    if (!n)
        return RowError::Channel;
    if (*n < 1 || *n > kMaxUnits)
        return RowError::UnitNumber;
    unit = tmpUnit(*n - 1);
    // The unit scan created every unit a selected section names; one that is missing has no slots.
    return unit ? RowError::None : RowError::Slot;
}

CsvReader::ModuleRef CsvReader::moduleRow(const QStringList& split, uint8_t wantedType, uint8_t otherType)
{
    ModuleRef r;
    if (split.size() < 3 || split[1].isEmpty()) {
        r.code = RowError::ShortRow;
        return r;
    }
    if ((r.code = unitCell(split[1], r.unit)) != 0)
        return r;
    const uint8_t slot = abc2dec(split[2], r.unit->nos);
    if (slot >= 254) {
        r.code = RowError::Slot;
        return r;
    }
    r.slot = slot;
    Module* m = r.unit->VxbMod(slot);
    // An empty slot is no error: the code stays 0 with unit and slot filled in but `mod` null, so
    // callers have to test `mod` before using it.
    if (!m || m->type == ModType::None)
        return r;
    if (m->type != wantedType && m->type != otherType) {
        r.code = RowError::ModuleKind;
        return r;
    }
    r.mod = m;
    return r;
}

void CsvReader::noteMissingBox(int unitId, int boxId, bool cfg_read)
{
    if (!cfg_read)
        hooks_->missingBox(line_, unitId, boxId);
}

// A data row the readers must not see: more cells than any row holds, or control characters (a NUL
// or a line break inside a name would reach the units and the next saved file).
int CsvReader::rowTextError(const QString& line)
{
    if (hasTooManyCells(line))
        return RowError::Value;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        // Besides the codes below 0x20, the tab among them, this refuses 0x7F to 0x9F; 0xA0, the
        // no-break space, passes.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            return RowError::Value;
    }
    return 0;
}

QString CsvReader::unitName(const QString& name)
{
    QString fitted = opt_.names.fit(name);
    // A cut is recognised by the length alone. The line reported is the one readPass is currently
    // on.
    if (fitted.size() != name.size())
        hooks_->nameCut(line_);
    return fitted;
}

CsvReadResult CsvReader::readPass(const CsvDocument& doc)
{
    CsvReadResult res;
    uint16_t mask = opt_.selection;
    int rows = 0;
    QString key;
    int uid = -1; // current unit of CFG, IC4, IC2, CBX
    int slot = -1;
    int bid = -1;
    bool cfgRows = false;
    line_ = 0;
    cfgUnitsSeen_ = 0;
    // cfgCompared is set before the hook is called, so the comparison runs at most once per pass.
    auto compare = [&]() {
        res.cfgCompared = true;
        return hooks_->cfgRead();
    };
    for (const QString& l : doc.lines()) {
        ++line_;
        // Bytes that are not text: the names there would be replaced by marks, so the file is refused.
        if (line_ == doc.undecodableLine()) {
            res.code = RowError::Value;
            res.line = line_;
            break;
        }
        const QStringList cells = splitCsvLine(l);
        if (cells.isEmpty() || cells[0].startsWith(QLatin1String("//")))
            continue;
        if (!cells[0].isEmpty()) {
            key = KeyDetect(cells[0], key, mask, rows, false);
            if (key.isEmpty() && cfgRows && !res.cfgCompared) {
                if (const int c = compare(); c != 0) {
                    res.code = c;
                    res.line = 0;
                    break;
                }
            }
            // A newly opened section starts without a current unit, so rows cannot land in the
            // last unit of the section before. A CFG module row ahead of any unit row then ends in
            // ShortRow.
            if (!key.isEmpty())
                uid = -1;
            continue;
        }
        const uint16_t bit = sectionBit(key);
        if (!(bit & mask))
            continue;
        int code = rowTextError(l);
        if (code != 0) {
            res.code = code;
            res.line = line_;
            break;
        }
        switch (bit) {
        case Section::CFG:
            code = CopyCFGdata2VxbsTmp(cells, uid);
            cfgRows = true;
            break;
        case Section::CLK:
            if (!hooks_->clkAllowed()) {
                // `mask` stops the remaining CLK rows, and opt_.selection carries the change into
                // the result. The `continue` also keeps this row out of readMask.
                mask &= static_cast<uint16_t>(~Section::CLK);
                opt_.selection &= static_cast<uint16_t>(~Section::CLK);
                continue;
            }
            code = CopyCLKdata2SysTmp(cells);
            if (code == 0 && (code = hooks_->clkRead()) != 0) {
                res.readMask |= bit;
                res.code = code;
                res.line = 0;
                res.selection = opt_.selection;
                return res;
            }
            break;
        case Section::ART:
            code = CopyARTdata2VxbsTmp(cells, cfgRead_);
            break;
        case Section::GRP:
            code = CopyGRPdata2VxbsTmp(cells, cfgRead_);
            break;
        case Section::GPN:
            code = CopyGPNdata2VxbsTmp(cells, cfgRead_);
            break;
        case Section::MIC:
            code = CopyMICdata2VxbsTmp(cells);
            break;
        case Section::AIN:
            code = CopyAINdata2VxbsTmp(cells);
            break;
        case Section::IC4:
            code = CopyIC4data2VxbsTmp(cells, uid, slot);
            break;
        case Section::IC2:
            code = CopyIC2data2VxbsTmp(cells, uid, slot);
            break;
        case Section::CBX:
            code = CopyCBXdata2VxbsTmp(cells, uid, bid);
            break;
        case Section::ABX:
            // The return value is not taken over, so `code` stays 0 and a faulty row does not end
            // the pass.
            CopyABXdata2VxbsTmp(cells, cfgRead_);
            break;
        case Section::MAD:
            code = CopyMADdata2VxbsTmp(cells);
            break;
        case Section::GPD:
            code = CopyGPDdata2VxbsTmp(cells);
            break;
        case Section::NRN:
            CopyNRNdata2RtLstDirectly(cells);
            break;
        default:
            break;
        }
        // Set before the code is checked, so a section counts as read even when its first row
        // fails.
        res.readMask |= bit;
        if (code != 0) {
            res.code = code;
            res.line = line_;
            break;
        }
    }
    // A CFG section that was never closed still gets its comparison before anything else is done with it.
    if (res.code == 0 && cfgRows && !res.cfgCompared) {
        if (const int c = compare(); c != 0)
            res.code = c;
    }
    res.selection = opt_.selection;
    return res;
}

// --- CFG ----------------------------------------------------------------------------------------------

int CsvReader::CopyCFGdata2VxbsTmp(const QStringList& split, int& uid)
{
    // A filled cell 1 starts a unit; an empty one makes the row a module or box of the unit in
    // `uid`, which the caller keeps between rows.
    if (split.size() > 1 && !split[1].isEmpty()) {
        if (split.size() < 3)
            return RowError::ShortRow;
        VxbUnit* u = nullptr;
        if (const int c = unitCell(split[1], u); c != 0)
            return c;
        const auto bit = static_cast<uint16_t>(1u << u->id);
        // A second row for the same unit would run SetNos and Clear again on a unit that is
        // already filled.
        if (cfgUnitsSeen_ & bit)
            return RowError::Value;
        cfgUnitsSeen_ |= bit;
        u->type = split[2];
        u->name = u->nameT = unitName(split.value(3));
        u->SetNos(u->type == QLatin1String("VXB-16") ? 6 : 11);
        u->Clear();
        uid = u->id;
        return 0;
    }
    VxbUnit* u = uid >= 0 ? tmpUnit(uid) : nullptr;
    // Five cells are required because cells 2 to 4 are indexed directly below; name cells go
    // through value(), which gives an empty string when absent.
    if (!u || split.size() < 5)
        return RowError::ShortRow;
    bool isBox = false;
    const auto boxId = parseBoxRef(split[2], isBox);
    if (isBox) {
        if (!boxId)
            return RowError::BoxId;
        uint8_t io8 = 0;
        const uint8_t type = BoxStr2BxType(split[3], io8);
        if (type == 255 || type == BoxType::None)
            return RowError::BoxName;
        const auto byte = parseBoxByte(split[4]);
        if (!byte || !boxByteFits(type, byte->chnum))
            return RowError::Channel;
        // An index below kMaxBoxesPerUnit means the unit already has a box with this ID.
        if (u->idxOfBox(*boxId) < kMaxBoxesPerUnit)
            return RowError::Value;
        CcsBox box(type, *boxId, kUnset, kUnset);
        if (opt_.offLine && v4_) {
            box.rev = 1;
            box.nofdr = true;
        }
        // chnum has to be set before defaultBoxGains, which derives its channel counts from the
        // box. The fader test follows the off-line version 4 default, so a fader in the byte
        // overrides nofdr.
        box.chnum = byte->chnum;
        if (byte->fader)
            box.nofdr = false;
        defaultBoxGains(box, opt_.offLine);
        const int high = BoxChannels(box).outputs(); // talk boxes: intercom channels
        const int low = BoxChannels(box).inputs();   // talk boxes: talk sources
        auto setName = [&](int ch, int cell) {
            const QString n = unitName(split.value(cell));
            if (ch >= 0 && ch < CcsBox::kChannels)
                box.name[static_cast<size_t>(ch)] = box.nameT[static_cast<size_t>(ch)] = n;
        };
        if (type == BoxType::Commentary) {
            for (int ch = 0; ch <= high + 1; ++ch) {
                // Version 4 has a cell for each name, at 5 + ch. The other layout has none for
                // name 1: name 0 is in cell 5, name 2 in cell 6, name 3 in cell 7.
                if (v4_)
                    setName(ch, 5 + ch);
                else if (ch != 1)
                    setName(ch, ch == 0 ? 5 : ch + 4);
            }
        } else if (type == BoxType::Remote) {
            // Names 0 and 1 are not set from the row; the first talk source is name 2, read from
            // cell 5.
            for (int k = 0; k < low; ++k)
                setName(2 + k, 5 + k);
        } else {
            for (int ch = 0; ch < low + high; ++ch)
                setName(ch, 5 + ch);
        }
        return u->Add(box) ? 0 : RowError::Value;
    }
    const uint8_t slot = abc2dec(split[2], u->nos);
    if (slot >= 254)
        return RowError::Slot;
    const uint8_t type = ModStr2MID(split[3]);
    if (type == 255)
        return RowError::ModuleName;
    if (type == ModType::CommIf) {
        uint8_t io8 = 0;
        const uint8_t bt = BoxStr2BxType(split[4], io8);
        if (bt == 255)
            return RowError::BoxName;
        u->InitUnitConfig(slot, ModType::CommIf, 0);
        Module* m = u->VxbMod(slot);
        std::fill(m->gain_bxi.begin(), m->gain_bxi.end(), kUnset);
        m->gain_bxiT = m->gain_bxi;
        const CommIfView comm(*m);
        comm.setBoxType(bt);
        comm.setBoxCount(0);
        if (bt == BoxType::None)
            return 0;
        // On-line, a connected unit keeps the box count of 0 set above and its ID cells are not
        // read.
        if (!opt_.offLine && opt_.connected && opt_.connected(u->id))
            return 0;
        const int maxIds = bt == BoxType::Commentary ? 4 : 2;
        int count = 0;
        for (int k = 0; k < maxIds && 5 + k < split.size(); ++k) {
            const auto id = parseBoxId(split[5 + k]);
            if (!id)
                return RowError::BoxId;
            // Commentary boxes use positions 0 to 3; the other kinds use every second one, 0 and
            // 2.
            const int pos = bt == BoxType::Commentary ? k : 2 * k;
            setAt(m->gain_bxi, pos, *id);
            setAt(m->gain_bxiT, pos, *id);
            ++count;
        }
        // Stored only once the IDs have parsed; a bad ID returns earlier and leaves the count at
        // 0.
        comm.setBoxCount(static_cast<uint8_t>(count));
        if (opt_.offLine && opt_.boxTotal)
            *opt_.boxTotal += count;
        return 0;
    }
    const auto count = cellInt(split[4]);
    // These bounds also make the cast to uint8_t below lossless.
    if (!count || *count < 0 || *count >= 255 || *count > kMaxModuleChannels)
        return RowError::Channel;
    if (!u->InitUnitConfig(slot, type, static_cast<uint8_t>(*count)))
        return RowError::Channel;
    Module* m = u->VxbMod(slot);
    // Runs over the module's names, not the cells: missing cells give empty names and surplus
    // cells are ignored.
    for (int c = 0; c < m->name.size(); ++c)
        m->name[c] = m->nameT[c] = unitName(split.value(5 + c));
    if (opt_.offLine)
        defaultModuleGains(*m);
    return 0;
}

// --- CLK ----------------------------------------------------------------------------------------------

int CsvReader::CopyCLKdata2SysTmp(const QStringList& split)
{
    // An empty master cell is accepted and stays kUnset; a cell of 1 becomes ID 0.
    uint8_t master = kUnset;
    const QString m = split.value(1);
    if (!m.isEmpty()) {
        const auto n = cellInt(m);
        if (!n)
            return RowError::Channel;
        if (*n < 1 || *n > kMaxUnits)
            return RowError::UnitNumber;
        master = static_cast<uint8_t>(*n - 1);
    }
    const auto src = parseClockSource(split.value(2));
    if (!src)
        return RowError::ClockSource;
    const auto fs = parseRate(split.value(3));
    if (!fs)
        return RowError::Rate;
    // Written only after all three cells have parsed, so a faulty row leaves sysParams_tmp as it
    // was.
    model_.sysParams_tmp.ClkMstrUnit = master;
    model_.sysParams_tmp.ClkSrc = *src;
    model_.sysParams_tmp.Fs = *fs;
    return 0;
}

} // namespace cvm
