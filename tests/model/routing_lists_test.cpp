/*
 * Checks the lists that hold routings, groups and free numbers. A Routing has one source and any
 * number of destinations, and RtList finds routings by a number that starts at 1. GrpList keeps
 * each group's members packed at the front and reports failures as negative codes. SystemModel
 * adds bit maps of free numbers and a backup of the routing names, against which later changes are
 * detected.
 */
#include "model/const_data.h"
#include "model/system_model.h"

#include <gtest/gtest.h>

using namespace cvm;

namespace {

// Numbers the groups 1 to 12, so a group's position is its number minus one until one is removed.
GrpList twelveGroups()
{
    GrpList l;
    for (int g = 1; g <= 12; ++g)
        l.Add(static_cast<uint8_t>(g));
    return l;
}

} // namespace

TEST(Routing, SourceAndDestinations)
{
    Routing r;
    EXPECT_FALSE(r.hasSrc());
    r.AddSrc(1, 20 + 3, 0);
    EXPECT_EQ(r.Src(), ChAddr(1, 23, 0));
    r.ClearSrc();
    // A cleared source equals a default address, whose unit 255 stands for no unit.
    EXPECT_EQ(r.Src(), ChAddr());
    EXPECT_EQ(r.Src().Unit(), 255);

    r.AddDsn(1, 2, 3, 255);
    r.AddDsn(DsnCh(1, 2, 3, 4));
    r.AddDsn(1, 2, 3, 255);
    // Equal destinations are all kept, so the list now holds sub-channels 255, 4 and 255.
    EXPECT_EQ(r.dNum(), 3);
    // The sub-channel is part of the match; the first equal destination goes.
    EXPECT_FALSE(r.RemoveDsn(1, 2, 3, 5));
    EXPECT_TRUE(r.RemoveDsn(1, 2, 3, 255));
    ASSERT_EQ(r.dNum(), 2);
    EXPECT_EQ(r.Dsns()[0].SubCh(), 4);
    EXPECT_EQ(r.Dsns()[1].SubCh(), 255);
    // Without arguments the call empties the whole list.
    r.RemoveDsn();
    EXPECT_EQ(r.dNum(), 0);

    // More destinations than a byte can count.
    for (int i = 0; i < 300; ++i)
        r.AddDsn(0, 0, 0, 255);
    // A count passed through a byte would come back as 44.
    EXPECT_EQ(r.dNum(), 300);
}

TEST(RtList, NumbersMapToEntriesAndRebuildKeepsNames)
{
    RtList l(kMaxRtNo);
    // Number n is entry n - 1, so 1 to 256 are valid, and 0 and 257 give null.
    EXPECT_EQ(l.byNumber(1), &l.rtgs[0]);
    EXPECT_EQ(l.byNumber(256), &l.rtgs[255]);
    EXPECT_EQ(l.byNumber(0), nullptr);
    EXPECT_EQ(l.byNumber(257), nullptr);
    l.byNumber(5)->name = "Drums";
    l.byNumber(5)->AddSrc(0, 1, 2);
    l.byNumber(5)->AddDsn(1, 1, 1, 255);
    l.clearConnections();
    EXPECT_FALSE(l.byNumber(5)->hasSrc());
    EXPECT_EQ(l.byNumber(5)->dNum(), 0);
    EXPECT_EQ(l.byNumber(5)->Name(), "Drums");
}

TEST(RtList, FaultyGpiOutputsHaveTheirOwnEntry)
{
    EXPECT_EQ(gpiListIndex(1), 0);
    EXPECT_EQ(gpiListIndex(128), 127);
    // 255 gets entry 128, just after numbers 1 to 128, so the list needs 129 entries. Other
    // numbers give -1, which must be caught before it is used as an index.
    EXPECT_EQ(gpiListIndex(255), 128);
    EXPECT_EQ(gpiListIndex(0), -1);
    EXPECT_EQ(gpiListIndex(129), -1);
    EXPECT_EQ(gpiListIndex(-5), -1);
}

TEST(GrpList, AddMemberLimitsAndErrors)
{
    GrpList l = twelveGroups();
    // Group 0 is answered with -2, a number the list does not hold with -3, a full group with -1
    // and success with 1.
    EXPECT_EQ(l.AddGrpMember(0, 1, 2, 3, 4), -2);
    EXPECT_EQ(l.AddGrpMember(13, 1, 2, 3, 4), -3);
    EXPECT_EQ(l.AddGrpMember(-1, 1, 2, 3, 4), -3);
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(l.AddGrpMember(12, 0, 1, static_cast<uint8_t>(i), i + 1), 1);
    const RtGroup before = *l.group(12);
    EXPECT_EQ(l.AddGrpMember(12, 5, 5, 5, 5), -1); // a tenth member
    // A refused add must leave the members as they were.
    EXPECT_EQ(l.group(12)->grpmem, before.grpmem);
    EXPECT_EQ(l.NumOfMemberOfTheGroup(12), 9);
    EXPECT_EQ(l.group(12)->Member(8)->rtno, 9);
    EXPECT_EQ(l.group(12)->Member(9), nullptr);

    GrpList small;
    small.Add(1);
    EXPECT_EQ(small.AddGrpMember(2, 0, 0, 0, 0), -3); // a group the list does not hold
}

TEST(GrpList, DeleteMemberPacksTheRest)
{
    GrpList l = twelveGroups();
    l.AddGrpMember(3, 0, 1, 0, 10);
    l.AddGrpMember(3, 1, 21, 200, 11);
    l.AddGrpMember(3, 2, 4, 7, 12);
    // A member is found by unit, slot and channel without its routing number. No match and group 0
    // both give -2.
    EXPECT_EQ(l.DelGrpMember(3, 9, 9, 9), -2);
    EXPECT_EQ(l.DelGrpMember(4, 0, 1, 0), -2);
    EXPECT_EQ(l.DelGrpMember(0, 0, 1, 0), -2);
    EXPECT_EQ(l.DelGrpMember(3, 1, 21, 200), 1);
    const RtGroup& g = *l.group(3);
    EXPECT_EQ(g.NumOfmem(), 2);
    EXPECT_EQ(g.grpmem[0], (GrpMem{0, 1, 0, 10}));
    // The third member has moved into the gap, and the place it left is reset to unit 255.
    EXPECT_EQ(g.grpmem[1], (GrpMem{2, 4, 7, 12}));
    EXPECT_EQ(g.grpmem[2].uid, 255);

    // Only the count drops to 0, so readers must go by the count and not by what is left in the
    // array.
    l.GrpMemberNumZero(3);
    EXPECT_EQ(l.NumOfMemberOfTheGroup(3), 0);
    EXPECT_EQ(l.group(3)->grpmem[0].uid, 0); // members are not wiped
    l.GrpMemberNumZero(40);                  // ignored
    EXPECT_EQ(l.NumOfMemberOfTheGroup(40), 0);

    EXPECT_TRUE(l.Remove(uint8_t{5}));
    EXPECT_FALSE(l.Remove(uint8_t{5}));
    // The entry itself is gone, so from here on a group's number and its position can differ.
    EXPECT_EQ(l.grps.size(), 11u);
}

TEST(GrpList, BoxMemberChannelEncoding)
{
    struct Case {
        uint8_t boxType;
        uint8_t ch;
        uint8_t encoded;
    };
    // Commentary channels 0 and 1 become 200 and 201, and channel 2 restarts at 0. Decoding needs
    // the box type, because 7 is channel 9 on a remote box but channel 7 on Audio8.
    const Case cases[] = {
        {BoxType::Commentary, 0, 200}, {BoxType::Commentary, 1, 201}, {BoxType::Commentary, 2, 0},
        {BoxType::Remote, 9, 7},       {BoxType::Audio44, 3, 3},      {BoxType::Audio8, 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeBoxMemberCh(c.boxType, c.ch), c.encoded) << int(c.boxType) << "/" << int(c.ch);
        EXPECT_EQ(decodeBoxMemberCh(c.boxType, c.encoded), c.ch) << int(c.boxType) << "/" << int(c.ch);
    }
}

TEST(SystemModelLists, AvailabilityMaps)
{
    SystemModel sm;
    // A set bit means free. Starting from all zeros proves that ClearAvailableLrn() sets every
    // bit.
    sm.AvailableLrn.fill(0);
    sm.ClearAvailableLrn();
    for (int n = 1; n <= 256; ++n)
        ASSERT_TRUE(SystemModel::isNoFree(sm.AvailableLrn, n)) << n;
    // Number n is bit (n - 1) % 32 of word (n - 1) / 32: 33 is bit 0 of word 1, and 256 is the top
    // bit of word 7.
    SystemModel::setNoUsed(sm.AvailableLrn, 1);
    SystemModel::setNoUsed(sm.AvailableLrn, 33);
    SystemModel::setNoUsed(sm.AvailableLrn, 256);
    EXPECT_EQ(sm.AvailableLrn[0], static_cast<int32_t>(0xFFFFFFFE));
    EXPECT_EQ(sm.AvailableLrn[1], static_cast<int32_t>(0xFFFFFFFE));
    EXPECT_EQ(sm.AvailableLrn[7], 0x7FFFFFFF);
    EXPECT_FALSE(SystemModel::isNoFree(sm.AvailableLrn, 33));
    EXPECT_TRUE(SystemModel::isNoFree(sm.AvailableLrn, 34));
    SystemModel::setNoFree(sm.AvailableLrn, 33);
    EXPECT_TRUE(SystemModel::isNoFree(sm.AvailableLrn, 33));
    // Out-of-range numbers are never free and never touch the map.
    EXPECT_FALSE(SystemModel::isNoFree(sm.AvailableLrn, 0));
    EXPECT_FALSE(SystemModel::isNoFree(sm.AvailableLrn, 257));
    SystemModel::setNoUsed(sm.AvailableGpiNo, 129);
    for (int32_t w : sm.AvailableGpiNo)
        EXPECT_EQ(w, -1);
}

TEST(SystemModelLists, RoutingNumberNames)
{
    SystemModel sm;
    // The backup has to be taken first, as RtNoNameChanged() compares the names with it.
    sm.CopyRtNoName2Bup();
    EXPECT_FALSE(sm.RtNoNameChanged());
    sm.rtlst.byNumber(256)->name = "Last";
    EXPECT_TRUE(sm.RtNoNameChanged());
    sm.CopyRtNoName2Bup();
    EXPECT_FALSE(sm.RtNoNameChanged());

    // The argument is an index from 0, so 255 is number 256. The result is false if the name is
    // already empty or the index is out of range.
    EXPECT_TRUE(sm.DelNameOfRtNo(255));
    EXPECT_FALSE(sm.DelNameOfRtNo(255));
    EXPECT_FALSE(sm.DelNameOfRtNo(256));
    EXPECT_FALSE(sm.DelNameOfRtNo(-1));
    EXPECT_TRUE(sm.RtNoNameChanged());

    sm.rtlst.byNumber(3)->name = "a";
    sm.rtlst.byNumber(10)->name = "b";
    // The result lists the indexes whose names were cleared, so numbers 3 and 10 appear as 2 and
    // 9.
    EXPECT_EQ(sm.DelNameOfRtNoAll(), (QVector<int>{2, 9}));
    EXPECT_EQ(sm.rtlst.byNumber(10)->name, "");
    sm.rtlst.byNumber(1)->name = "c";
    sm.ClearAllRtNoName();
    EXPECT_EQ(sm.rtlst.byNumber(1)->name, "");
}

TEST(SystemModelLists, GroupCountsAndDefaultMonitorGroup)
{
    SystemModel sm;
    // With no members in any group the answer falls back to 1.
    EXPECT_EQ(sm.GetDefaultMonGrp(), 1);
    sm.grplst.AddGrpMember(7, 0, 0, 0, 1);
    sm.grplst.AddGrpMember(7, 0, 0, 1, 2);
    sm.grplst.AddGrpMember(9, 0, 0, 2, 3);
    EXPECT_EQ(sm.GetDefaultMonGrp(), 7);
    std::array<uint8_t, kMaxGroups> counts{};
    sm.InitTempGrpmemNum(counts);
    // Index 6 holds the count for group 7.
    EXPECT_EQ(counts, (std::array<uint8_t, kMaxGroups>{0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0}));
}
