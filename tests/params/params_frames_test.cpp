// Every parameter command as the engines send it, against the bytes of the command layouts.

#include "params_fixture.h"

namespace cvm::test {
namespace {

// Runs a table of parameter actions and compares the bytes that each one puts on the link with a
// literal frame. Every case works on its own ParamsRig: the action sets pending values or routes
// where it needs them, calls an engine, and the recording link keeps the frame. The expected bytes
// come from sealed, so the closing sum is compared too. Just the first frame of a case is checked;
// later ones would go unnoticed. The second test builds the longer unit name frame by hand and
// also checks the names left in the model.
struct FrameCase {
    const char* name;
    std::function<int(ParamsRig&)> action;
    Bytes expected;
};

TEST(ParamFrames, EveryParameterCommandEqualsItsLayout)
{
    // Captured by reference in the line power case, so it has to outlive the loop that runs the
    // actions.
    bool on = false;
    const std::vector<FrameCase> cases = {
        {"phantom on, mic ch 2", [](ParamsRig& r) { return r.mic.ContMicParamMod(8, kUnit, kMic, 1); },
         sealed({0x04, 0x24, 0x02, 0x00, 0x01, 0x01})},
        {"pad on, mic ch 4", [](ParamsRig& r) { return r.mic.ContMicParamMod(4, kUnit, kMic, 3); },
         sealed({0x04, 0x26, 0x02, 0x00, 0x03, 0x01})},
        {"limiter off, mic ch 3", [](ParamsRig& r) { return r.mic.ContMicParamMod(2, kUnit, kMic, 2); },
         sealed({0x04, 0x25, 0x02, 0x00, 0x02, 0x00})},
        {"gain 46 dB, mic ch 1",
         [](ParamsRig& r) {
             // A mic gain code is the gain in dB plus 84: 46 + 84 = 130, sent as 0x82. The other
             // channels keep equal current and pending codes.
             r.mod(kMic).gain_bxiT[0] = 130;
             return r.mic.ApplyMicGainChgMod(kUnit, kMic, MicParams::Refresh::Yes, false, {});
         },
         sealed({0x04, 0x27, 0x02, 0x00, 0x00, 0x82})},
        {"1 dB down, mic ch 2", [](ParamsRig& r) { return r.mic.Chg1dBModGain(kUnit, kMic, 1 * 2 + 1); },
         sealed({0x04, 0x27, 0x02, 0x00, 0x01, 0x77})},
        {"line power on, intercom ch 2", [&on](ParamsRig& r) { return r.intercom.ReversePow(kUnit, kIntcm, 1, on); },
         sealed({0x06, 0x2E, 0x02, 0x02, 0x01, 0x01, 0x01, 0x00})},
        {"termination on, intercom ch 1", [](ParamsRig& r) { return r.mic.ContMicParamMod(4, kUnit, kIntcm, 0); },
         sealed({0x06, 0x2E, 0x02, 0x02, 0x00, 0x02, 0x00, 0x01})},
        {"cross-point control 9 one step up",
         [](ParamsRig& r) {
             // Control 9 is entry 11, because each port has nine entries and the first is its
             // input gain: 9 + 1 + 1. An even step index means up, so 48 becomes 49 (0x31).
             r.mod(kIntcm).intcmGain[11] = r.mod(kIntcm).intcmGainT[11] = 48;
             return r.intercom.stepModCpGain1dB(kUnit, kIntcm, 9 * 2);
         },
         sealed({0x04, 0x27, 0x02, 0x02, 0x0B, 0x31})},
        {"intercom input gain ch 2 one step down",
         [](ParamsRig& r) {
             // Entry 9 is the input gain of the second port. The index 1 * 2 + 1 is odd, which
             // means down: 12 becomes 11.
             r.mod(kIntcm).intcmGain[9] = r.mod(kIntcm).intcmGainT[9] = 12;
             return r.mic.Chg1dBModGain(kUnit, kIntcm, 1 * 2 + 1);
         },
         sealed({0x04, 0x27, 0x02, 0x02, 0x09, 0x0B})},
        {"SRC on, AES3 pair 2", [](ParamsRig& r) { return r.intercom.ExecuteChgSrcMod(kUnit, kAesIn, 1); },
         sealed({0x04, 0x28, 0x02, 0x03, 0x01, 0x01})},
        {"MADI SRC on travels as bit 2",
         [](ParamsRig& r) { return r.intercom.ExecuteChgMADI_Params(kUnit, kMadi, IntercomParams::kMadiSrc); },
         sealed({0x04, 0x29, 0x02, 0x04, 0x02, 0x01})},
        {"MADI LEGACY on",
         [](ParamsRig& r) { return r.intercom.ExecuteChgMADI_Params(kUnit, kMadi, IntercomParams::kMadiLegacy); },
         sealed({0x04, 0x29, 0x02, 0x04, 0x01, 0x01})},
        {"MADI OPTICAL on",
         [](ParamsRig& r) { return r.intercom.ExecuteChgMADI_Params(kUnit, kMadi, IntercomParams::kMadiOptical); },
         sealed({0x04, 0x29, 0x02, 0x04, 0x04, 0x01})},
        {"GPI ch 3 to output", [](ParamsRig& r) { return r.mic.ContMicParamMod(2, kUnit, kGpi, 2); },
         sealed({0x06, 0x2A, 0x02, 0x05, 0xFF, 0x02, 0x01, 0x01})},
        {"commentary box phantom on (virtual slot 5, channel 2)",
         [](ParamsRig& r) { return r.mic.ContMicParamBox(kUnit, 0, 0, 8); },
         sealed({0x04, 0x24, 0x02, 0x11, 0x02, 0x01})},
        {"audio box ch 3 gain 30 dB",
         [](ParamsRig& r) {
             // The third input of this box has virtual slot 7 and virtual channel 6 in the
             // fixture. The slot travels as 7 + 0x0C = 0x13, and 30 dB as 30 + 84 = 114 (0x72).
             r.box(1).gainT[2] = 114;
             return r.mic.ApplyMicGainChgBox(kUnit, 1, true, 0);
         },
         sealed({0x04, 0x27, 0x02, 0x13, 0x06, 0x72})},
        {"commentary box cross-point 2-o2 (virtual slot 6)",
         [](ParamsRig& r) {
             // The box array has no input gains, so entry 9 is the second cross point of channel
             // 2. On the wire the port has nine entries, which makes it 9 + 2 = 0x0B.
             r.box(0).intcmGainT[9] = 50;
             return r.intercom.ApplyIntcmGainChgBox(kUnit, 0, true, {0, 0, 0, 0});
         },
         sealed({0x04, 0x27, 0x02, 0x12, 0x0B, 0x32})},
        {"phantom through a line output reaches its source mic (ch 4)",
         [](ParamsRig& r) {
             // Without this preference the call below would still return 1 but send nothing.
             r.mic.setMicRemote(true);
             // The route is what leads from the output to the mic; the frame then carries the slot
             // and channel of the mic, not those of the line output.
             r.route(7, ChAddr(kUnit, kMic, 3), kLineOut, 0);
             return r.mic.ContMicParamMod(8, kUnit, kLineOut, 0);
         },
         sealed({0x04, 0x24, 0x02, 0x00, 0x03, 0x01})},
        {"master clock unit 3, AES3, 96 kHz", [](ParamsRig& r) { return r.cmd.cmdSetMasterClk(2, 2, 1); },
         sealed({0x02, 0x08, 0x02, 0x0A})},
        {"key lock of units 1 and 9", [](ParamsRig& r) { return r.settings.SetKeyLock(0x0101, 0); },
         sealed({0x03, 0x06, 0x01, 0x01, 0x01})},
        {"E2 mask with QC and PA ticked",
         [](ParamsRig& r) { return r.settings.SetE2Mask(kUnit, UnitSettings::e2MaskFromTicks(0x41)); },
         sealed({0x02, 0x1E, 0x02, 0xBE})},
        {"initialise with cross-point gains", [](ParamsRig& r) { return r.settings.CmdInitAllChParams(0x11); },
         sealed({0x01, 0x20, 0x11})},
        {"serial protocol ARCNET (5.0M), connected unit 3.6.2",
         [](ParamsRig& r) {
             // The rig does not set the connected unit itself. With this one the frame has no mask
             // bytes, whereas the SBUS case below carries 0x0104 with the low byte first.
             r.model.sysParams.PcConnectedUnit = kUnit;
             return r.settings.changeSerialFormat(2, 0x0004);
         },
         sealed({0x01, 0x1D, 0x05})},
        {"serial protocol SBUS with unit mask, connected unit below 3.3.0",
         [](ParamsRig& r) { return r.settings.changeSerialFormat(4, 0x0104); }, sealed({0x03, 0x1D, 0x07, 0x04, 0x01})},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps pending codes, routes and the remote preference from
        // reaching the next one.
        ParamsRig rig;
        // A failed ASSERT leaves the whole test, so the cases after it do not run; the trace above
        // names the one that failed.
        ASSERT_EQ(c.action(rig), 1);
        // A result of 1 does not prove that a frame was sent, and front() must not be called on an
        // empty vector.
        ASSERT_FALSE(rig.link.frames.empty());
        EXPECT_EQ(rig.link.frames.front(), c.expected);
    }
}

TEST(ParamFrames, UnitNameIsCutAtACharacterBoundaryAndStoredAsSent)
{
    ParamsRig rig;
    // The cut depends on the byte length in this codec, so it has to be set before the name is
    // sent.
    rig.cmd.setNameCodec(NameCodec(QStringLiteral("Shift_JIS")));
    VxbUnit& u = rig.unit();
    // 31 single-byte characters and one double-byte one: 33 bytes, cut before the double-byte character.
    u.nameT = QString(31, QLatin1Char('A')) + QString(QChar(0x97F3)) + QStringLiteral("Z");
    bool chg = false;
    // Bit 1 is the position in the unit list, not the unit ID: the fixture adds ID 0 first and ID
    // 2 second.
    ASSERT_EQ(rig.names.ExecuteChangeUnitName(1u << 1, chg), 1);
    EXPECT_TRUE(chg);
    ASSERT_EQ(rig.link.frames.size(), 1u);
    // The length byte counts what follows the command code without the sum: one unit byte and 32
    // name bytes make 33.
    Bytes expected{33, 0x31, 0x02};
    for (int i = 0; i < 31; ++i)
        expected.push_back('A');
    // The zero fills byte 32, where half of the double-byte character would otherwise have stood.
    expected.push_back(0);
    unsigned s = 0;
    for (uint8_t b : expected)
        s += b;
    expected.push_back(uint8_t(s));
    EXPECT_EQ(rig.link.frames[0], expected);
    // Current and pending name both take the shortened text, so no difference stays pending after
    // the send.
    EXPECT_EQ(u.name, QString(31, QLatin1Char('A')));
    EXPECT_EQ(u.nameT, u.name);
}

} // namespace
} // namespace cvm::test
