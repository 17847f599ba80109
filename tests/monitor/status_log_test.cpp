/*
 * Checks how the status log turns a text, a mode and a colour into the characters it appends, and
 * how these build up into lines of coloured runs. Whether the previous text ended its line is
 * state carried from call to call, so the order of the calls matters in these tests. The last test
 * follows a message through ErrorUiPort: log text passes through StatusLog to the real port, while
 * dialogs pass through ErrorReporter, which tracks the open ones.
 */
#include "monitor/status_log.h"

#include "monitor/error_reporter.h"
#include "monitor/error_test_texts.h"
#include "monitor/error_ui_port.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

using namespace cvm;

namespace {

// A fixed clock makes the stamp constant, so whole lines can be compared.
StatusLog stampedLog()
{
    return StatusLog([] { return QStringLiteral("2024/03/07 15:30:12"); });
}

QStringList lineTexts(const StatusLog& log)
{
    QStringList l;
    for (const StatusLine& line : log.lines())
        l << line.plainText();
    return l;
}

// Bit 0x10 adds the stamp, 0x20 a leading tab and 0x01 the closing carriage return. A stamped text
// also gets a leading return if the line before is still open; an unstamped one continues that
// line, as mode 0x00 shows.
TEST(StatusLog, ModeBitsBuildTheAppendedText)
{
    struct Case {
        int mode;
        bool afterOpenLine; // the previous text did not end the line
        QString appended;
    };
    const Case cases[] = {
        {0x11, false, "(2024/03/07 15:30:12) text\r"},
        {0x11, true, "\r(2024/03/07 15:30:12) text\r"},
        {0x10, false, "(2024/03/07 15:30:12) text"},
        {0x01, false, "text\r"},
        {0x00, true, "text"},
        {0x21, false, "\ttext\r"},
        {0x31, false, "\t(2024/03/07 15:30:12) text\r"},
        {0x31, true, "\r(2024/03/07 15:30:12) text\r"}, // the carriage return replaces the tab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        StatusLog log = stampedLog();
        // Mode 0x10 leaves this first line open, 0x11 ends it.
        log.AddStatusComment("first", c.afterOpenLine ? 0x10 : 0x11, "WhiteSmoke");
        EXPECT_EQ(log.AddStatusComment("text", c.mode, "Yellow"), c.appended);
        EXPECT_EQ(log.lastStr(), c.appended);
    }
}

TEST(StatusLog, FirstLineOfAFreshLogHasNoLeadingBreak)
{
    StatusLog log = stampedLog();
    EXPECT_EQ(log.AddStatusComment("start", 0x10, "WhiteSmoke"), "(2024/03/07 15:30:12) start");
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(StatusLog, LineStartedWithMode16IsOneLineUntilEnded)
{
    StatusLog log = stampedLog();
    log.AddStatusComment("Waiting for the system", 0x10, "WhiteSmoke");
    log.AddStatusComment(QStringLiteral("．"), 0, "WhiteSmoke");
    log.AddStatusComment(QStringLiteral("．"), 0, "Yellow");
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_FALSE(log.lines()[0].ended);
    // An empty text with mode 1 just ends the open line, so the stamped text that follows needs no
    // leading break.
    log.AddStatusComment("", 1, "");
    log.AddStatusComment("Read", 0x11, "Lightgreen");

    const QList<StatusLine> lines = log.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].ended);
    // Texts appended in the same colour join into one run; the change to Yellow starts a second
    // run on the same line.
    EXPECT_EQ(lines[0].runs,
              (QList<StatusRun>{{QStringLiteral("(2024/03/07 15:30:12) Waiting for the system．"), "WhiteSmoke"},
                                {QStringLiteral("．"), "Yellow"}}));
    EXPECT_EQ(lines[1].plainText(), "(2024/03/07 15:30:12) Read");
    EXPECT_EQ(lines[1].runs[0].colour, "Lightgreen");
}

TEST(StatusLog, NewStampedLineBreaksAnOpenLine)
{
    StatusLog log = stampedLog();
    log.AddStatusComment("progress", 0x10, "WhiteSmoke");
    log.AddStatusComment("failure", 0x11, "OrangeRed");
    EXPECT_EQ(lineTexts(log), (QStringList{"(2024/03/07 15:30:12) progress", "(2024/03/07 15:30:12) failure"}));
    // The plain text ends each line with CR LF, although the log appends a single carriage return.
    EXPECT_EQ(log.plainText(), "(2024/03/07 15:30:12) progress\r\n(2024/03/07 15:30:12) failure\r\n");
}

TEST(StatusLog, LineBreaksInsideTheText)
{
    StatusLog log = stampedLog();
    // A CR LF pair inside a text becomes one space, which keeps the message on one line.
    EXPECT_EQ(log.AddStatusComment("Time-out\r\nRetry", 0x11, "OrangeRed"), "(2024/03/07 15:30:12) Time-out Retry\r");
    // A lone break still starts a new line, as the window would show it.
    log.AddStatusComment("one\ntwo", 0x01, "");
    EXPECT_EQ(lineTexts(log), (QStringList{"(2024/03/07 15:30:12) Time-out Retry", "one", "two"}));
    EXPECT_EQ(log.lines()[2].runs[0].colour, "OrangeRed"); // empty colour keeps the last one
}

TEST(StatusLog, SinkGetsEveryAppendedText)
{
    StatusLog log = stampedLog();
    QStringList got;
    log.setSink([&](const QString& t, const QString& c) { got << c + "|" + t; });
    log.AddStatusComment("a", 0x11, "");
    log.AddStatusComment("b", 0x20, "SkyBlue");
    // The sink receives the finished text, with stamp, tab and return. An empty colour before any
    // other has been given arrives as WhiteSmoke.
    EXPECT_EQ(got, (QStringList{"WhiteSmoke|(2024/03/07 15:30:12) a\r", "SkyBlue|\tb"}));
}

TEST(StatusLog, SystemStampHasDateAndSeconds)
{
    const QString s = StatusLog::systemStamp();
    // Two colons mean that hours, minutes and seconds are present; the rest of the format is left
    // open.
    EXPECT_GE(s.count(QLatin1Char(':')), 2) << s.toStdString();
    EXPECT_FALSE(s.trimmed().isEmpty());
}

// The port the engines get: log lines go through the log to the real UI, dialogs through the policy.
TEST(ErrorUiPort, RoutesLogDialogsAndMessageBoxes)
{
    test::RecordingUiPort real;
    StatusLog log = stampedLog();
    ErrorUiPort port(real, log);
    const MessageTables texts = test::errorTestTexts();
    ErrorReporter reporter(port, texts, {});
    // The port and the reporter need each other: the reporter is constructed with the port, so the
    // port can learn of the reporter only afterwards.
    port.setReporter(&reporter);

    port.AddStatusComment("Port opened", 0x11, "WhiteSmoke");
    EXPECT_EQ(log.lastStr(), "(2024/03/07 15:30:12) Port opened\r");
    ASSERT_EQ(real.statusTexts.size(), 1);
    EXPECT_EQ(real.statusTexts[0].text, "(2024/03/07 15:30:12) Port opened\r");
    // The real port gets the finished text as status text and not as a comment to be stamped.
    EXPECT_TRUE(real.log.isEmpty());

    port.ShowErrorDialog("Time-out", "", "S22");
    // A second dialog with an identifier that is already open is brought to the front instead of
    // opened again.
    port.ShowErrorDialog("Time-out", "", "S22");
    EXPECT_EQ(real.openedDialogs.size(), 1);
    EXPECT_EQ(real.broughtToFront, QStringList{"S22"});
    EXPECT_TRUE(reporter.isDialogOpen("S22"));

    // Unit numbers are shown one higher than sent: bytes 0 and 2 become Unit 1 and Unit 3. The
    // bytes also form the dialog's identifier, E5-0-2-.
    reporter.MakeErrMsgAndShowDialog(test::bytes({5, 0, 2}));
    EXPECT_EQ(lineTexts(log).last(), "(2024/03/07 15:30:12) E5: Err5: Transmitting Unit 1 -> Receiving Unit 3");

    // Drops the calls made while the dialogs opened, so only those around the warning are
    // compared: both open dialogs give up their topmost state before it and regain it afterwards.
    real.topMostCalls.clear();
    port.ShowWarningDialog("Save?", DialogButtons::YesNo, DialogIcon::Question, false);
    EXPECT_EQ(real.warnings.size(), 1);
    EXPECT_EQ(real.topMostCalls,
              (QList<QPair<QString, bool>>{{"E5-0-2-", false}, {"S22", false}, {"E5-0-2-", true}, {"S22", true}}));
}

} // namespace
