// Parameter changes against the simulated system over a real pseudo-terminal: every change reaches the
// unit, the read-back brings the unit's answer into the model, refused values never leave the console.

#include "base/change_feed.h"
#include "params/intercom_params.h"
#include "params/mic_params.h"
#include "params/names.h"
#include "params/status_reader_adapter.h"
#include "params/unit_settings.h"
#include "support_full_read.h"

namespace cvm::e2e {
namespace {

constexpr int kMic = 0, kOut = 1, kAes = 2, kIc = 3, kGpi = 4;

class ParamsE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        auto topo = sim::loadTopologyJson(topologyPath("small.json"), &error);
        ASSERT_TRUE(topo) << error.toStdString();
        rig = std::make_unique<PtyRig>(*topo);
        ASSERT_TRUE(rig->start(&error)) << error.toStdString();
        ConsoleCore& c = *rig->core;
        ASSERT_EQ(c.readWholeSystem(), 1);
        c.state.mode = 2; // CONTROL
        MessageTables& t = c.texts;
        t.set(MsgTable::CurrStsStrs, 19, QStringLiteral("GPI routed"));
        t.set(MsgTable::CurrStsStrs, 42, QStringLiteral("Unit name changed"));
        t.set(MsgTable::CurrStsStrs, 43, QStringLiteral("Parameter changed"));
        t.set(MsgTable::CurrStsStrs, 45, QStringLiteral("Clock settings changed"));
        t.set(MsgTable::CurrStsStrs, 54, QStringLiteral("Invalid gain value"));
        t.set(MsgTable::CurrStsStrs, 55, QStringLiteral("Invalid cross-point gain value"));
        // Routing and GPI numbers as the routing engine reads them, and its routing list: inputs are the
        // sources of their numbers.
        VxbUnit& u = c.model.vxbs.units[0];
        for (int s = 0; s < u.nos; ++s) {
            Module* m = u.VxbMod(s);
            const sim::SimSlot& ss = topo->units[0].slots[size_t(s)];
            for (size_t ch = 0; m && ch < m->rtno.size() && ch < ss.rtno.size(); ++ch)
                m->rtno[ch] = m->rtnoT[ch] = ss.rtno[ch];
        }
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (m && (m->type == 1 || m->type == 4))
                for (int ch = 0; ch < m->chnum; ++ch)
                    if (Routing* r = c.model.rtlst.byNumber(m->rtno[size_t(ch)]))
                        r->AddSrc(0, uint8_t(s), uint8_t(ch));
        }
        adapter = std::make_unique<StatusReaderAdapter>(*c.reader);
        parts = std::make_unique<ParamParts>(
            ParamParts{c.model, c.state, *c.commands, c.ui, c.texts, *adapter, feed, SystemClock::instance()});
        intercom = std::make_unique<IntercomParams>(*parts);
        mic = std::make_unique<MicParams>(*parts, *intercom);
        names = std::make_unique<Names>(*parts);
        settings = std::make_unique<UnitSettings>(*parts, *names);
        c.reader->setRemoteMicReader(
            [this](int l, int s, int g, ReadOccasion o) { return mic->ReadRemoteSources(l, s, g, o); });
    }

    Module& mod(int slot) { return *rig->core->model.vxbs.units[0].VxbMod(slot); }
    const sim::SimSlot& simSlot(int slot) { return simUnit().slots[size_t(slot)]; }
    const sim::SimUnit& simUnit()
    {
        snap = rig->system().snapshot();
        return snap.units[0];
    }
    QList<test::LogLine> lines(const QString& colour) const
    {
        QList<test::LogLine> out;
        for (const test::LogLine& l : rig->core->ui.log)
            if (l.colour == colour)
                out.append(l);
        return out;
    }

    std::unique_ptr<PtyRig> rig;
    sim::SimTopology snap;
    ChangeFeed feed;
    std::unique_ptr<StatusReaderAdapter> adapter;
    std::unique_ptr<ParamParts> parts;
    std::unique_ptr<IntercomParams> intercom;
    std::unique_ptr<MicParams> mic;
    std::unique_ptr<Names> names;
    std::unique_ptr<UnitSettings> settings;
};

TEST_F(ParamsE2e, EveryParameterReachesTheUnitAndComesBackIntoTheModel)
{
    ASSERT_EQ(mic->ContMicParamMod(8, 0, kMic, 3), 1); // phantom on
    ASSERT_EQ(mic->ContMicParamMod(4, 0, kMic, 0), 1); // pad on
    ASSERT_EQ(mic->ContMicParamMod(2, 0, kMic, 1), 1); // limiter on
    ASSERT_EQ(mic->ChangingModGain(0, kMic, 0, 50 + 12), 1);
    ASSERT_EQ(mic->ApplyMicGainChgMod(0, kMic, true, true, {}), 1);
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
    EXPECT_TRUE(rig->core->ui.errorDialogs.isEmpty());
}

TEST_F(ParamsE2e, RefusedValuesNeverLeaveTheConsole)
{
    const auto before = simUnit();
    ASSERT_EQ(mic->ChangingModGain(0, kMic, 2, 100 + 12), 1); // 184: out of range
    ASSERT_EQ(mic->ApplyMicGainChgMod(0, kMic, true, true, {}), 1);
    ASSERT_EQ(intercom->changeModCpGain(0, kIc, 0, 61), 1);
    ASSERT_EQ(intercom->ApplyIntcmGainChgMod(0, kIc, true, 0), 1);
    bool out = false;
    ASSERT_EQ(intercom->ReverseGpi(0, kGpi, 0, out), 1); // has GPI number 1
    const QList<test::LogLine> yellow = lines("Yellow");
    ASSERT_EQ(yellow.size(), 2);
    EXPECT_EQ(yellow[0].text, "Invalid gain value");
    EXPECT_EQ(yellow[1].text, "Invalid cross-point gain value");
    EXPECT_EQ(rig->core->ui.log.back().text, "GPI routed");
    EXPECT_EQ(mod(kMic).gain_bxiT[2], 110);
    EXPECT_EQ(simUnit(), before);
}

TEST_F(ParamsE2e, PresetTogglesOnlyWhatDiffersAndRemoteControlReachesTheSource)
{
    // Channels 1 and 2 have phantom on already: only 3 and 4 get a phantom command.
    ASSERT_EQ(mic->CmdSetUsrMicParams(0x100 | 40, 0, {true, true, true, true}, true), 1);
    int phantomLines = 0;
    for (const test::LogLine& l : lines("WhiteSmoke"))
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
    ConsoleCore& c = *rig->core;
    c.model.vxbs.units[0].nameT = QStringLiteral("Studio 7");
    bool chg = false;
    ASSERT_EQ(names->ExecuteChangeUnitName(1, chg), 1);
    EXPECT_TRUE(chg);
    EXPECT_EQ(simUnit().name, "Studio 7");
    c.model.vxbs.units[0].name.clear();
    ASSERT_EQ(names->RdUnitNameAndSetChNames(0), 1);
    EXPECT_EQ(c.model.vxbs.units[0].name, "Studio 7");
    EXPECT_EQ(names->RdUnitNameAndSetChNames(9), -20);

    // Nothing changes, the settings are still confirmed and sent again; then a real change.
    c.ui.answers = {DialogResult::Ok, DialogResult::Ok};
    ASSERT_EQ(settings->changeClockSetting(0, 0, 0), 1);
    ASSERT_EQ(settings->changeClockSetting(0, 1, 0), 1);
    (void)simUnit(); // a fresh snapshot
    EXPECT_EQ(snap.system.clockSource, 1);
    EXPECT_EQ(c.model.sysParams.ClkSrc, 1);
    EXPECT_EQ(c.ui.warnings.size(), 2);
}

} // namespace
} // namespace cvm::e2e
