// Binary exchanges: checksum, echo and resend rules, frame assembly, wait factors, time-outs.

#include "base/link_result.h"
#include "engine_fixture.h"

namespace cvm::test {
namespace {

TEST_F(EngineTest, SealsWritesAndReturnsTheDataResponse)
{
    port.reply(kRdAns);
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    ASSERT_EQ(port.writes().size(), 1u);
    EXPECT_EQ(port.writes()[0], kRdReq); // checksum 1 + 7 + 3 = 0x0B, the DBC byte included
    EXPECT_EQ(rcvBytes(4), kRdAns);
    EXPECT_EQ(engine->rcvLen(), 4u);
    EXPECT_TRUE(engine->rcvCmplt());
    EXPECT_EQ(engine->cmdExe(), 0x07);
    EXPECT_EQ(engine->cmdExeDBC(), 1);
    EXPECT_EQ(engine->cmdExeStr(), "lbc");
    EXPECT_TRUE(ui.log.isEmpty());
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
}

TEST_F(EngineTest, FrameWithoutDataIsThreeBytesWithTheCodeAsChecksum)
{
    port.reply({0x00, 0x85, 0x85});
    Frame f = makeFrame(0x05);
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    EXPECT_EQ(port.writes().at(0), (Bytes{0x00, 0x05, 0x05}));
}

TEST_F(EngineTest, EchoedRequestIsSentOnceMore)
{
    port.reply(kRdReq);
    port.reply(kRdAns);
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    ASSERT_EQ(port.writes().size(), 2u);
    EXPECT_EQ(port.writes()[1], kRdReq);
    EXPECT_EQ(rcvBytes(4), kRdAns);
    EXPECT_EQ(clock.nowMs(), 0); // resent at once, no retry pause
}

TEST_F(EngineTest, SecondEchoEndsWithMinus98AndNoMessage)
{
    port.reply(kRdReq);
    port.reply(kRdReq);
    port.reply(kRdAns); // never asked for
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), -98);
    EXPECT_EQ(port.writes().size(), 2u);
    EXPECT_TRUE(ui.log.isEmpty());
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
}

TEST_F(EngineTest, UnexpectedResponseCodeIsResent)
{
    port.reply(kAck); // 0x80 is wrong for a command with a data response
    port.reply(kRdAns);
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    EXPECT_EQ(port.writes().size(), 2u);
    EXPECT_TRUE(ui.log.isEmpty());
}

TEST_F(EngineTest, AcknowledgedCommandRejectsADataResponse)
{
    // Command 0x27 expects 0x80; 0xA7 is unexpected and resent, then acknowledged.
    port.reply({0x00, 0xA7, 0xA7});
    port.reply(kAck);
    Frame f = makeFrame(0x27, {0x00, 0x05});
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    EXPECT_EQ(port.writes().at(0), (Bytes{0x02, 0x27, 0x00, 0x05, 0x2E}));
    EXPECT_EQ(port.writes().size(), 2u);
}

TEST_F(EngineTest, UnexpectedResponseResendsAreBounded)
{
    // Every answer is unexpected: each attempt sends once plus kMaxResends, then fails with -99.
    const int perAttempt = 1 + LinkEngine::kMaxResends;
    for (int i = 0; i < 3 * perAttempt + 5; ++i)
        port.reply(kAck);
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), int(LinkResult::GaveUp));
    EXPECT_EQ(int(port.writes().size()), 3 * perAttempt);
    EXPECT_EQ(clock.nowMs(), 2 * LinkEngine::kRetryPauseMs);
    ASSERT_EQ(ui.errorDialogs.size(), 1);
    EXPECT_EQ(ui.errorDialogs[0].tag, "S30");
    // What came is named ("invalid response", not "unknown error"), once with its count.
    EXPECT_TRUE(ui.errorDialogs[0].text.startsWith("Communication failed (3 times)\r\nVXB error: "))
        << qPrintable(ui.errorDialogs[0].text);
}

TEST_F(EngineTest, FramesArrivingTogetherOrInPiecesYieldTheLastWholeFrame)
{
    const Bytes echoAndAnswer = {0x01, 0x07, 0x03, 0x0B, 0x01, 0x87, 0x05, 0x8D};
    const std::vector<std::vector<Bytes>> chunkings = {
        {echoAndAnswer},
        {{0x01, 0x87}, {0x05, 0x8D}},
        {{0x01}, {0x87}, {0x05}, {0x8D}},
        {{0x01, 0x07, 0x03, 0x0B, 0x01}, {0x87, 0x05, 0x8D}},
        {{0x00, 0x80, 0x80, 0x01, 0x87, 0x05}, {0x8D}},
    };
    for (const auto& pieces : chunkings) {
        SCOPED_TRACE(::testing::PrintToString(pieces));
        port.replyPieces(pieces);
        Frame f = rdFrame();
        EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
        EXPECT_EQ(rcvBytes(4), kRdAns);
        EXPECT_EQ(engine->rcvLen(), 4u);
    }
    EXPECT_EQ(port.writes().size(), chunkings.size());
}

TEST_F(EngineTest, TimeOutOfAWriteIsReportedAtOnceAndNotRetried)
{
    port.noReply();
    Frame f = makeFrame(0x27, {0x00, 0x01, 0x02, 0x03});
    EXPECT_EQ(engine->HandleSendCommand(f, 3), -12);
    EXPECT_EQ(port.writes().size(), 1u);
    EXPECT_EQ(clock.nowMs(), 2000); // wait factor 2
    EXPECT_TRUE(engine->rcvCmplt());
    ASSERT_EQ(ui.log.size(), 1);
    EXPECT_EQ(ui.log[0].text, portText(5));
    EXPECT_EQ(ui.log[0].mode, 17);
    EXPECT_EQ(ui.log[0].colour, "OrangeRed");
    ASSERT_EQ(ui.errorDialogs.size(), 1);
    EXPECT_EQ(ui.errorDialogs[0].text, portText(5));
    EXPECT_EQ(ui.errorDialogs[0].supplement, "");
    EXPECT_EQ(ui.errorDialogs[0].tag, "S22");
}

TEST_F(EngineTest, WaitFactorsFollowTheCommandAndTheNumberOfUnits)
{
    struct Case {
        int units;
        uint8_t code;
        qint64 waitMs;
    };
    const Case cases[] = {
        {16, 0x10, 16000}, {16, 0x17, 10000}, {16, 0x19, 10000}, {16, 0x05, 2000}, {16, 0x27, 2000},
        {5, 0x10, 5000},   {5, 0x17, 5000},   {5, 0x19, 10000},  {2, 0x10, 2000},  {2, 0x19, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " units, command " << int(c.code));
        units = c.units;
        port.noReply();
        Frame f = makeFrame(c.code);
        const qint64 start = clock.nowMs();
        EXPECT_EQ(engine->HandleSendCommand(f, 3), -12);
        EXPECT_EQ(clock.nowMs() - start, c.waitMs);
    }
}

TEST_F(EngineTest, ChecksumErrorIsRetriedAfterAPauseThenReportedWithTheFailureText)
{
    const Bytes bad = {0x01, 0x87, 0x05, 0x8C};
    port.reply(bad);
    port.reply(bad);
    port.reply(bad);
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), int(LinkResult::GaveUp));
    EXPECT_EQ(port.writes().size(), 3u);
    EXPECT_EQ(clock.nowMs(), 2000);
    const QString expected = "Checksum error (3 times)\r\n"
                             "VXB error: Communication failed -> Device disconnected\r\nCheck the VXB cables";
    ASSERT_EQ(ui.errorDialogs.size(), 1);
    EXPECT_EQ(ui.errorDialogs[0].text, expected);
    EXPECT_EQ(ui.errorDialogs[0].tag, "S30");
    ASSERT_EQ(ui.log.size(), 1);
    // The log line goes without the advice.
    EXPECT_EQ(ui.log[0].text, "Checksum error (3 times)\r\n"
                              "VXB error: Communication failed -> Device disconnected");
    EXPECT_EQ(ui.log[0].colour, "OrangeRed");
}

TEST_F(EngineTest, ChecksumErrorThenGoodAnswerSucceedsQuietly)
{
    port.reply({0x01, 0x87, 0x05, 0x00});
    port.reply(kRdAns);
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    EXPECT_EQ(clock.nowMs(), 1000);
    EXPECT_TRUE(ui.log.isEmpty());
}

TEST_F(EngineTest, IncompleteAnswerIsGivenUpAndCountsLikeAnEcho)
{
    port.reply({0x05, 0x87, 0x01});
    port.reply({0x05, 0x87, 0x01});
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), -98);
    EXPECT_EQ(port.writes().size(), 2u);
    EXPECT_EQ(clock.nowMs(), 2 * LinkEngine::kIncompleteGiveUpMs);
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
}

TEST_F(EngineTest, FrameThatCannotFitTheBufferIsGivenUpAtOnce)
{
    // Frames of 50 bytes back to back: the third would end at byte 150, past the 120-byte buffer.
    Bytes walk(110, 0x11);
    walk[0] = walk[50] = walk[100] = 0x2F;
    walk[1] = 0x87;
    port.reply(walk);
    port.reply(kRdAns);
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    EXPECT_EQ(port.writes().size(), 2u); // given up (-98) and sent once more
    EXPECT_EQ(clock.nowMs(), 0);         // without waiting for bytes that could never fit
}

TEST_F(EngineTest, ByteCountPointingPastTheBufferIsAChecksumError)
{
    // A first byte above 47 makes the answer text; checked as a frame, its checksum would lie at 257.
    Bytes text(100, 0x41);
    text[0] = 0xFF;
    text[1] = 0x87;
    port.reply(text);
    port.reply(kRdAns);
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    EXPECT_EQ(port.writes().size(), 2u);
    EXPECT_EQ(clock.nowMs(), 100 + LinkEngine::kRetryPauseMs); // text quiet time, then the retry pause
}

TEST_F(EngineTest, MoreBytesThanTheBufferHoldsAreNeverReadPastIt)
{
    // 43 acknowledgements (129 bytes): the first 120 bytes end with a whole one; the rest is dropped.
    Bytes flood;
    for (int i = 0; i < 43; ++i)
        flood.insert(flood.end(), kAck.begin(), kAck.end());
    port.reply(flood);
    Frame f = makeFrame(0x27, {0x00, 0x05});
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    EXPECT_EQ(rcvBytes(3), kAck);
    // The next exchange starts clean.
    port.reply(kRdAns);
    Frame g = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(g, 3), 1);
    EXPECT_EQ(rcvBytes(4), kRdAns);
}

TEST_F(EngineTest, ShortFrameIsRefusedWithoutWriting)
{
    Frame f = {0x05, 0x07, 0x00}; // says five data bytes, holds none
    EXPECT_EQ(engine->HandleSendCommand(f, 1), -22);
    EXPECT_TRUE(port.writes().empty());
    EXPECT_EQ(ui.errorDialogs.size(), 1);
}

} // namespace
} // namespace cvm::test
