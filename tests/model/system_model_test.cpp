/*
 * Checks the system model: its lists, its lookup of units by ID, and the ways it copies units,
 * modules and boxes. Lookups go through IdxOfUid, which maps a unit ID to a list position and must
 * be rebuilt after units are added or removed. The copy tests start from sampleList(), where
 * current and pending values differ, so that a result shows which one was taken. CopyVxbList
 * remakes the target, CopyVxbUnit fills the slots and boxes the target already has, and
 * CopyUnitConfig takes the layout without the values. Resetting goes the other way from applying:
 * pending values are overwritten by current ones.
 */
#include "model/channel_rows.h"
#include "model/const_data.h"
#include "model/system_model.h"

#include <gtest/gtest.h>

using namespace cvm;

namespace {

// Two units: ID 4 (VXB-16, mic in slot 0, intercom 4W in slot 1, COMM. in slot 2 with two boxes) and
// ID 1 (VXB-64 with a MADI module), filled with distinct values so that a copy shows where it came from.
VxbList sampleList()
{
    VxbList list;
    // Each unit is filled completely before the next one is added, so nothing here relies on the
    // pointer after the list has grown.
    VxbUnit* u = list.Add("VXB-16", 4);
    u->name = "Stage";
    u->nameT = "Stage*";
    u->SetNos(6);
    u->InitUnitConfig(0, ModType::MicIn, 8);
    u->InitUnitConfig(1, ModType::Intcm4W, 2);
    u->InitUnitConfig(2, ModType::CommIf, 4);
    Module& mic = *u->VxbMod(0);
    // Current 0x05 and pending 0x0F differ on purpose: a copy of the current byte into both fields
    // can be told from a field by field copy.
    mic.ptm_emp_pow_bxt = 0x05;
    mic.ptm_emp_pow_bxtT = 0x0F;
    mic.pad_src_trm_nob = 0x02;
    mic.lmt_err_typ_rmt = 0x08;
    for (int i = 0; i < 8; ++i) {
        mic.name[i] = QStringLiteral("mic%1").arg(i);
        mic.nameT[i] = QStringLiteral("new%1").arg(i);
        mic.rtno[i] = i + 1;
        mic.rtnoT[i] = i + 101;
        mic.gain_bxi[i] = static_cast<uint8_t>(10 + i);
        mic.gain_bxiT[i] = static_cast<uint8_t>(50 + i);
        mic.grp_exslt_dir[i] = static_cast<uint8_t>(i % 3);
    }
    Module& ic = *u->VxbMod(1);
    for (int i = 0; i < Module::kIntercomEntries; ++i) {
        ic.intcmRtno[i] = 200 + i;
        // One constant for all pending numbers makes it plain when they are replaced by 200 + i.
        ic.intcmRtnoT[i] = 7;
        ic.intcmGain[i] = static_cast<uint8_t>(i);
    }
    CcsBox* b = u->Add(BoxType::Commentary, 9, 2, 1);
    b->chnum = 0x44;
    b->rev = 1;
    b->nofdr = true;
    b->ptm = 1;
    b->name[0] = "Anchor";
    b->nameT[0] = "Anchor2";
    b->rtno[0] = 12;
    b->rtnoT[0] = 13;
    b->intcmRtno[5] = 44;
    b->gain[0] = 30;
    // Set only so that a test can show the configuration copy leaves it out.
    b->vslt[0] = 40;
    u->Add(BoxType::Commentary, 3, 2, 0);

    VxbUnit* m = list.Add("VXB-64", 1);
    m->name = "FOH";
    m->SetNos(11);
    m->InitUnitConfig(10, ModType::Madi, 128);
    // The last of 128 channels, with a number that would not fit in a byte.
    m->VxbMod(10)->rtno[127] = 256;
    return list;
}

} // namespace

TEST(SystemModel, ConstructionCreatesTheListsAndAnEmptyIndex)
{
    SystemModel sm;
    EXPECT_EQ(sm.rtlst.rtgs.size(), 256u);
    EXPECT_EQ(sm.rtlst_bk.rtgs.size(), 256u);
    EXPECT_EQ(sm.gpilst.rtgs.size(), 129u);
    ASSERT_EQ(sm.grplst.grps.size(), 12u);
    for (int g = 1; g <= 12; ++g)
        EXPECT_EQ(sm.grplst.group(g)->No(), g);
    for (uint8_t idx : sm.IdxOfUid)
        EXPECT_EQ(idx, kNoUnit);
    EXPECT_EQ(sm.unitById(0), nullptr);
    // A second call must not append another twelve groups.
    sm.CreateGrpList(); // only once
    EXPECT_EQ(sm.grplst.grps.size(), 12u);
    EXPECT_FALSE(sm.isMrx72System());
    sm.mrx.SverMaj = 1;
    EXPECT_TRUE(sm.isMrx72System());
}

TEST(SystemModel, IndexByUnitIdNeverAliasesAnAbsentUnit)
{
    SystemModel sm;
    sm.vxbs.Add("VXB-16", 0);
    sm.vxbs.Add("VXB-64", 2);
    sm.vxbs.Add("VXB-64", 2); // a duplicate keeps the first position
    sm.vxbs.Add();            // ID 255 has no entry
    sm.RebuildIdxOfUid();
    // Entries are positions in the unit list and not IDs: ID 2 sits at position 1.
    EXPECT_EQ(sm.IdxOfUid[0], 0);
    EXPECT_EQ(sm.IdxOfUid[2], 1);
    EXPECT_EQ(sm.IdxOfUid[1], kNoUnit);
    EXPECT_EQ(sm.unitById(1), nullptr);
    // The index covers IDs 0 to 15, so 16 and -1 must give null and not read outside it.
    EXPECT_EQ(sm.unitById(16), nullptr);
    EXPECT_EQ(sm.unitById(-1), nullptr);
    ASSERT_NE(sm.unitById(2), nullptr);
    EXPECT_EQ(sm.unitById(2)->type, "VXB-64");

    // A stale index (units removed without a rebuild) must not hand out another unit.
    sm.vxbs.Remove(sm.vxbs.unitAt(0));
    // The index still says position 0 for ID 0, but unit 2 has moved there. The lookup therefore
    // has to compare the ID of the unit it finds.
    EXPECT_EQ(sm.unitById(0), nullptr);
    sm.RebuildIdxOfUid();
    EXPECT_EQ(sm.IdxOfUid[2], 0);

    UnitIndex copy{};
    SystemModel::CopyIdxOfUid(sm.IdxOfUid, copy);
    EXPECT_EQ(copy, sm.IdxOfUid);
}

TEST(SystemModel, FirmwareVersionBoxIndexAndMadiChannels)
{
    SystemModel sm;
    VxbUnit* a = sm.vxbs.Add("VXB-64", 3);
    a->sver_maj = 3;
    a->sver_mid = 6;
    a->sver_min = 2;
    a->Add(BoxType::Remote, 5, 0, 0);
    VxbUnit* b = sm.vxbs.Add("VXB-16", 7);
    b->sver_maj = 3;
    b->sver_mid = 2;
    b->sver_min = 4;
    sm.RebuildIdxOfUid();

    // The three version parts become decimal digits: 3, 6 and 2 give 362. The first argument is a
    // list position, and with 255 the unit is looked up by the ID in the second. An unknown unit
    // gives 0.
    EXPECT_EQ(sm.FirmwareVersion(0, 0), 362);
    EXPECT_EQ(sm.FirmwareVersion(255, 7), 324);
    EXPECT_EQ(sm.FirmwareVersion(255, 8), 0);
    EXPECT_EQ(sm.FirmwareVersion(5, 0), 0);
    // Every unit must reach the given version. The lower one has 324, so 324 passes and 330 fails.
    EXPECT_TRUE(sm.ChkAllUnitsVersionNew(324));
    EXPECT_FALSE(sm.ChkAllUnitsVersionNew(330));
    // With no units there is nothing too old, so any version passes.
    EXPECT_TRUE(SystemModel().ChkAllUnitsVersionNew(999));

    EXPECT_EQ(sm.IdxOfBox(3, 5), 0);
    // 16 means not found, for an unknown box as well as for an unknown unit.
    EXPECT_EQ(sm.IdxOfBox(3, 6), 16);
    EXPECT_EQ(sm.IdxOfBox(9, 5), 16);

    EXPECT_EQ(sm.NumOfMADI_Ch(), 128);
    sm.sysParams.Fs = 1;
    // The channel count depends on the Fs setting: 1 gives 64 channels, while 2 gives 128 again.
    EXPECT_EQ(sm.NumOfMADI_Ch(), 64);
    sm.sysParams.Fs = 2;
    EXPECT_EQ(sm.NumOfMADI_Ch(), 128);
}

TEST(SystemModel, ChannelRowsOfALiveSlot)
{
    SystemModel sm;
    VxbUnit* u = sm.vxbs.Add("VXB-64", 6);
    u->SetNos(11);
    u->InitUnitConfig(4, ModType::Madi, 128);
    sm.RebuildIdxOfUid();
    sm.sysParams.Fs = 1;
    int ch = 0, sub = 0;
    // Row 40 of this slot is an output row that belongs to channel 72, so a row number must not be
    // used as a channel number.
    EXPECT_EQ(sm.ChkInOutMod(6, 4, 40, ch, sub), RowDir::Output);
    EXPECT_EQ(ch, 72);
    // An empty slot and an absent unit give the same answer, so callers should look at the
    // direction before using ch and sub.
    EXPECT_EQ(sm.ChkInOutMod(6, 5, 0, ch, sub), RowDir::None); // empty slot
    EXPECT_EQ(sm.ChkInOutMod(2, 4, 0, ch, sub), RowDir::None); // absent unit
}

TEST(SystemModel, CopyVxbListRebuildsTheConfigurationAndCopiesValues)
{
    const VxbList src = sampleList();
    VxbList dst;
    // This unit must disappear, since the copy replaces the list and does not add to it.
    dst.Add("stale", 9);
    SystemModel::CopyVxbList(src, dst, true);

    ASSERT_EQ(dst.uNum(), 2);
    const VxbUnit& u = dst.units[0];
    EXPECT_EQ(u.id, 4);
    EXPECT_EQ(u.type, "VXB-16");
    EXPECT_EQ(u.name, "Stage");
    EXPECT_EQ(u.nameT, "Stage"); // the unit name goes into both
    EXPECT_EQ(u.nos, 6);
    ASSERT_NE(u.VxbMod(0), nullptr);
    EXPECT_EQ(u.VxbMod(3), nullptr);
    const Module& mic = *u.VxbMod(0);
    EXPECT_EQ(mic.chnum, 8);
    EXPECT_EQ(mic.ptm_emp_pow_bxt, 0x05);
    // The source's pending 0x0F is dropped, and both fields get the current 0x05.
    EXPECT_EQ(mic.ptm_emp_pow_bxtT, 0x05);
    EXPECT_EQ(mic.pad_src_trm_nobT, 0x02);
    EXPECT_EQ(mic.lmt_err_typT, 0x08);
    EXPECT_EQ(mic.name[7], "mic7");
    // Channel names, routing numbers and gains behave differently from the packed bytes: their
    // pending values are carried over as they are.
    EXPECT_EQ(mic.nameT[7], "new7");
    EXPECT_EQ(mic.rtno[7], 8);
    EXPECT_EQ(mic.rtnoT[7], 108);
    EXPECT_EQ(mic.grp_exslt_dir[5], 2);
    // All eight gains, not only the first four.
    EXPECT_EQ(mic.gain_bxi[7], 17);
    EXPECT_EQ(mic.gain_bxiT[7], 57);
    const Module& ic = *u.VxbMod(1);
    EXPECT_EQ(ic.intcmRtno[17], 217);
    // The source's pending 7 is not copied; 200 + 17 goes into both arrays.
    EXPECT_EQ(ic.intcmRtnoT[17], 217); // intercom routing numbers into both
    EXPECT_EQ(ic.intcmGain[17], 17);
    // Made with 2 channels, this module still has four names, so the channel count does not give
    // the array size.
    EXPECT_EQ(ic.name.size(), 4);

    ASSERT_EQ(u.bNum(), 2);
    const CcsBox& b = u.boxes[0];
    EXPECT_EQ(b.type, BoxType::Commentary);
    EXPECT_EQ(b.id, 9);
    EXPECT_EQ(b.comm_slt, 2);
    EXPECT_EQ(b.bcch, 1);
    EXPECT_EQ(b.chnum, 0x44);
    EXPECT_EQ(b.rev, 1);
    EXPECT_TRUE(b.nofdr);
    EXPECT_EQ(b.ptm, 1);
    EXPECT_EQ(b.name[0], "Anchor");
    EXPECT_EQ(b.nameT[0], "Anchor2");
    EXPECT_EQ(b.rtno[0], 12);
    EXPECT_EQ(b.rtnoT[0], 13);
    EXPECT_EQ(b.intcmRtno[5], 44);
    EXPECT_EQ(b.gain[0], 30);
    EXPECT_EQ(b.vslt[0], 255); // the configuration copy does not carry link addresses
    EXPECT_EQ(dst.units[1].VxbMod(10)->rtno[127], 256);
}

TEST(SystemModel, CopiesAreIndependentOfTheirSource)
{
    VxbList src = sampleList();
    VxbList byOperation;
    // Both ways of copying are tested, the model's own function and plain assignment of the list.
    // Neither may share modules or boxes with the source.
    SystemModel::CopyVxbList(src, byOperation, true);
    VxbList byValue = src;

    src.units[0].VxbMod(0)->name[0] = "changed";
    src.units[0].VxbMod(0)->rtno[0] = 99;
    src.units[0].boxes[0].name[0] = "changed";
    src.units[0].boxes.clear();
    // Taking away the source's slots must not remove slot 10 from the copies.
    src.units[1].SetNos(0);

    for (const VxbList* copy : {&byOperation, &byValue}) {
        EXPECT_EQ(copy->units[0].VxbMod(0)->name[0], "mic0");
        EXPECT_EQ(copy->units[0].VxbMod(0)->rtno[0], 1);
        ASSERT_EQ(copy->units[0].bNum(), 2);
        EXPECT_EQ(copy->units[0].boxes[0].name[0], "Anchor");
        ASSERT_NE(copy->units[1].VxbMod(10), nullptr);
    }
}

TEST(SystemModel, CopyVxbUnitToleratesADifferentConfiguration)
{
    const VxbList src = sampleList();
    VxbUnit target("VXB-16", 4);
    target.SetNos(2);                            // fewer slots
    target.InitUnitConfig(0, ModType::MicIn, 4); // fewer channels
    target.Add(BoxType::Commentary, 9, 0, 0);    // one box
    SystemModel::CopyVxbUnit(src.units[0], target);
    // The target keeps its two slots although the source has six.
    ASSERT_EQ(target.module.size(), 2u);
    const Module& mic = *target.VxbMod(0);
    // The module is remade for the source's type and channel count, so its arrays fit its values.
    EXPECT_EQ(mic.chnum, 8);
    EXPECT_EQ(mic.rtno.size(), 8u);
    EXPECT_EQ(mic.rtno[7], 8);
    // The source has an intercom module in this slot, but none is created for the target.
    EXPECT_EQ(target.VxbMod(1), nullptr); // an empty target slot stays empty
    // Only the box that was already there receives values; the source's second box is not added.
    ASSERT_EQ(target.bNum(), 1);
    EXPECT_EQ(target.boxes[0].name[0], "Anchor");
}

TEST(SystemModel, CopyCcsBoxCanKeepThePlacement)
{
    const VxbList src = sampleList();
    CcsBox target(BoxType::Commentary, 9, 5, 3);
    // With false the box keeps its own slot and position but takes the other values. The default
    // also takes over the placement.
    SystemModel::CopyCcsBox(src.units[0].boxes[0], target, false);
    EXPECT_EQ(target.comm_slt, 5);
    EXPECT_EQ(target.bcch, 3);
    EXPECT_EQ(target.rtno[0], 12);
    SystemModel::CopyCcsBox(src.units[0].boxes[0], target);
    EXPECT_EQ(target.comm_slt, 2);
    EXPECT_EQ(target.bcch, 1);
}

TEST(SystemModel, CopyUnitConfigMakesFreshModulesAndUnplacedBoxes)
{
    const VxbList src = sampleList();
    VxbUnit target;
    target.Add(BoxType::Remote, 1, 0, 0);
    SystemModel::CopyUnitConfig(src.units[0], target);
    EXPECT_EQ(target.nos, 6);
    ASSERT_NE(target.VxbMod(0), nullptr);
    // The source has 1 here, so 0 shows that the module is new and carries no values.
    EXPECT_EQ(target.VxbMod(0)->rtno[0], 0);
    EXPECT_EQ(target.VxbMod(0)->chnum, 8);
    // The remote box added before the copy is gone, and only the source's two remain.
    ASSERT_EQ(target.bNum(), 2);
    EXPECT_EQ(target.boxes[0].id, 9);
    // 255 marks a box that is not placed in any slot yet.
    EXPECT_EQ(target.boxes[0].comm_slt, 255);
    EXPECT_EQ(target.boxes[0].bcch, 255);
    EXPECT_EQ(target.boxes[1].id, 3);
}

TEST(SystemModel, InitSelectSetClearsEverySelection)
{
    SystemModel sm;
    // Six different values other than 255, so a selection the reset forgets is noticed.
    sm.seldUnit = 1;
    sm.seldSlot = 2;
    sm.seldBoxIdx = 3;
    sm.lvlUnit = 4;
    sm.lvlSlot = 5;
    sm.lvlCh = 6;
    sm.InitSelectSet();
    for (uint8_t v : {sm.seldUnit, sm.seldSlot, sm.seldBoxIdx, sm.lvlUnit, sm.lvlSlot, sm.lvlCh})
        EXPECT_EQ(v, 255);
}

TEST(SystemModel, ResetPendingValuesGivesEveryPendingValueItsCurrentOne)
{
    SystemModel m;
    m.vxbs = sampleList();
    // Pending edits are thrown away here: the unit's "Stage*" goes back to "Stage".
    m.resetPendingValues();
    const VxbUnit& u = m.vxbs.units[0];
    EXPECT_EQ(u.nameT, "Stage");
    const Module& mic = *u.VxbMod(0);
    EXPECT_EQ(mic.nameT, mic.name);
    EXPECT_EQ(mic.rtnoT, mic.rtno);
    EXPECT_EQ(mic.gain_bxiT, mic.gain_bxi);
    EXPECT_EQ(mic.grp_exslt_dirT, mic.grp_exslt_dir);
    EXPECT_EQ(mic.ptm_emp_pow_bxtT, 0x05);
    EXPECT_EQ(mic.lmt_err_typT, 0x08);
    const Module& ic = *u.VxbMod(1);
    // All entries were 7 before the reset, so equality shows that the whole array was copied.
    EXPECT_EQ(ic.intcmRtnoT, ic.intcmRtno);
    const CcsBox& b = u.boxes[0];
    EXPECT_EQ(b.nameT[0], "Anchor");
    EXPECT_EQ(b.rtnoT[0], 12);
    EXPECT_EQ(b.intcmRtnoT[5], 44);
    EXPECT_EQ(b.gainT[0], 30);
    // The values themselves are untouched.
    EXPECT_EQ(mic.rtno[7], 8);
    EXPECT_EQ(b.rtno[0], 12);
}
