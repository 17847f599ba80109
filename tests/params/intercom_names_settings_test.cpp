// Intercom, GPI, names and unit settings: refusals, logs, defaults and the backup, the clock procedure.

#include "params_fixture.h"

namespace cvm::test {
namespace {

TEST_F(ParamsTest, RoutedGpiKeepsItsDirectionAndLeavesTheConfigurationUnchanged)
{
    // A number other than 0 makes the GPI channel a routed one, and its direction is then fixed.
    mod(kGpi).rtno[1] = 5;
    bool out = false;
    // The return value 1 does not mean that the direction changed. The refusal shows in the log,
    // in the missing frame and in changed() staying false.
    ASSERT_EQ(intercom.ReverseGpi(kUnit, kGpi, 1, out), 1);
    EXPECT_TRUE(link.frames.empty());
    EXPECT_FALSE(intercom.changed());
    ASSERT_EQ(ui.log.size(), 1);
    EXPECT_EQ(ui.log[0].text, "GPI routed");
    // Mode 0 is off-line. The routed channel is refused there too, and its edited value is not
    // turned either.
    state.mode = 0;
    ASSERT_EQ(intercom.ReverseGpi(kUnit, kGpi, 1, out), 1);
    EXPECT_EQ(mod(kGpi).grp_exslt_dirT[1], 0);
    // Channel 0 has no routing number, so it can be reversed. out reports the new direction, and
    // the log counts the channel from 1.
    ASSERT_EQ(intercom.ReverseGpi(kUnit, kGpi, 0, out), 1);
    EXPECT_TRUE(out);
    EXPECT_EQ(mod(kGpi).grp_exslt_dir[0], 1); // the off-line read-back made it current
    EXPECT_TRUE(intercom.changed());
    EXPECT_EQ(ui.log.back().text, "Parameter changed: [ Unit Id: 3 ][ Slot: F ][ Ch: 1 ][ Direction: Out ]");
}

TEST_F(ParamsTest, IntercomGainsAboveTheirLimitsAreRefused)
{
    Module& m = mod(kIntcm);
    m.intcmGainT[0] = 25; // input gain: 24 at most
    m.intcmGainT[3] = 61; // cross-point: 60 at most
    m.intcmGainT[4] = 60; // +12 dB
    m.intcmGainT[9] = 24;
    // Each pending gain is checked separately, so the two refused ones do not stop the two valid
    // ones from being sent.
    ASSERT_EQ(intercom.ApplyIntcmGainChgMod(kUnit, kIntcm, true, 0), 1);
    ASSERT_EQ(link.frames.size(), 2u);
    // The last two bytes are the entry's index and its gain.
    EXPECT_EQ(link.frames[0], sealed({0x04, 0x27, 0x02, 0x02, 0x04, 60}));
    EXPECT_EQ(link.frames[1], sealed({0x04, 0x27, 0x02, 0x02, 0x09, 24}));
    // A gain above its limit is dropped, not cut down to the limit: 25 becomes 0 and not 24.
    EXPECT_EQ(m.intcmGainT[0], 0);
    EXPECT_EQ(m.intcmGainT[3], 0);
    EXPECT_EQ(linesIn("Yellow").size(), 2);
    // Nine entries belong to a channel, so index 4 is cross-point 4 of channel 1 and index 9 the
    // input of channel 2. Cross-points have 0 dB at 48 and inputs at 12, so 60 and 24 are both
    // logged as 12.
    EXPECT_EQ(linesIn("WhiteSmoke")[0].text,
              "Parameter changed: [ Unit Id: 3 ][ Slot: C ][ Ch: 1-o4 ][ C.P. Gain: 12 ]");
    EXPECT_EQ(linesIn("WhiteSmoke")[1].text,
              "Parameter changed: [ Unit Id: 3 ][ Slot: C ][ Ch: 2-in ][ C.P. Gain: 12 ]");
    // A masked index is left pending.
    m.intcmGainT[5] = 10;
    // Bit 5 of the mask holds back entry 5, so the number of frames stays at 2.
    ASSERT_EQ(intercom.ApplyIntcmGainChgMod(kUnit, kIntcm, true, 1u << 5), 1);
    EXPECT_EQ(link.frames.size(), 2u);
    // Stepping stops at the limits.
    m.intcmGain[1] = m.intcmGainT[1] = 60;
    // A step up from 60 would give 61, so no frame goes out, and the call still returns 1.
    EXPECT_EQ(intercom.stepModCpGain1dB(kUnit, kIntcm, 0), 1);
    EXPECT_EQ(link.frames.size(), 2u);
}

TEST_F(ParamsTest, DefaultNamesAndTheBackup)
{
    ASSERT_EQ(names.SetDefaultChNamesMd(kUnit, kAesIn, false), 1);
    EXPECT_EQ(mod(kAesIn).name[2], "Stage D: ch-3");
    ASSERT_EQ(names.SetDefaultChNamesMd(kUnit, kMadi, false), 1);
    EXPECT_EQ(mod(kMadi).name[0], "Stage E: ch-in1");
    // The 64 MADI inputs come first and the outputs start at index 64, so index 65 is output 2.
    EXPECT_EQ(mod(kMadi).name[65], "Stage E: ch-out2");
    ASSERT_EQ(names.SetDefaultChNamesBx(kUnit, 0, false), 1);
    // The commentary box has microphones Ma and Mb at indices 0 and 1, so index 3 is channel 2.
    // The other box has no such offset, and its index 4 is channel 5.
    EXPECT_EQ(box(0).name[1], "Stage: Box 1: ch-Mb");
    EXPECT_EQ(box(0).name[3], "Stage: Box 1: ch-2");
    ASSERT_EQ(names.SetDefaultChNamesBx(kUnit, 1, false), 1);
    EXPECT_EQ(box(1).name[4], "Stage: Box 3: ch-5");

    // A name the operator gave survives the channel disappearing and coming back.
    ASSERT_EQ(names.ExecSetChNmMod(kUnit, kAesIn, 2, QStringLiteral("Desk L"), Names::RoutingName::Keep), 1);
    // Setting up the module again discards its channel names. The default-name call that follows
    // must find the operator's name in the backup instead of making a new one.
    unit().InitUnitConfig(kAesIn, 4, 8);
    ASSERT_EQ(names.SetDefaultChNamesMd(kUnit, kAesIn, false), 1);
    EXPECT_EQ(mod(kAesIn).name[2], "Desk L");
    // Renaming the unit does not rename its channels; Initialize Names does.
    unit().nameT = QStringLiteral("Pit");
    bool chg = false;
    // The mask goes by the unit's place in the list, not by its id: bit 1 is the second unit,
    // whose number is 3.
    ASSERT_EQ(names.ExecuteChangeUnitName(1u << 1, chg), 1);
    EXPECT_EQ(mod(kAesIn).name[3], "Stage D: ch-4");
    ASSERT_EQ(names.InitNames(1), 1);
    EXPECT_EQ(mod(kAesIn).name[2], "Pit D: ch-3");
    // The backup is overwritten too, otherwise "Desk L" would return the next time the channel is
    // set up.
    EXPECT_EQ(names.moduleBackup(kUnit, kAesIn, 2), "Pit D: ch-3");
}

TEST_F(ParamsTest, ChannelNameChangesRenameTheInputsRoutingNumber)
{
    mod(kMic).rtno[1] = 12;
    mod(kLineOut).rtno[0] = 13;
    // These calls leave the names as pending edits; the Apply calls below make them current.
    names.changeModChName(kUnit, kMic, 1, QStringLiteral("Guest"));
    names.changeModChName(kUnit, kLineOut, 0, QStringLiteral("PGM"));
    EXPECT_TRUE(names.ApplyChNameChgMod(kUnit, kMic));
    EXPECT_TRUE(names.ApplyChNameChgMod(kUnit, kLineOut));
    EXPECT_EQ(model.rtlst.byNumber(12)->name, "Guest");
    EXPECT_EQ(model.rtlst.byNumber(13)->name, ""); // an output does not name its number
    const auto routingNames = hooks.of(ChangeKind::Names, ParamRoutingNumber);
    // Two channels were renamed but just one routing number, the input's, so a single notice is
    // expected.
    ASSERT_EQ(routingNames.size(), 1u);
    EXPECT_EQ(routingNames[0].number, 12);
    // The HA control window hears which of its channels got the new name (the name is in the model).
    std::vector<Change> haNames;
    for (const Change& c : hooks.of(ChangeKind::Names, ParamName))
        if (c.number >= 0)
            haNames.push_back(c);
    ASSERT_FALSE(haNames.empty());
    EXPECT_EQ(haNames.back().number, 1);
    EXPECT_EQ(mod(kMic).name[1], "Guest");
    EXPECT_EQ(ui.log[0].text, "Channel name changed: [ Unit Id: 3 ][ Slot: A ][ Ch: 2 ][ Name: Guest ]");
    EXPECT_FALSE(names.ApplyChNameChgMod(kUnit, kMic)); // nothing pending any more
}

TEST_F(ParamsTest, FourWireIntercomHasReceiveAndTransmitNames)
{
    // The four-wire module has two names per port, receive at 2 * p and transmit at 2 * p + 1, so
    // indices 2 and 3 both belong to port 2.
    unit().InitUnitConfig(kIntcm, 13, 2);
    mod(kIntcm).intcmRtno[9] = 21;     // port 2's own number
    mod(kIntcm).intcmRtno[9 + 1] = 20; // its listen input 1: another channel's number
    ASSERT_EQ(names.ExecSetChNmMod(kUnit, kIntcm, 3, QStringLiteral("Stage T"), Names::RoutingName::Follow), 1);
    EXPECT_EQ(ui.log.back().text, "Channel name changed: [ Unit Id: 3 ][ Slot: C ][ Ch: 2 ][ T ][ Name: Stage T ]");
    // The transmit side renames no number: not the listen input's, and not the port's own.
    EXPECT_EQ(model.rtlst.byNumber(20)->name, "");
    EXPECT_EQ(model.rtlst.byNumber(21)->name, "");
    // The receive side is the port's input, so with Follow its name goes on to the port's own
    // number 21.
    ASSERT_EQ(names.ExecSetChNmMod(kUnit, kIntcm, 2, QStringLiteral("Stage R"), Names::RoutingName::Follow), 1);
    EXPECT_EQ(model.rtlst.byNumber(21)->name, "Stage R");
    EXPECT_EQ(model.rtlst.byNumber(20)->name, "");
}

TEST_F(ParamsTest, CopyingSourceNamesKeepsAnUnappliedEdit)
{
    route(1, ChAddr(kUnit, kMic, 0), kLineOut, 0);
    route(2, ChAddr(kUnit, kMic, 1), kLineOut, 1);
    mod(kMic).name[0] = QStringLiteral("Host");
    mod(kMic).name[1] = QStringLiteral("Guest");
    // nameT now differs from name, which marks an edit that is not applied yet. Copying the source
    // names must not overwrite it, while output 1 has no edit and gets "Host".
    mod(kLineOut).nameT[1] = QStringLiteral("My edit");
    EXPECT_EQ(names.CopyInChName2OutCh(kUnit, kLineOut), 1);
    EXPECT_EQ(mod(kLineOut).nameT[0], "Host");
    EXPECT_EQ(mod(kLineOut).nameT[1], "My edit");
}

TEST_F(ParamsTest, ClockSettingsWithoutChangeAreConfirmedAndSentAgain)
{
    model.sysParams.ClkMstrUnit = kUnit;
    // Settings equal to the current ones lead to a question, and this is the queued answer that
    // lets the procedure go on.
    ui.answers = {DialogResult::Ok};
    ASSERT_EQ(settings.changeClockSetting(1, 0, 0), 1);
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_EQ(link.frames, std::vector<Bytes>{sealed({0x02, 0x08, 0x02, 0x00})});
    // After sending, the settings are read back in this order, and stepRunning must be cleared
    // again at the end.
    EXPECT_EQ(reader.otherReads, (QStringList{"extra", "clock"}));
    EXPECT_FALSE(state.stepRunning);

    // A loop connection refuses any clock change on-line.
    link.frames.clear();
    model.sysParams.LoopConnection = true;
    // Here the clock source does differ, and the call must return 0 before anything is sent.
    EXPECT_EQ(settings.changeClockSetting(1, 1, 0), 0);
    EXPECT_TRUE(link.frames.empty());
}

TEST_F(ParamsTest, NinetySixKilohertzIsRefusedWithACommunicationInterface)
{
    state.mode = 2;
    model.sysParams.ClkMstrUnit = kUnit;
    // The expected warning is given a text of its own, so the comparison below cannot match
    // another message.
    texts.set(MsgTable::WarMsgs, 31, QStringLiteral("No COMM. at 96 kHz"));
    ASSERT_EQ(settings.changeClockSetting(1, 0, 1), 0);
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_EQ(ui.warnings[0].message, texts.text(MsgTable::WarMsgs, 31));
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(model.sysParams.Fs, 0);
}

TEST_F(ParamsTest, GoingTo96kHzOffLineClearsMadiChannels33To64)
{
    state.mode = 0;
    model.sysParams.ClkMstrUnit = kUnit;
    unit().InitUnitConfig(kCommIf, 0, 0); // no communication interface: 96 kHz can be chosen
    Module& madi = mod(kMadi);
    madi.rtno[40] = 41;
    // MADI inputs use indices 0 to 63 and outputs 64 to 127. Index 40 is input 41 and index 100
    // output 37, both above 32, while index 70 is output 7.
    madi.rtno[100] = 42;
    madi.rtno[70] = 43; // output 7: kept
    // The number is marked as used first, so that finding it free at the end proves that clearing
    // the input gave it back.
    SystemModel::setNoUsed(model.AvailableLrn, 41);
    ui.answers = {DialogResult::Ok, DialogResult::Ok};
    ASSERT_EQ(settings.changeClockSetting(1, 0, 1), 1);
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(model.sysParams.Fs, 1);
    EXPECT_EQ(madi.rtno[40], 0);
    EXPECT_EQ(madi.rtno[100], 0);
    EXPECT_EQ(madi.rtno[70], 43);
    EXPECT_TRUE(SystemModel::isNoFree(model.AvailableLrn, 41));
    EXPECT_EQ(model.NumOfMADI_Ch(), 64);
}

TEST_F(ParamsTest, UnitTabApplySendsHostFormatsMasksAndLocks)
{
    model.sysParams.PcConnectedUnit = kUnit;
    unit().e2mask = 0xFF;
    // The first unit gets the same mask, so its row, which has nothing ticked, causes no frame.
    model.vxbs.units[0].e2mask = 0xFF;
    std::vector<UnitSettings::UnitRow> rows(2);
    rows[1].host = true;
    rows[1].formatIndex = 4; // SBUS
    rows[1].lock = true;
    // A tick clears its bit in the mask: 0xFF without bit 0 gives the 0xFE sent below.
    rows[1].e2Ticked = 0x01; // "PA"
    bool unChg = false;
    ASSERT_EQ(settings.executeChangeUnitStatus(rows, unChg), 1);
    EXPECT_FALSE(unChg);
    // Order and number of the frames both count. The last byte of the lock frame has one bit per
    // unit id, so unit 3 with id 2 is 0x04.
    const std::vector<Bytes> expected = {
        sealed({0x01, 0x1D, 0x0C}),             // unit 3 becomes host
        sealed({0x03, 0x1D, 0x07, 0x04, 0x00}), // SBUS for unit 3
        sealed({0x02, 0x1E, 0x02, 0xFE}),       // E2 mask
        sealed({0x03, 0x06, 0x01, 0x00, 0x04}), // lock unit 3
    };
    EXPECT_EQ(link.frames, expected);
}

} // namespace
} // namespace cvm::test
