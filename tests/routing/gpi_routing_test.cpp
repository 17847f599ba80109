// GPI numbers: the list with its faulty-output entry, checks, sends and the whole-system GPI apply.

#include "model/const_data.h"
#include "routing_fixture.h"

namespace cvm::test {
namespace {

// Exercises GPI numbers on one module with two inputs and two outputs: inputs are the sources of a
// number and outputs its destinations. Current numbers are gathered into the list, pending ones
// are checked by direction, and the whole-system apply sends the differences, reads the module
// back and updates the list. The link is scripted in the last test, so the final numbers come from
// the reply.
class GpiRoutingTest : public RoutingTest {
protected:
    void SetUp() override
    {
        unit(0);
        Module& g = mod(0, 4, ModType::Gpi, 4);
        g.grp_exslt_dir = g.grp_exslt_dirT = {0, 0, 1, 1}; // channels 2 and 3 are outputs
    }
    Module& g() { return *model.unitById(0)->VxbMod(4); }
    // Derives the expected text from the routing message by putting the GPI limit in place of 256.
    QString rangeText(const char* replacement) const
    {
        QString t = texts.text(MsgTable::CurrStsStrs, 52);
        return t.replace("256", replacement);
    }
};

TEST_F(GpiRoutingTest, ListHoldsSourcesDestinationsAndFaultyOutputs)
{
    // Input 1 is the source of 7 and output 3 its destination; 255 on output 4 goes to the
    // faulty-output entry instead of a number.
    g().rtno = {7, 0, 7, 255};
    CcsBox& cb = box(0, BoxType::Commentary, 2, 0x22, 1);
    // Entries 2 and 3 are the GPI pair of this box: the first becomes a destination of 7, the
    // second the source of 9. Box ID 2 appears as 22 in the list.
    cb.rtno = {0, 0, 7, 9, 0, 0, 0, 0};
    box(0, BoxType::Commentary, 3, 0x22, 0).rtno = {0, 0, 8, 8, 0, 0, 0, 0}; // revision 0: no GPI
    ASSERT_EQ(gpi.RestructGpiRtngList(GpiListRebuild{}), 1);
    EXPECT_EQ(model.gpilst.byNumber(7)->Src(), ChAddr(0, 4, 0));
    EXPECT_EQ(model.gpilst.byNumber(7)->Dsns(), (std::vector<DsnCh>{{0, 4, 2, 255}, {0, 22, 0, 255}}));
    EXPECT_EQ(model.gpilst.byNumber(9)->Src(), ChAddr(0, 22, 1));
    EXPECT_EQ(model.gpilst.at(kFaultyGpiEntry)->Dsns(), (std::vector<DsnCh>{{0, 4, 3, 255}}));
    EXPECT_FALSE(model.gpilst.byNumber(8)->hasSrc());
    EXPECT_FALSE(SystemModel::isNoFree(model.AvailableGpiNo, 7));
    // Number 8 occurs only in the revision 0 box, which is skipped, so it stays free.
    EXPECT_TRUE(SystemModel::isNoFree(model.AvailableGpiNo, 8));
}

TEST_F(GpiRoutingTest, ChecksByDirection)
{
    gpi.RestructGpiRtngList(GpiListRebuild{});
    g().rtnoT = {0, 0, 5, 5};
    EXPECT_EQ(gpi.ChkRoutingChgGpiMod(0, 4), 1) << "outputs may share a number";
    // Two inputs on one number would give it two sources, so this is refused while shared outputs
    // pass.
    g().rtnoT = {6, 6, 0, 0};
    EXPECT_EQ(gpi.ChkRoutingChgGpiMod(0, 4), -30);
    EXPECT_EQ(lines("Yellow").last(), texts.text(MsgTable::CurrStsStrs, 28) + ": [ 6 ]");
    // The range message depends on direction: an output may also show Err, an input may not.
    g().rtnoT = {0, 0, 129, 0};
    EXPECT_EQ(gpi.ChkRoutingChgGpiMod(0, 4), -29);
    EXPECT_EQ(lines("Yellow").last(), rangeText("128, Err"));
    g().rtnoT = {129, 0, 0, 0};
    EXPECT_EQ(gpi.ChkRoutingChgGpiMod(0, 4), -29);
    EXPECT_EQ(lines("Yellow").last(), rangeText("128"));
    // Current and pending are equal here, so the refusal does not depend on a change.
    g().rtno = g().rtnoT = {0, 0, 0, 255};
    EXPECT_EQ(gpi.ChkRoutingChgGpiMod(0, 4), -29) << "a faulty output must be given a number first";
}

TEST_F(GpiRoutingTest, WholeSystemApplySendsChangedChannelsAndRereads)
{
    link.handler = [](const Frame& f) -> Bytes {
        if (f[1] != 0x2D)
            return {0x00, 0x80, 0x80};
        // The reply to the read-back puts channel n, counted from zero, at byte 5 + n, so byte 7
        // gives output 3 the number 3.
        Bytes a(27, 0); // one GPI block: four one-byte numbers from byte 5
        a[0] = 24;
        a[1] = 0xAD;
        a[7] = 3;
        return a;
    };
    g().rtnoT = {0, 0, 3, 0};
    ASSERT_EQ(gpi.ExecuteGpiRoutings(false, false), 1);
    // Just the changed channel is sent, although the module has four.
    EXPECT_EQ(link.sent(0x18), (std::vector<Bytes>{{0x06, 0x18, 0x00, 0x04, 0x02, 0x3E, 0x02, 0xFF}}));
    EXPECT_EQ(link.sent(0x17).size(), 1u);
    EXPECT_EQ(link.sent(0x2D), (std::vector<Bytes>{{0x03, 0x2D, 0x00, 0x04, 0x00}}));
    EXPECT_EQ(g().rtno[2], 3);
    EXPECT_EQ(model.gpilst.byNumber(3)->Dsns(), (std::vector<DsnCh>{{0, 4, 2, 255}}));
    QString head = texts.text(MsgTable::CurrStsStrs, 40);
    head.replace(texts.text(MsgTable::RoutingListTexts, 4), texts.text(MsgTable::KeywordTexts, 15));
    EXPECT_TRUE(lines("WhiteSmoke").contains(head + ": [ Unit Id: 1 ][ Slot: E ][ Ch: 3 ][ No: 3 ]"));
    EXPECT_TRUE(lines().contains("GPI " + texts.text(MsgTable::CurrStsStrs, 41)));
}

} // namespace
} // namespace cvm::test
