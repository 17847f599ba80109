// Routing, group and GPI edits end to end: the core talks to the simulated system over a real
// pseudo-terminal, reads the whole system, changes numbers and groups, and a fresh read-back of the
// units rebuilds the same lists.
//
// Module codes are literal: the test does not lean on the console's type tables.

#include "model/system_model.h"
#include "monitor/status_reader.h"
#include "routing/gpi_routing.h"
#include "routing/routing_edits.h"
#include "sim/topology.h"
#include "support/console_rig.h"
#include "support/pty_rig.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>
#include <memory>

namespace cvm::test {
namespace {

constexpr uint8_t kMicIn = 1, kLineIn = 2, kLineOut = 3, kIntcm2W = 12, kGpi = 24;

sim::SimSlot slot(uint8_t type, uint8_t channels)
{
    sim::SimSlot s;
    s.type = type;
    s.channels = channels;
    return s;
}

sim::SimTopology topology()
{
    sim::SimTopology t;
    sim::SimUnit a;
    a.id = 0;
    a.type = QStringLiteral("VXB-64");
    a.slots.assign(11, sim::SimSlot{});
    a.slots[0] = slot(kMicIn, 4);
    a.slots[0].rtno = {1, 2, 0, 0};
    a.slots[1] = slot(kLineOut, 4);
    a.slots[1].rtno = {1, 2, 0, 0};
    a.slots[2] = slot(kIntcm2W, 2);
    a.slots[3] = slot(kGpi, 4);
    a.slots[3].gpiOutput = {0, 0, 1, 1};
    sim::SimUnit b;
    b.id = 1;
    b.type = QStringLiteral("VXB-16");
    b.slots.assign(6, sim::SimSlot{});
    b.slots[0] = slot(kLineIn, 4);
    b.slots[1] = slot(kLineOut, 4);
    t.units = {a, b};
    sim::normaliseTopology(t);
    return t;
}

// A CONTROL-mode console on the two units over a pseudo-terminal, read until steady.
class RoutingEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(pty.start(&error)) << error.toStdString();
        rig = std::make_unique<ConsoleOnPort>(ui, pty.slaveName(), 2);
        ASSERT_TRUE(rig->start(&error)) << error.toStdString();
        ASSERT_TRUE(rig->tickUntilSteady());
        console = &rig->console();
        gpi = &console->gpiRouting();
        edits = &console->routingEdits();
    }
    // The console's whole read again: routing numbers, groups and GPI numbers from the units.
    int readAll()
    {
        uint8_t flags = 0;
        return console->status().ReadWholeSystem(flags);
    }
    Module& m(uint8_t unitId, int s) { return *console->model().unitById(unitId)->VxbMod(s); }

    SimOnPty pty{topology()};
    RecordingUiPort ui;
    std::unique_ptr<ConsoleOnPort> rig;
    Console* console = nullptr;
    GpiRouting* gpi = nullptr;
    RoutingEdits* edits = nullptr;
};

TEST_F(RoutingEndToEnd, AssignMoveRemoveAndGroupThenTheReadBackRebuildsTheSameLists)
{
    ASSERT_EQ(console->model().rtlst.byNumber(1)->Src(), ChAddr(0, 0, 0));
    ASSERT_EQ(console->model().rtlst.byNumber(2)->Dsns(), (std::vector<DsnCh>{{0, 1, 1, 255}}));

    m(0, 0).rtnoT[2] = 20;         // assign: a new source
    m(1, 1).rtnoT[0] = 20;         // ... heard on the other unit
    m(0, 1).rtnoT[0] = 2;          // move an output from 1 to 2
    m(0, 0).rtnoT[1] = 0;          // remove a source
    m(1, 0).grp_exslt_dirT[3] = 4; // group: a line input and an intercom port form a party line
    m(0, 2).grp_exslt_dirT[0] = 4;
    // Automatic numbers start at 100 (number 2, freed above, would otherwise be taken first).
    console->model().AutoAssignNo = 99;
    ASSERT_EQ(edits->ExecuteWholeRoutings(false), 1);

    m(0, 3).rtnoT = {5, 0, 5, 5}; // GPI input 1 drives both outputs
    ASSERT_EQ(gpi->ExecuteGpiRoutings(false, false), 1);

    const RtList& l = console->model().rtlst;
    EXPECT_EQ(l.byNumber(20)->Src(), ChAddr(0, 0, 2));
    EXPECT_EQ(l.byNumber(20)->Dsns(), (std::vector<DsnCh>{{1, 1, 0, 255}}));
    EXPECT_EQ(l.byNumber(2)->Dsns(), (std::vector<DsnCh>{{0, 1, 0, 255}, {0, 1, 1, 255}}));
    EXPECT_FALSE(l.byNumber(2)->hasSrc());
    const RtGroup* g4 = console->model().grplst.group(4);
    ASSERT_EQ(g4->NumOfmem(), 2);
    const int32_t lineNo = m(1, 0).rtno[3];
    EXPECT_EQ(lineNo, 100) << "the line input got its own number";
    EXPECT_EQ(m(0, 2).intcmRtno[1], lineNo) << "the intercom port listens to it";
    EXPECT_EQ(l.byNumber(lineNo)->Dsns(), (std::vector<DsnCh>{{0, 2, 0, 0}}));
    EXPECT_EQ(console->model().gpilst.byNumber(5)->Src(), ChAddr(0, 3, 0));
    EXPECT_EQ(console->model().gpilst.byNumber(5)->dNum(), 2);

    // The units hold the same: a fresh read rebuilds identical lists.
    const std::vector<Routing> routings = console->model().rtlst.rtgs;
    const std::vector<Routing> gpis = console->model().gpilst.rtgs;
    const std::vector<RtGroup> grps = console->model().grplst.grps;
    ASSERT_EQ(readAll(), 1);
    for (int n = 0; n < kMaxRtNo; ++n) {
        EXPECT_EQ(console->model().rtlst.rtgs[size_t(n)].Src(), routings[size_t(n)].Src()) << n + 1;
        EXPECT_EQ(console->model().rtlst.rtgs[size_t(n)].Dsns(), routings[size_t(n)].Dsns()) << n + 1;
    }
    for (int n = 0; n < kGpiListSize; ++n)
        EXPECT_EQ(console->model().gpilst.rtgs[size_t(n)].Dsns(), gpis[size_t(n)].Dsns()) << n + 1;
    for (size_t g = 0; g < grps.size(); ++g)
        EXPECT_EQ(console->model().grplst.grps[g].grpmem, grps[g].grpmem) << g + 1;
    EXPECT_EQ(pty.system().pendingPresets(), 0u);
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
}

TEST_F(RoutingEndToEnd, DeletingAllRoutingsKeepsIntercomAndGpiByOption)
{
    m(0, 2).intcmRtnoT[0] = 30;
    m(0, 3).rtnoT[0] = 7;
    ASSERT_EQ(edits->ExecuteWholeRoutings(false), 1);
    ASSERT_EQ(gpi->ExecuteGpiRoutings(false, false), 1);
    ASSERT_EQ(edits->CmdDelAllRoutings(5), 1);
    EXPECT_FALSE(console->model().rtlst.byNumber(1)->hasSrc());
    EXPECT_EQ(m(0, 2).intcmRtno[0], 30);
    EXPECT_EQ(m(0, 3).rtno[0], 7);
    ASSERT_EQ(edits->CmdDelAllRoutings(0), 1);
    EXPECT_EQ(m(0, 2).intcmRtno[0], 0);
    EXPECT_EQ(m(0, 3).rtno[0], 0);
    EXPECT_EQ(console->model().gpilst.byNumber(7)->hasSrc(), false);
}

TEST_F(RoutingEndToEnd, OffLineTheSameEditsActOnTheModelOnly)
{
    console->state().mode = 0;
    const size_t before = pty.system().executeCount();
    m(0, 0).rtnoT[3] = 40;
    m(0, 1).rtnoT[3] = 40;
    ui.statusTexts.clear();
    ASSERT_EQ(edits->ExecuteWholeRoutings(false), 1);
    EXPECT_EQ(m(0, 0).rtno[3], 40);
    EXPECT_EQ(console->model().rtlst.byNumber(40)->Dsns(), (std::vector<DsnCh>{{0, 1, 3, 255}}));
    EXPECT_EQ(size_t(pty.system().executeCount()), before);
    const QString set = console->texts().text(MsgTable::CurrStsStrs, 40);
    QStringList lines; // the status log as its window shows it, without the time stamps
    for (const LogLine& l : ui.statusTexts)
        lines << l.text.trimmed().section(QStringLiteral(") "), 1);
    EXPECT_TRUE(lines.contains(set + ": [ Unit Id: 1 ][ Slot: A ][ Ch: 4 ][ No: 40 ]"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(set + ": [ Unit Id: 1 ][ Slot: B ][ Ch: 4 ][ No: 40 ]"));
}

} // namespace
} // namespace cvm::test
