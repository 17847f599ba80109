// Text transactions: byte-by-byte writes with their pauses, quiet-time completion, answer checks,
// resends, firmware text hand-over.

#include "engine_fixture.h"

#include <cstring>

namespace cvm::test {
namespace {

Bytes textBytes(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

TEST_F(EngineTest, TextAnswersCompleteAfterTheQuietTime)
{
    struct Case {
        const char* command;
        const char* answer;
        int pauseMs; // after every byte written
        int quietMs;
    };
    const Case cases[] = {
        {"guion", "command failed\r\n", 20, 40},
        {"dbg", "\r\n>", 100, 200},
        {"rc", "rc\r\nready\r\n", 50, 100},
        {"us", "\r\nplease send\r\n", 50, 100}, // text whatever its first byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The port keeps its writes across the cases, so each case counts from where the last one
        // ended.
        const size_t writesBefore = port.writes().size();
        port.replyText(c.answer);
        const qint64 start = clock.nowMs();
        QString err;
        EXPECT_EQ(engine->SendDbgCmd(c.command, err), 1);
        // One more for the CR. For guion that is 6 writes, so the clock moves 6 * 20 + 40 = 160
        // ms.
        const size_t sent = std::strlen(c.command) + 1;
        // Every byte a write of its own, CR last; the answer is complete a quiet time after its last byte.
        ASSERT_EQ(port.writes().size() - writesBefore, sent);
        EXPECT_EQ(port.writes().back(), Bytes{13});
        EXPECT_EQ(clock.nowMs() - start, qint64(sent) * c.pauseMs + c.quietMs);
        EXPECT_EQ(rcvText(), c.answer);
        EXPECT_EQ(engine->cmdExeStr(), c.command);
        EXPECT_EQ(engine->cmdExe(), 0);
    }
    EXPECT_TRUE(ui.log.isEmpty()); // text transactions leave reporting to their callers
}

TEST_F(EngineTest, ProbeAcceptsBinaryAcknowledgementsOnly)
{
    struct Case {
        Bytes answer;
        int result;
        int sends;
    };
    // A frame with a wrong sum ends the probe at once with -10, whereas foreign text is asked for
    // again until the resends run out and gives -99.
    const Case cases[] = {
        {kAck, 1, 1},
        {unitError(5), 1, 1},                                     // a unit that answers with an error frame is there
        {{0x00, 0x80, 0x81}, -10, 1},                             // checksum
        {textBytes("xyz\r\n"), -99, 1 + LinkEngine::kMaxResends}, // text whose second byte is not "o"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.answer));
        // One answer is queued per expected send. An empty queue afterwards rules out too few
        // sends, and the byte count, five letters and CR each time, rules out too many.
        for (int i = 0; i < c.sends; ++i)
            port.add({{c.answer}, true, false});
        const Bytes before = port.written();
        QString err;
        EXPECT_EQ(engine->SendDbgCmd("guion", err), c.result);
        EXPECT_EQ(port.written().size() - before.size(), size_t(6 * c.sends));
        EXPECT_EQ(port.repliesLeft(), 0u);
    }
}

TEST_F(EngineTest, DebugPromptMustStartWithCrLfAndIsResentABoundedNumberOfTimes)
{
    // The prompt without CR LF in front is refused and costs one resend; the second answer passes,
    // so the command goes out twice.
    port.replyText("> ");
    port.replyText("\r\n>");
    QString err;
    EXPECT_EQ(engine->SendDbgCmd("dbg", err), 1);
    EXPECT_EQ(port.written(), textBytes("dbg\rdbg\r"));

    for (int i = 0; i < 10; ++i)
        port.replyText("?");
    EXPECT_EQ(engine->SendDbgCmd("dbg", err), -99);
    // 8 bytes are left from the two sends above; the first send here and its kMaxResends resends
    // add 4 each.
    EXPECT_EQ(port.written().size(), 8u + 4u * (1 + LinkEngine::kMaxResends));
}

TEST_F(EngineTest, TextInPiecesAndOverlongTextStayWithinTheBuffer)
{
    // The pieces hold 4, 7 and 5 bytes. The probe must judge the joined 16, since no piece alone
    // is the expected text.
    port.add({{textBytes("comm"), textBytes("and fai"), textBytes("led\r\n")}, true, false});
    QString err;
    EXPECT_EQ(engine->SendDbgCmd("guion", err), 1);
    EXPECT_EQ(rcvText(), "command failed\r\n");

    port.replyText(QByteArray(300, 'A'));
    EXPECT_EQ(engine->SendDbgCmd("rc", err), 1);
    // Of 300 bytes 120 are kept, and the cut is no failure: the result stays 1.
    EXPECT_EQ(engine->rcvLen(), kMaxResponseBytes);
    EXPECT_EQ(rcvText(), QString(120, 'A'));

    // A shorter answer afterwards leaves nothing of the longer one behind it.
    port.replyText("ok");
    EXPECT_EQ(engine->SendDbgCmd("rc", err), 1);
    // Index 2 is the place just after "ok", which held an 'A' from the answer before.
    EXPECT_EQ(engine->rcvCmd()[2], 0);
}

TEST_F(EngineTest, TextIsWrittenInEucJp)
{
    port.replyText("ok");
    QString err;
    EXPECT_EQ(engine->SendDbgCmd(QString::fromUtf8("\xE3\x83\x86"), err), 1); // katakana TE
    EXPECT_EQ(port.written(), (Bytes{0xA5, 0xC6, 0x0D}));
}

TEST_F(EngineTest, FirmwareTextGoesToTheUpdateWindowFromStateTwenty)
{
    const Bytes eucJp = {0xA5, 0xC6, 0xA5, 0xB9, 0xA5, 0xC8, 0x0D, 0x0A}; // "テスト\r\n"
    port.add({{eucJp}, true, false});
    QString err;
    EXPECT_EQ(engine->SendDbgCmd("rc", err), 1);
    EXPECT_TRUE(firmware().isEmpty()); // state 3

    // The same answer is now handed over; in state 3 it was received with result 1 but kept from
    // the window.
    state = 20;
    port.add({{eucJp}, true, false});
    EXPECT_EQ(engine->SendDbgCmd("rc", err), 1);
    ASSERT_EQ(firmware().size(), 1);
    EXPECT_EQ(firmware()[0], QString::fromUtf8("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\r\n"));

    // Progress text the unit sends on its own reaches the window too, without touching rcvCmd.
    port.inject(textBytes("unit 02 received update file completely.\r\n"));
    ASSERT_EQ(firmware().size(), 2);
    EXPECT_EQ(firmware()[1], "unit 02 received update file completely.\r\n");
    // The last answer, three two-byte characters with CR LF, is still in the buffer after the
    // injected text.
    EXPECT_EQ(rcvBytes(8), eucJp);
}

TEST_F(EngineTest, TextWriteErrorsMapToTheirCodesAndLeaveTheStateIdle)
{
    const std::pair<PortError, int> cases[] = {
        {PortError::Timeout, -1}, {PortError::Io, -2}, {PortError::Access, -3}, {PortError::InvalidOperation, -4}};
    for (auto [e, code] : cases) {
        port.failNext(PortOp::Write, e, "blocked");
        QString err;
        EXPECT_EQ(engine->SendDbgCmd("guion", err), code);
        EXPECT_EQ(err, "blocked");
        // The receive state must be complete again after a failed write; the send after the loop
        // checks that the engine still takes commands.
        EXPECT_TRUE(engine->rcvCmplt());
    }
    port.replyText("ok");
    QString err;
    EXPECT_EQ(engine->SendDbgCmd("rc", err), 1);
}

TEST_F(EngineTest, TextTransactionRefusalsAndPortFailures)
{
    QString err;
    port.setOpenState(false);
    EXPECT_EQ(engine->SendDbgCmd("guion", err), -9);
    port.setOpenState(true);

    // The error kinds get other codes here than on a write: Io is -30 when clearing the input and
    // -2 when writing, so the result tells which step failed.
    const std::pair<PortError, int> clears[] = {
        {PortError::Io, -30}, {PortError::InvalidOperation, -31}, {PortError::Access, -32}};
    for (auto [e, code] : clears) {
        port.failNext(PortOp::DiscardInput, e, "gone");
        EXPECT_EQ(engine->SendDbgCmd("guion", err), code);
        EXPECT_EQ(err, "gone");
    }
    port.noReply();
    const qint64 start = clock.nowMs();
    EXPECT_EQ(engine->SendDbgCmd("rc", err), -12);
    EXPECT_EQ(clock.nowMs() - start, 3 * 50 + 5000); // wait factor 5 for text
    // These three are r, c and CR. The earlier calls stopped before their first byte, and a lost
    // text answer is not asked for again.
    EXPECT_TRUE(port.writes().size() == 3u);
    EXPECT_TRUE(ui.log.isEmpty());
}

} // namespace
} // namespace cvm::test
