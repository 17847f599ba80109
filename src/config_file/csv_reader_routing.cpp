// ART, GRP and GPN rows: routing, group and GPI numbers into the temporary model.

#include "config_file/csv_cells.h"
#include "config_file/csv_reader.h"
#include "model/checked.h"
#include "model/const_data.h"
#include "model/module_views.h"
#include "model/type_text.h"

namespace cvm {

namespace {

// In these boxes inputs and outputs share rtno, inputs first, so a channel number minus one is the
// index for both. Talk boxes need separate arithmetic.
bool isAudioBox(const CcsBox& b)
{
    return b.type == BoxType::Audio44 || b.type == BoxType::Audio8;
}

// Stores a number into both the value and its pending copy; false when the index is outside the array.
template <class C> bool store(C& values, C& pending, long long i, int32_t n)
{
    // Both arrays are checked before either is written, so a refused index never leaves value and
    // pending copy different.
    if (!inRange(values, i) || !inRange(pending, i))
        return false;
    values[static_cast<size_t>(i)] = static_cast<typename C::value_type>(n);
    pending[static_cast<size_t>(i)] = static_cast<typename C::value_type>(n);
    return true;
}

} // namespace

// --- ART ----------------------------------------------------------------------------------------------

int CsvReader::artSource(const QStringList& split, int n)
{
    // The source sits in fixed cells: unit in 2, slot or box in 3, channel in 4. They are indexed
    // directly below, so this test must come first.
    if (split.size() < 5)
        return RowError::ShortRow;
    VxbUnit* u = nullptr;
    // u is dereferenced from here on without a test, which relies on unitCell having set it
    // whenever it returns 0.
    if (const int c = unitCell(split[2], u); c != 0)
        return c;
    bool isBox = false;
    const auto boxId = parseBoxRef(split[3], isBox);
    const QString& chCell = split[4];
    if (isBox) {
        if (!boxId)
            return RowError::BoxId;
        CcsBox* b = u->box(u->idxOfBox(*boxId));
        // A missing box is noted and the row goes on to its destinations. The routing number is
        // not marked as used, because nothing was stored.
        if (!b) {
            noteMissingBox(u->id, *boxId, cfgRead_);
            return 0;
        }
        bool stored = false;
        if (chCell == QLatin1String("M") || chCell == QLatin1String("Mb")) {
            // Only a commentary box has microphones that this format can name; they take entries 0
            // and 1 of rtno.
            if (b->type != BoxType::Commentary)
                return RowError::Channel;
            stored = store(b->rtno, b->rtnoT, chCell == QLatin1String("M") ? 0 : 1, n);
        } else {
            const auto ch = cellInt(chCell);
            if (!ch || *ch < 1 || *ch > BoxChannels(*b).inputs())
                return RowError::Channel;
            if (isAudioBox(*b))
                stored = store(b->rtno, b->rtnoT, *ch - 1, n);
            else if (b->type == BoxType::Commentary || b->type == BoxType::Remote)
                stored = store(b->intcmRtno, b->intcmRtnoT, (*ch - 1) * 9LL, n);
            else
                return RowError::BoxKind;
            if (!stored)
                return RowError::Channel;
        }
        // Only an offline read takes the number out of the available list, and only when it really
        // landed in the model.
        if (stored && opt_.offLine)
            SystemModel::setNoUsed(model_.AvailableLrn, n);
        return 0;
    }
    const uint8_t slot = abc2dec(split[3], u->nos);
    if (slot >= 254)
        return RowError::Slot;
    Module* m = u->VxbMod(slot);
    // An empty slot is not an error, so a file can be read into a unit that lacks some of its
    // modules.
    if (!m || m->type == ModType::None)
        return 0;
    const uint8_t cls = m->ioType();
    // NoAudio is let through on purpose of the control flow: the channel is still range-checked
    // below, but nothing is stored and no number is marked as used.
    if (cls != IoClass::NoAudio && cls != IoClass::Input && cls != IoClass::Both && cls != IoClass::Intercom)
        return RowError::ModuleKind;
    const auto ch = cellInt(chCell);
    // A module of class Both has its inputs in the lower half and its outputs in the upper half.
    // With chnum 8 a source may be channel 1 to 4.
    const int limit = cls == IoClass::Both ? m->chnum / 2 : m->chnum;
    if (!ch || *ch < 1 || *ch > limit)
        return RowError::Channel;
    bool stored = false;
    if (cls == IoClass::Intercom) {
        if (!store(m->intcmRtno, m->intcmRtnoT, (*ch - 1) * 9LL, n))
            return RowError::Channel;
        stored = true;
    } else if (cls != IoClass::NoAudio) {
        if (!store(m->rtno, m->rtnoT, *ch - 1, n))
            return RowError::Channel;
        stored = true;
    }
    if (stored && opt_.offLine)
        SystemModel::setNoUsed(model_.AvailableLrn, n);
    return 0;
}

// i is the index of the unit cell of one destination group: unit, slot or box, channel, sub
// channel. Checks and storage follow artSource, but on the output side, and no number is marked as
// used.
int CsvReader::artDestination(const QStringList& split, int i, int n)
{
    // Only three of the four cells are required. The sub channel is read with value() because
    // trailing empty cells may have been cut from the last group.
    if (i + 2 >= split.size())
        return RowError::ShortRow;
    VxbUnit* u = nullptr;
    if (const int c = unitCell(split[i], u); c != 0)
        return c;
    const QString subCell = split.value(i + 3);
    bool isBox = false;
    const auto boxId = parseBoxRef(split[i + 1], isBox);
    const auto ch = cellInt(split[i + 2]);
    if (isBox) {
        if (!boxId)
            return RowError::BoxId;
        CcsBox* b = u->box(u->idxOfBox(*boxId));
        if (!b) {
            noteMissingBox(u->id, *boxId, cfgRead_);
            return 0;
        }
        if (!ch || *ch < 1)
            return RowError::Channel;
        const int low = BoxChannels(*b).inputs();   // talk boxes: talk sources
        const int high = BoxChannels(*b).outputs(); // talk boxes: intercom channels
        if (isAudioBox(*b)) {
            // Outputs are numbered after the inputs: a box with 4 inputs and 4 outputs takes
            // channels 5 to 8 here, stored in entries 4 to 7.
            if (*ch < low + 1 || *ch > low + high || !store(b->rtno, b->rtnoT, *ch - 1, n))
                return RowError::Channel;
            return 0;
        }
        if (b->type != BoxType::Commentary && b->type != BoxType::Remote)
            return RowError::BoxKind;
        if (*ch > high)
            return RowError::Channel;
        uint8_t sub = 0;
        if (!Text2SubCh(subCell, sub))
            return RowError::SubChannel;
        // Entry 0 of each block of nine is the source, so the sub channel is shifted by one.
        // Channel 2 with sub equal to 3 goes to 9 + 3 + 1 = 13.
        if (!store(b->intcmRtno, b->intcmRtnoT, (*ch - 1) * 9LL + sub + 1, n))
            return RowError::Channel;
        return 0;
    }
    const uint8_t slot = abc2dec(split[i + 1], u->nos);
    if (slot >= 254)
        return RowError::Slot;
    Module* m = u->VxbMod(slot);
    if (!m || m->type == ModType::None)
        return 0;
    const uint8_t cls = m->ioType();
    if (cls != IoClass::NoAudio && cls != IoClass::Output && cls != IoClass::Both && cls != IoClass::Intercom)
        return RowError::ModuleKind;
    // The counterpart of the limit in artSource: with chnum 8 a module of class Both accepts
    // destinations 5 to 8, so a source channel cannot be overwritten as a destination.
    const int lowest = cls == IoClass::Both ? m->chnum / 2 + 1 : 1;
    if (!ch || *ch < lowest || *ch > m->chnum)
        return RowError::Channel;
    if (cls == IoClass::Intercom) {
        uint8_t sub = 0;
        if (!Text2SubCh(subCell, sub))
            return RowError::SubChannel;
        if (!store(m->intcmRtno, m->intcmRtnoT, (*ch - 1) * 9LL + sub + 1, n))
            return RowError::Channel;
    } else if (cls != IoClass::NoAudio) {
        if (!store(m->rtno, m->rtnoT, *ch - 1, n))
            return RowError::Channel;
    }
    return 0;
}

// The source is stored first, then the destinations from left to right. An error stops the row but
// does not undo what was already stored from it.
int CsvReader::CopyARTdata2VxbsTmp(const QStringList& split, bool /*cfg_read*/)
{
    const auto n = cellInt(split.value(1));
    if (!n)
        return RowError::Channel;
    if (*n < 1 || *n > kMaxRtNo)
        return RowError::Number;
    // An empty unit cell means a routing without a source; its destinations are still read from
    // cell 5.
    if (split.size() > 2 && !split[2].isEmpty()) {
        if (const int c = artSource(split, *n); c != 0)
            return c;
    }
    // Destination groups start at cells 5, 9, 13 and so on. The first empty unit cell ends the
    // row, so a gap would hide the groups behind it.
    for (int i = 5; i < split.size() && !split[i].isEmpty(); i += 4) {
        if (const int c = artDestination(split, i, *n); c != 0)
            return c;
    }
    return 0;
}

// --- GRP ----------------------------------------------------------------------------------------------

int CsvReader::CopyGRPdata2VxbsTmp(const QStringList& split, bool /*cfg_read*/)
{
    // Unlike ART, a group row has no source part: members of three cells each follow the group
    // number directly.
    const auto g = cellInt(split.value(1));
    if (!g)
        return RowError::Channel;
    if (*g < 1 || *g > kMaxGroups)
        return RowError::Group;
    for (int i = 2; i < split.size() && !split[i].isEmpty(); i += 3) {
        // The loop condition has only proved that the unit cell exists, while slot and channel are
        // indexed directly below.
        if (i + 2 >= split.size())
            return RowError::ShortRow;
        VxbUnit* u = nullptr;
        if (const int c = unitCell(split[i], u); c != 0)
            return c;
        bool isBox = false;
        const auto boxId = parseBoxRef(split[i + 1], isBox);
        const QString& chCell = split[i + 2];
        if (isBox) {
            if (!boxId)
                return RowError::BoxId;
            CcsBox* b = u->box(u->idxOfBox(*boxId));
            if (!b) {
                noteMissingBox(u->id, *boxId, cfgRead_);
                // Only this member is dropped and the loop goes on.
                continue;
            }
            long long idx = -1;
            if (chCell == QLatin1String("M") || chCell == QLatin1String("Mb")) {
                if (b->type != BoxType::Commentary)
                    return RowError::Channel;
                idx = chCell == QLatin1String("M") ? 0 : 1;
            } else {
                const auto ch = cellInt(chCell);
                if (!ch)
                    return RowError::Channel;
                if (isAudioBox(*b)) {
                    if (*ch < 1 || *ch > BoxChannels(*b).inputs())
                        return RowError::Channel;
                    idx = *ch - 1;
                } else if (b->type == BoxType::Commentary || b->type == BoxType::Remote) {
                    if (*ch < 0 || *ch > b->BoxChMax() - 2)
                        return RowError::Channel;
                    // Entries 0 and 1 of grp are the microphones, so intercom channel 1 goes to
                    // entry 2. This is the same array that M and Mb index with 0 and 1 above.
                    idx = *ch + 1;
                } else {
                    return RowError::BoxKind;
                }
            }
            if (!store(b->grp, b->grpT, idx, *g))
                return RowError::Channel;
            continue;
        }
        const uint8_t slot = abc2dec(split[i + 1], u->nos);
        if (slot >= 254)
            return RowError::Slot;
        Module* m = u->VxbMod(slot);
        // An empty slot ends the row: the members after it are not read.
        if (!m || m->type == ModType::None)
            return 0;
        const uint8_t cls = m->ioType();
        // Groups hold sources, so modules with outputs only and modules without audio are refused.
        // For the accepted classes grp_exslt_dir holds the group number of each channel.
        if (cls != IoClass::Input && cls != IoClass::Both && cls != IoClass::Intercom)
            return RowError::ModuleName;
        const auto ch = cellInt(chCell);
        const int limit = cls == IoClass::Both ? m->chnum / 2 : m->chnum;
        if (!ch || *ch < 1 || *ch > limit || !store(m->grp_exslt_dir, m->grp_exslt_dirT, *ch - 1, *g))
            return RowError::Channel;
    }
    return 0;
}

// --- GPN ----------------------------------------------------------------------------------------------

int CsvReader::gpnEndpoint(const QStringList& split, int i, int n, bool source)
{
    // Serves the source and the destinations alike; both are three cells from i, without a sub
    // channel. source decides the permitted box channels and whether the number is marked as used.
    if (i + 2 >= split.size())
        return RowError::ShortRow;
    VxbUnit* u = nullptr;
    if (const int c = unitCell(split[i], u); c != 0)
        return c;
    // The last number of the list is kept in the model as 255, every other one as itself.
    const int32_t value = n == kGpiListSize ? 255 : n;
    bool isBox = false;
    const auto boxId = parseBoxRef(split[i + 1], isBox);
    const auto ch = cellInt(split[i + 2]);
    if (isBox) {
        if (!boxId)
            return RowError::BoxId;
        CcsBox* b = u->box(u->idxOfBox(*boxId));
        if (!b) {
            noteMissingBox(u->id, *boxId, cfgRead_);
            return 0;
        }
        if (b->type != BoxType::Commentary)
            return RowError::BoxKind;
        if (source) {
            // GPI numbers share rtno with the routing numbers of the two microphones in entries 0
            // and 1. Source channels 2 to 4 go to entries 3 to 5, and the only destination,
            // channel 1, goes to entry 2.
            if (!ch || *ch < 2 || *ch > 4)
                return RowError::Channel;
            store(b->rtno, b->rtnoT, *ch + 1, value);
            if (opt_.offLine)
                SystemModel::setNoUsed(model_.AvailableGpiNo, n);
        } else {
            if (!ch || *ch != 1)
                return RowError::Channel;
            store(b->rtno, b->rtnoT, 2, value);
        }
        return 0;
    }
    const uint8_t slot = abc2dec(split[i + 1], u->nos);
    if (slot >= 254)
        return RowError::Slot;
    Module* m = u->VxbMod(slot);
    if (!m || m->type == ModType::None)
        return 0;
    const uint8_t cls = m->ioType();
    // Refuses the whole span of classes from Input to Intercom by comparison, so it depends on the
    // numeric order of IoClass. Only modules outside that span can hold a GPI number in rtno.
    if (cls >= IoClass::Input && cls <= IoClass::Intercom)
        return RowError::ModuleKind;
    if (!ch || *ch < 1 || *ch > m->chnum || !store(m->rtno, m->rtnoT, *ch - 1, value))
        return RowError::Channel;
    if (source && opt_.offLine)
        SystemModel::setNoUsed(model_.AvailableGpiNo, n);
    return 0;
}

int CsvReader::CopyGPNdata2VxbsTmp(const QStringList& split, bool /*cfg_read*/)
{
    const auto n = cellInt(split.value(1));
    if (!n)
        return RowError::Channel;
    if (*n < 1 || *n > kGpiListSize)
        return RowError::Number;
    if (split.size() > 2 && !split[2].isEmpty()) {
        // The last number can only have destinations. Refusing it here also means that gpnEndpoint
        // never marks it as used.
        if (*n == kGpiListSize)
            return RowError::Number;
        if (const int c = gpnEndpoint(split, 2, *n, true); c != 0)
            return c;
    }
    // Groups are three cells wide here, so they start at 5, 8, 11 and so on, and again the first
    // empty unit cell ends the row.
    for (int i = 5; i < split.size() && !split[i].isEmpty(); i += 3) {
        if (const int c = gpnEndpoint(split, i, *n, false); c != 0)
            return c;
    }
    return 0;
}

} // namespace cvm
