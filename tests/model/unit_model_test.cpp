/*
 * Checks the in-memory model of a VXB system: a list of units, where a unit holds an array of
 * module slots and a list of boxes. The tests build a unit in the order the model needs, SetNos
 * first to create empty slots and then InitUnitConfig to place a module in one of them, and
 * compare the array sizes that follow from the module type. Refused calls are expected to show in
 * the return value, for example null from Add or false from SetNos. Several fields use 255 for
 * "not assigned", and the tests fix that convention along with the index limits.
 */
#include "model/checked.h"
#include "model/const_data.h"
#include "model/vxb_list.h"

#include <gtest/gtest.h>

using namespace cvm;

TEST(VxbList, InsertKeepsIdOrderAndTheListStopsAtSixteen)
{
    VxbList list;
    list.Insert("VXB-64", 5);
    list.Insert("VXB-16", 9);
    list.Insert("VXB-16", 2);  // smaller than every ID: first
    list.Insert("VXB-64", 12); // larger than every ID: last
    list.Insert("VXB-16", 7);
    std::vector<int> ids;
    for (const VxbUnit& u : list.Units())
        ids.push_back(u.id);
    // The order follows the ID alone; the types end up mixed. ID 7 arrived last and had to be
    // placed between 5 and 9.
    EXPECT_EQ(ids, (std::vector<int>{2, 5, 7, 9, 12}));
    EXPECT_EQ(list.uNum(), 5);

    // Add without arguments gives a unit that is not configured yet, with ID 255 and an empty
    // type. As 255 is above the other IDs, it also fits the ID order at the end.
    ASSERT_NE(list.Add(), nullptr);
    EXPECT_EQ(list.units.back().id, 255);
    EXPECT_EQ(list.units.back().type, "");

    EXPECT_FALSE(list.Remove("VXB-16", 5)); // type and ID must both match
    EXPECT_TRUE(list.Remove("VXB-64", 5));
    // Remove also accepts a pointer to an element. With ID 5 gone, unitAt(0) is ID 2, so 7 becomes
    // the first unit.
    EXPECT_TRUE(list.Remove(list.unitAt(0)));
    EXPECT_EQ(list.units.front().id, 7);
    EXPECT_EQ(list.unitAt(99), nullptr);

    list.Clear();
    for (int i = 0; i < kMaxUnits; ++i)
        ASSERT_NE(list.Add("VXB-16", static_cast<uint8_t>(i)), nullptr);
    // At 16 units both ways of adding return null, and the count below shows that neither changed
    // the list.
    EXPECT_EQ(list.Add("VXB-16", 3), nullptr);
    EXPECT_EQ(list.Insert("VXB-16", 3), nullptr);
    EXPECT_EQ(list.uNum(), 16);
}

TEST(VxbUnit, SlotsAreEmptyUntilInitUnitConfigAndOutOfRangeSlotsAreRefused)
{
    VxbUnit u("VXB-16", 0);
    EXPECT_EQ(VxbUnit::slotsForType("VXB-16"), 6);
    EXPECT_EQ(VxbUnit::slotsForType("VXB-64"), 11);
    EXPECT_EQ(VxbUnit::slotsForType("X"), 0);
    // SetNos only creates the slots. Until InitUnitConfig fills one, VxbMod returns null and
    // modType answers 0, so modType can be called on an empty slot.
    ASSERT_TRUE(u.SetNos(6));
    EXPECT_EQ(u.module.size(), 6u);
    EXPECT_EQ(u.VxbMod(0), nullptr);
    EXPECT_EQ(u.modType(0), 0);

    // Slot 5 is the last of six; 6 and -1 below are the first indexes outside on either side.
    EXPECT_TRUE(u.InitUnitConfig(5, ModType::MicIn, 4));
    ASSERT_NE(u.VxbMod(5), nullptr);
    EXPECT_EQ(u.modType(5), ModType::MicIn);
    EXPECT_FALSE(u.InitUnitConfig(6, ModType::MicIn, 4));
    EXPECT_FALSE(u.InitUnitConfig(-1, ModType::MicIn, 4));
    // The slot is valid here, so the refusal comes from the channel count: 129 is one more than
    // the 128 channels that the Madi row of the size table uses.
    EXPECT_FALSE(u.InitUnitConfig(0, ModType::LineIn, 129));
    EXPECT_EQ(u.VxbMod(6), nullptr);
    EXPECT_EQ(u.VxbMod(-1), nullptr);

    // A refused count leaves the unit as it was: nos stays 6, and the slots are not rebuilt.
    EXPECT_FALSE(u.SetNos(12));
    EXPECT_EQ(u.nos, 6);
    ASSERT_TRUE(u.SetNos(11)); // a fresh array: the old module is gone
    EXPECT_EQ(u.VxbMod(5), nullptr);
    EXPECT_EQ(u.fdrthr, 65535);
    EXPECT_EQ(u.monthr, 65535);
}

TEST(VxbUnit, InitUnitConfigSizesEveryArrayByType)
{
    // One row gives the requested channel count, the count the module must keep, and the expected
    // length of its arrays.
    struct Case {
        uint8_t type;
        uint8_t chnum;
        uint8_t storedChnum;
        size_t names, rtnos, groups, intercom, gains, bxodr;
    };
    // The sizes do not simply follow chnum. CommIf keeps 4 channels whether 0 or 16 are requested,
    // Intcm4W has 4 names for 2 channels, and Aes3Bid and Madi have half as many groups as
    // channels (4 of 8, 64 of 128). The three intercom types get 18 intercom entries, and only
    // CommIf has box order entries.
    const Case cases[] = {
        {ModType::MicIn, 4, 4, 4, 4, 4, 0, 4, 0},      {ModType::LineIn, 8, 8, 8, 8, 8, 0, 0, 0},
        {ModType::LineOut, 8, 8, 8, 8, 0, 0, 0, 0},    {ModType::Aes3In, 8, 8, 8, 8, 8, 0, 0, 0},
        {ModType::Aes3Out, 4, 4, 4, 4, 0, 0, 0, 0},    {ModType::Aes3Bid, 8, 8, 8, 8, 4, 0, 0, 0},
        {ModType::IntcmSngl, 2, 2, 2, 2, 2, 18, 0, 0}, {ModType::Intcm2W, 2, 2, 2, 2, 2, 18, 0, 0},
        {ModType::Intcm4W, 2, 2, 4, 2, 2, 18, 0, 0},   {ModType::CommIf, 0, 4, 4, 4, 9, 0, 4, 4},
        {ModType::CommIf, 16, 4, 4, 4, 9, 0, 4, 4},    {ModType::Madi, 128, 128, 128, 128, 64, 0, 0, 0},
        {ModType::Gpi, 10, 10, 10, 10, 10, 0, 0, 0},   {ModType::None, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        VxbUnit u("VXB-64", 1);
        u.SetNos(11);
        // ASSERT ends the test if the module was not created, because the next line dereferences
        // the slot.
        ASSERT_TRUE(u.InitUnitConfig(3, c.type, c.chnum));
        const Module& m = *u.VxbMod(3);
        // The casts make the values print as numbers; a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " chnum " << int(c.chnum));
        EXPECT_EQ(m.type, c.type);
        EXPECT_EQ(m.chnum, c.storedChnum);
        EXPECT_EQ(static_cast<size_t>(m.name.size()), c.names);
        // The T arrays hold pending values next to the current ones, so each must be as long as
        // its partner.
        EXPECT_EQ(static_cast<size_t>(m.nameT.size()), c.names);
        EXPECT_EQ(m.rtno.size(), c.rtnos);
        EXPECT_EQ(m.rtnoT.size(), c.rtnos);
        EXPECT_EQ(m.peak.size(), c.rtnos);
        EXPECT_EQ(m.grp_exslt_dir.size(), c.groups);
        EXPECT_EQ(m.grp_exslt_dirT.size(), c.groups);
        EXPECT_EQ(m.intcmRtno.size(), c.intercom);
        EXPECT_EQ(m.intcmRtnoT.size(), c.intercom);
        EXPECT_EQ(m.intcmGain.size(), c.intercom);
        EXPECT_EQ(m.intcmGainT.size(), c.intercom);
        EXPECT_EQ(m.gain_bxi.size(), c.gains);
        EXPECT_EQ(m.gain_bxiT.size(), c.gains);
        EXPECT_EQ(m.bxodr.size(), c.bxodr);
        EXPECT_EQ(m.ver, 0);
        EXPECT_EQ(m.vsbp, 0);
        for (int r : m.rtno)
            EXPECT_EQ(r, 0);
        for (const QString& n : m.name)
            EXPECT_TRUE(n.isEmpty());
    }
}

TEST(VxbUnit, FreshCommunicationInterfaceHasNoBoxesAndOrder255)
{
    VxbUnit u("VXB-16", 0);
    u.SetNos(6);
    u.InitUnitConfig(2, ModType::CommIf, 4);
    // A box ID of 0 is valid, so an unused entry needs a value outside the ID range; 255 serves
    // for both the box ID and the order.
    const Module& m = *u.VxbMod(2);
    for (uint8_t id : m.gain_bxi)
        EXPECT_EQ(id, 255);
    for (uint8_t o : m.bxodr)
        EXPECT_EQ(o, 255);
}

TEST(VxbUnit, CheckedAccessNeverLeavesTheArrays)
{
    VxbUnit u("VXB-16", 0);
    u.SetNos(6);
    u.InitUnitConfig(0, ModType::LineIn, 4);
    Module& m = *u.VxbMod(0);
    EXPECT_TRUE(setAt(m.rtnoT, 3, 17));
    // Four channels give indexes 0 to 3, so 4 is the first one refused. A refused write returns
    // false, and a read outside the array returns the default or the given fallback.
    EXPECT_FALSE(setAt(m.rtnoT, 4, 17));
    EXPECT_FALSE(setAt(m.rtnoT, -1, 17));
    EXPECT_EQ(valueAt(m.rtnoT, 3), 17);
    EXPECT_EQ(valueAt(m.rtnoT, 200), 0);
    EXPECT_EQ(valueAt(m.name, 9, QStringLiteral("none")), "none");
    EXPECT_TRUE(setAt(m.nameT, 1, QStringLiteral("Vocal")));
    EXPECT_EQ(valueAt(m.nameT, 1), "Vocal");
    // The fallback -1 tells a missing entry from a stored 0.
    EXPECT_EQ(valueAt(m.intcmRtno, 0, int32_t{-1}), -1); // no intercom table on a line input
}

TEST(VxbUnit, OldIntercomModulesByVersion)
{
    // The limit depends on the type: a single intercom counts as old up to ver 18, a four-wire one
    // up to 16. Both sides of each limit are tested, since 17 and 18 are old for one type and not
    // for the other.
    Module sngl(ModType::IntcmSngl, 2);
    sngl.ver = 18;
    EXPECT_TRUE(sngl.isOldIntercom());
    sngl.ver = 19;
    EXPECT_FALSE(sngl.isOldIntercom());
    Module w4(ModType::Intcm4W, 2);
    w4.ver = 16;
    EXPECT_TRUE(w4.isOldIntercom());
    w4.ver = 17;
    EXPECT_FALSE(w4.isOldIntercom());
    Module mic(ModType::MicIn, 4);
    EXPECT_FALSE(mic.isOldIntercom());
}

TEST(VxbUnit, BoxListAddRemoveAndIdxOfBox)
{
    VxbUnit u("VXB-64", 3);
    ASSERT_NE(u.Add(BoxType::Commentary, 4, 2, 0), nullptr);
    ASSERT_NE(u.Add(BoxType::Commentary, 7, 2, 1), nullptr);
    ASSERT_NE(u.Add(BoxType::Remote, 9, 5, 0), nullptr);
    EXPECT_EQ(u.bNum(), 3);
    EXPECT_EQ(u.idxOfBox(7), 1);
    EXPECT_EQ(u.idxOfBox(1), 16); // one past the largest valid index
    // Box IDs run from 0 to 15. ID 16 must be refused because idxOfBox uses the same number to say
    // "not found".
    EXPECT_EQ(u.Add(BoxType::Remote, 16, 5, 2), nullptr);

    // Box 4 exists but is a Commentary box; Remove needs both type and ID to match.
    EXPECT_FALSE(u.Remove(BoxType::Remote, 4));
    EXPECT_TRUE(u.Remove(BoxType::Commentary, 4));
    // Removing the first box moves the others down, so box 9 goes from index 2 to 1. An index kept
    // from before a removal is stale.
    EXPECT_EQ(u.idxOfBox(9), 1);
    EXPECT_TRUE(u.Remove(u.box(0)));
    EXPECT_EQ(u.bNum(), 1);
    EXPECT_EQ(u.box(1), nullptr);

    u.Clear();
    for (int i = 0; i < kMaxBoxesPerUnit; ++i)
        ASSERT_NE(u.Add(BoxType::Audio44, static_cast<uint8_t>(i), 0, 0), nullptr);
    EXPECT_EQ(u.Add(BoxType::Audio44, 0, 0, 0), nullptr);

    VxbUnit v;
    v.sver_maj = 3;
    v.sver_mid = 2;
    v.sver_min = 4;
    // The three version parts become decimal digits: 3 * 100 + 2 * 10 + 4 = 324.
    EXPECT_EQ(v.firmwareNumber(), 324);
    EXPECT_EQ(v.id, 255);
}

TEST(CcsBox, ConstructionDefaults)
{
    CcsBox b(BoxType::Remote, 5, 3, 2);
    EXPECT_EQ(b.type, BoxType::Remote);
    EXPECT_EQ(b.id, 5);
    EXPECT_EQ(b.comm_slt, 3);
    EXPECT_EQ(b.bcch, 2);
    for (size_t i = 0; i < b.vslt.size(); ++i) {
        EXPECT_EQ(b.vslt[i], 255);
        EXPECT_EQ(b.vch[i], 255);
    }
    // With the virtual slots and channels all at 255, the box has no virtual address.
    EXPECT_FALSE(b.hasVirtualAddress());
    EXPECT_EQ(b.rev, 0);
    EXPECT_EQ(b.rev_real, 0);
    EXPECT_FALSE(b.nofdr);
    EXPECT_EQ(b.vsbp, 0);
}

TEST(CcsBox, RenameBoxModes)
{
    // Mode 0 stores only the pending name in nameT, mode 2 takes the pending name over as the
    // current one, and mode 1 sets both. In mode 2 the string argument is an output, and the
    // result is 1 only if the name changed.
    CcsBox b(BoxType::Commentary, 0, 0, 0);
    QString n = "Talk";
    EXPECT_EQ(b.RenameBox(2, n, 0), 0);
    EXPECT_EQ(b.nameT[2], "Talk");
    EXPECT_EQ(b.name[2], "");

    QString out;
    EXPECT_EQ(b.RenameBox(2, out, 2), 1);
    EXPECT_EQ(out, "Talk");
    EXPECT_EQ(b.name[2], "Talk");

    // Equal pending and current: nothing changes.
    QString same = "unchanged";
    EXPECT_EQ(b.RenameBox(2, same, 2), 0);
    EXPECT_EQ(same, "unchanged");

    QString both = "Both";
    EXPECT_EQ(b.RenameBox(9, both, 1), 0);
    EXPECT_EQ(b.name[9], "Both");
    EXPECT_EQ(b.nameT[9], "Both");
    EXPECT_EQ(b.ReadBoxName(9), "Both");

    QString bad = "x";
    // Names have indexes 0 to 9. An index outside gives -1 and leaves a text in caughtErrStr,
    // while ReadBoxName just returns an empty string.
    EXPECT_EQ(b.RenameBox(10, bad, 1), -1);
    EXPECT_FALSE(b.caughtErrStr.isEmpty());
    EXPECT_EQ(b.RenameBox(-1, bad, 0), -1);
    EXPECT_EQ(b.ReadBoxName(10), "");
}

TEST(CcsBox, BoxChMaxBySizeAndType)
{
    struct Case {
        uint8_t type;
        uint8_t chnum;
        uint8_t expected;
    };
    // The audio rows equal the sum of the two hex digits of chnum: 4 + 4, 0 + 8 and 8 + 0. The
    // type matters as well, as 0x44 gives 8 for Audio44, 6 for Commentary and 0 for None. Even
    // 0xFF gives no more than 10 channels.
    const Case cases[] = {
        {BoxType::Audio44, 0x44, 8},    {BoxType::Audio8, 0x08, 8},     {BoxType::Audio8, 0x80, 8},
        {BoxType::Commentary, 0x21, 4}, {BoxType::Commentary, 0x44, 6}, {BoxType::Remote, 0x88, 10},
        {BoxType::None, 0x44, 0},       {BoxType::Remote, 0xFF, 10},    {BoxType::Audio44, 0xFF, 10},
    };
    for (const Case& c : cases) {
        CcsBox b(c.type, 0, 0, 0);
        b.chnum = c.chnum;
        EXPECT_EQ(b.BoxChMax(), c.expected) << int(c.type) << " / " << int(c.chnum);
    }
}

TEST(CcsBox, SwitchStatusRoundTrip)
{
    CcsBox b;
    // Three different values are used so that a swap of the monitor, talk and cut arguments in
    // either call would show.
    CcsBox::SetBoxStatus(b, 0x0A, 0x05, 0x81);
    EXPECT_EQ(b.monsw_bm, 0x0A);
    EXPECT_EQ(b.taksw_bm, 0x05);
    EXPECT_EQ(b.cutsw_fdr, 0x81);
    uint8_t mon = 0, talk = 0, cut = 0;
    CcsBox::GetBoxStatus(b, mon, talk, cut);
    EXPECT_EQ(mon, 0x0A);
    EXPECT_EQ(talk, 0x05);
    EXPECT_EQ(cut, 0x81);
}
