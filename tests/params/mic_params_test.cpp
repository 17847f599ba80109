// Head-amp behaviour: refused gains, steps at the limits, "Pad Added", remote control through routing
// numbers, presets, failures and the off-line path.

#include "params/param_keys.h"
#include "params_fixture.h"

namespace cvm::test {
namespace {

using namespace params;

TEST(ParamKeys, TypedValuesAndStepsStayInRange)
{
    EXPECT_EQ(readTypedInt(u"\uFF14\uFF15"), 45); // full-width digits
    EXPECT_EQ(readTypedInt(u"\uFF0D12"), -12);
    EXPECT_EQ(readTypedInt(u""), kUnreadableValue);
    EXPECT_EQ(readTypedInt(u"4x"), kUnreadableValue);
    // Clamped in int: no typed value wraps through 8 bits into the valid range.
    for (int dB : {-1000, -12, 16, 73, 100, 172, 243, 1000}) {
        SCOPED_TRACE(dB);
        EXPECT_FALSE(gain::isValidMicCode(gain::typedMicCode(dB, false)));
    }
    EXPECT_EQ(gain::typedMicCode(15, true), 124);
    EXPECT_EQ(gain::typedCpCode(207), 255);
    EXPECT_EQ(gain::stepCode(156, gain::Step::Up, 101, 156), 156);
    EXPECT_EQ(gain::stepCode(101, gain::Step::Down, 101, 156), 101);
    EXPECT_EQ(gain::stepCode(255, gain::Step::Up, 0, 60), 255); // never wraps from the top to the bottom
    EXPECT_EQ(gain::stepCode(0, gain::Step::Down, 0, 60), 0);
    EXPECT_EQ(gain::cpGainText(255), QStringLiteral("-\u221E"));
    EXPECT_EQ(gain::cpGainText(245), QStringLiteral("-55"));
}

TEST_F(ParamsTest, RefusedGainIsResetLoggedYellowAndTheOthersStillApplied)
{
    Module& m = mod(kMic);
    m.gain_bxiT[0] = uint8_t(gain::typedMicCode(readTypedInt(u"100"), false)); // out of range
    m.gain_bxiT[1] = 140;
    ASSERT_EQ(mic.ApplyMicGainChgMod(kUnit, kMic, MicParams::Refresh::Yes, false, {}), 1);
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0], sealed({0x04, 0x27, 0x02, 0x00, 0x01, 140}));
    EXPECT_EQ(m.gain_bxiT[0], 120);
    ASSERT_EQ(linesIn("Yellow").size(), 1);
    EXPECT_EQ(linesIn("Yellow")[0].text, "Invalid gain");
    const auto resets = hooks.of(ChangeKind::Pending, ParamGain);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].channels, ChannelMask(1)); // channel 1 shows its current gain again
    ASSERT_EQ(linesIn("WhiteSmoke").size(), 1);
    EXPECT_EQ(linesIn("WhiteSmoke")[0].text, "Parameter changed: [ Unit Id: 3 ][ Slot: A ][ Ch: 2 ][ Gain: 56 ]");
}

TEST_F(ParamsTest, StepAtTheLimitsSendsNothing)
{
    Module& m = mod(kMic);
    m.gain_bxi[0] = m.gain_bxiT[0] = 156;
    m.gain_bxi[1] = m.gain_bxiT[1] = 101;
    EXPECT_EQ(mic.Chg1dBModGain(kUnit, kMic, 0 * 2 + 0), 1);
    EXPECT_EQ(mic.Chg1dBModGain(kUnit, kMic, 1 * 2 + 1), 1);
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(m.gain_bxiT[0], 156);
    EXPECT_EQ(m.gain_bxiT[1], 101);
}

TEST_F(ParamsTest, PadAddedTakesTypedGainsTwentyFiveDecibelsLower)
{
    Module& m = mod(kMic);
    m.pad_src_trm_nob = 0x01;
    mic.setPadAdded(true);
    ASSERT_EQ(mic.ChangingModGain(kUnit, kMic, 0, 15), 1);
    ASSERT_EQ(mic.ChangingModGain(kUnit, kMic, 1, 15), 1);
    EXPECT_EQ(m.gain_bxiT[0], 124);
    EXPECT_EQ(m.gain_bxiT[1], 99);    // no pad on channel 2: taken as typed (and refused at Apply)
    EXPECT_TRUE(link.frames.empty()); // nothing is sent before Apply
}

TEST_F(ParamsTest, RemoteControlActsOnlyOnMicSources)
{
    mic.setMicRemote(true);
    route(1, ChAddr(kUnit, kLineIn, 0), kLineOut, 0); // a line input: no head amplifier
    route(2, ChAddr(kUnit, kMic, 1), kLineOut, 1);
    route(3, ChAddr(kUnit, kMic, 1), kLineOut, 2);   // the same mic again
    route(4, ChAddr(kUnit, 20 + 3, 2), kLineOut, 3); // audio box input 3
    EXPECT_EQ(mic.ContMicParamMod(8, kUnit, kLineOut, 0), 1);
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(mod(kLineIn).ptm_emp_pow_bxt, 0);

    RemoteMicImage img;
    uint32_t none = 0;
    ASSERT_EQ(mic.RdMicParamsOfSrcChs(kUnit, kLineOut, 0x0F, img, none, -1, ReadOccasion::FullRead), 1);
    EXPECT_EQ(none, 0x01u | 0x04u); // no mic source; the second output of the same mic
    EXPECT_EQ(img.limiter, 0x00);
    EXPECT_EQ(img.gain[1], 120);
    EXPECT_EQ(img.gain[3], 110);

    ASSERT_EQ(mic.ContMicParamMod(2, kUnit, kLineOut, 1), 1);
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0], sealed({0x04, 0x25, 0x02, 0x00, 0x01, 0x01}));
    EXPECT_EQ(mod(kMic).lmt_err_typ_rmt & 0x02, 0x02);
    EXPECT_EQ(mod(kMic).lmt_err_typT & 0x02, 0x02);
}

TEST_F(ParamsTest, RemoteControlIsOffUnlessThePreferenceIsOn)
{
    route(2, ChAddr(kUnit, kMic, 1), kLineOut, 1);
    EXPECT_EQ(mic.ContMicParamMod(8, kUnit, kLineOut, 1), 1);
    EXPECT_TRUE(link.frames.empty());
    EXPECT_FALSE(mic.changed());
}

TEST_F(ParamsTest, MadiOutputsFindTheirNumbersFromRoutingIndex64)
{
    mic.setMicRemote(true);
    route(9, ChAddr(kUnit, kMic, 3), kMadi, kMadiOutputRtIndex + 10); // MADI output 11
    // Output 11 stepped up: the source's pending code moves one step and is applied on the mic module.
    ASSERT_EQ(mic.Chg1dBModGain(kUnit, kMadi, 10 * 2), 1);
    ASSERT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(link.frames[0], sealed({0x04, 0x27, 0x02, 0x00, 0x03, 121}));
    const auto remote = hooks.of(ChangeKind::ModuleParams, ParamRemoteMic);
    ASSERT_EQ(remote.size(), 1u);
    EXPECT_EQ(remote[0].slotOrBox, kMadi);
    EXPECT_EQ(remote[0].number, 1); // the group of eight outputs that was read
    EXPECT_EQ(mod(kMic).gain_bxi[3], 121);
    // At 96 kHz the module has 32 outputs: output 40 does not exist.
    model.sysParams.Fs = 1;
    EXPECT_FALSE(mic.micTarget(kUnit, kMadi, 40).has_value());
}

TEST_F(ParamsTest, PresetTogglesOnlyWhatDiffers)
{
    Module& m = mod(kMic);
    m.ptm_emp_pow_bxt = m.ptm_emp_pow_bxtT = 0x01; // phantom on at channel 1 only
    std::vector<bool> checked(8, false);
    checked[0] = checked[1] = true;
    checked[5] = true;                     // audio box input 2: after the four mic-in channels
    const int preset = 0x100 | 0x400 | 40; // phantom, limiter, 40 dB
    ASSERT_EQ(mic.CmdSetUsrMicParams(preset, kUnit, checked, false), 1);
    std::vector<Bytes> expected = {
        sealed({0x04, 0x25, 0x02, 0x00, 0x00, 0x01}), // ch 1: phantom already on; limiter on
        sealed({0x04, 0x24, 0x02, 0x00, 0x01, 0x01}), // ch 2: phantom on
        sealed({0x04, 0x25, 0x02, 0x00, 0x01, 0x01}), //       limiter on
        sealed({0x04, 0x27, 0x02, 0x00, 0x00, 124}),  // gains of the module
        sealed({0x04, 0x27, 0x02, 0x00, 0x01, 124}),
    };
    ASSERT_GE(link.frames.size(), expected.size());
    EXPECT_EQ(std::vector<Bytes>(link.frames.begin(), link.frames.begin() + long(expected.size())), expected);
    // Then the box: phantom and limiter at its virtual address, and its gain.
    expected = {sealed({0x04, 0x24, 0x02, 0x13, 0x05, 0x01}), sealed({0x04, 0x25, 0x02, 0x13, 0x05, 0x01}),
                sealed({0x04, 0x27, 0x02, 0x13, 0x05, 124})};
    ASSERT_EQ(link.frames.size(), 8u);
    EXPECT_EQ(std::vector<Bytes>(link.frames.begin() + 5, link.frames.end()), expected);
    EXPECT_EQ(mic.micChannelsOfUnit(1).size(), 8u); // 4 mic-in channels, 4 audio-box inputs
}

TEST_F(ParamsTest, FailedCommandStopsTheApplyWithoutItsLogLine)
{
    link.failCommand = 0x27;
    link.failCode = -12;
    mod(kMic).gain_bxiT[0] = 130;
    mod(kMic).gain_bxiT[1] = 131;
    EXPECT_EQ(mic.ApplyMicGainChgMod(kUnit, kMic, MicParams::Refresh::Yes, false, {}), -12);
    EXPECT_EQ(link.frames.size(), 1u);
    EXPECT_TRUE(linesIn("WhiteSmoke").isEmpty());
    EXPECT_EQ(mod(kMic).gain_bxi[0], 120);
    EXPECT_EQ(mic.CmdSetUsrMicParams(0x100, kUnit, {true}, true), 1); // phantom is not 0x27
    link.failCommand = 0x24;
    EXPECT_EQ(mic.CmdSetUsrMicParams(0, kUnit, {false, true}, true), 1); // nothing differs: nothing sent
    EXPECT_EQ(mic.CmdSetUsrMicParams(0x100, kUnit, {false, true}, true), -1);
}

TEST_F(ParamsTest, OffLineNeverUsesTheLink)
{
    state.mode = 0;
    mic.setMicRemote(true);
    route(2, ChAddr(kUnit, kMic, 1), kLineOut, 1);
    ASSERT_EQ(mic.ContMicParamMod(8, kUnit, kMic, 0), 1);
    ASSERT_EQ(mic.ContMicParamMod(4, kUnit, kLineOut, 1), 1);
    mod(kMic).gain_bxiT[2] = 140;
    ASSERT_EQ(mic.ApplyMicGainChgMod(kUnit, kMic, MicParams::Refresh::Yes, false, {}), 1); // aply false: still no link
    ASSERT_EQ(mic.ContMicParamBox(kUnit, 1, 2, 2), 1);
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(mod(kMic).ptm_emp_pow_bxt, 0x01);
    EXPECT_EQ(mod(kMic).pad_src_trm_nob, 0x02);
    EXPECT_EQ(mod(kMic).gain_bxi[2], 140);
    EXPECT_EQ(box(1).lmt, 0x04);
    EXPECT_TRUE(mic.changed());
}

TEST_F(ParamsTest, BoxCountsAUnitReportsAreBounded)
{
    box(1).chnum = 0x0F; // an audio box claiming 15 inputs: its arrays hold 8
    box(0).chnum = 0xF0; // a commentary box claiming 15 intercom channels
    box(0).vslt.fill(6);
    EXPECT_FALSE(mic.boxMicTarget(kUnit, 1, 8).has_value());
    EXPECT_EQ(IntercomParams::boxCpGainCount(box(0)), CcsBox::kIntercomGains);
    for (int i = 0; i < 80; ++i)
        intercom.changeBoxCpGain(kUnit, 0, i, 50);
    EXPECT_EQ(intercom.ApplyIntcmGainChgBox(kUnit, 0, true, {0, 0, 0, 0}), 1);
    EXPECT_EQ(link.frames.size(), size_t(CcsBox::kIntercomGains));
    box(1).chnum = 0x00; // no inputs at all: nothing to address, no division by zero
    EXPECT_EQ(mic.ContMicParamBox(kUnit, 1, 0, 8), kNotInModel);
    EXPECT_EQ(mic.ContMicParamBox(kUnit, 7, 0, 8), kNotInModel);
    EXPECT_EQ(mic.ContMicParamMod(8, 9, 0, 0), kNotInModel);
}

} // namespace
} // namespace cvm::test
