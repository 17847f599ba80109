// Group routing driven by the console: the party line, full groups, moving between groups in the
// two-phase apply, leaving a group, members without a number.

#include "model/const_data.h"
#include "routing_fixture.h"

namespace cvm::test {
namespace {

// Drives group membership through the model and checks its effect on routing numbers, listen
// inputs, the group list and the log. A join sets the pending group of a channel and applies it;
// the whole-system apply instead works from pending groups set beforehand. An intercom port owns
// nine consecutive routing entries: its own number, then eight listen inputs. Modules are created
// before rebuildAll, and tests that write current numbers by hand rebuild again, so that the lists
// agree with the modules.
class GroupRoutingTest : public RoutingTest {
protected:
    void SetUp() override
    {
        offline();
        unit(0);
        mod(0, 0, ModType::MicIn, 4);
        mod(0, 1, ModType::Intcm2W, 2);
        mod(0, 2, ModType::LineIn, 8);
        rebuildAll();
    }
    Module& m(int slot) { return *model.unitById(0)->VxbMod(slot); }
    // Puts one channel into group g, or out of its group when g is 0. The member counts are taken
    // afresh on each call, so that earlier joins count towards the limit. A result of 1 does not
    // mean that the channel joined: a full group also gives 1.
    int32_t join(int slot, int ch, uint8_t g)
    {
        m(slot).grp_exslt_dirT[size_t(ch)] = g;
        GroupCounts counts{};
        model.InitTempGrpmemNum(counts);
        std::vector<bool> changed;
        bool exec = false;
        return groups.SetGrpRoutingCh(0, slot, ch, counts, changed, false, exec, false);
    }
};

TEST_F(GroupRoutingTest, OneIntercomMemberListensToAMicrophoneThatGetsANumber)
{
    ASSERT_EQ(join(0, 0, 1), 1);
    ASSERT_EQ(join(1, 0, 1), 1);
    // The mic had no number; it gets one because the intercom port now has to listen to it.
    EXPECT_EQ(m(0).rtno[0], 1);
    EXPECT_EQ(m(0).rtnoT[0], 1);
    EXPECT_EQ(m(1).intcmRtno[1], 1) << "listen input 1 of the port";
    EXPECT_EQ(m(1).intcmRtno[0], 0) << "the only intercom member gets no number";
    const QString set = texts.text(MsgTable::CurrStsStrs, 40);
    EXPECT_EQ(lines("SkyBlue"), QStringList{set + ": [ Unit Id: 1 ][ Slot: A ][ Ch: 1 ][ No: 1 ]"});
    EXPECT_TRUE(lines("WhiteSmoke").contains(set + ": [ Unit Id: 1 ][ Slot: B ][ Ch: 1-o1 ][ No: 1 ]"));
    EXPECT_TRUE(
        lines("WhiteSmoke")
            .contains(texts.text(MsgTable::CurrStsStrs, 44) + ": [ Unit Id: 1 ][ Slot: B ][ Ch: 1 ][ Grp: 1 ]"));
}

TEST_F(GroupRoutingTest, AFullGroupRefusesANewMemberAndAMoveKeepsTheOldGroup)
{
    for (int c = 0; c < 8; ++c)
        ASSERT_EQ(join(2, c, 2), 1);
    // Eight line inputs and this mic make nine members, which fills the group.
    ASSERT_EQ(join(0, 0, 2), 1);
    ASSERT_EQ(model.grplst.NumOfMemberOfTheGroup(2), 9);
    ASSERT_EQ(join(0, 1, 3), 1);

    // The refusal shows in the restored pending group and the yellow line, not in the result.
    EXPECT_EQ(join(0, 2, 2), 1);
    EXPECT_EQ(m(0).grp_exslt_dirT[2], 0) << "the pending group returns to the current one";
    EXPECT_EQ(lines("Yellow").last(), texts.text(MsgTable::CurrStsStrs, 7) + ": [ Grp: 2 ]");

    bool exec = false;
    // Here the refused move from group 3 to the full group 2 gives 0, and the channel must not
    // lose its old group on the way.
    EXPECT_EQ(groups.cmdSetRtGrpOneByOne(0, 0, 1, 2, 3, exec, false), 0);
    EXPECT_EQ(m(0).grp_exslt_dir[1], 3);
    EXPECT_EQ(model.grplst.NumOfMemberOfTheGroup(3), 1);

    // The whole-system apply refuses the move before anything is sent.
    m(0).grp_exslt_dirT[1] = 2;
    EXPECT_EQ(edits.ExecuteWholeRoutings(false), -1);
    EXPECT_EQ(m(0).grp_exslt_dir[1], 3);
    EXPECT_EQ(model.grplst.NumOfMemberOfTheGroup(3), 1);
}

TEST_F(GroupRoutingTest, WholeSystemApplyMovesAChannelInTwoPhases)
{
    ASSERT_EQ(join(2, 0, 3), 1);
    // Drops the line logged by the join, so that the filter below finds just the two lines of the
    // apply.
    ui.log.clear();
    m(2).grp_exslt_dirT[0] = 5;
    ASSERT_EQ(edits.ExecuteWholeRoutings(false), 1);
    EXPECT_EQ(m(2).grp_exslt_dir[0], 5);
    EXPECT_EQ(model.grplst.NumOfMemberOfTheGroup(3), 0);
    EXPECT_EQ(model.grplst.NumOfMemberOfTheGroup(5), 1);
    // The order of the two lines shows the phases: the channel first leaves group 3, logged with
    // the text for no group, and then enters group 5.
    const QString grp = texts.text(MsgTable::CurrStsStrs, 44) + ": [ Unit Id: 1 ][ Slot: C ][ Ch: 1 ]";
    EXPECT_EQ(lines("WhiteSmoke").filter(texts.text(MsgTable::CurrStsStrs, 44)),
              (QStringList{grp + "[ Grp: " + texts.text(MsgTable::VxbStdText, 3) + " ]", grp + "[ Grp: 5 ]"}));
}

TEST_F(GroupRoutingTest, LeavingTakesBothDirectionsOfListeningAway)
{
    // Entry 0 is the own number of the first port and entry 9 that of the second.
    m(1).intcmRtno[0] = m(1).intcmRtnoT[0] = 10;
    m(1).intcmRtno[9] = m(1).intcmRtnoT[9] = 11;
    rebuildAll();
    ASSERT_EQ(join(1, 0, 4), 1);
    ASSERT_EQ(join(1, 1, 4), 1);
    // Each port hears the other on its listen input 1: entry 1 holds 11, and entry 9 + 1 = 10
    // holds 10.
    ASSERT_EQ(m(1).intcmRtno[1], 11);
    ASSERT_EQ(m(1).intcmRtno[10], 10);

    // The second port leaves, yet the entry of the first port that listened to it must be cleared
    // as well.
    ASSERT_EQ(join(1, 1, 0), 1);
    EXPECT_EQ(m(1).intcmRtno[1], 0);
    EXPECT_EQ(m(1).intcmRtno[10], 0);
    EXPECT_EQ(model.grplst.NumOfMemberOfTheGroup(4), 1);
}

TEST_F(GroupRoutingTest, MembersWithoutNumberAndCountChecks)
{
    // The last argument is the routing number. Channel index 3 has none and is reported as Ch 4;
    // index 4 has number 12 and is left out.
    model.grplst.AddGrpMember(6, 0, 2, 3, 0);
    model.grplst.AddGrpMember(6, 0, 2, 4, 12);
    // Starts as true so that the false written by the call can be seen.
    bool old = true;
    EXPECT_EQ(groups.DtctDelGrpNoHasNoRtNo(false, old),
              texts.text(MsgTable::WarMsgs, 15) + "\r\rL(Grp): 6 [ Unit Id: 1 ][ Slot: C ][ Ch: 4 ]\r");
    EXPECT_FALSE(old);

    // Groups end at 12, so 13 gives -2 and the pending group falls back to the current one.
    m(2).grp_exslt_dirT[0] = 13;
    EXPECT_EQ(groups.ChkGrpMemCountAftRouted(0, 2), -2);
    EXPECT_EQ(m(2).grp_exslt_dirT[0], 0);
    for (int c = 0; c < 8; ++c)
        m(2).grp_exslt_dirT[size_t(c)] = 6;
    // The nine pending joins are spread over two modules, and 255, 255 checks the whole system
    // rather than one of them.
    m(0).grp_exslt_dirT[0] = 6;
    EXPECT_EQ(groups.ChkGrpMemCountAftRouted(255, 255), -1);
    EXPECT_EQ(lines("Yellow").last(), texts.text(MsgTable::CurrStsStrs, 7) + ": [ Grp: 6 ]");
}

} // namespace
} // namespace cvm::test

namespace cvm::test {
namespace {

// Bit 0 of the returned mask stands for listen input 1. The group accessors are checked here too:
// setting a group changes just the pending value, and nothing is applied.
TEST_F(GroupRoutingTest, RowGroupsAndTheListenInputsThatHearTheGroup)
{
    ASSERT_EQ(join(0, 0, 1), 1);
    ASSERT_EQ(join(1, 0, 1), 1);
    // The port hears the microphone of its group on listen input 1 only.
    EXPECT_EQ(groups.GetSeldModGrpMemList(0, 1, 0), 0x01);
    EXPECT_EQ(groups.GetSeldModGrpMemList(0, 1, 1), 0x00) << "the second port is in no group";
    EXPECT_EQ(groups.GetSeldModGrpMemList(0, 0, 0), 0x00) << "a microphone has no listen inputs";
    // The call with one argument takes unit and slot from the selection in the model.
    model.seldUnit = 0;
    model.seldSlot = 1;
    EXPECT_EQ(groups.GetSeldModGrpMemList(0), 0x01);

    // 99 is no valid group, so a value left unwritten would show.
    uint8_t pending = 99;
    EXPECT_EQ(edits.CurrGrpMod(0, 0, 0, pending), 1);
    EXPECT_EQ(pending, 1);
    EXPECT_TRUE(edits.SetGrpTMod(0, 0, 0, 3));
    EXPECT_EQ(edits.CurrGrpMod(0, 0, 0, pending), 1);
    EXPECT_EQ(pending, 3);
    EXPECT_FALSE(edits.SetGrpTMod(0, 0, 0, 13)) << "no group above 12";
    EXPECT_FALSE(edits.SetGrpTMod(0, 0, 9, 2)) << "no such channel";
    EXPECT_EQ(edits.CurrGrpMod(0, 5, 0, pending), 0) << "no such module";
    // For a missing module the output is reset to 0, so the 3 from the earlier call does not
    // linger.
    EXPECT_EQ(pending, 0);
}

} // namespace
} // namespace cvm::test
