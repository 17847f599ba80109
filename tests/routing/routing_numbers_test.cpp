// The routing list rebuilt from the model, free numbers and automatic assignment, source look-ups and
// the invalid-number report.

#include "model/const_data.h"
#include "routing_fixture.h"

namespace cvm::test {
namespace {

// Exercises the routing list and the number look-ups off line, on units 0 and 4, so results come
// from the model and not from a link. Tests write numbers or names straight into modules and
// boxes, call RestructRoutingList() to derive sources and destinations, and then query the list.
// That order matters: look-ups that go through the list, such as those for output sources and
// channel names, see a changed number only after a rebuild.
class RoutingNumbersTest : public RoutingTest {
protected:
    void SetUp() override
    {
        offline();
        unit(0);
        unit(4);
        mod(0, 0, ModType::MicIn, 4);
        mod(0, 1, ModType::LineOut, 4);
        mod(0, 2, ModType::Intcm2W, 2);
        mod(4, 3, ModType::Aes3Bid, 8);
    }
    Module& m(uint8_t id, int slot) { return *model.unitById(id)->VxbMod(slot); }
};

TEST_F(RoutingNumbersTest, RebuildPlacesSourcesAndDestinationsByRole)
{
    m(0, 0).rtno = {1, 2, 0, 0};
    m(0, 1).rtno = {1, 1, 2, 0};
    m(0, 2).intcmRtno[0] = 3;     // port 0 talk source
    // Entry 13 is port 1, listen input 4, which the list reports as {0, 2, 1, 3} with the input
    // zero-based. Destinations that are not intercom inputs carry 255 in that last place.
    m(0, 2).intcmRtno[9 + 4] = 1; // port 1 listen input 4
    // The first four channels of this module are inputs and the last four outputs, so 5 appears
    // once as source and once as destination of the same module.
    m(4, 3).rtno = {5, 0, 0, 0, 5, 2, 0, 0};
    CcsBox& aud = box(4, BoxType::Audio44, 6, 0x44);
    // In the list a box stands at slot 20 + box id, here 26. Its channel 0 is an input and channel
    // 4 an output.
    aud.rtno = {7, 0, 0, 0, 3, 0, 0, 0};

    ASSERT_EQ(rn.RestructRoutingList(), kRebuildComplete);
    const RtList& l = model.rtlst;
    EXPECT_EQ(l.byNumber(1)->Src(), ChAddr(0, 0, 0));
    EXPECT_EQ(l.byNumber(1)->Dsns(), (std::vector<DsnCh>{{0, 1, 0, 255}, {0, 1, 1, 255}, {0, 2, 1, 3}}));
    EXPECT_EQ(l.byNumber(2)->Dsns(), (std::vector<DsnCh>{{0, 1, 2, 255}, {4, 3, 5, 255}}));
    EXPECT_EQ(l.byNumber(3)->Src(), ChAddr(0, 2, 0));
    EXPECT_EQ(l.byNumber(3)->Dsns(), (std::vector<DsnCh>{{4, 26, 4, 255}}));
    EXPECT_EQ(l.byNumber(5)->Src(), ChAddr(4, 3, 0));
    EXPECT_EQ(l.byNumber(5)->Dsns(), (std::vector<DsnCh>{{4, 3, 4, 255}}));
    EXPECT_EQ(l.byNumber(7)->Src(), ChAddr(4, 26, 0));
    EXPECT_FALSE(l.byNumber(4)->hasSrc());

    // A later source with the same number replaces the earlier one (unit/slot/channel order).
    m(4, 3).rtno[1] = 1;
    ASSERT_EQ(rn.RestructRoutingList(), kRebuildComplete);
    EXPECT_EQ(l.byNumber(1)->Src(), ChAddr(4, 3, 1));
}

TEST_F(RoutingNumbersTest, InvalidNumbersStopTheRebuildWithAnUnambiguousPosition)
{
    mod(4, 5, ModType::Madi, 128);
    struct Case {
        int unitIdx, slot, ch, k;
        std::function<void()> set;
    } cases[] = {
        {0, 0, 2, 0, [&] { m(0, 0).rtno[2] = 257; }},
        {0, 2, 1, 6, [&] { m(0, 2).intcmRtno[9 + 6] = 300; }},
        {1, 5, 105, 0, [&] { m(4, 5).rtno[105] = 999; }}, // a MADI output above channel 99
        {1, 5, 12, 0, [&] { m(4, 5).rtno[12] = -1; }},
    };
    for (const Case& c : cases) {
        // The rebuild stops at an invalid number, so one left over from an earlier case could be
        // reported in place of the new one. Empty slots have no module and are passed over.
        for (VxbUnit& u : model.vxbs.units)
            for (auto& mm : u.module)
                if (mm) {
                    std::fill(mm->rtno.begin(), mm->rtno.end(), 0);
                    std::fill(mm->intcmRtno.begin(), mm->intcmRtno.end(), 0);
                }
        c.set();
        const int32_t pos = rn.RestructRoutingList();
        ASSERT_NE(pos, kRebuildComplete);
        int ui = -1, slot = -1, ch = -1, k = -1;
        decodeRtPosition(pos, ui, slot, ch, k);
        // The position holds the unit's index in the model, not its id: unit 4 is index 1. Channel
        // 105 must come back whole, without spilling into the slot.
        EXPECT_EQ(std::vector<int>({ui, slot, ch, k}), std::vector<int>({c.unitIdx, c.slot, c.ch, c.k}));
    }
}

TEST_F(RoutingNumbersTest, InvalidNumberDialogNamesTheChannel)
{
    // Unit, slot and channel are shown one-based or as a letter, but the last part stays 3 as
    // "o3", because 0 is the talk source and listen inputs already count from 1.
    rn.DetectAndShowInvalidRtGrpNoCh(encodeRtPosition(0, 2, 1, 3));
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_EQ(ui.warnings[0].message, texts.text(MsgTable::WarMsgs, 16) +
                                          "\n[ Unit Id: 1 ][ Slot: C ][ Ch: 2 ][ o3 ]\n\n" +
                                          texts.text(MsgTable::WarMsgs, 18));
}

TEST_F(RoutingNumbersTest, NextUnusedNumberWrapsAndReports257WhenFull)
{
    struct Case {
        int32_t autoAssign;
        std::vector<int> used;
        std::vector<int32_t> expected;
    } cases[] = {
        {0, {1, 2}, {3, 4}},       {255, {}, {256, 1, 2}},
        {254, {255, 256, 1}, {2}}, {-7, {}, {1}}, // a setting outside 0..255 starts at number 1
        {4000, {1}, {2}},
    };
    for (const Case& c : cases) {
        model.ClearAvailableLrn();
        for (int n : c.used)
            SystemModel::setNoUsed(model.AvailableLrn, n);
        // The search begins one above this setting and wraps from 256 to 1. With 254 set and 255,
        // 256 and 1 in use, the answer is 2.
        model.AutoAssignNo = c.autoAssign;
        std::vector<int32_t> got;
        for (size_t i = 0; i < c.expected.size(); ++i)
            got.push_back(rn.NextUnusedRtNo());
        EXPECT_EQ(got, c.expected) << c.autoAssign;
    }
    // A set bit means free, so an all-zero map has no number left. The search must then end with
    // 257 from any start, and the map must stay untouched.
    model.AvailableLrn.fill(0);
    for (int start : {0, 17, 255}) {
        model.AutoAssignNo = start;
        EXPECT_EQ(rn.NextUnusedRtNo(), kNoFreeRtNo);
    }
    EXPECT_EQ(model.AvailableLrn, (std::array<int32_t, 8>{}));
}

TEST_F(RoutingNumbersTest, SourceLookups)
{
    mod(0, 4, ModType::Intcm4W, 2);
    // Entry 9 is the talk source of port 1. A 4-wire port covers two channels, so port 1 is
    // reached as channel 2, while odd channels have no source number and give one of two codes
    // depending on the button flag.
    m(0, 4).intcmRtno[9] = 44;
    m(0, 0).rtno[3] = 9;
    CcsBox& out8 = box(4, BoxType::Audio8, 2, 0x80);
    (void)out8;
    CcsBox& cb = box(4, BoxType::Commentary, 3, 0x22, 1);
    cb.intcmRtno[9] = 61; // intercom channel 3
    int32_t n = 0;
    int count = 0;
    struct Case {
        int unit, slot, ch;
        bool button;
        int32_t result, number;
    } cases[] = {
        {0, 0, 3, false, 1, 9},
        {0, 1, 0, false, kRtIsOutput, 0},
        {0, 7, 0, false, kRtNoModule, 0},
        {0, 4, 2, true, 1, 44},
        {0, 4, 3, true, kRtOdd4WireWithButton, 0},
        {0, 4, 1, false, kRtOdd4Wire, 0},
        {4, 22, 0, false, kRtIsOutput, 0},
        {4, 23, 3, false, 1, 61},
        {4, 3, 4, false, kRtIsOutput, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rn.RtNoOfSrcChannel(c.unit, c.slot, c.ch, c.button, n, count), c.result)
            << c.unit << "/" << c.slot << "/" << c.ch;
        // n is shared by all cases, so this also proves that a failed look-up resets it to 0
        // instead of leaving the previous number.
        EXPECT_EQ(n, c.number);
    }

    m(0, 0).name[3] = "Guest";
    m(0, 1).rtno[0] = 9;
    ASSERT_EQ(rn.RestructRoutingList(), kRebuildComplete);
    EXPECT_EQ(rn.SrcChOfAudioOut(0, 0, 1, 0), ChAddr(0, 0, 3));
    EXPECT_EQ(rn.SrcChOfAudioOut(0, 0, 1, 1).unit, 255);
    QString name;
    EXPECT_EQ(rn.GetSrcChName(9, name), 1);
    EXPECT_EQ(name, "Guest");
    EXPECT_EQ(rn.GetSrcChName(10, name), 0);
    EXPECT_EQ(rn.GetSrcChName(0, name), -10);
    EXPECT_EQ(rn.GetSrcChName(300, name), -10);
    // Number 10 had no source a moment ago and gave 0. The look-up has to take the 100 off the
    // unit again to find unit 0, channel 3.
    model.rtlst.byNumber(10)->AddSrc(100 + 0, 0, 3); // a tentative drag-and-drop source
    EXPECT_EQ(rn.GetSrcChName(10, name), 1);
    EXPECT_EQ(name, "Guest");
}

TEST_F(RoutingNumbersTest, InputNamesReachOutputsWithoutPendingNames)
{
    m(0, 0).rtno[0] = 1;
    m(0, 0).name[0] = "Host";
    m(0, 1).rtno = {1, 1, 0, 0};
    // A pending name already entered wins over the source's name, so only channel 0 receives
    // "Host". The copy goes to nameT, and name stays empty.
    m(0, 1).nameT[1] = "Kept";
    ASSERT_EQ(rn.RestructRoutingList(), kRebuildComplete);
    ASSERT_EQ(rn.CopyInChName2OutCh(0, 1, false), 1);
    EXPECT_EQ(m(0, 1).nameT, (QStringList{"Host", "Kept", "", ""}));
    EXPECT_EQ(m(0, 1).name, (QStringList{"", "", "", ""}));

    // With only named numbers, a number without a routing-number name is skipped.
    m(0, 1).nameT[0] = "";
    EXPECT_EQ(rn.CopyInChName2OutCh(0, 1, true), 1);
    EXPECT_EQ(m(0, 1).nameT[0], "");
    // The second field is the offset of the row, so the first name after it belongs to number 1
    // and "Three" to number 3.
    rn.CopyNRNdata2RtLstDirectly({"NRN", "0+", "Desk", "", "Three"});
    EXPECT_EQ(model.rtlst.byNumber(1)->name, "Desk");
    EXPECT_EQ(model.rtlst.byNumber(3)->name, "Three");
    // With offset 250, "a" is number 251 and "f" is 256; "g" and "h" would be 257 and 258.
    rn.CopyNRNdata2RtLstDirectly({"NRN", "250+", "a", "b", "c", "d", "e", "f", "g", "h"}); // past 256: dropped
    EXPECT_EQ(model.rtlst.byNumber(256)->name, "f");
}

TEST_F(RoutingNumbersTest, IntercomPortsKeepTheirOwnNamesWhenSourceNamesAreCopied)
{
    m(0, 0).rtno[0] = 1;
    m(0, 0).name[0] = "Host";
    m(0, 2).intcmRtno[0] = 3; // port 1's own number
    m(0, 2).intcmRtno[1] = 1; // port 1 listens to the host
    m(0, 2).name = QStringList{"Director", "Floor"};
    m(0, 2).nameT = m(0, 2).name;
    mod(0, 3, ModType::Intcm4W, 2);
    // Entry 11 is listen input 2 of the second port. That port owns names 2 and 3, and the
    // expectations below want the source's name in 3 but not in 2.
    m(0, 3).intcmRtno[9 * 1 + 2] = 1; // 4-wire port 2 listens to the host
    CcsBox& talk = box(0, BoxType::Commentary, 2, 0x22);
    talk.intcmRtno[1] = 1; // the box's first intercom channel listens to the host
    // The box's first intercom channel is channel 2, so its name sits at that index although its
    // numbers begin at entry 0 of intcmRtno.
    talk.name[2] = talk.nameT[2] = "Booth";
    ASSERT_EQ(rn.RestructRoutingList(), kRebuildComplete);

    ASSERT_EQ(rn.CopyInChName2OutCh(0, 2, false), 1);
    EXPECT_EQ(m(0, 2).nameT, (QStringList{"Director", "Floor"}));
    ASSERT_EQ(rn.CopyInChName2OutChBox(0, 0), 1);
    EXPECT_EQ(talk.nameT[2], "Booth");
    // A 4-wire port's transmit side is what it hears: that name follows the source.
    ASSERT_EQ(rn.CopyInChName2OutCh(0, 3, false), 1);
    EXPECT_EQ(m(0, 3).nameT[3], "Host");
    EXPECT_NE(m(0, 3).nameT[2], "Host");
}

TEST_F(RoutingNumbersTest, OffLineReadBackMakesPendingValuesCurrent)
{
    m(0, 0).rtno = {4, 0, 0, 0};
    m(0, 0).rtnoT = {9, 0, 0, 0};
    m(0, 0).grp_exslt_dir = {2, 0, 0, 0};
    ASSERT_EQ(rn.UpdateRtNosMod(0, 0, RtNoRead{.groupPending = true, .inApplying = true}), 1);
    // While applying, a pending edit that was not sent stays pending.
    EXPECT_EQ(m(0, 0).rtnoT[0], 9);
    // Without inApplying the read goes the other way: current values overwrite the pending ones,
    // so the unsent 9 gives way to 4 and the pending group becomes 2.
    ASSERT_EQ(rn.UpdateRtNosMod(0, 0, RtNoRead{.groupPending = true}), 1);
    EXPECT_EQ(m(0, 0).rtnoT[0], 4);
    EXPECT_EQ(m(0, 0).grp_exslt_dirT[0], 2);
    ASSERT_EQ(rn.RdAllRtNoAndGrp(RtNoReadAll{.log = true}), 1);
    EXPECT_EQ(lines().last(), texts.text(MsgTable::CurrStsStrs, 13));
}

} // namespace
} // namespace cvm::test
