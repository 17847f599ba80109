/*
 * Compares a system model filled by a full read with the simulated topology it was read from. The
 * entry point walks the units in model order, looks each one up in the topology by ID, and passes
 * its slots and boxes to helpers that know which fields apply to which type. Where the model holds
 * a reduced or substituted value, the expected value is derived from the topology by the same
 * rule. Two firmware thresholds matter: 350 for all units together decides on box revisions, and
 * 360 for the connected unit decides on two version fields.
 */
#include "support_full_read.h"

namespace cvm::e2e {

namespace {

// Packs one switch of each head amplifier into a byte, channel 0 in bit 0: on for channels 0 and 2
// gives 5. The member pointer selects the switch. Channels after the eighth are left out, and an
// empty list gives 0.
uint8_t bitsOf(const std::vector<sim::SimHeadAmp>& mic, bool sim::SimHeadAmp::*field)
{
    uint8_t b = 0;
    for (size_t c = 0; c < mic.size() && c < 8; ++c)
        b = uint8_t(b | ((mic[c].*field ? 1 : 0) << c));
    return b;
}

// The same three model bytes mean different things by module type: ptm_emp_pow_bxt, for example,
// is compared with phantom bits for type 1, emphasis for 4 and 7, and line power for 6 and 12.
// Types without a case are not compared here.
void expectModule(const Module& m, const sim::SimSlot& s)
{
    switch (s.type) {
    case 1:
        EXPECT_EQ(m.ptm_emp_pow_bxt, bitsOf(s.mic, &sim::SimHeadAmp::phantom));
        EXPECT_EQ(m.lmt_err_typ_rmt, bitsOf(s.mic, &sim::SimHeadAmp::limiter));
        EXPECT_EQ(m.pad_src_trm_nob, bitsOf(s.mic, &sim::SimHeadAmp::pad));
        for (size_t c = 0; c < s.mic.size() && c < m.gain_bxi.size(); ++c) {
            EXPECT_EQ(m.gain_bxi[c], s.mic[c].gain) << "channel " << c;
            EXPECT_EQ(m.gain_bxiT[c], s.mic[c].gain) << "channel " << c;
        }
        break;
    case 4:
    case 7:
        EXPECT_EQ(m.pad_src_trm_nob, s.src);
        EXPECT_EQ(m.lmt_err_typ_rmt, s.aesErrors);
        EXPECT_EQ(m.ptm_emp_pow_bxt, s.emphasis);
        break;
    case 6:
    case 12:
    case 13:
        // Type 13 shares the 18 gains with types 6 and 12, but its three status bytes are not
        // compared.
        if (s.type != 13) {
            EXPECT_EQ(m.lmt_err_typ_rmt, s.twoWireType);
            EXPECT_EQ(m.ptm_emp_pow_bxt, s.linePower);
            EXPECT_EQ(m.pad_src_trm_nob, s.termination);
        }
        for (size_t i = 0; i < 18; ++i) {
            EXPECT_EQ(m.intcmGain.at(i), s.intcmGain[i]) << "gain index " << i;
        }
        break;
    case 23:
        EXPECT_EQ(m.ptm_emp_pow_bxt, s.madiLegacy ? 1 : 0);
        EXPECT_EQ(m.lmt_err_typ_rmt, s.madiOptical ? 1 : 0);
        EXPECT_EQ(m.pad_src_trm_nob, s.madiSrc ? 1 : 0);
        break;
    case 24:
        for (size_t c = 0; c < s.gpiOutput.size(); ++c)
            EXPECT_EQ(m.grp_exslt_dir.at(c), s.gpiOutput[c]) << "channel " << c;
        break;
    default:
        break;
    }
}

void expectBox(const CcsBox& b, const sim::SimBox& s, bool allNew)
{
    EXPECT_EQ(b.type, s.type);
    EXPECT_EQ(b.comm_slt, s.slot);
    EXPECT_EQ(b.bcch, s.position);
    EXPECT_EQ(b.chnum, s.chnum);
    // Only the low three bits of the revision are expected, so 10 reads as 2. If a single unit in
    // the system is older than 350, every box is expected to have revision 0, which also skips the
    // fader check below.
    EXPECT_EQ(b.rev, allNew ? (s.revision & 7) : 0);
    if (s.type == 1 && b.rev != 0) {
        EXPECT_EQ(b.nofdr, s.noFader);
    }
    // Types 1 and 2 have one microphone; for other types the low four bits of chnum give the
    // number.
    const int mics = s.type <= 2 ? 1 : (s.chnum & 0x0F);
    for (int c = 0; c < mics; ++c) {
        EXPECT_EQ(b.gain[size_t(c)], s.mic[size_t(c)].gain) << "mic " << c;
        EXPECT_EQ((b.ptm >> c) & 1, s.mic[size_t(c)].phantom ? 1 : 0) << "mic " << c;
        EXPECT_EQ((b.pad >> c) & 1, s.mic[size_t(c)].pad ? 1 : 0) << "mic " << c;
    }
    if (s.type <= 2) {
        // The bits of chnum from bit 5 up count groups of 16 cross-points: 0x41 gives 2 groups,
        // hence 32 gains.
        const size_t n = size_t(16 * (s.chnum >> 5));
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(b.intcmGain[i], s.intcmGain[i]) << "cross-point " << i;
    }
}

} // namespace

// A fatal failure in here leaves only this function, not the test that called it, so checks after
// the call still run.
void expectModelMatchesTopology(const SystemModel& model, const sim::SimTopology& topo)
{
    ASSERT_EQ(model.vxbs.uNum(), topo.units.size());
    const sim::SimUnit* connected = topo.unitById(topo.system.connectedUnit);
    ASSERT_NE(connected, nullptr);
    bool allNew = true;
    for (const auto& u : topo.units)
        allNew = allNew && u.firmware.number() >= 350;
    uint8_t prevId = 0;
    bool seenMrx = false;
    for (size_t i = 0; i < model.vxbs.units.size(); ++i) {
        const VxbUnit& u = model.vxbs.units[i];
        SCOPED_TRACE(testing::Message() << "unit " << int(u.id));
        // The first unit is exempt because prevId starts at 0, which is itself a valid ID. The
        // strict comparison also catches duplicates.
        if (i > 0) {
            EXPECT_GT(u.id, prevId); // ascending IDs
        }
        prevId = u.id;
        EXPECT_EQ(model.IdxOfUid[u.id], i);
        const sim::SimUnit* s = topo.unitById(u.id);
        ASSERT_NE(s, nullptr);
        seenMrx = seenMrx || s->mrx.has_value();
        EXPECT_EQ(u.type, s->type);
        EXPECT_EQ(u.nos, s->slotCount());
        EXPECT_EQ(u.firmwareNumber(), s->firmware.number());
        EXPECT_EQ(u.sver_der, s->firmware.derivative);
        EXPECT_EQ(u.fver, s->fpgaVersion);
        EXPECT_EQ(u.lock, s->keyLock);
        // The firmware of the connected unit decides, not that of the unit being compared.
        if (connected->firmware.number() >= 360) {
            // A known version is expected with bit 4 set, so 3 becomes 19. The value 255 stays 255
            // unless the part is present, and then it becomes 16.
            EXPECT_EQ(u.esver, s->auxVersion == 255 ? (s->auxPresent ? 16 : 255) : (s->auxVersion | 16));
            EXPECT_EQ(u.pwver, s->powerVersion == 255 ? (s->type == "VXB-64" ? 16 : 255) : s->powerVersion);
        }
        for (int slot = 0; slot < u.nos; ++slot) {
            SCOPED_TRACE(testing::Message() << "slot " << slot);
            const sim::SimSlot& ss = s->slots.at(size_t(slot));
            const Module* m = u.VxbMod(slot);
            ASSERT_NE(m, nullptr);
            // Slots with type 14, 15 or from 25 up are expected in the model as empty: type 0 and
            // no channels.
            const bool known = ss.type < 25 && ss.type != 14 && ss.type != 15;
            EXPECT_EQ(m->type, known ? ss.type : 0);
            // Type 22 is expected to have 4 channels whatever the topology says.
            EXPECT_EQ(m->chnum, !known || ss.type == 0 ? 0 : ss.type == 22 ? 4 : ss.channels);
            if (known && ss.type != 0) {
                EXPECT_EQ(m->ver, ss.version);
            }
            expectModule(*m, ss);
        }
        ASSERT_EQ(u.bNum(), s->boxes.size());
        for (const sim::SimBox& sb : s->boxes) {
            SCOPED_TRACE(testing::Message() << "box " << int(sb.id));
            const CcsBox* b = u.box(u.idxOfBox(sb.id));
            ASSERT_NE(b, nullptr);
            expectBox(*b, sb, allNew);
        }
    }
    EXPECT_EQ(model.isMrx72System(), seenMrx);
    EXPECT_EQ(model.sysParams.PcConnectedUnit, topo.system.connectedUnit);
    EXPECT_EQ(model.sysParams.ClkMstrUnit, topo.system.clockMaster);
    // With 255 as clock master, rate and source are not compared.
    if (topo.system.clockMaster != 255) {
        EXPECT_EQ(model.sysParams.Fs, topo.system.fs);
        EXPECT_EQ(model.sysParams.ClkSrc, topo.system.clockSource);
    }
}

} // namespace cvm::e2e
