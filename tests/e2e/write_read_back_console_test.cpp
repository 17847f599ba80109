// A write whose answer is lost may have been carried out: the console reads the value back before it sends
// anything else, takes what the unit holds and says so. The simulator answers every request, so a port
// between the console and the in-process demo system loses the one answer (and, for a change the unit
// never saw, the request too).

#include "app/console.h"
#include "base/change_feed.h"
#include "link/commands_builders.h"
#include "link/serial_port.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "monitor/polling_cycle.h"
#include "params/mic_params.h"
#include "params/names.h"
#include "sim/demo_link.h"
#include "support/console_rig.h"
#include "support/lossy_port.h"
#include "support/recording_ui_port.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace cvm::test {
namespace {

// Puts a LossyPort between the console and the demo system and brings the console to steady
// polling before each test. A test then arms the port to lose one answer, calls a write directly
// and looks at the codes sent, the model and the status texts.
class WriteReadBackOnLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(demo.start(QString(), &why)) << why.toStdString();
        port = std::make_unique<LossyPort>(demo.port());
        rig = std::make_unique<ConsoleOnPort>(ui, QString(), 2); // CONTROL
        // The rig is built with an empty port name, so the port object and the port list have to
        // be in its configuration before start().
        rig->config().port = port.get();
        rig->config().fixedPorts = {QString::fromLatin1(sim::DemoLink::kPortName)};
        // No application loop runs here to report idle time, so the busy gate's idle handler is
        // called after each tick.
        rig->afterTick = [](Console& c) { c.polling().busyGate().Application_Idle(); };
        rig->start();
        console = &rig->console();
        // The tests look up units and modules in the model, so the system must have been read
        // before they start.
        ASSERT_TRUE(rig->tickUntilSteady());
    }
    void TearDown() override
    {
        // The order matters: the console holds a raw pointer to the lossy port, and that port
        // wraps the demo's port. Each user goes before the thing it uses.
        rig.reset();
        port.reset();
        demo.stop();
    }
    // The first mic input module: its unit ID and slot.
    bool firstMicModule(int& unitId, int& slot) const
    {
        // Slots 0 to 10 of each unit are tried, and a null module is passed over. On false the
        // outputs keep the caller's values.
        for (const VxbUnit& u : console->model().vxbs.units)
            for (int s = 0; s < 11; ++s)
                if (const Module* m = u.VxbMod(s); m && m->type == ModType::MicIn) {
                    unitId = u.id;
                    slot = s;
                    return true;
                }
        return false;
    }
    // Reads the model, not the unit. Each channel has one bit, so for channel 2 the mask is
    // shifted right by two and its lowest bit kept. The unit and the module must exist, as both
    // are dereferenced unchecked.
    bool phantomOn(int unitId, int slot, int ch) const
    {
        const Module* m = console->model().unitById(uint8_t(unitId))->VxbMod(slot);
        return (m->ptm_emp_pow_bxt >> ch) & 1u;
    }
    QString lastLine() const { return ui.statusTexts.isEmpty() ? QString() : ui.statusTexts.back().text; }

    RecordingUiPort ui;
    sim::DemoLink demo;
    std::unique_ptr<LossyPort> port;
    std::unique_ptr<ConsoleOnPort> rig;
    // Owned by rig, so it must not be used after rig.reset().
    Console* console = nullptr;
};

TEST_F(WriteReadBackOnLine, ALostAnswerIsReadBackBeforeAnythingElseAndTellsWhatTheUnitHolds)
{
    int unitId = -1, slot = -1;
    ASSERT_TRUE(firstMicModule(unitId, slot));
    struct Case {
        const char* what;
        bool requestLost; // the unit never saw the change
        bool madeExpected;
    };
    const Case cases[] = {
        {"answer lost, change made", false, true},
        {"request lost, change not made", true, false},
    };
    // The cases build on each other. If phantom power starts off, the first case turns it on, and
    // the second asks for off but must find it still on. That is why `before` is read anew each
    // time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool before = phantomOn(unitId, slot, 0);
        // Drops the codes of earlier polling, so that sent[0] is the first command of the write
        // itself.
        port->clearCodes();
        ui.statusTexts.clear();
        port->loseNextAnswerTo(cmd::SetPhantom, c.requestLost);
        // A direct call, not a tick: the write and its read-back are both over when it returns,
        // and no polling tick of the test comes between them.
        const int rc = console->micParams().ContMicParamMod(8, unitId, slot, 0);

        const std::vector<uint8_t> sent = port->codes();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[0], cmd::SetPhantom) << "the write is sent once";
        EXPECT_EQ(sent[1], cmd::RdSlotStatus) << "the read-back comes first";
        EXPECT_EQ(phantomOn(unitId, slot, 0), c.madeExpected ? !before : before) << "the model holds the unit's value";
        // Other lines may follow the message, so all status texts since the clear are searched,
        // not just the last.
        bool told = false;
        for (const LogLine& l : ui.statusTexts)
            told = told || l.text.contains(c.madeExpected ? QStringLiteral("read back, the change was made")
                                                          : QStringLiteral("read back, the change was not made"));
        EXPECT_TRUE(told) << lastLine().toStdString();
        if (c.madeExpected) {
            EXPECT_EQ(rc, 1) << "the unit did make it";
        }
        else
            EXPECT_EQ(rc, -12);
    }
}

TEST_F(WriteReadBackOnLine, AUnitNameWhoseAnswerWasLostIsReadBack)
{
    VxbUnit& u = console->model().vxbs.units[0];
    const QString old = u.name;
    // nameT holds the typed name and name the one the unit is known to have. Since u refers to the
    // unit inside the model, the checks see what the read-back stored there.
    u.nameT = QStringLiteral("Stage left");
    port->loseNextAnswerTo(cmd::WrUnitName, false);
    bool chg = false;
    EXPECT_EQ(console->names().ExecuteChangeUnitName(1u, chg), 1);
    EXPECT_TRUE(chg);
    EXPECT_EQ(u.name, QStringLiteral("Stage left"));

    // Now the request is lost too, so the unit still holds the name from the first half, and the
    // read-back must bring up that one.
    u.nameT = QStringLiteral("Never sent");
    port->loseNextAnswerTo(cmd::WrUnitName, true);
    EXPECT_EQ(console->names().ExecuteChangeUnitName(1u, chg), -12);
    EXPECT_EQ(u.name, QStringLiteral("Stage left")) << "the unit's name, read back";
    EXPECT_EQ(u.nameT, QStringLiteral("Never sent")) << "the typed name stays pending";
    (void)old;
}

} // namespace
} // namespace cvm::test
