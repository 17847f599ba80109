// MIC, AIN, IC4, IC2, CBX, ABX, MAD, GPD and NRN rows: channel parameters into the temporary model, and
// routing-number names into the routing list.

#include "config_file/csv_cells.h"
#include "config_file/csv_reader.h"
#include "model/checked.h"
#include "model/const_data.h"
#include "model/gain_rule.h"
#include "model/module_views.h"
#include "model/type_text.h"
#include "params/param_keys.h"

namespace cvm {

namespace {

// A bit outside 0 to 7 is ignored, so a channel loop longer than a byte cannot shift into
// undefined ground. The other bits stay: mask 0x05 with bit 1 on becomes 0x07, with bit 2 off
// 0x01.
void setBit(uint8_t& mask, int bit, bool on)
{
    if (bit < 0 || bit > 7)
        return;
    if (on)
        mask = static_cast<uint8_t>(mask | (1u << bit));
    else
        mask = static_cast<uint8_t>(mask & ~(1u << bit));
}

// What a gain cell sets, and so the codes an apply would send.
enum class Gain { Mic, IntercomIn, CrossPoint };

// The code a gain cell sets: a mic cell holds the gain with its sign inverted, the others the gain.
constexpr int codeOfCell(Gain g, int cell)
{
    switch (g) {
    case Gain::Mic:
        return gain::micCodeOfFileCell(cell);
    case Gain::IntercomIn:
        return cell + gain::kIntcmInZeroDbCode;
    case Gain::CrossPoint:
        break;
    }
    return cell + gain::kIntcmCpZeroDbCode;
}

// Only what the units take: a value outside it would be refused by the apply after the rest was sent.
constexpr bool validGainCode(Gain g, int code)
{
    switch (g) {
    case Gain::Mic:
        return gain::isValidMicCode(code);
    case Gain::IntercomIn:
        return gain::isValidIntcmInCode(code);
    case Gain::CrossPoint:
        break;
    }
    return gain::isValidCpCode(code);
}

// A gain cell turned into its code. 0 and the code, or the error: unreadable (11) or a value outside
// what the units take (13). An absent cell keeps the code as it is (1).
int gainCode(const QStringList& split, int i, Gain g, uint8_t& code)
{
    // A row that ends early and an empty cell mean the same. The 1 is a signal inside this
    // namespace: setGain turns it into success before a caller can take it for a row error.
    if (i >= split.size() || split[i].isEmpty())
        return 1;
    const auto v = cellInt(split[i]);
    if (!v)
        return RowError::Channel;
    const int c = codeOfCell(g, *v);
    // The check runs on the int, before the cast. A code of 300 cast first would become 44 and
    // could pass as a valid one.
    if (!validGainCode(g, c))
        return RowError::Value;
    code = static_cast<uint8_t>(c);
    return 0;
}

// Applies a gain cell to value and pending copy; 0 or the error.
template <class C> int setGain(const QStringList& split, int i, Gain g, C& values, C& pending, long long idx)
{
    uint8_t code = 0;
    const int r = gainCode(split, i, g, code);
    if (r == 1)
        return 0;
    if (r != 0)
        return r;
    // Both copies get the same code, so a gain taken from the file does not look like an edit
    // still waiting to be applied.
    setAt(values, idx, code);
    setAt(pending, idx, code);
    return 0;
}

} // namespace

// Channel c takes four cells from 3 + 4 * c: phantom, pad, limiter, gain; the second channel uses
// cells 7 to 10. Gains are stored inside the loop but flags only after it, so a bad gain on the
// third channel leaves the first two gains changed and all flags as they were.
int CsvReader::CopyMICdata2VxbsTmp(const QStringList& split)
{
    const ModuleRef r = moduleRow(split, ModType::MicIn);
    // Code 0 without a module is a row to skip, not an error; both cases leave here because the
    // module is dereferenced next.
    if (r.code != 0 || !r.mod)
        return r.code;
    Module& m = *r.mod;
    uint8_t ptm = 0, pad = 0, lmt = 0;
    for (int c = 0; c < std::min<int>(m.chnum, 8); ++c) {
        const int base = 3 + 4 * c;
        setBit(ptm, c, cellOn(split.value(base)));
        setBit(pad, c, cellOn(split.value(base + 1)));
        setBit(lmt, c, cellOn(split.value(base + 2)));
        if (const int e = setGain(split, base + 3, Gain::Mic, m.gain_bxi, m.gain_bxiT, c); e != 0)
            return e;
    }
    // The masks were built from 0, so they carry a bit for each channel handled above and nothing
    // of the module's earlier flags.
    const MicInView v(m);
    v.phantom().setBits(ptm);
    v.pad().setBits(pad);
    v.limiter().setBits(lmt);
    return 0;
}

// One cell per channel pair, not per channel: cell 3 sets bit 0 for channels 1/2, cell 4 sets bit
// 1 for channels 3/4. The limit of 8 pairs matches the width of the mask.
int CsvReader::CopyAINdata2VxbsTmp(const QStringList& split)
{
    const ModuleRef r = moduleRow(split, ModType::Aes3In, ModType::Aes3Bid);
    if (r.code != 0 || !r.mod)
        return r.code;
    Module& m = *r.mod;
    const Aes3View aes(m);
    const int pairs = std::min(aes.pairs(), 8);
    uint8_t src = 0;
    for (int k = 0; k < pairs; ++k)
        setBit(src, k, cellOn(split.value(3 + k)));
    aes.src().setBits(src);
    return 0;
}

namespace {

// The unit and slot of an IC4 / IC2 row: empty cells keep those of the row before.
struct CarriedModule {
    int code = 0;
    // Null with code 0 when the slot is empty; callers then drop the row without an error.
    Module* mod = nullptr;
};

} // namespace

// uid and s are zero-based, belong to the caller and are updated in place, which is how the next
// row can leave its cells empty; below 0 nothing has been carried yet. Each is written as soon as
// its own cell is accepted, so a row that fails later still changes what is carried. A new unit
// with an empty slot cell keeps the slot number of the previous unit.
static CarriedModule carriedModule(const QStringList& split, int& uid, int& s, SystemModel& model, uint8_t typeA,
                                   uint8_t typeB)
{
    CarriedModule r;
    if (!split.value(1).isEmpty()) {
        const auto n = cellInt(split[1]);
        if (!n) {
            r.code = RowError::Channel;
            return r;
        }
        if (*n < 1 || *n > kMaxUnits) {
            r.code = RowError::UnitNumber;
            return r;
        }
        uid = *n - 1;
    }
    VxbUnit* u = uid >= 0 ? SystemModel::unitById(model.vxbs_tmp, model.IdxOfUidtmp, uid) : nullptr;
    if (!u) {
        // A null unit has two causes: no row has named a unit so far, or the named one is not in
        // the temporary model.
        r.code = uid < 0 ? RowError::ShortRow : RowError::Slot;
        return r;
    }
    if (!split.value(2).isEmpty()) {
        const uint8_t slot = abc2dec(split[2], u->nos);
        // Tested before s is assigned, so a bad slot cell leaves the carried slot alone.
        if (slot >= 254) {
            r.code = RowError::Slot;
            return r;
        }
        s = slot;
    }
    if (s < 0) {
        r.code = RowError::ShortRow;
        return r;
    }
    Module* m = u->VxbMod(s);
    if (!m || m->type == ModType::None)
        return r;
    if (m->type != typeA && m->type != typeB) {
        r.code = RowError::ModuleKind;
        return r;
    }
    r.mod = m;
    return r;
}

int CsvReader::CopyIC4data2VxbsTmp(const QStringList& split, int& uid, int& s)
{
    const CarriedModule r = carriedModule(split, uid, s, model_, ModType::Intcm4W, ModType::Intcm4W);
    if (r.code != 0 || !r.mod)
        return r.code;
    Module& m = *r.mod;
    const auto ch = cellInt(split.value(3));
    if (!ch || *ch < 1 || *ch > 2)
        return RowError::Channel;
    // intcmGain holds nine entries per channel: the input gain, then eight cross points. For
    // channel 2 the base is 9, so cell 4 goes to entry 9 and cells 5 to 12 go to entries 10 to 17.
    const long long base = 9LL * (*ch - 1);
    if (const int e = setGain(split, 4, Gain::IntercomIn, m.intcmGain, m.intcmGainT, base); e != 0)
        return e;
    for (int k = 1; k <= 8; ++k) {
        if (const int e = setGain(split, 4 + k, Gain::CrossPoint, m.intcmGain, m.intcmGainT, base + k); e != 0)
            return e;
    }
    return 0;
}

int CsvReader::CopyIC2data2VxbsTmp(const QStringList& split, int& uid, int& s)
{
    const CarriedModule r = carriedModule(split, uid, s, model_, ModType::Intcm2W, ModType::IntcmSngl);
    if (r.code != 0 || !r.mod)
        return r.code;
    Module& m = *r.mod;
    const auto ch = cellInt(split.value(3));
    if (!ch || *ch < 1 || *ch > 2)
        return RowError::Channel;
    const IntercomView ic(m);
    // Cells 4 and 5 hold switches here, so the cross points start at cell 6 instead of 5. The
    // input gain entry at base has no cell in this row and is left alone.
    ic.linePower().setCurrent(*ch - 1, cellOn(split.value(4)));
    ic.termination().setCurrent(*ch - 1, cellOn(split.value(5)));
    ic.linePower().discardPending();
    ic.termination().discardPending();
    const long long base = 9LL * (*ch - 1);
    for (int k = 1; k <= 8; ++k) {
        if (const int e = setGain(split, 5 + k, Gain::CrossPoint, m.intcmGain, m.intcmGainT, base + k); e != 0)
            return e;
    }
    return 0;
}

// Unit and box are carried from row to row like the unit and slot of the intercom rows. A box has
// one row with channel M for its microphone and one numbered row per intercom channel, and the
// numbered rows usually leave unit and box empty.
int CsvReader::CopyCBXdata2VxbsTmp(const QStringList& split, int& uid, int& bid)
{
    if (!split.value(1).isEmpty()) {
        const auto n = cellInt(split[1]);
        if (!n)
            return RowError::Channel;
        if (*n < 1 || *n > kMaxUnits)
            return RowError::UnitNumber;
        uid = *n - 1;
    }
    VxbUnit* u = uid >= 0 ? tmpUnit(uid) : nullptr;
    if (!u)
        return uid < 0 ? RowError::ShortRow : RowError::Slot;
    if (!split.value(2).isEmpty()) {
        bool isBox = false;
        const auto id = parseBoxRef(split[2], isBox);
        // A cell that does not name a box and a box reference without a usable id are reported as
        // different errors.
        if (!isBox)
            return RowError::Slot;
        if (!id)
            return RowError::BoxId;
        bid = *id;
    }
    if (bid < 0)
        return RowError::ShortRow;
    // A box that is not in the model is passed over without an error and, unlike in ABX rows,
    // without a note.
    CcsBox* b = u->box(u->idxOfBox(static_cast<uint8_t>(bid)));
    if (!b)
        return 0;
    if (b->type != BoxType::Commentary && b->type != BoxType::Remote)
        return RowError::BoxKind;
    const QString chCell = split.value(3);
    if (chCell == QLatin1String("M")) {
        // A talk box has a single head amplifier here, so the flags are only ever bit 0 and the
        // gain is entry 0.
        const BoxMicView v(*b);
        v.phantom().setBits(cellOn(split.value(4)) ? 1 : 0);
        v.pad().setBits(cellOn(split.value(5)) ? 1 : 0);
        v.limiter().setBits(cellOn(split.value(6)) ? 1 : 0);
        return setGain(split, 7, Gain::Mic, b->gain, b->gainT, 0);
    }
    const auto mon = cellInt(chCell);
    // The second upper limit keeps the largest index, (mon - 1) * 8 + 7, below kIntercomGains even
    // if the box reports more channels.
    if (!mon || *mon < 1 || *mon > BoxChannels(*b).intercomChannels() || *mon > CcsBox::kIntercomGains / 8)
        return RowError::Channel;
    for (int k = 1; k <= 8; ++k) {
        // Boxes keep eight entries per channel with no input gain among them, unlike the nine of a
        // module. Channel 2 therefore starts at entry 8, filled from cell 4.
        if (const int e =
                setGain(split, 3 + k, Gain::CrossPoint, b->intcmGain, b->intcmGainT, (*mon - 1) * 8LL + k - 1);
            e != 0)
            return e;
    }
    return 0;
}

// More lenient than the other rows: the result is 0 in every case. An unreadable unit, a missing
// box and a box of another type all end in noteMissingBox, and a bad gain cell just leaves that
// gain as it is.
int CsvReader::CopyABXdata2VxbsTmp(const QStringList& split, bool cfg_read)
{
    const auto n = cellInt(split.value(1));
    bool isBox = false;
    const auto id = parseBoxRef(split.value(2), isBox);
    VxbUnit* u = n && *n >= 1 && *n <= kMaxUnits ? tmpUnit(*n - 1) : nullptr;
    CcsBox* b = u && id ? u->box(u->idxOfBox(*id)) : nullptr;
    if (!b || (b->type != BoxType::Audio44 && b->type != BoxType::Audio8)) {
        // -1 stands for the part that could not be resolved, so a row with a good unit and an
        // unknown box still reports the unit.
        noteMissingBox(u ? u->id : -1, id ? *id : -1, cfg_read);
        return 0;
    }
    const BoxMicView v(*b);
    const int inputs = v.micChannels();
    uint8_t ptm = 0, pad = 0, lmt = 0;
    for (int c = 0; c < inputs; ++c) {
        const int base = 3 + 4 * c;
        setBit(ptm, c, cellOn(split.value(base)));
        setBit(pad, c, cellOn(split.value(base + 1)));
        setBit(lmt, c, cellOn(split.value(base + 2)));
        uint8_t code = 0;
        // Absent, unreadable and out-of-range cells are treated alike here, since the result is
        // only compared with 0.
        if (gainCode(split, base + 3, Gain::Mic, code) == 0)
            b->gain[static_cast<size_t>(c)] = b->gainT[static_cast<size_t>(c)] = code;
    }
    v.phantom().setBits(ptm);
    v.pad().setBits(pad);
    v.limiter().setBits(lmt);
    return 0;
}

int CsvReader::CopyMADdata2VxbsTmp(const QStringList& split)
{
    const ModuleRef r = moduleRow(split, ModType::Madi);
    if (r.code != 0 || !r.mod)
        return r.code;
    Module& m = *r.mod;
    const MadiView madi(m);
    madi.legacy().set(cellOn(split.value(3)));
    madi.src().set(cellOn(split.value(4)));
    madi.optical().set(cellOn(split.value(5)));
    return 0;
}

int CsvReader::CopyGPDdata2VxbsTmp(const QStringList& split)
{
    const ModuleRef r = moduleRow(split, ModType::Gpi);
    if (r.code != 0 || !r.mod)
        return r.code;
    Module& m = *r.mod;
    for (int c = 0; c < m.chnum; ++c) {
        // Only the exact text Out makes an output; an empty or missing cell makes the channel an
        // input. For this module type grp_exslt_dir holds directions, while GRP rows keep group
        // numbers in it.
        const uint8_t out = split.value(3 + c) == QLatin1String("Out") ? 1 : 0;
        setAt(m.grp_exslt_dir, c, out);
        setAt(m.grp_exslt_dirT, c, out);
    }
    return 0;
}

// Takes effect at once in the routing list, with no temporary copy and no error result; a row that
// cannot be read is dropped.
void CsvReader::CopyNRNdata2RtLstDirectly(const QStringList& split)
{
    const QString cell = split.value(1);
    // The cell is an offset followed by a plus sign, with at most three characters before it. A
    // cell of 120+ names routings 121 to 130.
    const qsizetype plus = cell.indexOf(QLatin1Char('+'));
    if (plus < 0 || plus > 3)
        return;
    const auto offset = cellInt(QStringView(cell).left(plus));
    if (!offset)
        return;
    for (int i = 0; i < 10; ++i) {
        const QString name = split.value(2 + i);
        const int number = *offset + 1 + i;
        // An empty cell keeps the present name instead of clearing it, and numbers past the end of
        // the list are skipped one by one.
        if (name.isEmpty() || number < 1 || number > kMaxRtNo)
            continue;
        if (Routing* r = model_.rtlst.byNumber(number))
            r->name = unitName(name);
    }
}

} // namespace cvm
