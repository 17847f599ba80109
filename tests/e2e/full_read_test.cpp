// The full read of whole simulated systems through the real engine and a real pseudo-terminal.

#include "support_full_read.h"

namespace cvm::e2e {
namespace {

// Besides the model, this checks what the read leaves around it: the box total, no error dialog,
// and Ready as the last log entry.
TEST(FullReadE2e, DemoSystemOverAPseudoTerminal)
{
    const sim::SimTopology topo = sim::demoTopology();
    PtyRig rig(topo);
    QString error;
    ASSERT_TRUE(rig.start(&error)) << error.toStdString();
    ASSERT_EQ(rig.core->readWholeSystem(), 1);
    expectModelMatchesTopology(rig.core->model, topo);
    EXPECT_EQ(rig.core->model.sysParams.LvlThr[0], topo.units[0].levelThresholds[0]);
    EXPECT_EQ(rig.core->state.boxTotal, 7);
    EXPECT_TRUE(rig.core->ui.errorDialogs.isEmpty());
    // Fatal when the log is empty, because back() needs an entry.
    ASSERT_FALSE(rig.core->ui.log.isEmpty());
    EXPECT_EQ(rig.core->ui.log.back().text, "Ready");
}

TEST(FullReadE2e, SixteenUnitsOverAPseudoTerminal)
{
    QString error;
    // The error text is filled by the loader and reused by the rig's start, so each assertion
    // prints the latest reason.
    const auto topo = sim::loadTopologyJson(topologyPath("full16.json"), &error);
    ASSERT_TRUE(topo) << error.toStdString();
    ASSERT_EQ(topo->units.size(), 16u);
    PtyRig rig(*topo);
    ASSERT_TRUE(rig.start(&error)) << error.toStdString();
    ASSERT_EQ(rig.core->readWholeSystem(), 1);
    expectModelMatchesTopology(rig.core->model, *topo);
    EXPECT_TRUE(rig.core->ui.errorDialogs.isEmpty());
}

TEST(FullReadE2e, ConnectedUnitInTheMiddleOfTheChain)
{
    QString error;
    auto topo = sim::loadTopologyJson(topologyPath("mixed.json"), &error);
    ASSERT_TRUE(topo) << error.toStdString();
    // Connects to the last unit listed in the file instead of the one it names. The model must
    // still come out in ascending ID order, with the version fields judged by this unit's
    // firmware.
    topo->system.connectedUnit = topo->units.back().id;
    MemoryRig rig(*topo);
    ASSERT_TRUE(rig.start(&error)) << error.toStdString();
    ASSERT_EQ(rig.core->readWholeSystem(), 1);
    expectModelMatchesTopology(rig.core->model, *topo);
}

} // namespace
} // namespace cvm::e2e
