/*
 * Checks the ErrorReporter, which reads error entries from a unit, logs them and shows them as
 * dialogs. Hooks replace the link: script supplies the answers to the status command, while sent,
 * clip, aborts and errorDialogBlocksCalls record what the reporter asks for. The recording user
 * interface keeps opened dialogs and log lines for comparison. Dialogs are known by their tag,
 * which decides whether they block polling and which option button they get, and from which the
 * option later reads its unit, slot or box. Opening and dialogClosed must be paired, because the
 * reporter keeps the list of open tags.
 */
#include "monitor/error_reporter.h"

#include "monitor/error_test_texts.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <deque>

using namespace cvm;
using cvm::test::bytes;

namespace {

// One scripted answer of the error-status command.
struct ErrRead {
    // 1 for an entry that was read; the negative values in these tests are link failures, except
    // -10 for nothing pending.
    int result;
    QByteArray entry;
};

class ErrorReporterTest : public ::testing::Test {
protected:
    ErrorReporterTest()
    {
        ErrorReporterHooks h;
        h.readErrSts = [this](QByteArray& entry, int& remaining) {
            ++reads;
            // Endless mode always reports one more entry, so the caller's own limit has to end the
            // loop.
            if (endless)
                return entry = bytes({3, 0}), remaining = 1, 1;
            // An empty script answers -10, which the reporter treats as "nothing pending" and not
            // as a failure.
            if (script.empty())
                return -10;
            ErrRead r = script.front();
            script.pop_front();
            entry = r.entry;
            remaining = static_cast<int>(script.size());
            return r.result;
        };
        // What goes on the wire: no data for the Legacy protocol, else unit and slot-or-box.
        h.sendErrorControl = [this](ProtocolVariant variant, quint8 unit, quint8 slotOrBox) {
            sent.append(variant == ProtocolVariant::Legacy ? QByteArray() : bytes({unit, slotOrBox}));
            return controlResult;
        };
        // Read at the time of the call, so a test can change fV between two actions.
        h.protocolVariant = [this] { return fV; };
        h.isMrx = [] { return false; };
        h.abortHangingTransaction = [this] { ++aborts; };
        h.showClipChannel = [this](int u, int s, int c) { clip = {u, s, c}; };
        h.setErrorDialogBlocks = [this](bool on) { errorDialogBlocksCalls.append(on); };
        reporter = std::make_unique<ErrorReporter>(ui, texts, h);
    }

    // Tags in the order of opening, including dialogs that have been closed since.
    QStringList openedTags() const
    {
        QStringList t;
        for (const ErrorDialogSpec& s : ui.openedDialogs)
            t << s.tag;
        return t;
    }

    MessageTables texts = test::errorTestTexts();
    test::RecordingUiPort ui;
    std::unique_ptr<ErrorReporter> reporter;
    std::deque<ErrRead> script;
    bool endless = false;
    int reads = 0;
    QList<QByteArray> sent;
    // The result of the control command; 1 is success, and a negative value stands for a failed
    // transaction.
    int controlResult = 1;
    ProtocolVariant fV = ProtocolVariant::Firmware2;
    int aborts = 0;
    // Stays at -1 as long as the clip hook has not been called.
    std::array<int, 3> clip{-1, -1, -1};
    QList<bool> errorDialogBlocksCalls;
};

TEST_F(ErrorReporterTest, EntryIsLoggedAndShown)
{
    // The return value is the passOn flag of the decoded entry: false for code 5, true below for a
    // box without a slot.
    EXPECT_FALSE(reporter->MakeErrMsgAndShowDialog(bytes({5, 0, 2})));
    ASSERT_EQ(ui.log.size(), 1);
    EXPECT_EQ(ui.log[0].text, "E5: Err5: Transmitting Unit 1 -> Receiving Unit 3");
    EXPECT_EQ(ui.log[0].mode, 0x11);
    EXPECT_EQ(ui.log[0].colour, "OrangeRed");
    ASSERT_EQ(ui.openedDialogs.size(), 1);
    const ErrorDialogSpec& d = ui.openedDialogs[0];
    EXPECT_EQ(d.tag, "E5-0-2-");
    // The dialog shows message and advice, then an empty line and the location, which is also kept
    // separately as the supplement.
    EXPECT_EQ(d.text, "E5: Err5\r\nAction: Adv5\r\n\r\nTransmitting Unit 1 -> Receiving Unit 3");
    EXPECT_EQ(d.kind, ErrorDialogKind::Error);
    EXPECT_FALSE(d.blocking);
    EXPECT_FALSE(d.optionVisible);

    EXPECT_TRUE(reporter->MakeErrMsgAndShowDialog(bytes({32, 1, 255, 12})));
    EXPECT_FALSE(ui.openedDialogs.last().blocking);
    EXPECT_EQ(ui.openedDialogs.last().supplement, "Unit 2 - Box C");
}

struct PolicyCase {
    QString tag;
    QString supplement;
    ErrorDialogKind kind;
    bool blocking;
    QString option; // "" = hidden
};

TEST_F(ErrorReporterTest, DialogPolicyByTag)
{
    // The tag alone sets the policy. E7, E21 and an E32 with a real slot block polling; an E32
    // with slot 255 does not, and has no Release button. E70 makes sure that E7 is not matched as
    // a mere prefix, and F134 that only F0, not every F tag, is a warning.
    const PolicyCase cases[] = {
        {"E7-", "", ErrorDialogKind::Error, true, ""},
        {"E21-0-3-", "Unit 1 - Slot D", ErrorDialogKind::Error, true, "Release"},
        {"E32-1-3-12-", "Unit 2 - Slot D - Box C", ErrorDialogKind::Error, true, "Release"},
        {"E32-1-255-12-", "Unit 2 - Box C", ErrorDialogKind::Error, false, ""},
        {"E5-0-2-", "x", ErrorDialogKind::Error, false, ""},
        {"E70-", "", ErrorDialogKind::Error, false, ""},
        {"S30", "", ErrorDialogKind::Error, false, ""},
        {"F134", "Unit 4 - UP", ErrorDialogKind::Error, false, ""},
        {"F0COM3", "", ErrorDialogKind::Warning, false, ""},
        {"W00-1-2-", "Unit1 - SlotB - Channel3", ErrorDialogKind::Warning, false, "Meter"},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.tag.toStdString());
        reporter->ShowErrorDialog("main", c.supplement, c.tag);
        ASSERT_FALSE(ui.openedDialogs.isEmpty());
        const ErrorDialogSpec& d = ui.openedDialogs.last();
        EXPECT_EQ(d.tag, c.tag);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.blocking, c.blocking);
        EXPECT_EQ(d.optionVisible, !c.option.isEmpty());
        EXPECT_EQ(d.optionText, c.option);
        // Each dialog is closed before the next row, so that the final check can show that every
        // blocking dialog was released again.
        reporter->dialogClosed(c.tag, ErrorDialogClose::Other);
    }
    EXPECT_FALSE(reporter->errorDialogBlocks());
}

TEST_F(ErrorReporterTest, SameTagIsBroughtToFrontNotOpenedAgain)
{
    reporter->ShowErrorDialog("Time-out", "", "S22");
    reporter->ShowErrorDialog("Time-out", "", "S22");
    EXPECT_EQ(openedTags(), QStringList{"S22"});
    EXPECT_EQ(ui.broughtToFront, QStringList{"S22"});
    // Closing forgets the tag, so the same message opens a new dialog next time. While it is open,
    // a repeat only brings it to the front.
    reporter->dialogClosed("S22", ErrorDialogClose::Ok);
    reporter->ShowErrorDialog("Time-out", "", "S22");
    EXPECT_EQ(openedTags(), (QStringList{"S22", "S22"}));
}

TEST_F(ErrorReporterTest, BlockingDialogsHoldPollingUntilTheLastCloses)
{
    reporter->ShowErrorDialog("a", "", "E7-");
    reporter->ShowErrorDialog("b", "Unit 1 - Slot A", "E21-0-0-");
    reporter->ShowErrorDialog("c", "", "S22");
    EXPECT_TRUE(reporter->errorDialogBlocks());
    // The hook is called on changes only: once when the first blocking dialog opens and once when
    // the last one closes. S22 does not block, so neither its opening nor its closing counts.
    EXPECT_EQ(errorDialogBlocksCalls, QList<bool>{true});
    reporter->dialogClosed("E7-", ErrorDialogClose::Ok);
    reporter->dialogClosed("S22", ErrorDialogClose::Ok);
    EXPECT_TRUE(reporter->errorDialogBlocks());
    reporter->dialogClosed("E21-0-0-", ErrorDialogClose::Other);
    EXPECT_FALSE(reporter->errorDialogBlocks());
    EXPECT_EQ(errorDialogBlocksCalls, (QList<bool>{true, false}));
    // A late report for a dialog that is gone changes nothing.
    reporter->dialogClosed("E7-", ErrorDialogClose::Ok);
    EXPECT_EQ(errorDialogBlocksCalls.size(), 2);
}

TEST_F(ErrorReporterTest, ModalDialogClosedFromInsideTheOpenCall)
{
    bool pollingStoppedWhileOpen = false;
    // A modal dialog can be closed before the open call returns. The reporter must therefore
    // register the tag and stop polling before it calls the user interface; otherwise dialogClosed
    // would find nothing to remove and polling would stay blocked.
    ui.onOpenErrorDialog = [&](const ErrorDialogSpec& spec) {
        pollingStoppedWhileOpen = reporter->errorDialogBlocks();
        reporter->dialogClosed(spec.tag, ErrorDialogClose::Ok);
    };
    reporter->MakeErrMsgAndShowDialog(bytes({7}));
    EXPECT_TRUE(pollingStoppedWhileOpen);
    EXPECT_FALSE(reporter->errorDialogBlocks());
    EXPECT_TRUE(reporter->openTags().isEmpty());
}

TEST_F(ErrorReporterTest, CloseErrorDialogsClosesOnlyUnitErrors)
{
    reporter->ShowErrorDialog("a", "", "E7-");
    reporter->ShowErrorDialog("b", "", "S22");
    reporter->ShowErrorDialog("c", "", "W00-0-1-");
    reporter->ShowErrorDialog("d", "x", "E5-0-1-");
    // Tags starting with E are unit errors and are closed; the S and W dialogs stay. Closing E7
    // this way also has to release the block on polling, as the last check shows.
    reporter->CloseErrorDialogs();
    EXPECT_EQ(ui.closedDialogs, (QStringList{"E5-0-1-", "E7-"}));
    EXPECT_EQ(reporter->openTags(), (QStringList{"S22", "W00-0-1-"}));
    EXPECT_FALSE(reporter->errorDialogBlocks());
}

TEST_F(ErrorReporterTest, TopMostSkipsTheE7Dialog)
{
    reporter->ShowErrorDialog("a", "", "E7-");
    reporter->ShowErrorDialog("b", "", "S22");
    // S22 is the only call recorded, although the E7 dialog is open too.
    reporter->SetErrDialogTopMost(false);
    ASSERT_EQ(ui.topMostCalls.size(), 1);
    EXPECT_EQ(ui.topMostCalls[0].first, "S22");
    EXPECT_FALSE(ui.topMostCalls[0].second);
}

TEST_F(ErrorReporterTest, CascadeStaysOnScreenAndRestartsWhenAllClosed)
{
    ui.screen = QSize(640, 330); // right limit 120, bottom limit 130
    reporter->setErrorDialogPos(QPoint(100, 100));
    for (int i = 0; i < 5; ++i)
        reporter->ShowErrorDialog("t", "", QStringLiteral("S%1").arg(i));
    QList<QPoint> pos;
    for (const ErrorDialogSpec& s : ui.openedDialogs)
        pos << s.position;
    // Each dialog moves 10 to the right and 10 down until it meets a limit. The fourth would be at
    // 130, 130, but x stops at 120; the fifth stops in both directions.
    EXPECT_EQ(pos, (QList<QPoint>{{100, 100}, {110, 110}, {120, 120}, {120, 130}, {120, 130}}));

    for (int i = 0; i < 5; ++i)
        reporter->dialogClosed(QStringLiteral("S%1").arg(i), ErrorDialogClose::Ok);
    // With all dialogs closed, the reported position starts a new cascade. The first dialog uses
    // it unchanged.
    reporter->dialogMoved(QPoint(300, 50));
    reporter->ShowErrorDialog("t", "", "S9");
    EXPECT_EQ(ui.openedDialogs.last().position, QPoint(300, 50));
}

TEST_F(ErrorReporterTest, OkOfTheHangingTransactionDialogAbortsIt)
{
    // The dialog is recognised by its text, which must begin with the message from the table; the
    // extra line after it does no harm. OK on a different message, such as the checksum error,
    // must not abort anything.
    reporter->ShowErrorDialog("Another transaction is running\r\nmore", "", "S21");
    reporter->ShowErrorDialog("Checksum error", "", "S13");
    reporter->dialogClosed("S13", ErrorDialogClose::Ok);
    EXPECT_EQ(aborts, 0);
    reporter->dialogClosed("S21", ErrorDialogClose::Ok);
    EXPECT_EQ(aborts, 1);

    // Without the table text nothing matches (an empty prefix would match every dialog).
    texts.set(MsgTable::portComErrMsgs, 4, QString());
    reporter->ShowErrorDialog("Checksum error", "", "S13");
    reporter->dialogClosed("S13", ErrorDialogClose::Ok);
    EXPECT_EQ(aborts, 1);
}

TEST_F(ErrorReporterTest, ReleaseModuleOption)
{
    fV = ProtocolVariant::Legacy;
    reporter->ShowErrorDialog("m", "Unit 1 - Slot D", "E21-0-3-");
    // Closing with Option runs the same action as errorDialogOptionButton and returns its result.
    EXPECT_EQ(reporter->dialogClosed("E21-0-3-", ErrorDialogClose::Option), 1);
    fV = ProtocolVariant::Firmware3;
    EXPECT_EQ(reporter->errorDialogOptionButton("E21-0-3-"), 1);
    // Legacy sends no data, as its command cannot name a module. The newer protocol sends unit 0
    // and slot 3, counted from 0, while the log shows 1 and D.
    EXPECT_EQ(sent, (QList<QByteArray>{QByteArray(), bytes({0, 3})}));
    ASSERT_EQ(ui.log.size(), 2);
    EXPECT_EQ(ui.log[0].text, "Module released: [ Unit Id: 1 ][ Slot: D ]");
    EXPECT_EQ(ui.log[0].colour, "Yellow");
    EXPECT_EQ(ui.log[0].mode, 0x11);
    EXPECT_FALSE(reporter->errorDialogBlocks());

    // A failed command hands its result to the caller and writes no "released" line, so the log
    // count stays at 2.
    controlResult = -20;
    EXPECT_EQ(reporter->errorDialogOptionButton("E21-0-3-"), -20);
    EXPECT_EQ(ui.log.size(), 2);
}

TEST_F(ErrorReporterTest, OptionsRefuseTagsOutsideTheSystem)
{
    // Valid numbers are units 0 to 15, slots 0 to 10 and boxes 0 to 15; each tag here goes one
    // past a limit, lacks a field or has a code without an option. All return 0 before anything is
    // sent.
    EXPECT_EQ(reporter->errorDialogOptionButton("E21-16-0-"), 0);
    EXPECT_EQ(reporter->errorDialogOptionButton("E21-0-11-"), 0);
    EXPECT_EQ(reporter->errorDialogOptionButton("E21-0-"), 0);
    EXPECT_EQ(reporter->errorDialogOptionButton("E32-1-3-16-"), 0);
    EXPECT_EQ(reporter->errorDialogOptionButton("E32-1-3-"), 0);
    EXPECT_EQ(reporter->errorDialogOptionButton("E5-0-1-"), 0);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(reporter->errorDialogOptionButton("W016-0-0-"), 0);
    EXPECT_EQ(clip, (std::array<int, 3>{-1, -1, -1}));
}

TEST_F(ErrorReporterTest, ClipWarningOptionShowsTheChannel)
{
    // The result is 0 on success too, as nothing goes on the wire; only the recorded channel tells
    // this call from a refused one.
    EXPECT_EQ(reporter->errorDialogOptionButton("W03-2-15-"), 0);
    EXPECT_EQ(clip, (std::array<int, 3>{3, 2, 15}));
}

TEST_F(ErrorReporterTest, ReleasedBoxHidesItsNextAbsenceReportOnce)
{
    // The slot byte 3 makes this a box in a slot, which has the Release option. Slot 255 below
    // means that the box is absent, which is what a release leads to.
    reporter->MakeErrMsgAndShowDialog(bytes({32, 1, 3, 12}));
    ASSERT_TRUE(ui.openedDialogs.last().optionVisible);
    EXPECT_EQ(reporter->dialogClosed("E32-1-3-12-", ErrorDialogClose::Option), 1);
    // Box 12 is sent as 32, which is 12 + 20, in the byte that carries the plain slot number when
    // a module is released.
    EXPECT_EQ(sent, QList<QByteArray>{bytes({1, 32})});
    EXPECT_EQ(ui.log.last().text, "Box released: [ Unit Id: 2 ][ Box: c ]");
    EXPECT_EQ(ui.log.last().colour, "Yellow");
    // The flag has one bit for each box of the unit, so box 12 sets 1 << 12. The next absence
    // report of this box clears the bit and opens no dialog; the one after that is shown again.
    EXPECT_EQ(reporter->boxRemovedFlag(1), 1 << 12);

    const int opened = static_cast<int>(ui.openedDialogs.size());
    reporter->MakeErrMsgAndShowDialog(bytes({32, 1, 255, 12}));
    EXPECT_EQ(ui.openedDialogs.size(), opened); // logged, not shown
    EXPECT_EQ(reporter->boxRemovedFlag(1), 0);
    reporter->dialogClosed("E32-1-255-12-", ErrorDialogClose::Ok); // nothing open: ignored
    reporter->MakeErrMsgAndShowDialog(bytes({32, 1, 255, 12}));
    EXPECT_EQ(ui.openedDialogs.size(), opened + 1);
}

TEST_F(ErrorReporterTest, VariantZeroReleasesTheBoxWithoutData)
{
    fV = ProtocolVariant::Legacy;
    EXPECT_EQ(reporter->errorDialogOptionButton("E32-1-3-12-"), 1);
    EXPECT_EQ(sent, QList<QByteArray>{QByteArray()});
    // The Legacy command does not say which box is meant, so no bit is set for a later absence
    // report.
    EXPECT_EQ(reporter->boxRemovedFlag(1), 0);
}

TEST_F(ErrorReporterTest, ReadOneEntry)
{
    int errNo = 0;
    bool refresh = true;
    // Nothing pending counts as success, with errNo 255 and refresh set back to false.
    EXPECT_EQ(reporter->RdErrDetails(errNo, refresh), 1); // nothing pending
    EXPECT_EQ(errNo, 255);
    EXPECT_FALSE(refresh);
    EXPECT_TRUE(ui.log.isEmpty());

    // errNo is the code, except that a box without a slot gives 33 instead of 32. The code 14
    // entry with d1 = 15 is the one that asks for a refresh; the entry after it must clear that
    // flag again.
    script = {{1, bytes({32, 1, 255, 12})}, {1, bytes({14, 15, 0, 3})}, {1, bytes({7})}, {-12, {}}};
    EXPECT_EQ(reporter->RdErrDetails(errNo, refresh), 1);
    EXPECT_EQ(errNo, 33);
    EXPECT_EQ(reporter->RdErrDetails(errNo, refresh), 1);
    EXPECT_EQ(errNo, 14);
    EXPECT_TRUE(refresh);
    EXPECT_EQ(reporter->RdErrDetails(errNo, refresh), 1);
    EXPECT_EQ(errNo, 7);
    EXPECT_FALSE(refresh);
    EXPECT_EQ(ui.log.size(), 3);
    EXPECT_EQ(reporter->RdErrDetails(errNo, refresh), -12);
    EXPECT_EQ(errNo, 255);
    EXPECT_EQ(ui.log.size(), 3); // the link reports its own failures
}

TEST_F(ErrorReporterTest, ReadAllGoesOnPastADamagedEntry)
{
    // The second entry lacks its slot byte. Reading must go on, since the entries behind it would
    // otherwise stay pending in the unit.
    script = {{1, bytes({2, 0, 0, 0, 0})}, {1, bytes({21, 0})}, {1, bytes({15, 0, 1, 2})}, {1, bytes({8, 1})}};
    PendingErrors p;
    EXPECT_EQ(reporter->RdAllErrDetails(p), 1);
    EXPECT_EQ(p.read, 4);
    EXPECT_TRUE(p.failed);
    EXPECT_FALSE(p.bounded);
    EXPECT_EQ(p.lastFailing, bytes({21, 0}));
    QStringList lines;
    for (const auto& l : ui.log)
        lines << l.text;
    // The damaged entry is logged when it is met and reported once more at the end, this time with
    // a dialog. That is why its tag comes after E15 below, although it was read first. Codes 2 and
    // 8 are read without a log line.
    EXPECT_EQ(lines, (QStringList{"Et: Err17: Unit 1 - Slot ?", "Ef: Err15: Unit 1 - Slot B - Ch 3",
                                  "Et: Err17: Unit 1 - Slot ?"}));
    EXPECT_EQ(openedTags(), (QStringList{"E15-0-1-2-", "E21-0-"}));
}

TEST_F(ErrorReporterTest, ReadAllPassesIgnoredEntriesAndStopsAtTheBound)
{
    // These three entries are complete and of kinds that reading all passes over, so the log stays
    // empty and nothing counts as failed.
    script = {{1, bytes({3, 0})}, {1, bytes({32, 0, 255, 1})}, {1, bytes({13, 0, 1})}};
    PendingErrors p;
    EXPECT_EQ(reporter->RdAllErrDetails(p), 1);
    EXPECT_FALSE(p.failed);
    EXPECT_TRUE(ui.log.isEmpty());

    endless = true;
    // Starts the count again, because the reads above were counted too.
    reads = 0;
    EXPECT_EQ(reporter->RdAllErrDetails(p), 1);
    // A unit that always claims another entry would keep the loop running, so it stops at
    // kMaxPendingReads. This is still a success, with bounded set to tell the caller.
    EXPECT_TRUE(p.bounded);
    EXPECT_EQ(reads, ErrorReporter::kMaxPendingReads);

    endless = false;
    script = {{1, bytes({7})}, {-20, {}}};
    // A link failure ends the loop at once and its result is returned, unlike a damaged entry.
    EXPECT_EQ(reporter->RdAllErrDetails(p), -20);
}

TEST(DecodeUSCh, NumbersLimitsAndMalformedTags)
{
    struct Case {
        // start is the index of the first digit, 4 after "E21-" and 2 after "W0". limit is the
        // number of fields to leave out, so at most 3 - limit numbers are read.
        QString tag;
        int start;
        int limit;
        int count;
        int unit, slot, ch;
    };
    // A number counts only with its closing dash, so "E21-0-3" yields one value. An empty field, a
    // letter or the four digits of 1000 end the decoding, and a start outside the tag reads
    // nothing.
    const Case cases[] = {
        {"W03-2-15-", 2, 0, 3, 3, 2, 15},      {"E21-0-3-", 4, 1, 2, 0, 3, -1}, {"E32-1-255-12-", 4, 0, 3, 1, 255, 12},
        {"E32-1-255-12-", 4, 2, 1, 1, -1, -1}, {"E21-0-3", 4, 1, 1, 0, -1, -1}, {"E21-1000-3-", 4, 1, 0, -1, -1, -1},
        {"E21--3-", 4, 1, 0, -1, -1, -1},      {"E21-x-", 4, 0, 0, -1, -1, -1}, {"W0", 2, 0, 0, -1, -1, -1},
        {"W01-", 9, 0, 0, -1, -1, -1},         {"W01-", -3, 0, 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.toStdString() + " @" + std::to_string(c.start));
        // Starting at 9 shows that fields which were not read are really set to -1 and not left
        // alone.
        int u = 9, s = 9, ch = 9;
        EXPECT_EQ(ErrorReporter::DecodeUSCh(c.tag, c.start, u, s, ch, c.limit), c.count);
        EXPECT_EQ(u, c.unit);
        EXPECT_EQ(s, c.slot);
        EXPECT_EQ(ch, c.ch);
    }
}

TEST(ErrorDialogLayout, LabelLines)
{
    // The second argument tells how many rows a text line takes once it is wrapped to the label
    // width.
    const auto one = [](const QString&) { return 1; };
    EXPECT_EQ(ErrorReporter::dialogLabelLines("a", one), 3); // at least three
    EXPECT_EQ(ErrorReporter::dialogLabelLines("a\r\nb\r\n\r\nc\r\nd", one), 5);
    // Empty supplement: the last empty line after the carriage-return line does not count.
    EXPECT_EQ(ErrorReporter::dialogLabelLines("a\r\nb\r\nc\r\n\r\n", one), 4);
    // The first line is longer than 10 characters and takes 3 rows; the empty line and "supp" add
    // one each, which gives 5.
    const auto wraps = [](const QString& l) { return l.size() > 10 ? 3 : 1; };
    EXPECT_EQ(ErrorReporter::dialogLabelLines("a very long first line\r\n\r\nsupp", wraps), 5);
}

} // namespace

namespace {

TEST_F(ErrorReporterTest, ReportedEntriesAreCountedByUnitAndCode)
{
    reporter->MakeErrMsgAndShowDialog(bytes({5, 0, 2})); // unit 0 (transmitting unit)
    reporter->MakeErrMsgAndShowDialog(bytes({5, 0, 1}));
    reporter->MakeErrMsgAndShowDialog(bytes({14, 3, 2, 1})); // code 14 names its unit in d2
    reporter->MakeErrMsgAndShowDialog(bytes({7}));           // names no unit
    reporter->MakeErrMsgAndShowDialog(bytes({1}));           // its unit byte is missing
    reporter->MakeErrMsgAndShowDialog(bytes({1, 200}));      // not a unit
    // The key is unit and code, with -1 where no valid unit is known. The two code 5 entries are
    // counted together although their receiving units differ, and a missing unit byte and unit 200
    // share the key -1, 1.
    const std::map<std::pair<int, int>, quint64> expected{{{0, 5}, 2}, {{2, 14}, 1}, {{-1, 7}, 1}, {{-1, 1}, 2}};
    EXPECT_EQ(reporter->reportedErrors(), expected);
}

} // namespace
