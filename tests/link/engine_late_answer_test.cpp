// Answers that come too late: they must never complete the transaction that follows.

#include "engine_fixture.h"

#include <chrono>
#include <thread>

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
    // A hanging transaction is released by hand (the dialog's OK button) while its sender still waits:
    // the wait ends at once as a lost answer, the answer that comes after all is dropped, and the next
    // exchange gets its own.
    LinkEngine real(port, ui, SystemClock::instance(), texts);
    port.replyHeld({{0x01, 0x87}, {0x05, 0x8D}});
    std::atomic<int> result{0};
    const auto start = std::chrono::steady_clock::now();
    std::thread sender([&] {
        QString err;
        Frame f = rdFrame();
        result = real.SendVxbCmd(f, err);
    });
    for (int i = 0; i < 2000 && real.rcvCmplt(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(real.rcvCmplt());
    real.releaseTransaction();
    EXPECT_TRUE(real.rcvCmplt());
    sender.join();
    EXPECT_EQ(result.load(), -12);
    // Well before the 2 s the wait would otherwise have taken.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(port.writes().size(), 1u);

    // The late half spoils the first try of the next exchange (it cannot be told from a new answer
    // that started early); the resend gets the answer whole.
    port.reply(kRdAns9);
    port.reply(kRdAns9);
    QString err;
    Frame f = rdFrame();
    EXPECT_EQ(real.SendVxbCmd(f, err), 1);
    EXPECT_EQ(Bytes(real.rcvCmd().begin(), real.rcvCmd().begin() + 4), kRdAns9);
}

} // namespace
} // namespace cvm::test
