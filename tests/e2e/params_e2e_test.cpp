// Parameter changes against the simulated system over a real pseudo-terminal: every change reaches the
// unit, the read-back brings the unit's answer into the model, refused values never leave the console.

#include "base/link_result.h"
#include "model/system_model.h"
#include "params/intercom_params.h"
#include "params/mic_params.h"
#include "params/names.h"
#include "params/unit_settings.h"
#include "sim/topology.h"
#include "support/console_rig.h"
#include "support/pty_rig.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

namespace cvm::test {
namespace {

sim::SimTopology smallTopology()
{
    QString error;
    auto topo = sim::loadTopologyJson(QStringLiteral(CVM_SOURCE_DIR "/sim/topologies/small.json"), &error);
    return topo ? *topo : sim::SimTopology{};
}

constexpr int kMic = 0, kOut = 1, kAes = 2, kIc = 3, kGpi = 4;

// A CONTROL-mode console on small.json over a pseudo-terminal, read until steady; the log starts empty.
class ParamsE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(pty.start(&error)) << error.toStdString();
        rig = std::make_unique<ConsoleOnPort>(ui, pty.slaveName(), 2);
        ASSERT_TRUE(rig->start(&error)) << error.toStdString();
        ASSERT_TRUE(rig->tickUntilSteady());
        console = &rig->console();
        mic = &console->micParams();
        intercom = &console->intercomParams();
        names = &console->names();
        settings = &console->unitSettings();
        ui.statusTexts.clear();
        ui.warnings.clear();
        ui.errorDialogs.clear();
    }

    Module& mod(int slot) { return *console->model().vxbs.units[0].VxbMod(slot); }
    const sim::SimSlot& simSlot(int slot) { return simUnit().slots[size_t(slot)]; }
    const sim::SimUnit& simUnit()
    {
        snap = pty.system().snapshot();
        return snap.units[0];
    }
    QList<LogLine> lines(const QString& colour) const
    {
        QList<LogLine> out;
        for (const LogLine& l : ui.statusTexts) // the console's status log as its window receives it
            if (l.colour == colour)
                out.append(l);
        return out;
    }
    // The status-log line is that text, as the window shows it: "(date time) TEXT" and the line's end.
    bool says(const LogLine& line, int index) const
    {
        return line.text.trimmed().endsWith(QStringLiteral(") ") + console->texts().text(MsgTable::CurrStsStrs, index));
    }

    SimOnPty pty{smallTopology()};
    RecordingUiPort ui;
    std::unique_ptr<ConsoleOnPort> rig;
    Console* console = nullptr;
    sim::SimTopology snap;
    MicParams* mic = nullptr;
    IntercomParams* intercom = nullptr;
    Names* names = nullptr;
    UnitSettings* settings = nullptr;
};

TEST_F(ParamsE2e, EveryParameterReachesTheUnitAndComesBackIntoTheModel)
{
    ASSERT_EQ(mic->ContMicParamMod(8, 0, kMic, 3), 1); // phantom on
    ASSERT_EQ(mic->ContMicParamMod(4, 0, kMic, 0), 1); // pad on
    ASSERT_EQ(mic->ContMicParamMod(2, 0, kMic, 1), 1); // limiter on
    ASSERT_EQ(mic->ChangingModGain(0, kMic, 0, 50), 1);
    ASSERT_EQ(mic->ApplyMicGainChgMod(0, kMic, MicParams::Refresh::Yes, true, {}), 1);
    EXPECT_EQ(mod(kMic).ptm_emp_pow_bxt, 0x0B);
    EXPECT_EQ(mod(kMic).pad_src_trm_nob & 0x01, 0x01);
    EXPECT_EQ(mod(kMic).lmt_err_typ_rmt, 0x02);
    EXPECT_EQ(mod(kMic).gain_bxi[0], 134);
    EXPECT_EQ(mod(kMic).gain_bxiT[0], 134);
    const sim::SimSlot& m = simSlot(kMic);
    EXPECT_TRUE(m.mic[3].phantom);
    EXPECT_TRUE(m.mic[0].pad);
    EXPECT_TRUE(m.mic[1].limiter);
    EXPECT_EQ(m.mic[0].gain, 134);

    ASSERT_EQ(intercom->ExecuteChgSrcMod(0, kAes, 1), 1);
    EXPECT_EQ(mod(kAes).pad_src_trm_nob, 0x03);
    bool on = false;
    ASSERT_EQ(intercom->ReversePow(0, kIc, 0, on), 1);
    EXPECT_FALSE(on);
    ASSERT_EQ(intercom->ReverseTrm(0, kIc, 1, on), 1);
    EXPECT_EQ(mod(kIc).ptm_emp_pow_bxt, 0x02);
    EXPECT_EQ(mod(kIc).pad_src_trm_nob, 0x03);
    ASSERT_EQ(intercom->changeModCpGain(0, kIc, 2, 40), 1); // channel 1 to output 3
    ASSERT_EQ(intercom->ApplyIntcmGainChgMod(0, kIc, true, 0), 1);
    EXPECT_EQ(mod(kIc).intcmGain[3], 40);
    ASSERT_EQ(intercom->ReverseGpi(0, kGpi, 1, on), 1);
    EXPECT_TRUE(on);
    EXPECT_EQ(mod(kGpi).grp_exslt_dir[1], 1);
    const sim::SimSlot& ic = simSlot(kIc);
    EXPECT_EQ(ic.linePower, 0x02);
    EXPECT_EQ(ic.termination, 0x03);
    EXPECT_EQ(ic.intcmGain[3], 40);
    EXPECT_EQ(simSlot(kAes).src, 0x03);
    EXPECT_EQ(simSlot(kGpi).gpiOutput[1], 1);
    EXPECT_TRUE(lines("OrangeRed").isEmpty());
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
}

TEST_F(ParamsE2e, RefusedValuesNeverLeaveTheConsole)
{
    const auto before = simUnit();
    ASSERT_EQ(mic->ChangingModGain(0, kMic, 2, 100), 1); // 184: out of range
    ASSERT_EQ(mic->ApplyMicGainChgMod(0, kMic, MicParams::Refresh::Yes, true, {}), 1);
    ASSERT_EQ(intercom->changeModCpGain(0, kIc, 0, 61), 1);
    ASSERT_EQ(intercom->ApplyIntcmGainChgMod(0, kIc, true, 0), 1);
    bool out = false;
    ASSERT_EQ(intercom->ReverseGpi(0, kGpi, 0, out), 1); // has GPI number 1
    const QList<LogLine> yellow = lines("Yellow");
    ASSERT_EQ(yellow.size(), 2);
    EXPECT_TRUE(says(yellow[0], 54)) << yellow[0].text.toStdString(); // invalid gain value
    EXPECT_TRUE(says(yellow[1], 55)) << yellow[1].text.toStdString(); // invalid cross-point gain value
    EXPECT_TRUE(says(ui.statusTexts.back(), 19)) << ui.statusTexts.back().text.toStdString(); // has a GPI number
    EXPECT_EQ(mod(kMic).gain_bxiT[2], 110);
    EXPECT_EQ(simUnit(), before);
}

TEST_F(ParamsE2e, PresetTogglesOnlyWhatDiffersAndRemoteControlReachesTheSource)
{
    // Channels 1 and 2 have phantom on already: only 3 and 4 get a phantom command.
    ASSERT_EQ(mic->CmdSetUsrMicParams(0x100 | 40, 0, {true, true, true, true}, true), 1);
    int phantomLines = 0;
    for (const LogLine& l : lines("WhiteSmoke"))
        phantomLines += l.text.contains(QStringLiteral("Phantom: ON")) ? 1 : 0;
    EXPECT_EQ(phantomLines, 2);
    EXPECT_EQ(mod(kMic).ptm_emp_pow_bxt, 0x0F);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(simSlot(kMic).mic[size_t(c)].phantom);

    // Line output 2 carries routing number 2, fed by mic channel 2.
    mic->setMicRemote(true);
    ASSERT_EQ(mic->ContMicParamMod(2, 0, kOut, 1), 1);
    EXPECT_TRUE(simSlot(kMic).mic[1].limiter);
    EXPECT_EQ(mod(kMic).lmt_err_typ_rmt & 0x02, 0x02);
    ASSERT_EQ(mic->Chg1dBModGain(0, kOut, 1 * 2), 1);
    EXPECT_EQ(simSlot(kMic).mic[1].gain, 131);
    EXPECT_EQ(mod(kMic).gain_bxi[1], 131);
}

TEST_F(ParamsE2e, UnitNameAndClockRoundTrip)
{
    SystemModel& model = console->model();
    model.vxbs.units[0].nameT = QStringLiteral("Studio 7");
    bool chg = false;
    ASSERT_EQ(names->ExecuteChangeUnitName(1, chg), 1);
    EXPECT_TRUE(chg);
    EXPECT_EQ(simUnit().name, "Studio 7");
    model.vxbs.units[0].name.clear();
    ASSERT_EQ(names->RdUnitNameAndSetChNames(0), 1);
    EXPECT_EQ(model.vxbs.units[0].name, "Studio 7");
    EXPECT_EQ(names->RdUnitNameAndSetChNames(9), int(LinkResult::NotInModel));

    // Nothing changes, the settings are still confirmed and sent again; then a real change.
    ui.answers = {DialogResult::Ok, DialogResult::Ok};
    ASSERT_EQ(settings->changeClockSetting(0, 0, 0), 1);
    ASSERT_EQ(settings->changeClockSetting(0, 1, 0), 1);
    (void)simUnit(); // a fresh snapshot
    EXPECT_EQ(snap.system.clockSource, 1);
    EXPECT_EQ(model.sysParams.ClkSrc, 1);
    EXPECT_EQ(ui.warnings.size(), 2);
}

} // namespace
} // namespace cvm::test
