// Answers that come too late: they must never complete the transaction that follows.

#include "engine_fixture.h"

namespace cvm::test {
namespace {

Bytes textBytes(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

TEST_F(EngineTest, LateTextAnswerCannotCompleteTheNextTransaction)
{
    // The first answer is still being received (the unit keeps the line busy) when the wait times out.
    port.add({{textBytes("rc\r\nstale")}, true, true});
    QString err;
    EXPECT_EQ(engine->SendDbgCmd("rc", err), -12);

    // The next transaction gets its own answer, neither the stale one nor the two run together.
    port.replyText("rc\r\nfresh");
    EXPECT_EQ(engine->SendDbgCmd("rc", err), 1);
    EXPECT_EQ(rcvText(), "rc\r\nfresh");
}

TEST_F(EngineTest, LateTextAnswerAloneLeavesTheNextTransactionUnanswered)
{
    port.add({{textBytes("rc\r\nstale")}, true, true});
    QString err;
    EXPECT_EQ(engine->SendDbgCmd("rc", err), -12);
    port.noReply();
    EXPECT_EQ(engine->SendDbgCmd("rc", err), -12);
    EXPECT_NE(rcvText(), "rc\r\nstale");
}

TEST_F(EngineTest, LateBinaryAnswerCannotCompleteTheNextTransaction)
{
    // Half of the answer before the time-out, the other half after the next request went out.
    port.replyHeld({{0x01, 0x87}, {0x05, 0x8D}});
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), -12);

    port.reply(kRdAns9);
    port.reply(kRdAns9);
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    EXPECT_EQ(rcvBytes(4), kRdAns9); // never the stale 0x05
}

TEST_F(EngineTest, UnsolicitedFrameLeavesTheLastAnswerAlone)
{
    port.reply(kRdAns);
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    port.inject(kRdAns9);
    EXPECT_EQ(rcvBytes(4), kRdAns);
    EXPECT_TRUE(engine->rcvCmplt());
}

TEST_F(EngineTest, ReleasedTransactionDropsItsAnswer)
{
    // A hanging transaction is released by hand (the dialog's OK button); its answer, should it come
    // after all, is dropped, and the next exchange works.
    port.replyHeld({{0x01, 0x87}, {0x05, 0x8D}});
    QString err;
    Frame f = rdFrame();
    EXPECT_EQ(engine->SendVxbCmd(f, err), -12);
    engine->releaseTransaction();
    EXPECT_TRUE(engine->rcvCmplt());
    port.reply(kRdAns9);
    port.reply(kRdAns9);
    EXPECT_EQ(engine->SendVxbCmd(f, err), 1);
    EXPECT_EQ(rcvBytes(4), kRdAns9);
}

} // namespace
} // namespace cvm::test
