// Checking, sending and applying routing edits, the whole-system apply, deleting all routings, drag and
// drop and taking the numbers of a loaded file.

#include "model/const_data.h"
#include "routing_fixture.h"

namespace cvm::test {
namespace {

// Puts one unit with a Mic In, a Line In, a Line Out and a two-port intercom module into the model
// and runs routing edits on it. A test plants current numbers in rtno and pending ones in rtnoT,
// calls the edits object, and then compares return codes, log lines, request frames and the
// resulting model. The base fixture starts on line, so a test that must not reach the fake link
// calls offline() first. Several tests call rebuildAll() before the edit so that the routing list
// agrees with the planted numbers.
class RoutingEditsTest : public RoutingTest {
protected:
    void SetUp() override
    {
        unit(0);
        mod(0, 0, ModType::MicIn, 4);
        mod(0, 1, ModType::LineIn, 4);
        mod(0, 2, ModType::LineOut, 4);
        mod(0, 3, ModType::Intcm2W, 2);
    }
    // The slot must already have been filled by mod(), because the pointer is dereferenced without
    // a check.
    Module& m(int slot) { return *model.unitById(0)->VxbMod(slot); }
    QString logged(int idx, int32_t n) const
    {
        return texts.text(MsgTable::CurrStsStrs, idx) + ": [ " + QString::number(n) + " ]";
    }
};

TEST_F(RoutingEditsTest, ChecksRefuseDuplicatesAndNumbersOfOtherInputs)
{
    m(0).rtno = m(0).rtnoT = {1, 2, 0, 0};
    m(1).rtno = m(1).rtnoT = {5, 0, 0, 0};
    rebuildAll();

    // Channels 2 and 3 both ask for 7. The later one loses and falls back to its current number,
    // here 0, and the log names the disputed number.
    m(0).rtnoT = {1, 2, 7, 7};
    EXPECT_EQ(edits.ChkRoutingChgStdMod(0, 0), -30);
    EXPECT_EQ(m(0).rtnoT[3], 0) << "the second input returns to its current number";
    EXPECT_EQ(lines("Yellow").last(), logged(28, 7));

    // Number 5 is the current number of the Line In module's first channel, so the clash lies
    // outside the edited module. That gives its own code and message, and channel 1 goes back to
    // 2.
    m(0).rtnoT = {1, 5, 0, 0};
    EXPECT_EQ(edits.ChkRoutingChgStdMod(0, 0), -31);
    EXPECT_EQ(m(0).rtnoT[1], 2);
    EXPECT_EQ(lines("Yellow").last(), logged(29, 5));

    m(0).rtnoT = {2, 1, 0, 0}; // a swap inside the module
    EXPECT_EQ(edits.ChkRoutingChgStdMod(0, 0), 1);
    // Routing numbers end at 256, so 257 is refused with a code of its own rather than as a
    // duplicate.
    m(0).rtnoT = {257, 2, 0, 0};
    EXPECT_EQ(edits.ChkRoutingChgStdMod(0, 0), -29);
    EXPECT_EQ(edits.ChkRoutingChgStdMod(0, 2), 0) << "outputs only";
}

TEST_F(RoutingEditsTest, SwapIsSentWithTheForceBitAndExecuted)
{
    m(0).rtno = m(0).rtnoT = {1, 2, 0, 0};
    rebuildAll();
    m(0).rtnoT = {2, 1, 0, 0};
    // The read-back answers what the unit now holds: channel 0 number 2, channel 1 number 1.
    link.handler = [](const Frame& f) -> Bytes {
        if (f[1] != 0x2D)
            return {0x00, 0x80, 0x80};
        // In this answer channel 0's number sits in byte 5 and channel 1's in byte 8, three bytes
        // further on. The code 0xAD is the request code 0x2D with its top bit set.
        Bytes a(22, 0);
        a[0] = 18;
        a[1] = 0xAD;
        a[5] = 2;
        a[8] = 1;
        return a;
    };
    bool changed = false, grp = false;
    // In the frames expected below, numbers travel as number minus one, new before old: channel 0
    // going from 1 to 2 carries 00 01 and then 00 00. Option 0x21 is the plain 0x20 with the force
    // bit added.
    ASSERT_EQ(edits.ApplyRoutingChgStdMod(0, 0, changed, grp), 1);
    // Both numbers were held by the module itself: both go out forced; then execute and read back.
    EXPECT_EQ(link.sent(0x19), (std::vector<Bytes>{{0x08, 0x19, 0x00, 0x00, 0x00, 0x21, 0x00, 0x01, 0x00, 0x00},
                                                   {0x08, 0x19, 0x00, 0x00, 0x01, 0x21, 0x00, 0x00, 0x00, 0x01}}));
    EXPECT_EQ(link.sent(0x17).size(), 1u);
    EXPECT_EQ(link.sent(0x2D).size(), 1u);
    EXPECT_TRUE(lines().contains(texts.text(MsgTable::CurrStsStrs, 41)));
    EXPECT_TRUE(changed);
    // Current and pending agree only because the scripted read-back reports the swapped numbers;
    // the check covers the read as well as the send.
    EXPECT_EQ(m(0).rtno, m(0).rtnoT);
    EXPECT_EQ(m(0).rtno[0], 2);
}

TEST_F(RoutingEditsTest, OffLineApplyWritesTheModelAndLogsWithoutExecuting)
{
    offline();
    rebuildAll();
    m(0).rtnoT = {3, 0, 0, 0};
    m(2).rtnoT = {3, 0, 0, 0};
    // The intercom array holds nine entries per port: the talk source first, then the listen
    // inputs. Entry 9 + 2 is therefore listen input 2 of port 1, which the log shows one-based as
    // channel "2-o2".
    m(3).intcmRtnoT[9 + 2] = 3;
    ASSERT_EQ(edits.ExecuteWholeRoutings(false), 1);
    EXPECT_TRUE(link.requests.empty());
    EXPECT_EQ(m(0).rtno[0], 3);
    EXPECT_EQ(m(2).rtno[0], 3);
    EXPECT_EQ(m(3).intcmRtno[11], 3);
    EXPECT_EQ(model.rtlst.byNumber(3)->Src(), ChAddr(0, 0, 0));
    // The Line Out channel and the intercom listen input are the two destinations; the Mic In
    // channel is the source and is not counted.
    EXPECT_EQ(model.rtlst.byNumber(3)->dNum(), 2);
    const QString set = texts.text(MsgTable::CurrStsStrs, 40);
    EXPECT_TRUE(lines("WhiteSmoke").contains(set + ": [ Unit Id: 1 ][ Slot: A ][ Ch: 1 ][ No: 3 ]"));
    EXPECT_TRUE(lines("WhiteSmoke").contains(set + ": [ Unit Id: 1 ][ Slot: D ][ Ch: 2-o2 ][ No: 3 ]"));
    // Message 41 accompanies the execute step on line, so its absence shows that the off-line path
    // left that step out.
    EXPECT_FALSE(lines().contains(texts.text(MsgTable::CurrStsStrs, 41)));
    EXPECT_FALSE(SystemModel::isNoFree(model.AvailableLrn, 3));
}

TEST_F(RoutingEditsTest, FailedWholeSystemApplyKeepsPendingGroupEdits)
{
    model.unitById(0)->sver_mid = 2; // firmware 3.2: the unit does group routing
    m(0).grp_exslt_dir = {3, 0, 0, 0};
    // Pending values differ from the current ones in two channels, so an early reset of the
    // pending side would show up in the last check.
    m(0).grp_exslt_dirT = {5, 4, 0, 0};
    rebuildAll();
    // FakeLink turns an empty answer into -12, the same code the whole apply must hand back.
    link.handler = [](const Frame&) { return Bytes{}; }; // the link is gone
    EXPECT_EQ(edits.ExecuteWholeRoutings(false), -12);
    EXPECT_EQ(m(0).grp_exslt_dirT, (std::vector<uint8_t>{5, 4, 0, 0}));
}

TEST_F(RoutingEditsTest, DeleteAllOffLineKeepsWhatTheOptionKeeps)
{
    offline();
    mod(0, 4, ModType::Gpi, 4);
    m(0).rtno = m(0).rtnoT = {1, 2, 0, 0};
    m(0).grp_exslt_dir = m(0).grp_exslt_dirT = {1, 0, 0, 0};
    m(3).intcmRtno[0] = m(3).intcmRtnoT[0] = 9;
    m(4).rtno = m(4).rtnoT = {4, 0, 0, 0};
    CcsBox& cb = box(0, BoxType::Commentary, 1, 0x22, 1);
    // Entries 0 and 1 are expected to go while entry 2 stays: on this box, channel 2 belongs to
    // the intercom side, which option 5 spares together with the GPI numbers.
    cb.rtno = cb.rtnoT = {6, 7, 8, 0, 0, 0, 0, 0};
    cb.intcmRtno[0] = cb.intcmRtnoT[0] = 11;
    ASSERT_EQ(edits.CmdDelAllRoutings(5), 1);
    EXPECT_EQ(m(0).rtno, (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(m(0).grp_exslt_dirT[0], 0);
    EXPECT_EQ(m(3).intcmRtno[0], 9);
    EXPECT_EQ(m(4).rtno[0], 4);
    EXPECT_EQ(cb.rtno, (std::array<int32_t, 8>{0, 0, 8, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cb.intcmRtno[0], 11);
    EXPECT_EQ(lines().first(), texts.text(MsgTable::CurrStsStrs, 24));
    EXPECT_EQ(lines().last(), texts.text(MsgTable::CurrStsStrs, 25));

    // The second run works on what the first one left behind; with option 0 the intercom, GPI and
    // box numbers spared before are cleared too.
    ASSERT_EQ(edits.CmdDelAllRoutings(0), 1);
    EXPECT_EQ(m(3).intcmRtno[0], 0);
    EXPECT_EQ(m(4).rtno[0], 0);
    EXPECT_EQ(cb.rtno[2], 0);
}

TEST_F(RoutingEditsTest, DragAndDropDecisions)
{
    offline();
    m(1).rtno = m(1).rtnoT = {4, 0, 0, 0};
    // The 6 is pending only, with no current number behind it, so the -11 refusal further down
    // proves that a drop looks at pending numbers.
    m(2).rtnoT = {0, 6, 0, 0};
    rebuildAll();
    int32_t data = 0;
    DragTexts t;
    // Number 4 already belongs to the Line In source, so a second input may not take it. The next
    // calls cover a channel that already has the dropped number (-10) and an output holding
    // another one, which is returned in data (-11).
    EXPECT_EQ(edits.DragDropRoutingMod(0, 0, 0, 4, data, t), -12);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(m(0).rtnoT[0], 0) << "refused: nothing changes";
    EXPECT_EQ(edits.DragDropRoutingMod(0, 1, 0, 4, data, t), -10);
    EXPECT_EQ(edits.DragDropRoutingMod(0, 2, 1, 4, data, t), -11);
    EXPECT_EQ(data, 6);
    EXPECT_EQ(edits.DragDropRoutingMod(0, 0, 9, 4, data, t), -13);
    EXPECT_EQ(edits.DragDropRoutingMod(0, 0, 0, 300, data, t), -13);

    m(0).name[1] = "Talk";
    ASSERT_EQ(edits.DragDropRoutingMod(0, 0, 1, 20, data, t), 0);
    EXPECT_EQ(m(0).rtnoT[1], 20);
    // A source placed by a drop is entered as unit + 100, so unit 0 appears as 100 until the edit
    // is applied.
    EXPECT_EQ(model.rtlst.byNumber(20)->src.unit, 100);
    EXPECT_EQ((QStringList{t[0], t[1], t[2]}), (QStringList{"A: Mic In", "2", "Talk"}));
    // A drop on a source returns 0 and one on a destination returns 1. The combined index 12
    // becomes port 1, listen input 3, and the list stores that input zero-based as 2.
    ASSERT_EQ(edits.DragDropRoutingMod(0, 3, 9 + 3, 20, data, t), 1); // port 1, listen input 3
    EXPECT_EQ(m(3).intcmRtnoT[12], 20);
    EXPECT_EQ(model.rtlst.byNumber(20)->Dsns(), (std::vector<DsnCh>{{0, 3, 1, 2}}));
    EXPECT_EQ(t[3], "3");

    // Here port and listen input are separate arguments, unlike the drop above, which takes them
    // combined as 9 + 3.
    edits.DisconnectChByDADMod(0, 3, 1, 3, false);
    EXPECT_EQ(m(3).intcmRtnoT[12], 0);
    EXPECT_EQ(model.rtlst.byNumber(20)->dNum(), 0);
    // A channel without a pending number has no entry to change.
    const auto before = model.rtlst.rtgs;
    edits.DisconnectChByDADMod(0, 2, 0, 0, false);
    edits.DisconnectChByDADMod(0, 0, 3, 0, true);
    EXPECT_EQ(model.rtlst.byNumber(1)->Src(), before[0].Src());
}

TEST_F(RoutingEditsTest, FileNumbersAreBoundedByBothModules)
{
    // The loaded file lives in vxbs_tmp, apart from the live units, so its slots can hold other
    // module types and channel counts than the live ones.
    VxbUnit* fu = model.vxbs_tmp.Add(QStringLiteral("VXB-64"), 0);
    fu->SetNos(11);
    fu->InitUnitConfig(0, ModType::Madi, 128); // the file has MADI where the live unit has a Mic In
    fu->InitUnitConfig(1, ModType::LineIn, 2);
    for (int c = 0; c < 128; ++c)
        fu->VxbMod(0)->rtno[size_t(c)] = c + 1;
    fu->VxbMod(0)->grp_exslt_dir.assign(64, 3);
    // This time the file is the shorter side, with two channels against four. The 300 is out of
    // range and arrives as 0, while 8 is taken over and the remaining live channels stay 0.
    fu->VxbMod(1)->rtno = {300, 8};
    edits.CopyTmpRtAndGrpNo2Temp(4 | 1024);
    EXPECT_EQ(m(0).rtnoT, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(m(0).grp_exslt_dirT, (std::vector<uint8_t>{3, 3, 3, 3}));
    EXPECT_EQ(m(1).rtnoT, (std::vector<int32_t>{0, 8, 0, 0}));
}

TEST_F(RoutingEditsTest, MadiAt96kHzSkipsMissingChannels)
{
    offline();
    model.sysParams.Fs = 1;
    Module& madi = mod(0, 5, ModType::Madi, 128);
    // Channel 3 carries the same number 9 as an input, so 9 still has a proper source when this
    // channel is skipped.
    madi.rtnoT[40] = 9; // does not exist at 96 kHz
    madi.rtnoT[70] = 9; // output 70 exists
    madi.rtnoT[3] = 9;
    rebuildAll();
    ASSERT_EQ(edits.ExecuteWholeRoutings(false), 1);
    EXPECT_EQ(madi.rtno[40], 0);
    EXPECT_EQ(madi.rtno[70], 9);
    EXPECT_EQ(model.rtlst.byNumber(9)->Dsns(), (std::vector<DsnCh>{{0, 5, 70, 255}}));
}

} // namespace
} // namespace cvm::test
