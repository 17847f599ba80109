// Optical power and temperature readings from hand-written answers: the conversions, the page labels, the
// neighbour table and topology with its alarms, and the optical log line.

#include "monitor/optics.h"

#include "meters_fixture.h"
#include "monitor/log_files.h"
#include "monitor/status_reader_types.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace cvm;
using namespace cvm::test;

namespace {

// The 0x87 answer: byte 2, then 16-bit values high byte first, the neighbour byte and bytes 16, 17.
std::vector<uint8_t> optical(uint16_t tempDown, uint16_t txDown, uint16_t rxDown, uint16_t tempUp, uint16_t txUp,
                             uint16_t rxUp, uint8_t neighbours, uint8_t b16 = 0, uint8_t b17 = 0)
{
    // The arguments go down side first and up side second, as in the answer. Counting from byte 2,
    // the six values fill bytes 3 to 14 and the neighbour byte is byte 15.
    auto hi = [](uint16_t v) { return static_cast<uint8_t>(v >> 8); };
    auto lo = [](uint16_t v) { return static_cast<uint8_t>(v & 0xFF); };
    return answer(0x87, {0x00, hi(tempDown), lo(tempDown), hi(txDown), lo(txDown), hi(rxDown), lo(rxDown), hi(tempUp),
                         lo(tempUp), hi(txUp), lo(txUp), hi(rxUp), lo(rxUp), neighbours, b16, b17});
}

// Power is 10 times log10 of the raw value over 10000: 10000 gives 0, 10 gives -30 and 2000 gives
// -6.99 dBm.
constexpr uint16_t k0dBm = 10000; // 0.00 dBm
constexpr uint16_t kMinus30 = 10; // -30.00 dBm: not a received link
// Temperature is the raw value over 256, so 6784 / 256 = 26.5.
constexpr uint16_t k26_5C = 6784; // 26.50 degC

class OpticsTest : public ::testing::Test {
protected:
    // Declared first because logs is built from its path, and so removed last, after logs is gone.
    QTemporaryDir dir;
    SystemModel model;
    ConsoleState state;
    ScriptedUnits units;
    Commands commands{units};
    RecordingUiPort ui;
    MessageTables texts = meterTestTexts();
    ChangeFeed feed;
    RecordingFeed changes{feed};
    LogFiles logs{ui, texts, dir.path()};
    Optics optics{model, state, commands, ui, texts, feed, logs};
    // Optics takes its time from here through setNow, so a test moves time by assigning to this
    // member and never has to wait.
    QDateTime clock = QDateTime(QDate(2024, 3, 7), QTime(15, 30, 12));

    void SetUp() override
    {
        state.mode = 1;
        state.sysSts = PollState::Steady;
        optics.setNow([this] { return clock; });
        for (uint8_t id : {0, 1, 2})
            addUnit(model, id, 362, {});
        model.sysParams.PcConnectedUnit = 0;
    }
    // Unit 0 receives only up, unit 1 both, unit 2 only down: a line 0 - 1 - 2.
    void scriptLine()
    {
        // The low half of the neighbour byte is the unit on the up side, the high half the one on
        // the down side. Unit 1 sends 0x02: up is unit 2, down is unit 0. Unit 0 also has a zero
        // high half, but its down side receives no light, so it names no neighbour.
        units.on({0x07, 0}, optical(k26_5C, 2000, kMinus30, 51200, 3162, k0dBm, 0x01, 3, 45));
        units.on({0x07, 1}, optical(k26_5C, k0dBm, k0dBm, k26_5C, k0dBm, k0dBm, 0x02));
        units.on({0x07, 2}, optical(k26_5C, k0dBm, k0dBm, k26_5C, k0dBm, kMinus30, 0x10));
    }
};

} // namespace

TEST(OpticalConversions, PowerInDbmAndTemperature)
{
    EXPECT_EQ(optValueText(optPowerDbm(10000)), "0.00");
    EXPECT_EQ(optValueText(optPowerDbm(10)), "-30.00");
    EXPECT_EQ(optValueText(optPowerDbm(3162)), "-5.00");
    // The largest raw value, which sets the upper end of the scale.
    EXPECT_EQ(optValueText(optPowerDbm(65535)), "8.16");
    EXPECT_TRUE(std::isinf(optPowerDbm(0)) && optPowerDbm(0) < 0);
    EXPECT_EQ(optValueText(optPowerDbm(0)), "no light"); // below range, not "-inf"
    // Raw 10 must not pass as a link, since the tests use it for the open ends of the line.
    EXPECT_FALSE(optPowerDbm(10) > kLinkThresholdDbm);
    EXPECT_EQ(optValueText(optTemperature(6784)), "26.50");
    EXPECT_EQ(optValueText(optTemperature(0)), "0.00");
}

TEST_F(OpticsTest, InitialReadFillsTheNeighbourTableAndBuildsTheLine)
{
    scriptLine();
    // The first argument asks for the full read with neighbours and topology, the second for a log
    // line.
    ASSERT_EQ(optics.RdOptTempSts(true, false), 1);

    // An entry pairs the raw neighbour byte with the sides that have a link. Unit 0 receives 0 dBm
    // up and -30 dBm down, so only the up flag is set.
    EXPECT_EQ(optics.next_unit[0], (std::array<uint8_t, 2>{0x01, kLinkUp}));
    EXPECT_EQ(optics.next_unit[1], (std::array<uint8_t, 2>{0x02, kLinkUp | kLinkDown}));
    EXPECT_EQ(optics.next_unit[2], (std::array<uint8_t, 2>{0x10, kLinkDown}));
    EXPECT_EQ(optics.next_unit[3][1], kNoNextUnit);
    EXPECT_EQ(optics.lastTopologyResult(), 1);
    EXPECT_TRUE(optics.topology().complete);
    // The map lists the unit ids along the line from one end to the other, and 255 marks the
    // places after the last unit.
    EXPECT_EQ(
        (std::vector<uint8_t>(optics.topology().unitTplgyMap.begin(), optics.topology().unitTplgyMap.begin() + 4)),
        (std::vector<uint8_t>{0, 1, 2, 255}));
    EXPECT_FALSE(model.sysParams.LoopConnection);
    EXPECT_EQ(optics.arrowDirection(0), LinkState::Next);
    EXPECT_EQ(optics.arrowDirection(2), 0);
    EXPECT_TRUE(ui.errorDialogs.isEmpty());

    // Unit 0: received up, received down, transmitted up, transmitted down, the pair, temperatures.
    const OpticalReading& r = optics.readings()[0];
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(optValueText(r.rxUp), "0.00");
    EXPECT_EQ(optValueText(r.rxDown), "-30.00");
    EXPECT_EQ(optValueText(r.txUp), "-5.00");
    EXPECT_EQ(optValueText(r.txDown), "-6.99");
    // The pair 3 and 45 is joined as 3 * 1000 + 45.
    EXPECT_EQ(r.extra, 3045);
    // Raw 51200 is above the signed 16-bit range and must still give 51200 / 256 = 200, so the
    // value is read as unsigned.
    EXPECT_DOUBLE_EQ(r.tempUp, 200.0);
    EXPECT_EQ(optValueText(r.tempDown), "26.50");
    EXPECT_EQ(optics.readings()[1].extra, 0);
    EXPECT_DOUBLE_EQ(optics.readings()[2].rxUp, -30.0);
    EXPECT_FALSE(optics.readings()[3].valid);
    EXPECT_FALSE(changes.has(ChangeKind::Optics)); // no alarm
}

TEST_F(OpticsTest, ThePairIsShownOnlyWhenBothUnitsAreNewEnoughAndThereIsNoMrx72)
{
    struct Case {
        int connected, unit;
        bool mrx;
        int32_t extra; // -1: shown as "?"
    };
    // 362 is the lowest firmware that shows the pair, and one side at 361 is enough to hide it, as
    // is a non-zero MRX version.
    const Case cases[] = {{362, 362, false, 3045}, {361, 362, false, -1}, {362, 361, false, -1}, {362, 362, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connected * 1000 + c.unit);
        // The connected unit is moved to unit 1 here so that its firmware can differ from that of
        // unit 0, whose reading is checked.
        setFirmware(model.vxbs.units[1], c.connected); // the connected unit
        setFirmware(model.vxbs.units[0], c.unit);
        model.sysParams.PcConnectedUnit = 1;
        model.mrx.SverMaj = c.mrx ? 1 : 0;
        units.script.clear();
        scriptLine();
        ASSERT_EQ(optics.RdOptTempSts(true, false), 1);
        EXPECT_EQ(optics.readings()[0].extra, c.extra);
    }
}

TEST_F(OpticsTest, TopologyAlarmsOpenTheirDialogLogAndShowTheOpticPage)
{
    struct Case {
        uint8_t n1; // neighbour byte of unit 1, which receives on both sides
        const char* supplement;
        const char* tag;
    };
    // Unit 1 has light on both sides, so both halves of its byte count: 0x07 is up to unit 7 and
    // down to unit 0, 0x90 is up to unit 0 and down to unit 9.
    const Case cases[] = {
        {0x07, "Unit 2 - UP", "F118"},   // up-side neighbour 7 is not in the system
        {0x90, "Unit 2 - DOWN", "F119"}, // walking down from unit 1 leads to unit 9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ui.errorDialogs.clear();
        ui.log.clear();
        changes.clear();
        units.script.clear();
        units.on({0x07, 0}, optical(0, 0, kMinus30, 0, 0, k0dBm, 0x01));
        units.on({0x07, 1}, optical(0, 0, k0dBm, 0, 0, k0dBm, c.n1));
        units.on({0x07, 2}, optical(0, 0, k0dBm, 0, 0, kMinus30, 0x10));
        // An alarm is a finding about the cabling and not a failed read, so the result is still 1.
        ASSERT_EQ(optics.RdOptTempSts(true, false), 1);
        ASSERT_EQ(ui.errorDialogs.size(), 1);
        EXPECT_EQ(ui.errorDialogs[0].text, "Optical link alarm");
        EXPECT_EQ(ui.errorDialogs[0].supplement, c.supplement);
        EXPECT_EQ(ui.errorDialogs[0].tag, c.tag);
        ASSERT_EQ(ui.log.size(), 1);
        EXPECT_EQ(ui.log[0].text, QStringLiteral("Optical link alarm (%1)").arg(c.supplement));
        EXPECT_EQ(ui.log[0].mode, 0x11);
        EXPECT_EQ(ui.log[0].colour, "OrangeRed");
        // The alarm is published with its code, for the optical page to come to the front.
        const auto alarms = changes.of(ChangeKind::Optics);
        ASSERT_EQ(alarms.size(), 1u);
        // The number published is the tag without its F1, so 18 belongs to F118.
        EXPECT_EQ(QStringLiteral("F1%1").arg(alarms[0].number), c.tag);
    }
}

TEST_F(OpticsTest, AnEmptySystemReadsNothingAndRaisesNoAlarm)
{
    model.vxbs.Clear();
    // The lookup from id to list place must follow the emptied list, as no unit may be found any
    // more.
    model.RebuildIdxOfUid();
    ASSERT_EQ(optics.RdOptTempSts(true, false), 1);
    EXPECT_TRUE(units.asked.empty());
    EXPECT_EQ(optics.lastTopologyResult(), 1);
    EXPECT_EQ(optics.topology().unitTplgyMap[0], 255);
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
}

TEST_F(OpticsTest, SteadyPollingReadsOnlyForTheOpticPageOrALogLine)
{
    scriptLine();
    // With neither argument set and nobody watching the optical page, the call succeeds without
    // asking a unit.
    ASSERT_EQ(optics.RdOptTempSts(false, false), 1);
    EXPECT_TRUE(units.asked.empty());
    Watch w;
    w.optics = true;
    feed.setWatch(w);
    ASSERT_EQ(optics.RdOptTempSts(false, false), 1);
    EXPECT_EQ(units.count(0x07), 3);
    EXPECT_FALSE(optics.topology().complete); // neighbours are taken only with the full read
    EXPECT_EQ(optics.next_unit[0][1], kNoNextUnit);
    state.mode = 0;
    units.asked.clear();
    // Off-line wins over both arguments: even a full read with a log line sends nothing.
    ASSERT_EQ(optics.RdOptTempSts(true, true), 1);
    EXPECT_TRUE(units.asked.empty());
}

TEST_F(OpticsTest, LogLineEveryFiveMinutes)
{
    optics.StartOptTempLog();
    EXPECT_EQ(state.OptLogTime, clock);
    // Starting the log makes a line due at once; the time stored is the next due time and not that
    // of the last line.
    EXPECT_TRUE(optics.optLogDue());
    scriptLine();
    ASSERT_EQ(optics.RdOptTempSts(true, optics.optLogDue()), 1);
    EXPECT_EQ(state.OptLogTime, clock.addSecs(300));
    EXPECT_FALSE(optics.optLogDue());

    QFile f(logs.OptLogFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Three parts mean two lines, because the text after the last line feed is empty. The carriage
    // returns stay at the ends of the lines.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Date,Unit ID,RxOptPowUp,RxOptPowDwn,TxOptPowUp,TxOptPowDwn,TempUp,TempDwn\r");
    // One line holds all units, each with its number counted from one and six values, while the
    // header names the columns of a single unit.
    EXPECT_EQ(lines[1], "2024/03/07 15:30:12,1,0.00,-30.00,-5.00,-6.99,200.00,26.50,"
                        "2,0.00,0.00,0.00,0.00,26.50,26.50,"
                        "3,-30.00,0.00,0.00,0.00,26.50,26.50\r");
}

TEST_F(OpticsTest, AFailedLogOpenIsRetriedAtTheNextDueTimeNotAtEveryRead)
{
    logs.OptLogFile = dir.filePath("no-such-folder/optpow1.csv");
    // The due time is set directly, since StartOptTempLog is not needed to make a line due.
    state.OptLogTime = clock;
    scriptLine();
    ASSERT_EQ(optics.RdOptTempSts(false, optics.optLogDue()), 1);
    EXPECT_EQ(ui.warnings.size(), 1);
    EXPECT_EQ(units.count(0x07), 3); // the reading goes on without the log
    // Five seconds on there is no second warning, so the failed open must have moved the due time
    // forward as a written line would.
    clock = clock.addSecs(5);
    ASSERT_EQ(optics.RdOptTempSts(false, optics.optLogDue()), 1);
    EXPECT_EQ(ui.warnings.size(), 1);
    // Now 305 seconds after the first try, past the 300 second step, so the file is tried again
    // and warns again.
    clock = clock.addSecs(300);
    ASSERT_EQ(optics.RdOptTempSts(false, optics.optLogDue()), 1);
    EXPECT_EQ(ui.warnings.size(), 2);
}

TEST_F(OpticsTest, ALinkFailureEndsTheReadAndWritesNoLine)
{
    optics.StartOptTempLog();
    // Only unit 0 is scripted. Unit 1 gives no answer and ends the read, so unit 2 is not asked
    // and the count is 2.
    units.on({0x07, 0}, optical(0, 0, k0dBm, 0, 0, k0dBm, 0x01));
    EXPECT_EQ(optics.RdOptTempSts(true, true), -22);
    EXPECT_EQ(units.count(0x07), 2);
    EXPECT_FALSE(optics.topology().complete);
    // Unlike a failed open of the file, a failed read leaves the due time alone, so the line is
    // written with the next good read.
    EXPECT_EQ(state.OptLogTime, clock); // still due
    QFile f(logs.OptLogFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count('\n'), 1); // the header only
}

TEST_F(OpticsTest, CaptionsAndFacades)
{
    optics.UpdateOpticTempUnitName();
    optics.UpdateTopologyUnitName();
    optics.resetUnitPos();
    ASSERT_EQ(changes.changes.size(), 3u);
    EXPECT_EQ(changes.changes[0].what, ChangeKind::Optics);
    EXPECT_EQ(changes.changes[1].what, ChangeKind::Topology);
    EXPECT_EQ(changes.changes[2].what, ChangeKind::Topology);
    EXPECT_TRUE(optics.opticLinesDue());
    state.errorDialogBlocks = true;
    EXPECT_FALSE(optics.opticLinesDue());
    // Put back so that the last check depends on the polling state alone.
    state.errorDialogBlocks = false;
    state.sysSts = PollState::ReadingSystem;
    EXPECT_FALSE(optics.opticLinesDue());
}
