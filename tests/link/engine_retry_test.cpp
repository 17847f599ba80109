// Which exchanges are sent again after a lost or damaged answer, how often, and what the link counts.

#include "engine_fixture.h"

namespace cvm::test {
namespace {

// One scripted outcome per send. BadSum arrives whole with a wrong last byte, while Damaged
// carries the right bytes but goes through replyDamaged, so the two failures are tried apart.
enum class Reply { None, Good, BadSum, Damaged };

struct RetryCase {
    const char* what;
    uint8_t code;
    // Total number of sends allowed, not extra ones: with 3 and every answer lost, a read is
    // written three times.
    uint8_t retry;
    std::vector<Reply> replies;
    int result;
    // Expected sends. One less is the expected number of resends, so a case must write at least
    // once or the unsigned subtraction wraps.
    size_t writes;
};

Bytes goodAnswer(uint8_t code)
{
    if (!LinkEngine::isDataResponseCommand(code))
        return kAck;
    // The last byte is the sum of those before it, cut to eight bits. For 0x07 that gives 0x01,
    // 0x87, 0x05, 0x8D.
    return {0x01, uint8_t(code + 0x80), 0x05, uint8_t(0x01 + code + 0x80 + 0x05)};
}

TEST_F(EngineTest, ReadsAreResentAfterALostAnswerWritesAndProbesAreNot)
{
    const RetryCase cases[] = {
        {"read, one answer lost", 0x07, 3, {Reply::None, Reply::Good}, 1, 2},
        {"read, two answers lost", 0x23, 3, {Reply::None, Reply::None, Reply::Good}, 1, 3},
        {"read, every answer lost", 0x07, 3, {Reply::None, Reply::None, Reply::None}, -12, 3},
        {"read, bad checksum", 0x2D, 3, {Reply::BadSum, Reply::Good}, 1, 2},
        {"read, parity error", 0x07, 3, {Reply::Damaged, Reply::Good}, 1, 2},
        {"write, answer lost", 0x27, 3, {Reply::None}, -12, 1},
        {"write, routing", 0x19, 3, {Reply::None}, -12, 1},
        {"error status pops an entry", 0x05, 3, {Reply::None}, -12, 1},
        {"connection test", 0x02, 1, {Reply::None}, -12, 1},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new port and engine for each case start the counters at zero, so the totals belong to
        // this case alone.
        ScriptedPort p;
        RecordingUiPort u;
        ManualClock ck;
        LinkEngine e(p, u, ck, texts);
        for (Reply r : c.replies) {
            Bytes good = goodAnswer(c.code);
            switch (r) {
            case Reply::None:
                p.noReply();
                break;
            case Reply::Good:
                p.reply(good);
                break;
            case Reply::BadSum:
                // The length and the code stay right, so the sum alone can fail; for 0x2D it goes
                // from 0xB3 to 0xB4.
                good.back() = uint8_t(good.back() + 1);
                p.reply(good);
                break;
            case Reply::Damaged:
                p.replyDamaged(good);
                break;
            }
        }
        Frame f =
            LinkEngine::isDataResponseCommand(c.code) ? makeFrame(c.code, {0x01}) : makeFrame(c.code, {0x01, 0x02});
        EXPECT_EQ(e.HandleSendCommand(f, c.retry), c.result);
        EXPECT_EQ(p.writes().size(), c.writes);
        EXPECT_EQ(e.linkStats().exchanges, c.writes);
        EXPECT_EQ(e.linkStats().resends, c.writes - 1);
        // A failure is told once, whatever the number of resends; a success after a resend is quiet.
        EXPECT_EQ(u.errorDialogs.size(), c.result == 1 ? 0u : 1u);
        EXPECT_EQ(u.log.size(), c.result == 1 ? 0 : 1);
    }
}

TEST_F(EngineTest, ReadThatKeepsTimingOutIsReportedOnceWithItsCount)
{
    port.noReply();
    port.noReply();
    port.noReply();
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), -12);
    EXPECT_EQ(clock.nowMs(), 3 * 2000); // three waits, no extra pause
    ASSERT_EQ(ui.errorDialogs.size(), 1);
    EXPECT_EQ(ui.errorDialogs[0].text, portText(5) + " (sent 3 times)");
    EXPECT_EQ(ui.errorDialogs[0].tag, "S22");
    const LinkStats& st = engine->linkStats();
    EXPECT_EQ(st.timeouts, 3u);
    EXPECT_EQ(st.failedReads, 1u);
}

TEST_F(EngineTest, StatisticsCountEveryKindOfTrouble)
{
    // Seven replies feed three calls: the first takes the echo and an answer, the second two bad
    // frames and an answer, the third a time-out and an answer.
    port.reply(kRdReq);                   // echo
    port.reply(kRdAns);                   // then the answer
    port.reply({0x01, 0x87, 0x05, 0x00}); // checksum error
    port.replyDamaged(kRdAns);            // parity error
    port.reply(kRdAns);
    port.noReply(); // time-out
    port.reply(kRdAns);
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    const LinkStats& st = engine->linkStats();
    EXPECT_EQ(st.exchanges, 7u);
    EXPECT_EQ(st.echoes, 1u);
    // The parity error counts here as well, so one wrong sum and one parity error make 2.
    EXPECT_EQ(st.checksumErrors, 2u);
    EXPECT_EQ(st.parityErrors, 1u);
    EXPECT_EQ(st.timeouts, 1u);
    // One resend after the echo, two in the second call and one after the time-out; with the three
    // first sends that makes the 7 exchanges.
    EXPECT_EQ(st.resends, 4u);
    EXPECT_EQ(st.failedReads, 0u);
    EXPECT_EQ(st.summary(), "exchanges 7, time-outs 1, checksum errors 2, echoes 1, resends 4 (parity 1)");
    engine->resetLinkStats();
    EXPECT_EQ(engine->linkStats().exchanges, 0u);
}

} // namespace
} // namespace cvm::test
