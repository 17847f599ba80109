// The catalogue's members through a recording CommandChannel: the frame each one hands to the
// engine, its retry count, and what the decoding forms make of good and bad responses.

#include "base/link_result.h"
#include "link/commands.h"
#include "responses_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace cvm;
using cvm::test::response;

namespace {

// Exercises Commands without a LinkEngine, through a channel that keeps each request and gives
// back a result and a response buffer chosen by the test. A table covers the encoding side, one
// call and one recorded frame per row. For the decoding overloads a test sets answer first and
// then makes the call, which sends its request and reads rcvCmd() to fill the caller's variables.
// Failure codes, exceptions and converted unit names have tests of their own. The channel is
// declared ahead of the Commands object built on it, so it also outlives it.
class RecordingChannel : public CommandChannel {
public:
    struct Call {
        // Held by value, so a test can still compare it after the member that built the frame has
        // returned.
        Frame frame;
        uint8_t retry;
    };
    std::vector<Call> calls;
    // 1 is the success result, so a test that sets nothing gets as far as the decoding step.
    int result = 1;
    bool throwOnSend = false;
    ResponseBuffer answer{};

    // Leaves the frame as it came in. The checksum is the engine's job, so recorded frames still
    // end in 0.
    int HandleSendCommand(Frame& frame, uint8_t retry) override
    {
        // Recorded before the throw, so even a call that ends in an exception leaves its frame in
        // calls.
        calls.push_back({frame, retry});
        if (throwOnSend)
            throw std::runtime_error("port gone");
        return result;
    }
    // Returns the same buffer whatever command was sent; it stays in force until the test assigns
    // a new answer.
    const ResponseBuffer& rcvCmd() const override { return answer; }
};

struct MemberCase {
    const char* what;
    std::function<int(Commands&)> call;
    Frame frame; // as handed to the engine: checksum byte still 0
    uint8_t retry;
};

} // namespace

// Pins the wire layout of the commands. The first byte counts the data bytes only, so a frame is
// that count plus three bytes long: the key lock row says 3 and holds 0x01, 0xFF, 0xFF between the
// code 0x06 and the checksum place.
TEST(Commands, EachMemberSendsItsFrameWithThreeAttemptsAndTheTestOne)
{
    // Values are picked so that a swapped byte order or a lost flag shows up. The routing number
    // 0x0010 goes out high byte first as 0x00, 0x10, while the first number 0x8001 goes out low
    // byte first as 0x01, 0x80. The master clock row packs two arguments into one byte, 0x0A. In
    // the status row the test flag alone lowers the retry count to 1.
    const std::vector<MemberCase> cases = {
        {"system status, test",
         [](Commands& c) { return c.cmdRdSystemStatus(ProtocolVariant::Legacy, true); },
         {0x00, 0x02, 0},
         1},
        {"system status",
         [](Commands& c) { return c.cmdRdSystemStatus(ProtocolVariant::Firmware3, false); },
         {0x01, 0x02, 0xAA, 0},
         3},
        {"unit configuration",
         [](Commands& c) { return c.cmdRdUnitConfiguration(4, ProtocolVariant::Firmware2, 0xAA); },
         {0x02, 0x03, 0x04, 0xAA, 0},
         3},
        {"audio peak", [](Commands& c) { return c.cmdRdAudioPeak(1, 2); }, {0x02, 0x04, 0x01, 0x02, 0}, 3},
        {"key lock", [](Commands& c) { return c.cmdWrKeyLock(true, 0xFFFF); }, {0x03, 0x06, 0x01, 0xFF, 0xFF, 0}, 3},
        {"optical", [](Commands& c) { return c.cmdRdOptTempStatus(9); }, {0x01, 0x07, 0x09, 0}, 3},
        {"master clock", [](Commands& c) { return c.cmdSetMasterClk(1, 2, 1); }, {0x02, 0x08, 0x01, 0x0A, 0}, 3},
        {"clock status", [](Commands& c) { return c.cmdRdMasterClk(1, 330); }, {0x02, 0x09, 0x01, 0xAA, 0}, 3},
        {"extra status", [](Commands& c) { return c.cmdRdExtraStatus(); }, {0x00, 0x0B, 0}, 3},
        {"serial setting", [](Commands& c) { return c.cmdRdSerialSetting(2); }, {0x01, 0x0C, 0x02, 0}, 3},
        {"GPI status", [](Commands& c) { return c.cmdRdGpiStatus(2, 3); }, {0x02, 0x0D, 0x02, 0x03, 0}, 3},
        {"program versions", [](Commands& c) { return c.cmdRdFpgaVersions(2); }, {0x01, 0x0F, 0x02, 0}, 3},
        {"delete routings", [](Commands& c) { return c.cmdDelAllRoutings(6); }, {0x01, 0x10, 0x06, 0}, 3},
        {"LED thresholds",
         [](Commands& c) { return c.cmdSetLvlColThr(1, 2, 3); },
         {0x06, 0x14, 0, 1, 0, 2, 0, 3, 0},
         3},
        {"execute", [](Commands& c) { return c.cmdExecuteRoutings(); }, {0x00, 0x17, 0}, 3},
        {"GPI number",
         [](Commands& c) { return c.cmdPresetGPI_No(1, 2, 3, 63, 4, 5); },
         {0x06, 0x18, 1, 2, 3, 63, 4, 5, 0},
         3},
        {"routing number",
         [](Commands& c) { return c.cmdPresetLrn(1, 2, 3, 0, 0x0010, 0xFFFF); },
         {0x08, 0x19, 1, 2, 3, 0x20, 0x00, 0x10, 0xFF, 0xFF, 0},
         3},
        {"group", [](Commands& c) { return c.cmdSetRtGrp(1, 2, 3, 0, 4, 5); }, {0x06, 0x19, 1, 2, 3, 0, 4, 5, 0}, 3},
        {"group only",
         [](Commands& c) { return c.cmdSetGrpOnly(1, 2, 3, 0, 0, 5); },
         {0x06, 0x19, 1, 2, 3, 0x20, 0, 5, 0},
         3},
        {"first number",
         [](Commands& c) { return c.cmdSet1stRtNoByGrpRtng(9, 0x8001); },
         {0x03, 0x1A, 9, 0x01, 0x80, 0},
         3},
        {"register read", [](Commands& c) { return c.cmdReadModRegs(1, 2, 93, 2); }, {0x04, 0x1B, 1, 2, 93, 2, 0}, 3},
        {"fader threshold", [](Commands& c) { return c.cmdSetFdrOnThr(7); }, {0x03, 0x1C, 0, 0, 7, 0}, 3},
        {"monitor threshold", [](Commands& c) { return c.cmdSetMonCallThr(0x0102); }, {0x03, 0x1C, 1, 1, 2, 0}, 3},
        {"serial format",
         [](Commands& c) { return c.cmdSetSerialFormat(1, 255, 0x0003); },
         {0x03, 0x1D, 4, 3, 0, 0},
         3},
        {"write E2 mask", [](Commands& c) { return c.cmdWrE2Mask(1, 0x80); }, {0x02, 0x1E, 1, 0x80, 0}, 3},
        {"read E2 mask", [](Commands& c) { return c.cmdRdE2Mask(1); }, {0x01, 0x1F, 1, 0}, 3},
        {"initialise", [](Commands& c) { return c.cmdInitAllChParams(1); }, {0x01, 0x20, 1, 0}, 3},
        {"error control",
         [](Commands& c) { return c.cmdErrorControl(ProtocolVariant::Firmware2, 3, 21); },
         {0x02, 0x21, 3, 21, 0},
         3},
        {"error control, variant 0", [](Commands& c) { return c.cmdErrorControl(); }, {0x00, 0x21, 0}, 3},
        {"monitor channel",
         [](Commands& c) { return c.cmdSetMonChannel(1, 2, 3, false); },
         {0x04, 0x22, 1, 2, 3, 0, 0},
         3},
        {"slot status", [](Commands& c) { return c.cmdRdSlotStatus(1, 2); }, {0x03, 0x23, 1, 2, 0xAA, 0}, 3},
        {"phantom", [](Commands& c) { return c.cmdSetPhantom(1, 2, 3, true); }, {0x04, 0x24, 1, 2, 3, 1, 0}, 3},
        {"limiter", [](Commands& c) { return c.cmdSetLimiter(1, 2, 3, true); }, {0x04, 0x25, 1, 2, 3, 1, 0}, 3},
        {"pad", [](Commands& c) { return c.cmdSetPad(1, 2, 3, false); }, {0x04, 0x26, 1, 2, 3, 0, 0}, 3},
        {"gain", [](Commands& c) { return c.cmdChangeGain(1, 2, 3, 120); }, {0x04, 0x27, 1, 2, 3, 120, 0}, 3},
        {"SRC", [](Commands& c) { return c.cmdSetSrc(1, 2, 3, true); }, {0x04, 0x28, 1, 2, 3, 1, 0}, 3},
        {"MADI", [](Commands& c) { return c.cmdMadiParamCont(1, 2, 4, false); }, {0x04, 0x29, 1, 2, 4, 0, 0}, 3},
        {"GPI direction",
         [](Commands& c) { return c.cmdGpiParamCont(1, 2, 255, 3, 1, true); },
         {0x06, 0x2A, 1, 2, 255, 3, 1, 1, 0},
         3},
        {"routing numbers", [](Commands& c) { return c.cmdRdRoutingNo(1, 12); }, {0x02, 0x2D, 1, 12, 0}, 3},
        {"routing numbers, part", [](Commands& c) { return c.cmdRdRoutingNo(1, 2, 1); }, {0x03, 0x2D, 1, 2, 1, 0}, 3},
        {"2-wire", [](Commands& c) { return c.cmdSet2wParams(1, 2, 1, 0x02); }, {0x06, 0x2E, 1, 2, 1, 2, 0, 0, 0}, 3},
        {"read name", [](Commands& c) { return c.cmdRdUnitName(5); }, {0x01, 0x33, 5, 0}, 3},
    };
    for (const MemberCase& mc : cases) {
        SCOPED_TRACE(mc.what);
        // A new channel for each row keeps calls at one entry and stops one row from affecting the
        // next.
        RecordingChannel ch;
        // A failure code rather than the default 1, so a member that made up its own success value
        // would be caught.
        ch.result = -12;
        Commands c(ch);
        EXPECT_EQ(mc.call(c), -12) << "the engine's result comes back unchanged";
        // Has to be an ASSERT: with no recorded call, the calls[0] accesses below would be out of
        // range.
        ASSERT_EQ(ch.calls.size(), 1u);
        EXPECT_EQ(ch.calls[0].frame, mc.frame);
        EXPECT_EQ(ch.calls[0].retry, mc.retry);
    }
}

// Three good responses, each laid out as count, code with 0x80 added, then data. The request 0x05,
// for example, is answered by 0x85.
TEST(Commands, DecodingFormsFillTheStructOnSuccess)
{
    RecordingChannel ch;
    Commands c(ch);
    // Six data bytes follow the code. The first, 2, comes back as remaining and the next three as
    // the error code; the two 0xEE bytes must not turn up in the result.
    ch.answer = response({6, 0x85, 2, 5, 0x10, 0x20, 0xEE, 0xEE});
    std::vector<uint8_t> code;
    // Starts at a value the response does not contain, so the check for 2 proves that the call
    // wrote it.
    int remaining = -1;
    ASSERT_EQ(c.cmdRdErrSts(code, remaining), 1);
    EXPECT_EQ(code, (std::vector<uint8_t>{5, 0x10, 0x20}));
    EXPECT_EQ(remaining, 2);
    EXPECT_EQ(ch.calls.back().frame, (Frame{0x00, 0x05, 0}));

    // The last data byte, 7, is the expected clock master, and it is also one of the entries in
    // present.
    ch.answer = response({3, 0x8B, 3, 0, 7});
    const std::array<uint8_t, 2> present{3, 7};
    ExtraStatus e;
    ASSERT_EQ(c.cmdRdExtraStatus(present, e), 1);
    EXPECT_EQ(e.clockMaster, 7);

    // Both fields come out of the one byte 0x43, which is 0x40 + 3: source is the 3 in the low
    // bits, fs the 1 that starts at bit 6.
    ch.answer = response({2, 0x89, 0, 0x43});
    ClockStatus clk;
    ASSERT_EQ(c.cmdRdMasterClk(2, 324, clk), 1);
    EXPECT_EQ(clk.fs, 1);
    EXPECT_EQ(clk.source, 3);
}

// The channel reports success throughout, so the failures here come from decoding alone. What
// happens to the caller's variables differs: cmdRdErrSts empties them, cmdRdUnitName leaves the
// name as it was.
TEST(Commands, MalformedOrEmptyResponsesFailWithTheDecodersCodes)
{
    RecordingChannel ch;
    Commands c(ch);

    ch.answer = response(28, 0x84, {}); // block 0 with DBC 28
    AudioPeakModules peaks;
    EXPECT_EQ(c.cmdRdAudioPeak(0, peaks), int(LinkResult::Malformed));

    ch.answer = response({2, 0x85, 0, 0});
    // Filled beforehand, so the empty vector below shows that old contents are cleared on failure.
    std::vector<uint8_t> code{1, 2};
    int remaining = -1;
    EXPECT_EQ(c.cmdRdErrSts(code, remaining), -10);
    EXPECT_TRUE(code.empty());
    EXPECT_EQ(remaining, 0);

    ch.answer = response({7, 0x9B, 2, 3, 129, 8, 8, 8, 8});
    RegisterRead rr;
    EXPECT_EQ(c.cmdReadModRegs(2, 4, 129, 4, rr), -10) << "echo of another slot";
    // The request went out as usual with slot 4; the mismatch is found only when the response
    // names slot 3.
    EXPECT_EQ(ch.calls.back().frame, (Frame{0x04, 0x1B, 2, 4, 129, 4, 0}));

    // Not a Malformed case: the response contradicts what the caller said about the slot, which
    // has a code of its own.
    ch.answer = response(20, 0xA3, {{4, 1}});
    SlotStatus s;
    EXPECT_EQ(c.cmdRdSlotStatus(1, 2, 3, 4, s), int(LinkResult::AnswerRefused))
        << "Mic In where the model has Line Out";

    // A count of 10 is too short for a name response, which carries 33 data bytes: the unit and 32
    // name bytes.
    ch.answer = response(10, 0xB3, {});
    QString name = "kept";
    EXPECT_EQ(c.cmdRdUnitName(1, name), int(LinkResult::Malformed));
    EXPECT_EQ(name, "kept");
}

TEST(Commands, LinkFailuresAreNotDecoded)
{
    RecordingChannel ch;
    Commands c(ch);
    ch.result = int(LinkResult::GaveUp);
    // Left in the buffer on purpose: if the failed result were ignored, these bytes would be there
    // to decode over the 0x1234 below.
    ch.answer = response({3, 0x82, 0x08, 0xFF, 0xFF});
    SystemStatus s;
    s.presence = 0x1234;
    EXPECT_EQ(c.cmdRdSystemStatus(ProtocolVariant::Firmware3, false, s), int(LinkResult::GaveUp));
    EXPECT_EQ(s.presence, 0x1234) << "a failed command leaves the struct alone";
    EXPECT_EQ(ch.calls.back().retry, 3);
    EXPECT_EQ(c.cmdRdSystemStatus(ProtocolVariant::Firmware3, true, s), int(LinkResult::GaveUp));
    EXPECT_EQ(ch.calls.back().retry, 1);
}

// Covers both directions with one ASCII and one two-byte character.
TEST(Commands, UnitNamesGoThroughTheCodec)
{
    RecordingChannel ch;
    Commands c(ch, NameCodec(QStringLiteral("EUC-JP")));
    ASSERT_EQ(c.cmdWrUnitName(2, QString::fromUtf8("A\u65e5")), 1);
    Frame expected{0x21, 0x31, 2, 'A', 0xC6, 0xFC};
    // Zero padding up to 35 bytes: count, code, unit and the fixed 32-byte name field. With the
    // checksum place the frame has 36 bytes, matching 0x21 = 33 data bytes plus three.
    expected.resize(3 + 32, 0);
    expected.push_back(0);
    EXPECT_EQ(ch.calls.back().frame, expected);
    EXPECT_EQ(ch.calls.back().retry, 3);

    // Pairs of frame index and value. Index 6 is not set, so the name ends there and the 'Z' at
    // index 7 must not appear in it.
    ch.answer = response(33, 0xB3, {{2, 2}, {3, 'A'}, {4, 0xC6}, {5, 0xFC}, {7, 'Z'}});
    QString name;
    ASSERT_EQ(c.cmdRdUnitName(2, name), 1);
    EXPECT_EQ(name, QString::fromUtf8("A\u65e5"));
}

// Commands turns a throwing channel into GaveUp, so callers have only result codes to handle. Both
// a plain command and a decoding overload are tried.
TEST(Commands, AnExceptionFromTheEngineBecomesAResultCode)
{
    RecordingChannel ch;
    ch.throwOnSend = true;
    Commands c(ch);
    EXPECT_EQ(c.cmdExecuteRoutings(), int(LinkResult::GaveUp));
    uint8_t mask = 0;
    EXPECT_EQ(c.cmdRdE2Mask(1, mask), int(LinkResult::GaveUp));
}
