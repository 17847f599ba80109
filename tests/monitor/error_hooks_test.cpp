// The reporter over the real transaction engine and a scripted port: what goes on the wire and how the
// unit's answers come back as entries.
#include "monitor/error_hooks.h"

#include "base/clock.h"
#include "link/commands.h"
#include "link/link_engine.h"
#include "link/scripted_port.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "monitor/error_test_texts.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

using namespace cvm;

namespace {

// The engine, the commands and the reporter are the real classes; the serial port, the user
// interface and the clock are replaced.
class ErrorHooksTest : public ::testing::Test {
protected:
    ErrorHooksTest()
    {
        state.fV = ProtocolVariant::Firmware2;
        reporter = std::make_unique<ErrorReporter>(ui, texts, errorReporterHooks(commands, engine, model, state));
    }

    // The order of these members matters: the engine is built from port, ui, clock and texts, and
    // the commands from the engine, so each must be declared after what it uses.
    ScriptedPort port;
    test::RecordingUiPort ui;
    ManualClock clock;
    MessageTables texts = test::errorTestTexts();
    LinkEngine engine{port, ui, clock, texts};
    Commands commands{engine};
    SystemModel model;
    ConsoleState state;
    std::unique_ptr<ErrorReporter> reporter;
};

TEST_F(ErrorHooksTest, ReadsEntriesUntilNoneAndKeepsAShortOne)
{
    // A frame is data length, command, data and checksum, the low byte of the sum of all bytes
    // before it: 04 + 85 + 02 + 15 + 00 + 03 = A3. The first data byte tells how many entries are
    // pending.
    port.reply({0x04, 0x85, 0x02, 0x15, 0x00, 0x03, 0xA3}); // 2 pending: [21, 0, 3]
    port.reply({0x03, 0x85, 0x01, 0x15, 0x00, 0x9E});       // 1 pending: [21, 0] (d2 missing)
    port.reply({0x01, 0x85, 0x00, 0x86});                   // none pending
    PendingErrors p;
    EXPECT_EQ(reporter->RdAllErrDetails(p), 1);
    EXPECT_EQ(p.read, 2);
    EXPECT_TRUE(p.failed);
    EXPECT_EQ(p.lastFailing, test::bytes({21, 0}));
    ASSERT_FALSE(ui.log.isEmpty());
    EXPECT_EQ(ui.log.first().text, "Et: Err17: Unit 1 - Slot ?");
    // Three reads go out, as only the answer with 0 pending ends the loop. The request has no
    // data, so its checksum equals command 05.
    EXPECT_EQ(port.writes(), (std::vector<Bytes>(3, Bytes{0x00, 0x05, 0x05})));
}

TEST_F(ErrorHooksTest, ReadOneEntryAndNone)
{
    // The sum is 0x1B7 here, of which only B7 is sent.
    port.reply({0x05, 0x85, 0x01, 0x20, 0x01, 0xFF, 0x0C, 0xB7}); // [32, 1, 255, 12]
    port.reply({0x01, 0x85, 0x00, 0x86});
    int errNo = 0;
    bool refresh = false;
    EXPECT_EQ(reporter->RdErrDetails(errNo, refresh), 1);
    EXPECT_EQ(errNo, 33);
    EXPECT_EQ(ui.openedDialogs.last().supplement, "Unit 2 - Box C");
    EXPECT_EQ(reporter->RdErrDetails(errNo, refresh), 1);
    EXPECT_EQ(errNo, 255);
}

TEST_F(ErrorHooksTest, ErrorControlFramesByVariant)
{
    port.reply({0x00, 0x80, 0x80});
    port.reply({0x00, 0x80, 0x80});
    EXPECT_EQ(reporter->errorDialogOptionButton("E32-1-3-12-"), 1);
    state.fV = ProtocolVariant::Legacy;
    EXPECT_EQ(reporter->errorDialogOptionButton("E21-0-3-"), 1);
    // Box 12 goes out as 0x20, which is 12 + 20. The Legacy frame carries no data, so it names
    // neither unit nor slot.
    EXPECT_EQ(port.writes(), (std::vector<Bytes>{{0x02, 0x21, 0x01, 0x20, 0x44}, {0x00, 0x21, 0x21}}));
}

TEST_F(ErrorHooksTest, BlockingDialogSetsTheSharedErrorDialogBlocksFlag)
{
    reporter->ShowErrorDialog("m", "", "E7-");
    EXPECT_TRUE(state.errorDialogBlocks);
    reporter->CloseErrorDialogs();
    EXPECT_FALSE(state.errorDialogBlocks);
}

} // namespace
