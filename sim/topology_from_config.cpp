/*
 * Turns a console configuration file into simulator state. The CSV is first checked for version,
 * sections and unit numbers, then read in one pass into a temporary system model, and only then
 * copied unit by unit into a SimTopology. Modules are converted by slotOf, while boxes are reached
 * through the lists of the interface modules that hold them. The finished topology is normalised
 * and validated before it is returned, and a failure at any stage gives no topology at all.
 */
#include "sim/topology_from_config.h"

#include "config_file/csv_cells.h"
#include "config_file/csv_document.h"
#include "config_file/csv_reader.h"
#include "model/const_data.h"
#include "model/system_model.h"

namespace sim {

namespace {

// An index outside 0..7 reads as false instead of shifting too far, so callers may loop over more
// than eight channels.
bool bit(uint8_t mask, int b)
{
    return b >= 0 && b < 8 && ((mask >> b) & 1u);
}

// The module reuses the same few bytes for different purposes, so the type decides how they are
// read: ptm_emp_pow_bxt is a phantom mask on a mic module, line power on a two-wire intercom and
// the legacy flag on MADI. Lists are copied without normaliseSlot; loadTopologyConfig normalises
// the whole topology at the end.
SimSlot slotOf(const cvm::Module& m)
{
    SimSlot s;
    s.type = m.type;
    s.channels = m.chnum;
    s.names = m.name;
    s.rtno.assign(m.rtno.begin(), m.rtno.end());
    s.groups.assign(m.grp_exslt_dir.begin(), m.grp_exslt_dir.end());
    for (size_t i = 0; i < s.intcmRtno.size() && i < m.intcmRtno.size(); ++i) {
        s.intcmRtno[i] = m.intcmRtno[i];
        s.intcmGain[i] = m.intcmGain[i];
    }
    switch (m.type) {
    case mod::MicIn:
        for (int c = 0; c < m.chnum; ++c) {
            SimHeadAmp h;
            h.phantom = bit(m.ptm_emp_pow_bxt, c);
            h.pad = bit(m.pad_src_trm_nob, c);
            h.limiter = bit(m.lmt_err_typ_rmt, c);
            // A channel without a stored gain gets 101, the lowest value the JSON reader accepts.
            h.gain = c < static_cast<int>(m.gain_bxi.size()) ? m.gain_bxi[static_cast<size_t>(c)] : 101;
            s.mic.push_back(h);
        }
        break;
    case mod::IntcmSngl:
    case mod::Intcm2W:
        s.twoWireType = m.type == mod::Intcm2W ? 1 : 0;
        s.linePower = m.ptm_emp_pow_bxt;
        s.termination = m.pad_src_trm_nob;
        break;
    case mod::Aes3In:
    case mod::Aes3Bid:
        s.src = m.pad_src_trm_nob;
        break;
    case mod::Madi:
        s.madiLegacy = m.ptm_emp_pow_bxt & 1;
        s.madiSrc = m.pad_src_trm_nob & 1;
        s.madiOptical = m.lmt_err_typ_rmt & 1;
        break;
    case mod::Gpi:
        s.gpiOutput.assign(m.grp_exslt_dir.begin(), m.grp_exslt_dir.end());
        break;
    default:
        break;
    }
    return s;
}

} // namespace

std::optional<SimTopology> loadTopologyConfig(const QString& path, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<SimTopology> {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return std::nullopt;
    };
    cvm::CsvDocument::OpenError openError{};
    QString why;
    const cvm::CsvDocument doc = cvm::CsvDocument::fromFile(path, openError, why);
    if (openError != cvm::CsvDocument::OpenError::None)
        return fail(why);
    bool mrx = false;
    const int version = cvm::CheckVerOfFileAndMRX(doc, mrx);
    if (version == 255 || version > 4)
        return fail(QStringLiteral("no readable version line"));
    // The NRN bit is cleared here, so that section is neither scanned for units nor selected for
    // the read pass.
    const uint16_t present = cvm::CheckKeyWord(doc) & static_cast<uint16_t>(~cvm::Section::NRN);
    if (!(present & cvm::Section::CFG))
        return fail(QStringLiteral("no CFG section"));
    const cvm::UnitScan scan = cvm::DetectUnitsInFile(doc, present);
    if (scan.error != 0)
        return fail(QStringLiteral("line %1: unit number").arg(scan.line));
    cvm::SystemModel model;
    cvm::prepareTmpUnits(model, scan.units);
    cvm::CsvReadOptions opt;
    opt.selection = present;
    opt.version = version;
    const cvm::CsvReadResult res = cvm::CsvReader(model, opt).readPass(doc);
    if (res.code != 0)
        return fail(QStringLiteral("line %1: row error %2").arg(res.line).arg(res.code));

    SimTopology t;
    for (const cvm::VxbUnit& u : model.vxbs_tmp.units) {
        // DetectUnitsInFile finds units in the selected sections, so a unit can exist in the model
        // without any slots.
        if (u.nos == 0)
            continue; // named by a section but not by CFG
        SimUnit su;
        su.id = u.id;
        su.type = u.nos == 6 ? QStringLiteral("VXB-16") : QStringLiteral("VXB-64");
        su.name = u.name;
        // An MRX file marks one unit at most: the first one kept, and only if it is a VXB-64. If a
        // VXB-16 comes first, no unit is marked.
        if (mrx && su.type == QLatin1String("VXB-64") && t.units.empty())
            su.mrx = SimVersion{1, 0, 0, 0};
        su.slots.resize(static_cast<size_t>(su.slotCount()));
        for (int s = 0; s < u.nos && s < su.slotCount(); ++s)
            if (const cvm::Module* m = u.VxbMod(s))
                su.slots[static_cast<size_t>(s)] = slotOf(*m);
        // Boxes sit where the interfaces' box lists put them.
        for (int s = 0; s < u.nos; ++s) {
            const cvm::Module* m = u.VxbMod(s);
            if (!m || m->type != mod::CommIf)
                continue;
            // On an interface module gain_bxi holds box ids by position, not gains. An id that
            // finds no box leaves its position empty, and a box that no interface lists is not
            // carried over.
            for (int pos = 0; pos < kBoxPositions && pos < static_cast<int>(m->gain_bxi.size()); ++pos) {
                const cvm::CcsBox* b = u.box(u.idxOfBox(m->gain_bxi[static_cast<size_t>(pos)]));
                if (!b)
                    continue;
                SimBox sb;
                sb.id = b->id;
                sb.type = b->type;
                sb.slot = static_cast<uint8_t>(s);
                sb.position = static_cast<uint8_t>(pos);
                sb.chnum = b->chnum;
                sb.revision = b->rev;
                sb.noFader = b->nofdr;
                for (int c = 0; c < b->BoxChMax(); ++c)
                    sb.names << b->ReadBoxName(c);
                sb.rtno = b->rtno;
                sb.grp = b->grp;
                sb.intcmRtno = b->intcmRtno;
                sb.intcmGain = b->intcmGain;
                const bool audio = b->type == box::Audio44 || b->type == box::Audio8;
                // The low four bits of chnum give the head amps of an audio box, capped at 8: 0x44
                // gives 4, 0x08 gives 8 and 0x80 none. Other box types have one.
                const int mics = audio ? std::min(b->chnum & 0x0F, 8) : 1;
                for (int c = 0; c < mics; ++c) {
                    sb.mic[static_cast<size_t>(c)].phantom = bit(b->ptm, c);
                    sb.mic[static_cast<size_t>(c)].pad = bit(b->pad, c);
                    sb.mic[static_cast<size_t>(c)].limiter = bit(b->lmt, c);
                    sb.mic[static_cast<size_t>(c)].gain = b->gain[static_cast<size_t>(c)];
                }
                su.boxes.push_back(sb);
            }
        }
        t.units.push_back(su);
    }
    if (t.units.empty())
        return fail(QStringLiteral("the CFG section names no unit"));
    t.system.clockMaster = model.sysParams_tmp.ClkMstrUnit;
    t.system.clockSource = model.sysParams_tmp.ClkSrc;
    t.system.fs = model.sysParams_tmp.Fs;
    // front() relies on the empty check above.
    t.system.connectedUnit = t.units.front().id;
    normaliseTopology(t);
    if (!validateTopology(t, &why))
        return fail(why);
    return t;
}

} // namespace sim
