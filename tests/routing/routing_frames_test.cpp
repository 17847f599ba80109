// Request frames of routing, group and GPI edits, against bytes written out by hand (DBC, code, data;
// the checksum is the engine's business).

#include "model/const_data.h"
#include "routing_fixture.h"

namespace cvm::test {
namespace {

// Checks the bytes that routing, group and GPI edits put on the link for unit 3, which holds a
// Line In, an intercom, a GPI module and an audio box. A test calls the engine directly, lets the
// fake link record the request and compares sent() with a frame written out by hand. Requests pile
// up in the link, so a test that sends in several stages clears them or filters by another code.
class RoutingFramesTest : public RoutingTest {
protected:
    void SetUp() override
    {
        unit(3);
        mod(3, 2, ModType::LineIn, 8);
        mod(3, 1, ModType::Intcm2W, 2);
        mod(3, 4, ModType::Gpi, 4);
        box(3, BoxType::Audio44, 2, 0x44);
        model.sysParams.PcConnectedUnit = 3;
    }
};

TEST_F(RoutingFramesTest, RoutingNumberFramesForModuleIntercomAndBoxEntries)
{
    // In these frames numbers go out as number minus one in two bytes, high byte first, and "none"
    // as FF FF: 10 gives 00 09 and 256 gives 00 FF. Listen input 3 is shifted past the force bit,
    // so 0x20 + 2 * 3 gives 0x26, and index 12 yields port 1.
    struct Case {
        const char* what;
        std::function<int()> send;
        Bytes frame;
    } cases[] = {
        {"module channel 5, forced, number 10, old none",
         [&] { return rn.CmdPresetLrn(3, 2, 5, true, 10, 0); },
         {0x08, 0x19, 0x03, 0x02, 0x05, 0x21, 0x00, 0x09, 0xFF, 0xFF}},
        {"number 0x0103 replacing 2",
         [&] { return rn.CmdPresetLrn(3, 2, 0, false, 0x103, 2); },
         {0x08, 0x19, 0x03, 0x02, 0x00, 0x20, 0x01, 0x02, 0x00, 0x01}},
        {"intercom port 1 listen input 3",
         [&] { return rn.CmdPresetLrn(3, 1, 12, false, 7, 0); },
         {0x08, 0x19, 0x03, 0x01, 0x01, 0x26, 0x00, 0x06, 0xFF, 0xFF}},
        {"intercom port 0 talk source withdrawn",
         [&] { return rn.CmdPresetLrn(3, 1, 0, false, 0, 256); },
         {0x08, 0x19, 0x03, 0x01, 0x00, 0x20, 0xFF, 0xFF, 0x00, 0xFF}},
        {"box output channel 5 via virtual slot 3 + 12",
         [&] { return rn.CmdPresetLrnBox(3, 0, 5, false, 1, 0); },
         {0x08, 0x19, 0x03, 0x0F, 0x05, 0x20, 0x00, 0x00, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        // Without this, the size check would count the frames of earlier cases and index 0 would
        // still be the first case's frame.
        link.requests.clear();
        ASSERT_EQ(c.send(), 1) << c.what;
        ASSERT_EQ(link.sent(0x19).size(), 1u) << c.what;
        EXPECT_EQ(link.sent(0x19)[0], c.frame) << c.what;
    }
}

TEST_F(RoutingFramesTest, GroupFramesByFirmware)
{
    GroupCounts counts{};
    std::vector<bool> changed;
    bool exec = false;
    // Firmware 3.20: the unit does the routing on the group form with option 0.
    model.unitById(3)->sver_mid = 2;
    // Only the pending group is set; the current one is 0, which is why the frame carries 5 as new
    // and 0 as old.
    model.unitById(3)->module[2]->grp_exslt_dirT[4] = 5;
    ASSERT_EQ(groups.SetGrpRoutingCh(3, 2, 4, counts, changed, false, exec, false), 1);
    EXPECT_EQ(link.sent(0x19), (std::vector<Bytes>{{0x06, 0x19, 0x03, 0x02, 0x04, 0x00, 0x05, 0x00}}));

    // Firmware 3.62: the console sends the group-only form (option 0x20), leaving and then joining.
    link.requests.clear();
    model.unitById(3)->sver_mid = 6;
    Module& m = *model.unitById(3)->module[2];
    m.grp_exslt_dir[4] = 5;
    m.grp_exslt_dirT[4] = 7;
    // The channel must be a listed member of group 5 before it can be seen leaving it. The move
    // from 5 to 7 then takes two frames: 00 05 to leave, 07 00 to join.
    ASSERT_EQ(model.grplst.AddGrpMember(5, 3, 2, 4, 0), 1);
    ASSERT_EQ(groups.SetGrpRoutingCh(3, 2, 4, counts, changed, false, exec, false), 1);
    EXPECT_EQ(link.sent(0x19), (std::vector<Bytes>{{0x06, 0x19, 0x03, 0x02, 0x04, 0x20, 0x00, 0x05},
                                                   {0x06, 0x19, 0x03, 0x02, 0x04, 0x20, 0x07, 0x00}}));
    EXPECT_EQ(m.grp_exslt_dir[4], 7);
}

TEST_F(RoutingFramesTest, GpiExecuteAndDeleteFrames)
{
    ASSERT_EQ(gpi.CmdPresetGpiNo(3, 4, 2, 31, true, 9, 0), 1);
    CcsBox& cb = box(3, BoxType::Commentary, 5, 0x21, 1);
    // The next call addresses slot 6, so the box is given that slot first.
    cb.comm_slt = 6;
    ASSERT_EQ(gpi.CmdPresetGpiNo(3, 6, 1, 5, false, 128, 1), 1);
    // The option byte is the index times two plus the force bit: 31 forced gives 0x3F, 5 unforced
    // gives 0x0A. GPI numbers take one byte, again minus one, with FF for none.
    EXPECT_EQ(link.sent(0x18), (std::vector<Bytes>{{0x06, 0x18, 0x03, 0x04, 0x02, 0x3F, 0x08, 0xFF},
                                                   {0x06, 0x18, 0x03, 0x06, 0x01, 0x0A, 0x7F, 0x00}}));
    ASSERT_EQ(rn.executeRoutings(true), 1);
    EXPECT_EQ(link.sent(0x17), (std::vector<Bytes>{{0x00, 0x17}}));
    link.handler = [](const Frame& f) -> Bytes {
        if (f[1] == 0x2D)
            return {}; // the re-read fails: the deletion is reported as failed
        return {0x00, 0x80, 0x80};
    };
    // The delete request itself is acknowledged; the failure comes from the re-read afterwards,
    // and the caller must still get -12.
    EXPECT_EQ(edits.CmdDelAllRoutings(5), -12);
    EXPECT_EQ(link.sent(0x10), (std::vector<Bytes>{{0x01, 0x10, 0x05}}));
    EXPECT_EQ(lines(QStringLiteral("OrangeRed")).last(), texts.text(MsgTable::CurrStsStrs, 26));
}

TEST_F(RoutingFramesTest, RoutingNumberReadsUseTheRequestForms)
{
    link.handler = [](const Frame& f) -> Bytes {
        Bytes a(40, 0);
        a[0] = 37;
        a[1] = 0xAD;
        (void)f;
        return a;
    };
    ASSERT_EQ(rn.UpdateRtNosMod(3, 2, RtNoRead{.groupPending = true}), 1);
    ASSERT_EQ(rn.UpdateRtNosMod(3, 1, RtNoRead{.groupPending = true}), 1);
    ASSERT_EQ(rn.UpdateRtNosBox(3, 0, 7, RtNoRead{.groupPending = true}), 1);
    // A plain module needs one request, while the intercom module is read port by port with the
    // port number as an extra byte. The box read asks its virtual slot 0x0F twice.
    EXPECT_EQ(link.sent(0x2D), (std::vector<Bytes>{{0x02, 0x2D, 0x03, 0x02},
                                                   {0x03, 0x2D, 0x03, 0x01, 0x00},
                                                   {0x03, 0x2D, 0x03, 0x01, 0x01},
                                                   {0x02, 0x2D, 0x03, 0x0F},
                                                   {0x02, 0x2D, 0x03, 0x0F}}));
}

} // namespace
} // namespace cvm::test
