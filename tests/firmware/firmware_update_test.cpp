// The update's step machine against a scripted unit.

#include "firmware_fixture.h"

using namespace cvm;
using namespace cvm::test;

namespace {

using FirmwareSteps = FirmwareFixture;

// Drives FirmwareUpdate from opening to its end against a scripted unit, on a clock the tests
// advance themselves. A typical test opens the window, ticks once and presses start. It then
// repeats one round: play the polling cycle by moving sysSts from Steady to Update, tick the
// update, let the unit answer, and advance the clock by the interval the update asks for.
// keepUnits decides which units the model holds. A successful run rests at step 11 with the window
// still open, and a second press of start closes it.
void keepUnits(SystemModel& model, std::initializer_list<uint8_t> ids)
{
    model.vxbs.Clear();
    for (uint8_t id : ids)
        model.vxbs.Add("VXB-64", id);
    // The index by unit id is separate from the list, so it is rebuilt after the last Add.
    model.RebuildIdxOfUid();
}

// Runs whole updates for firmware and FPGA, with one unit and with three. Both kinds begin with
// dbg and rc; firmware then uses us and ua, the FPGA program uh and up. Success needs the complete
// answer, and the polling timer is restarted only when the window closes.
TEST_F(FirmwareSteps, UpdatesSucceedOnlyWithTheWholeAnswer)
{
    struct Case {
        bool firmware;
        std::vector<uint8_t> ids;
        QString unitText;
        QStringList commands;
        QStringList messages; // in the dialogue's log, in order
    };
    const Case cases[] = {
        {true, {0}, "01", {"dbg", "rc", "us", "ua"}, {"FU6: Unit ID=1\r\n", "FU9...", "FU13FU19"}},
        {false, {0}, "01", {"dbg", "rc", "uh", "up"}, {"FU6: Unit ID=1\r\n", "FU9...", "FU13FU20"}},
        {true,
         {2, 0, 1},
         "030102",
         {"dbg", "rc", "us", "ua"},
         {"FU6: Unit ID=3 FU8: Unit ID=1, 2", "FU10: Unit ID=1", "FU10: Unit ID=2", "FU11...", "FU13FU17"}},
        {false, {2, 0, 1}, "030102", {"dbg", "rc", "uh", "up"}, {"FU10: Unit ID=2", "FU11...", "FU13FU18"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitText.toStdString() + (c.firmware ? " firmware" : " FPGA"));
        ConsoleState st;
        st.mode = 2;
        st.sysSts = PollState::Steady;
        SystemModel m;
        keepUnits(m, {});
        for (uint8_t id : c.ids)
            m.vxbs.Add("VXB-64", id);
        m.RebuildIdxOfUid();
        // The first id of the row is the connected unit: 2, 0, 1 therefore gives 030102.
        m.sysParams.PcConnectedUnit = c.ids.front();
        FirmwareTextInbox in;
        ScriptedUnit u(in);
        u.unitText = c.unitText;
        CountingFirmwareObserver h;
        RecordingUiPort ui2;
        int restarts = 0;
        // The steps the update went through, as the feed learns them (one note per change).
        std::vector<std::pair<uint8_t, FirmwareHandOff>> steps;
        FirmwareEnvironment e;
        e.restartPollingTimer = [&] { ++restarts; };
        // The callback needs the update, which is built from the environment holding that
        // callback. The pointer breaks the circle and must be set before the first state change is
        // reported.
        FirmwareUpdate* self = nullptr;
        // 255 stands for a closed window, so that closing shows up as a step of its own after 11.
        e.stateChanged = [&] { steps.emplace_back(self->isOpen() ? self->fudSts() : uint8_t(255), st.firmUp); };
        FirmwareUpdate fw(st, m, u, ui2, texts, clock, in, h, e, cfg);
        self = &fw;
        const QString path = writeProgram(c.firmware, 40, c.firmware ? "a.mot" : "a.mcs");
        // writeProgram records the size in the fixture's unit, so this local unit gets it only
        // after the file is written.
        u.fileSize = unit.fileSize;
        fw.setNewFirmPath(path);
        fw.OpenFirmwareUpdateForm_wUidStr(false, c.firmware);
        EXPECT_EQ(fw.unitText(), c.unitText);
        fw.tick();
        fw.pressStart();
        // The limit of 60 rounds keeps a hanging update from hanging the test; the step check
        // after the loop then reports where it stopped.
        for (int t = 0; t < 60 && fw.fudSts() != 11 && fw.isOpen(); ++t) {
            // Plays the part of the polling cycle: once the update asks for the port with Start,
            // polling gives way by going to Update.
            if (st.firmUp == FirmwareHandOff::Start && st.sysSts == PollState::Steady)
                st.sysSts = PollState::Update;
            fw.tick();
            u.step();
            clock.advance(fw.interval());
        }
        ASSERT_EQ(fw.fudSts(), 11) << fw.errorText().toStdString();
        EXPECT_EQ(u.sent, c.commands);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The unit must have received the file byte for byte, with no change to line ends.
        EXPECT_EQ(u.received, f.readAll());
        EXPECT_EQ(st.sysSts, PollState::UpdateProgress);
        qsizetype at = 0;
        for (const QString& msg : c.messages) {
            const qsizetype found = fw.logText().indexOf(msg, at);
            EXPECT_GE(found, 0) << msg.toStdString() << " in " << fw.logText().toStdString();
            // A message that is not found gives -1; keeping the larger position lets the remaining
            // messages still be searched from the last good place.
            at = std::max(at, found);
        }
        EXPECT_EQ(fw.startText(), "FU16");
        EXPECT_TRUE(fw.startEnabled());
        // The port is still held at step 11, so polling must not have been restarted yet.
        EXPECT_EQ(restarts, 0);
        // At step 11 the start button carries the text FU16 and closes the window instead of
        // starting anything.
        fw.pressStart();
        EXPECT_FALSE(fw.isOpen());
        EXPECT_EQ(fw.outcome(), FirmwareOutcome::Finished);
        EXPECT_EQ(h.endings, std::vector{FirmwareOutcome::Finished}) << "the end is reported once";
        EXPECT_EQ(st.firmUp, FirmwareHandOff::Finished);
        EXPECT_EQ(st.firmUpFpga, !c.firmware);
        EXPECT_EQ(restarts, 1);
        ASSERT_GE(steps.size(), 3u);
        EXPECT_EQ(steps.back(), std::make_pair(uint8_t(255), FirmwareHandOff::Finished)) << "closed";
        EXPECT_EQ(steps[steps.size() - 2].first, 11) << "finished";
        // Neighbouring notes must differ in the step or in the hand-off, so the feed is not told
        // twice about the same state.
        for (size_t i = 1; i < steps.size(); ++i)
            EXPECT_NE(steps[i], steps[i - 1]) << "a note without a change at " << i;
        EXPECT_TRUE(ui2.warnings.isEmpty());
        EXPECT_TRUE(h.lines.contains(c.firmware ? "Error code : OK" : "programming was completed."));
    }
}

// The percentage is the finished units over all units, rounded down: 1 of 3 gives 33 and 2 of 3
// gives 66.
TEST_F(FirmwareSteps, ProgressLabelsCountTheUnits)
{
    model.sysParams.PcConnectedUnit = 2;
    unit.unitText = "030102";
    startNormally(true, writeProgram(true, 4));
    runTicks(60);
    ASSERT_EQ(update.fudSts(), 11);
    QStringList labels;
    // Progress also carries byte counts; the ending picks out the unit labels.
    for (const auto& [value, label] : observer.progress)
        if (label.endsWith(" Unit"))
            labels << QString("%1 %2").arg(label).arg(value);
    EXPECT_EQ(labels, (QStringList{"1 / 3 Unit 33", "2 / 3 Unit 66", "3 / 3 Unit 100"}));
}

// A block holds 32 bytes, so 100 bytes make three full blocks and a last one of 4.
TEST_F(FirmwareSteps, AHundredByteFileGoesOutInFourBlocks)
{
    keepUnits(model, {0});
    const QString path = writeProgram(true, 2);
    ASSERT_EQ(unit.fileSize, 100);
    startNormally(true, path);
    runTicks(60);
    ASSERT_EQ(update.fudSts(), 11) << update.errorText().toStdString();
    EXPECT_EQ(unit.blocks, (std::vector<int>{32, 32, 32, 4}));
    std::vector<std::pair<int, QString>> bytes;
    for (const auto& p : observer.progress)
        if (p.second.contains("Byte"))
            bytes.push_back(p);
    ASSERT_EQ(bytes.size(), 4u);
    // The value and the label count different things: 25 is one block of four, while 32 % is 32
    // bytes of 100.
    EXPECT_EQ(bytes[0], (std::pair<int, QString>{25, "32 Byte ( 32 % )"}));
    EXPECT_EQ(bytes[3], (std::pair<int, QString>{100, "100 Byte ( 100 % )"}));
}

// One tick may write at most maxBlocksPerPump blocks, so a long file is spread over many ticks
// instead of blocking the caller until it is through.
TEST_F(FirmwareSteps, TheTransferIsPacedByTicks)
{
    keepUnits(model, {0});
    startNormally(true, writeProgram(true, 500)); // 22 kB, about 690 blocks
    int ticksWhileSending = 0;
    for (int t = 0; t < 200 && update.fudSts() != 11 && update.isOpen(); ++t) {
        if (state.firmUp == FirmwareHandOff::Start && state.sysSts == PollState::Steady)
            state.sysSts = PollState::Update;
        // The unit's block list grows over the whole run, so the blocks of this tick are the
        // difference in its size.
        const size_t before = unit.blocks.size();
        update.tick();
        EXPECT_LE(unit.blocks.size() - before, size_t(cfg.maxBlocksPerPump));
        if (update.sending()) {
            ++ticksWhileSending;
            EXPECT_EQ(update.interval(), cfg.sendIntervalMs);
        }
        unit.step();
        clock.advance(update.interval());
    }
    EXPECT_EQ(update.fudSts(), 11) << update.errorText().toStdString();
    EXPECT_GE(ticksWhileSending, 10);
    // A transfer that is running cannot be cancelled.
}

// Each row breaks one point of the dialogue and names the error it must end in. Silence or an rc
// answer that stays wrong ends in Timeout, text that departs from the expected answer in
// UnexpectedAnswer, and a correct answer that stops half-way in Stalled. However it fails, the end
// is reported once, the timer is restarted once and the user sees one warning.
TEST_F(FirmwareSteps, EveryFailureIsReportedAsOne)
{
    struct Case {
        const char* what;
        std::function<void(ScriptedUnit&)> arrange;
        FirmwareError error;
        // Upper limit of rounds, larger for failures that come late in the dialogue; the update
        // must have closed itself by then.
        int maxTicks;
    };
    const Case cases[] = {
        {"dbg unanswered", [](ScriptedUnit& u) { u.failing["dbg"] = -12; }, FirmwareError::CommandFailed, 10},
        {"rc never right", [](ScriptedUnit& u) { u.answers["rc"] = {"rc\r\n0000 0001\r\n"}; }, FirmwareError::Timeout,
         40},
        {"us answered wrongly", [](ScriptedUnit& u) { u.answers["us"] = {"us\r\nplease send something else\r\n"}; },
         FirmwareError::UnexpectedAnswer, 40},
        {"us unanswered", [](ScriptedUnit& u) { u.answers["us"] = {}; }, FirmwareError::Timeout, 40},
        {"write error", [](ScriptedUnit& u) { u.failWriteAtBlock = 2; }, FirmwareError::WriteFailed, 40},
        {"file refused", [](ScriptedUnit& u) { u.loadedAnswer = "\r\nloading file was failed.\r\n"; },
         FirmwareError::UnexpectedAnswer, 40},
        {"stall half-way", [](ScriptedUnit& u) { u.answers["ua"] = {"ua\r\nstart to upd"}; }, FirmwareError::Stalled,
         60},
        {"unit reports an error",
         [](ScriptedUnit& u) { u.answers["ua"] = {"ua\r\nstart to update rom.\r\n\r\nError code : NG\r\n"}; },
         FirmwareError::UnexpectedAnswer, 60},
        {"ua unanswered", [](ScriptedUnit& u) { u.failing["ua"] = -12; }, FirmwareError::CommandFailed, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keepUnits(model, {0});
        ConsoleState st;
        st.mode = 1;
        st.sysSts = PollState::Steady;
        FirmwareTextInbox in;
        ScriptedUnit u(in);
        c.arrange(u);
        CountingFirmwareObserver h;
        RecordingUiPort ui2;
        int restarts = 0;
        FirmwareEnvironment e;
        e.restartPollingTimer = [&] { ++restarts; };
        FirmwareUpdate fw(st, model, u, ui2, texts, clock, in, h, e, cfg);
        fw.setNewFirmPath(writeProgram(true, 8));
        // Copied after writeProgram, which sets the size on the fixture's unit.
        u.fileSize = unit.fileSize;
        fw.OpenFirmwareUpdateForm_wUidStr(false, true);
        fw.tick();
        fw.pressStart();
        for (int t = 0; t < c.maxTicks && fw.isOpen(); ++t) {
            if (st.firmUp == FirmwareHandOff::Start && st.sysSts == PollState::Steady)
                st.sysSts = PollState::Update;
            fw.tick();
            u.step();
            clock.advance(fw.interval());
        }
        EXPECT_FALSE(fw.isOpen()) << "step " << int(fw.fudSts());
        EXPECT_EQ(fw.outcome(), FirmwareOutcome::Failed);
        EXPECT_EQ(h.endings, std::vector{FirmwareOutcome::Failed});
        EXPECT_EQ(fw.error(), c.error) << fw.errorText().toStdString();
        // The hand-off is Finished after a failure too, so firmUpFailed is what tells the two ends
        // apart.
        EXPECT_EQ(st.firmUp, FirmwareHandOff::Finished);
        EXPECT_TRUE(st.firmUpFailed) << "the polling cycle must not log the update as finished";
        EXPECT_EQ(restarts, 1);
        ASSERT_EQ(ui2.warnings.size(), 1);
        EXPECT_EQ(ui2.warnings[0].message, "The update of the firmware failed.");
        EXPECT_EQ(ui2.warnings[0].icon, DialogIcon::Error);
        EXPECT_EQ(ui2.log.back().colour, "OrangeRed");
        // The warning shows the plain sentence, while the log line goes on with details in
        // brackets.
        EXPECT_TRUE(ui2.log.back().text.startsWith("The update of the firmware failed.[ "));
        EXPECT_FALSE(fw.logText().contains("FU13")) << "never reported as completed";
        if (c.error == FirmwareError::WriteFailed) {
            // Two blocks are on record, so nothing more goes out after the write error.
            EXPECT_EQ(u.blocks.size(), 2u);
        }
    }
}

// The file is checked before the first command, so a bad one leaves the unit untouched: no command
// and no block. In the first row the record's bytes add up to 0x8B, whose complement 0x74 would be
// the right checksum instead of 00. The second row has that 74 but lacks the closing S9 record.
TEST_F(FirmwareSteps, ABadFileIsRefusedBeforeAnythingIsSent)
{
    keepUnits(model, {0});
    struct Case {
        const char* what;
        QString path;
        FirmwareError error;
    };
    const Case cases[] = {
        {"checksum", writeFile("bad.mot", "S1130000000102030405060708090A0B0C0D0E0F00\r\nS9030000FC\r\n"),
         FirmwareError::FileInvalid},
        {"no end record", writeFile("open.mot", "S1130000000102030405060708090A0B0C0D0E0F74\r\n"),
         FirmwareError::FileInvalid},
        {"Intel HEX for a firmware",
         writeFile("hex.mot", ":10010000214601360121470136007EFE09D2190140\r\n:00000001FF\r\n"),
         FirmwareError::FileInvalid},
        {"unreadable", dir.filePath("missing.mot"), FirmwareError::FileUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleState st;
        st.mode = 1;
        st.sysSts = PollState::Steady;
        FirmwareTextInbox in;
        ScriptedUnit u(in);
        CountingFirmwareObserver h;
        RecordingUiPort ui2;
        // The empty environment shows that an update must also be able to end without callbacks.
        FirmwareUpdate fw(st, model, u, ui2, texts, clock, in, h, {}, cfg);
        fw.setNewFirmPath(c.path);
        fw.OpenFirmwareUpdateForm_wUidStr(false, true);
        fw.tick();
        fw.pressStart();
        // Polling gives way at once, so the file is the only thing left that can stop the update.
        st.sysSts = PollState::Update;
        for (int t = 0; t < 5 && fw.isOpen(); ++t)
            fw.tick();
        EXPECT_TRUE(u.sent.isEmpty());
        EXPECT_TRUE(u.blocks.empty());
        EXPECT_EQ(fw.outcome(), FirmwareOutcome::Failed);
        EXPECT_EQ(fw.error(), c.error) << fw.errorText().toStdString();
        EXPECT_EQ(st.firmUp, FirmwareHandOff::Finished);
    }
}

// With true as the first argument, opening asks the user for the file, using FU3 as the filter. A
// name without the expected code raises question FU15, and No cancels the update before anything
// is sent. The hand-off then goes back to None instead of Finished.
TEST_F(FirmwareSteps, AFileWithoutTheProgramCodeNeedsAYes)
{
    keepUnits(model, {0});
    ui.chosen = writeProgram(true, 2, "other.mot");
    ui.answers.push_back(DialogResult::No);
    update.OpenFirmwareUpdateForm_wUidStr(true, true);
    update.tick();
    update.pressStart();
    runTicks(5);
    EXPECT_EQ(ui.filters, QStringList{"FU3"});
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_EQ(ui.warnings[0].message, "FU15");
    EXPECT_EQ(update.outcome(), FirmwareOutcome::Cancelled);
    EXPECT_EQ(observer.endings, std::vector{FirmwareOutcome::Cancelled});
    EXPECT_EQ(state.firmUp, FirmwareHandOff::None);
    EXPECT_EQ(timerRestarts, 1);
    EXPECT_EQ(ui.log.back().text, "VXB firmware update cancelled");
    EXPECT_TRUE(unit.sent.isEmpty());

    // A name with the code goes on without a question; MRX systems have a code of their own.
    ui.chosen = writeProgram(true, 2, "cvm_vxb64_v363.mot");
    // The same update object is opened a second time, so the console is first put back to steady
    // polling with no hand-off pending.
    state.firmUp = FirmwareHandOff::None;
    state.sysSts = PollState::Steady;
    update.OpenFirmwareUpdateForm_wUidStr(true, true);
    update.tick();
    update.pressStart();
    runTicks(60);
    EXPECT_EQ(update.fudSts(), 11);
    // Still the one warning from the first run: the second file raised no question.
    EXPECT_EQ(ui.warnings.size(), 1);
}

// A file this long takes many ticks, so the loop can stop in the middle of the transfer. There
// requestClose must return false and leave the window open, while forceClose closes it regardless.
TEST_F(FirmwareSteps, CloseIsRefusedWhileTheTransferRuns)
{
    keepUnits(model, {0});
    update.OpenFirmwareUpdateForm_wUidStr(false, true);
    EXPECT_EQ(ui.log.front().text, "VXB firmware update window opened");
    update.setNewFirmPath(writeProgram(true, 300));
    update.tick();
    update.pressStart();
    // isOpen is part of the condition so that an update failing on the way ends the loop.
    while (update.isOpen() && !update.sending()) {
        if (state.sysSts == PollState::Steady)
            state.sysSts = PollState::Update;
        update.tick();
        clock.advance(update.interval());
    }
    EXPECT_FALSE(update.requestClose());
    EXPECT_TRUE(update.isOpen());
    update.forceClose();
    EXPECT_FALSE(update.isOpen());
}

// The text table holds the wording for the VXB firmware only. For the FPGA program the update
// replaces the wording and the file type, *.mot becoming *.mcs, and a major version of 1 in
// model.mrx turns VXB into MRX.
TEST_F(FirmwareSteps, FpgaWindowTextsAreReplaced)
{
    texts.set(MsgTable::FirmwareUpdateTexts, 3, "Files of the firmware (*.mot)");
    texts.set(MsgTable::FirmwareUpdateTexts, 1, "Update the VXB firmware");
    model.mrx.SverMaj = 1;
    update.OpenFirmwareUpdateForm_wUidStr(false, false);
    EXPECT_EQ(update.title(), "Corvane MANAGER V2 - Main FPGA Program Update");
    EXPECT_EQ(update.updateText(3), "Files of the main FPGA program (*.mcs)");
    EXPECT_EQ(update.updateText(1), "Update the MRX main FPGA program");
    EXPECT_EQ(ui.log.back().text, "MRX main FPGA program update window opened");
}

// In recovery the unit list comes from the unit's monunits answer instead of the model, and no dbg
// is sent. The status ends in RecoveryProgress where a normal update has UpdateProgress.
TEST_F(FirmwareSteps, RecoveryReadsTheUnitListFromTheUnit)
{
    state.sysSts = PollState::RecoveryReady;
    // The list is scripted as a second piece after the echo. The echo alone is no valid list, so
    // the update has to wait for the rest before judging it.
    unit.answers["monunits"] = {"monunits\r\n", "3:1 2\r\n"};
    unit.unitText = "030102";
    update.setNewFirmPath(writeProgram(true, 4));
    update.openRecovery();
    update.tick();
    ASSERT_TRUE(update.startEnabled());
    EXPECT_EQ(update.fudSts(), 1);
    update.pressStart();
    EXPECT_FALSE(updDenied);
    runTicks(60);
    ASSERT_EQ(update.fudSts(), 11) << update.errorText().toStdString();
    EXPECT_EQ(unit.sent, (QStringList{"rc", "monunits", "us", "ua"}));
    EXPECT_EQ(update.unitText(), "030102");
    EXPECT_EQ(update.unitCount(), 3);
    EXPECT_EQ(state.sysSts, PollState::RecoveryProgress);
}

// A list that cannot be read stops the update right after monunits; without knowing the units
// there is no expected answer to compare with, and no file is sent.
TEST_F(FirmwareSteps, RecoveryFailsOnAMalformedUnitList)
{
    state.sysSts = PollState::RecoveryReady;
    unit.answers["monunits"] = {"monunits\r\n3:x\r\n"};
    update.setNewFirmPath(writeProgram(true, 4));
    update.openRecovery();
    update.tick();
    update.pressStart();
    runTicks(20);
    EXPECT_EQ(update.outcome(), FirmwareOutcome::Failed);
    EXPECT_EQ(update.error(), FirmwareError::UnitList);
    EXPECT_EQ(unit.sent, (QStringList{"rc", "monunits"}));
}

// Closing before start counts as a cancel and returns the console to where it came from. Normal
// polling is left with None, recovery with SearchAgain, and only recovery sets the update-denied
// flag.
TEST_F(FirmwareSteps, CancelBeforeTheStartHandsThePortBack)
{
    struct Case {
        PollState sysSts;
        FirmwareHandOff firmUp;
        bool denied;
    };
    for (const Case c : {Case{PollState::Steady, FirmwareHandOff::None, true},
                         Case{PollState::RecoveryReady, FirmwareHandOff::SearchAgain, true}}) {
        ConsoleState st;
        st.mode = 1;
        st.sysSts = c.sysSts;
        bool denied = false;
        FirmwareEnvironment e;
        e.setUpdDenied = [&](bool on) { denied = on; };
        FirmwareUpdate fw(st, model, unit, ui, texts, clock, inbox, observer, e, cfg);
        if (c.sysSts == PollState::RecoveryReady)
            fw.openRecovery();
        else
            fw.OpenFirmwareUpdateForm_wUidStr(false, true);
        fw.tick();
        EXPECT_TRUE(fw.requestClose());
        EXPECT_EQ(st.firmUp, c.firmUp);
        EXPECT_EQ(fw.outcome(), FirmwareOutcome::Cancelled);
        EXPECT_EQ(denied, c.sysSts == PollState::RecoveryReady);
    }
}

} // namespace

namespace {

using FirmwareMenus = cvm::test::FirmwareFixture;

// Outside steady polling the entry returns false without asking. In steady polling the FPGA entry
// first asks the question from the warnings table, and No leaves the window closed.
TEST_F(FirmwareMenus, EntriesWorkInSteadyPollingOnly)
{
    texts.set(cvm::MsgTable::WarMsgs, 13, "Update the main FPGA program?");
    state.sysSts = PollState::ReadingSystem;
    EXPECT_FALSE(update.updateFirmware());
    state.sysSts = PollState::Steady;
    ui.answers.push_back(cvm::DialogResult::No);
    EXPECT_FALSE(update.updateFpga());
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_EQ(ui.warnings[0].message, "Update the main FPGA program?");
    EXPECT_FALSE(update.isOpen());
    ui.answers.push_back(cvm::DialogResult::Yes);
    // A path left from earlier must not be reused; the menu entry clears it.
    update.setNewFirmPath("kept.mcs");
    EXPECT_TRUE(update.updateFpga());
    EXPECT_FALSE(update.firmware());
    EXPECT_TRUE(update.newFirmPath().isEmpty()) << "the menu asks for the file";
}

} // namespace
