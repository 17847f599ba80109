// Result mapping and reporting: unit error codes, quiet failures, message texts, write and clear errors.

#include "base/link_result.h"
#include "engine_fixture.h"

namespace cvm::test {
namespace {

TEST_F(EngineTest, UnitErrorCodesMapToResultsAndDialogNumbers)
{
    struct Case {
        uint8_t code;
        int result;
        const char* tag;
        const char* text;
    };
    const Case cases[] = {
        {1, -13, "S1", "unit code 1"},      {2, -14, "S2", "unit code 2"},      {4, -15, "S4", "unit code 4"},
        {8, -16, "S8", "unit code 8"},      {16, -19, "S30", "unit code 16"},   {221, -17, "S31", "unit code 221"},
        {3, -18, "S10", "unit code other"}, {0, -18, "S10", "unit code other"}, {255, -18, "S10", "unit code other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        ui.errorDialogs.clear();
        port.reply(unitError(c.code));
        Frame f = rdFrame();
        EXPECT_EQ(engine->HandleSendCommand(f, 3), c.result);
        ASSERT_EQ(ui.errorDialogs.size(), 1);
        EXPECT_EQ(ui.errorDialogs[0].tag, c.tag);
        const QString advice = c.code == 16 ? QString() : "\r\nCheck the VXB cables";
        EXPECT_EQ(ui.errorDialogs[0].text, "VXB error: " + QString(c.text) + advice);
        EXPECT_EQ(rcvBytes(4), unitError(c.code)); // the unit's frame stays readable
    }
    EXPECT_EQ(port.writes().size(), std::size(cases)); // a unit error is an answer: no retry
}

TEST_F(EngineTest, UnitErrorAfterAFailedAttemptCarriesBothTexts)
{
    port.reply({0x01, 0x87, 0x05, 0x00});
    port.reply(unitError(2));
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), -14);
    ASSERT_EQ(ui.errorDialogs.size(), 1);
    EXPECT_EQ(ui.errorDialogs[0].text, "Checksum error VXB error: unit code 2\r\nCheck the VXB cables");
}

TEST_F(EngineTest, SingleAttemptStatusTestIsQuiet)
{
    // Port closed: -8, logged in the ordinary colour, no dialog.
    port.setOpenState(false);
    Frame status = makeFrame(0x02);
    EXPECT_EQ(engine->HandleSendCommand(status, 1), -8);
    ASSERT_EQ(ui.log.size(), 1);
    EXPECT_EQ(ui.log[0].text, portText(1));
    EXPECT_EQ(ui.log[0].colour, "WhiteSmoke");
    EXPECT_TRUE(ui.errorDialogs.isEmpty());

    // Buffers cannot be cleared (the device is gone): -21 and nothing at all.
    port.setOpenState(true);
    ui.log.clear();
    for (PortError e : {PortError::Io, PortError::InvalidOperation, PortError::Access}) {
        port.failNext(PortOp::DiscardInput, e);
        EXPECT_EQ(engine->HandleSendCommand(status, 1), -21);
    }
    EXPECT_TRUE(ui.log.isEmpty());
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
    EXPECT_TRUE(port.writes().empty());
}

TEST_F(EngineTest, ClearFailuresWithRetriesEndInMinus22)
{
    for (int i = 0; i < 3; ++i)
        port.failNext(PortOp::DiscardOutput, PortError::Access, "denied");
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), -22);
    EXPECT_EQ(clock.nowMs(), 2000);
    ASSERT_EQ(ui.errorDialogs.size(), 1);
    EXPECT_EQ(ui.errorDialogs[0].tag, "S32");
    // The port failed, not the unit: each failure told once with its count, then what happened.
    EXPECT_EQ(ui.errorDialogs[0].text,
              "Buffer clear error: denied (3 times)\r\nLink lost; retrying\r\nCheck the VXB cables");
    ASSERT_FALSE(ui.log.isEmpty());
    EXPECT_EQ(ui.log.back().text, "Buffer clear error: denied (3 times)\r\nLink lost; retrying");

    // Different failures keep a line each.
    ui.errorDialogs.clear();
    port.failNext(PortOp::DiscardOutput, PortError::Access, "denied");
    port.failNext(PortOp::DiscardOutput, PortError::Io, "gone");
    port.failNext(PortOp::DiscardOutput, PortError::Io, "gone");
    EXPECT_EQ(engine->HandleSendCommand(f, 3), -22);
    ASSERT_EQ(ui.errorDialogs.size(), 1);
    EXPECT_TRUE(ui.errorDialogs[0].text.startsWith(
        "Buffer clear error: denied\r\nBuffer clear error: gone (2 times)\r\nLink lost; retrying"))
        << qPrintable(ui.errorDialogs[0].text);
}

TEST_F(EngineTest, ClosedPortIsQuietOnlyWhileNoPortIsConnected)
{
    port.setOpenState(false);
    connected = false;
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), -9);
    ASSERT_EQ(ui.log.size(), 1);
    EXPECT_EQ(ui.log[0].colour, "WhiteSmoke");

    connected = true;
    EXPECT_EQ(engine->HandleSendCommand(f, 3), -9);
    ASSERT_EQ(ui.log.size(), 2);
    EXPECT_EQ(ui.log[1].text, portText(2));
    EXPECT_EQ(ui.log[1].colour, "OrangeRed");
    EXPECT_TRUE(ui.errorDialogs.isEmpty()); // a closed port never opens the dialog
    EXPECT_EQ(clock.nowMs(), 0);            // and is not retried
}

TEST_F(EngineTest, MrxSystemSaysMrxAndGivesItsOwnAdvice)
{
    mrx = 1;
    for (int i = 0; i < 3; ++i)
        port.reply({0x01, 0x87, 0x05, 0x00});
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), int(LinkResult::GaveUp));
    ASSERT_EQ(ui.errorDialogs.size(), 1);
    const QString text = ui.errorDialogs[0].text;
    EXPECT_TRUE(text.endsWith("MRX error: Communication failed -> Device disconnected (see the MRX manual)"))
        << qPrintable(text);
    EXPECT_FALSE(text.contains("VXB"));

    port.reply(unitError(16));
    EXPECT_EQ(engine->HandleSendCommand(f, 3), -19);
    EXPECT_EQ(ui.errorDialogs.last().text, "MRX error: unit code 16");
}

TEST_F(EngineTest, WriteFailureLeavesTheStateIdleSoTheRetrySucceeds)
{
    port.failNext(PortOp::Write, PortError::Timeout);
    port.reply(kRdAns);
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
    EXPECT_EQ(clock.nowMs(), 1000);
    EXPECT_EQ(port.writes().size(), 1u); // the failed write recorded nothing

    // A single attempt that fails on writing leaves rcvCmplt set as well.
    port.failNext(PortOp::Write, PortError::Io, "cable");
    QString err;
    EXPECT_EQ(engine->SendVxbCmd(f, err), -6);
    EXPECT_EQ(err, "cable");
    EXPECT_TRUE(engine->rcvCmplt());
    port.reply(kRdAns9);
    EXPECT_EQ(engine->SendVxbCmd(f, err), 1);
    EXPECT_EQ(rcvBytes(4), kRdAns9);
}

TEST_F(EngineTest, WriteErrorsMapToTheirCodes)
{
    const std::pair<PortError, int> cases[] = {
        {PortError::NullArgument, -1},  {PortError::InvalidOperation, -2}, {PortError::OutOfRange, -3},
        {PortError::OtherArgument, -4}, {PortError::Timeout, -5},          {PortError::Io, -6},
        {PortError::Access, -7},
    };
    Frame f = rdFrame();
    for (auto [e, code] : cases) {
        port.failNext(PortOp::Write, e, "why");
        QString err;
        EXPECT_EQ(engine->SendVxbCmd(f, err), code);
        EXPECT_EQ(err, "why");
    }
    // After all attempts failed on writing: -22, the port's text once with the count of attempts.
    for (int i = 0; i < 3; ++i)
        port.failNext(PortOp::Write, PortError::Timeout, "slow");
    EXPECT_EQ(engine->HandleSendCommand(f, 3), -22);
    EXPECT_TRUE(ui.errorDialogs.last().text.startsWith("Port write error: slow (3 times)\r\nLink lost; retrying"));
    EXPECT_EQ(ui.errorDialogs.last().tag, "S32");
}

TEST_F(EngineTest, ReceiveSidePortErrorsAreRetried)
{
    // Learning the waiting count fails on the port thread: ReceiveFailed inside the exchange, with the port's
    // text.
    port.failNext(PortOp::BytesToRead, PortError::Io, "line noise");
    port.reply(kRdAns);
    QString err;
    Frame f = rdFrame();
    EXPECT_EQ(engine->SendVxbCmd(f, err), int(LinkResult::ReceiveFailed));
    EXPECT_EQ(err, "line noise");
    EXPECT_EQ(engine->rcvErr(), 8);
    EXPECT_EQ(engine->caughtErrStr(), "line noise");

    const std::pair<PortError, int> reads[] = {{PortError::InvalidOperation, 2}, {PortError::Timeout, 5}};
    for (auto [e, no] : reads) {
        port.failNext(PortOp::Read, e, "read failed");
        port.reply(kRdAns);
        port.reply(kRdAns9);
        EXPECT_EQ(engine->HandleSendCommand(f, 3), 1);
        EXPECT_EQ(rcvBytes(4), kRdAns9); // the first answer was discarded with the buffers
    }
    EXPECT_EQ(clock.nowMs(), 2000);
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
}

TEST_F(EngineTest, AnotherTransactionOutstandingIsRefused)
{
    // The unit count is asked while the answer is awaited: a nested send at that moment must be refused.
    int nested = 0;
    LinkContext ctx;
    ctx.unitCount = [&] {
        QString err;
        Frame g = rdFrame();
        nested = engine->SendVxbCmd(g, err);
        return 1;
    };
    engine.reset();
    engine = std::make_unique<LinkEngine>(port, ui, clock, texts, ctx);
    port.noReply();
    Frame f = rdFrame();
    EXPECT_EQ(engine->HandleSendCommand(f, 1), -12);
    EXPECT_EQ(nested, -11);
    EXPECT_EQ(port.writes().size(), 1u);
    EXPECT_EQ(engine->CommunicationErrMsg(false, -11), portText(4));
}

TEST_F(EngineTest, MessageTextsForLinkCodes)
{
    const std::pair<int, QString> cases[] = {
        {-1, "Port write error: "},
        {-7, "Port write error: "},
        {-8, portText(1)},
        {-9, portText(2)},
        {-10, portText(3)},
        {-11, portText(4)},
        {-12, portText(5)},
        {int(LinkResult::ReceiveFailed), "Receive error: "},
        {-13, "unknown error"}, // the unit's error code 1, told by the unit-reported texts
        {-30, "Buffer clear error: "},
        {-32, "Buffer clear error: "},
        {-14, "unknown error"},
        {-99, "Communication failed"}, // an answer, but not to this request
        {0, "unknown error"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(engine->CommunicationErrMsg(false, code), text) << code;
}

} // namespace
} // namespace cvm::test
