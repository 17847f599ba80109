// Module levels of one unit from hand-written level answers: the codes per slot, MADI and GPI reads, the
// clip warning, the unit's own meter selection and the 20-dot meter, and what each publishes.

#include "base/link_result.h"
#include "monitor/meters.h"

#include "meters_fixture.h"
#include "monitor/meters_display.h"
#include "monitor/status_reader_types.h"

#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::test;
namespace mod = cvm::status::mod;

namespace {

// Block 0: status, two code bytes per slot for 11 slots, meter slot, channel and value (DBC 26).
std::vector<uint8_t> block0(uint8_t status, std::array<uint8_t, 22> codes, uint8_t s, uint8_t m, uint8_t v)
{
    // The body is 1 status byte, 22 code bytes and 3 meter bytes, which makes the 26 that the
    // length check in Meters expects.
    std::vector<uint8_t> d{status};
    d.insert(d.end(), codes.begin(), codes.end());
    d.insert(d.end(), {s, m, v});
    return answer(0x84, d);
}

// The model, the console state and the change feed are shared between Meters and the test. A test
// scripts the unit's answers, calls Meters, and then reads the outcome from the model, the
// recorded dialogs and the recorded changes.
class MetersTest : public ::testing::Test {
protected:
    SystemModel model;
    ConsoleState state;
    ScriptedUnits units;
    Commands commands{units};
    RecordingUiPort ui;
    MessageTables texts = meterTestTexts();
    // Members are built in the order they stand here. The feed is handed to the constructors of
    // changes and meters, so it has to stay above both.
    ChangeFeed feed;
    RecordingFeed changes{feed};
    Meters meters{model, state, commands, ui, texts, feed};

    // The unit is given by its place in the model's list, whereas LvlMeterChSelect and lvlUnit
    // work with the unit's id.
    void watchModule(int listIdx, int slot)
    {
        Watch w;
        w.strip = Watch::Strip::Module;
        w.unit = listIdx;
        w.slotOrBox = slot;
        feed.setWatch(w);
    }

    void SetUp() override
    {
        state.mode = 1; // MONITOR
        // Each entry is slot, module type and channel count, and the count is the length of that
        // module's peak vector. Slots 5 to 10 stay empty, which the test for missing slots relies
        // on.
        addUnit(
            model, 0, 330,
            {{0, mod::MicIn, 4}, {1, mod::LineOut, 8}, {2, mod::Madi, 128}, {3, mod::Gpi, 10}, {4, mod::Intcm4W, 4}});
    }

    // Slot 0 (mic): 1, 2, 3, 0; slot 1 (line out): 2, 2, 2, 2, 3, 0, 0, 1; slots 2 and 3 carry bytes that
    // must be ignored (their levels come from their own reads).
    std::array<uint8_t, 22> sampleCodes() const
    {
        // Each channel takes two bits, lowest pair first, and slot n owns bytes 2n and 2n+1. For
        // example 0x39 is 00 11 10 01, which reads as 1, 2, 3, 0 for channels 0 to 3.
        std::array<uint8_t, 22> c{};
        c[0] = 0x39;
        c[2] = 0xAA;
        c[3] = 0x43;
        // As codes these bytes would give 3 on the first eight channels, so a mix-up with the MADI
        // or GPI levels would show in the expected vectors.
        c[4] = c[5] = c[6] = c[7] = 0xFF;
        return c;
    }
    void scriptMadiAndGpi()
    {
        // One status byte and 32 bytes of four channels each cover the 128 channels. Channel 127
        // is the top pair of the last byte, so 0x40 gives it code 1.
        std::vector<uint8_t> madi(33, 0);
        madi[0] = 0x00;  // status
        madi[1] = 0x1B;  // channels 0..3: 3, 2, 1, 0
        madi[32] = 0x40; // channel 127: 1
        units.on({0x04, 0, 5}, answer(0x84, madi));
        // GPI has one bit per channel: 0x05 sets bits 0 and 2, and 0x02 in the next byte sets bit
        // 1, which is channel 9.
        units.on({0x0D, 0, 3}, answer(0x8D, {0x00, 0x00, 0x05, 0x02})); // channels 0, 2 and 9 on
    }
    // Returns a copy, so a later read does not change a vector already taken. The module pointer
    // is used unchecked, so pass a slot that SetUp has fitted.
    std::vector<uint8_t> peak(int slot) const { return model.vxbs.units[0].VxbMod(slot)->peak; }
};

} // namespace

TEST_F(MetersTest, CodesOfEverySlotMadiAndGpiGoToTheModules)
{
    units.on({0x04, 0, 0}, block0(0, sampleCodes(), 1, 4, 7));
    scriptMadiAndGpi();
    // The sample codes hold a clipping mic channel, so with the warning on a dialog would open and
    // the last dialog check would fail.
    meters.setClipWarning(false);

    ASSERT_EQ(meters.UpdateAudioPeakMod(0), 1);
    EXPECT_EQ(peak(0), (std::vector<uint8_t>{1, 2, 3, 0}));
    EXPECT_EQ(peak(1), (std::vector<uint8_t>{2, 2, 2, 2, 3, 0, 0, 1}));
    std::vector<uint8_t> madi(128, 0);
    madi[0] = 3, madi[1] = 2, madi[2] = 1, madi[127] = 1;
    EXPECT_EQ(peak(2), madi);
    // A GPI input that is on is stored as level 4, a value the two-bit codes cannot produce, and
    // one that is off as 0.
    EXPECT_EQ(peak(3), (std::vector<uint8_t>{4, 0, 4, 0, 0, 0, 0, 0, 0, 4}));
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
    // No strip is watched: the LEDs are nobody's to redraw.
    EXPECT_FALSE(changes.has(ChangeKind::Meters));
}

TEST_F(MetersTest, WrongLengthFailsAndFrozenLevelsChangeNothing)
{
    std::vector<uint8_t> longer = block0(0, sampleCodes(), 1, 4, 7);
    longer.insert(longer.end() - 1, {0, 0});
    // The leading count is raised from 26 to 28 to match the two added bytes, so the answer agrees
    // with itself and is refused because it is not the length this block must have.
    longer[0] = 28;
    units.on({0x04, 0, 0}, longer);
    EXPECT_EQ(meters.UpdateAudioPeakMod(0), int(LinkResult::Malformed));
    EXPECT_EQ(peak(0), (std::vector<uint8_t>{0, 0, 0, 0}));

    units.script.clear();
    // With this status the call still succeeds, but the codes, the GPI read and the meter
    // selection are all skipped, although slot 1, channel 4 would be a valid choice.
    units.on({0x04, 0, 0}, block0(0x10, sampleCodes(), 1, 4, 7));
    EXPECT_EQ(meters.UpdateAudioPeakMod(0), 1);
    EXPECT_EQ(peak(0), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(units.count(0x0D), 0);
    EXPECT_EQ(model.lvlUnit, 255);

    units.asked.clear();
    // Off-line, reading all units reports success without a single request. The list of requests
    // was cleared just before, so it shows this call alone.
    state.mode = 0;
    EXPECT_EQ(meters.ReadAudioPeakMod(), 1);
    EXPECT_TRUE(units.asked.empty());
}

// Code 1 is the one that warns: the dialog names Channel1, which is channel 0 with code 1, while
// code 3 on channel 2 opens none. The MADI channels with code 1 stay silent too.
TEST_F(MetersTest, ClipWarningTextsDependOnTheMode)
{
    struct Case {
        uint8_t mode;
        bool enabled;
        const char* text; // nullptr: no dialog
    };
    const Case cases[] = {
        {1, true, "Clipping detected\r\nLower the gain"},
        {2, true, "Clipping detected"},
        {1, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The fixture lives through all the cases, so dialogs of the case before must go or the
        // count of 1 would be wrong. The second case warns again although the levels have not
        // changed.
        ui.errorDialogs.clear();
        units.script.clear();
        units.on({0x04, 0, 0}, block0(0, sampleCodes(), 1, 4, 7));
        scriptMadiAndGpi();
        state.mode = c.mode;
        meters.setClipWarning(c.enabled);
        ASSERT_EQ(meters.UpdateAudioPeakMod(0), 1);
        if (!c.text) {
            EXPECT_TRUE(ui.errorDialogs.isEmpty());
            continue;
        }
        // Only the mic channel in red warns; the red line-out channel does not.
        ASSERT_EQ(ui.errorDialogs.size(), 1);
        EXPECT_EQ(ui.errorDialogs[0].text, c.text);
        EXPECT_EQ(ui.errorDialogs[0].supplement, "Unit1 - SlotA - Channel1");
        // The tag is built from zero-based numbers, here unit id 0, slot 0 and channel 0, while
        // the supplement counts from one and letters the slot.
        EXPECT_EQ(ui.errorDialogs[0].tag, "W00-0-0-");
    }
}

// No call to setClipWarning is made, so this also shows that the warning is on by default.
TEST_F(MetersTest, ClipWarningGoesThroughTheDialogPolicyWhenOneIsSet)
{
    QStringList tags;
    meters.setErrorDialog([&](const QString&, const QString&, const QString& tag) { tags << tag; });
    model.vxbs.units[0].id = 11;
    // The id was written straight into the unit, so the lookup from id to list place must be
    // rebuilt before Meters uses it.
    model.RebuildIdxOfUid();
    units.on({0x04, 11, 0}, block0(0, sampleCodes(), 1, 4, 7));
    units.on({0x04, 11, 5}, answer(0x84, std::vector<uint8_t>(33, 0)));
    units.on({0x0D, 11, 3}, answer(0x8D, {0, 0, 0, 0}));
    // The argument is the list place 0, but the requests and the tag carry the id 11.
    ASSERT_EQ(meters.UpdateAudioPeakMod(0), 1);
    EXPECT_EQ(tags, QStringList{"W011-0-0-"});
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
}

TEST_F(MetersTest, MeterFollowsTheUnitsOwnSelection)
{
    units.on({0x04, 0, 0}, block0(0, sampleCodes(), 1, 4, 7));
    scriptMadiAndGpi();
    meters.setClipWarning(false);
    ASSERT_EQ(meters.UpdateAudioPeakMod(0), 1);
    EXPECT_EQ(model.lvlUnit, 0);
    EXPECT_EQ(model.lvlSlot, 1);
    EXPECT_EQ(model.lvlCh, 4);
    // Slot and channel are stored from zero, so slot 1, channel 4 is shown as SlotB, CH5.
    EXPECT_EQ(meters.meterCaption(), "Unit1: SlotB: CH5");
    EXPECT_EQ(meters.meterValue(), 7);
    // The channel was chosen, then its value set: both told as the chosen channel's meter.
    EXPECT_EQ(changes.of(ChangeKind::ChannelMeter).size(), 2u);
    EXPECT_EQ(changes.of(ChangeKind::ChannelMeter).back().unit, -1);
}

TEST_F(MetersTest, NoneIsValue255FromFirmware322AndChannel8Before)
{
    struct Case {
        int firmware;
        uint8_t m, v;
        bool none;
    };
    // From 322 on, channel 8 is an ordinary channel and value 255 means none. Before that, channel
    // 8 means none whatever its value, and 255 is just a high level that the meter caps at 20
    // dots.
    const Case cases[] = {{322, 8, 5, false}, {322, 3, 255, true}, {321, 8, 5, true}, {321, 3, 255, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware * 1000 + c.m);
        setFirmware(model.vxbs.units[0], c.firmware);
        // The meter is on this unit: "none" releases it, anything else keeps it here.
        meters.LvlMeterChSelect(0, 0, 0, true);
        units.script.clear();
        units.on({0x04, 0, 0}, block0(0, {}, 2, c.m, c.v)); // the MADI slot: channel 8 is a real one
        scriptMadiAndGpi();
        ASSERT_EQ(meters.UpdateAudioPeakMod(0), 1);
        if (c.none) {
            EXPECT_EQ(model.lvlUnit, 255);
            EXPECT_EQ(meters.meterCaption(), "CH: Not selected");
            EXPECT_EQ(meters.meterValue(), 0);
        } else {
            EXPECT_EQ(model.lvlUnit, 0);
            EXPECT_EQ(model.lvlSlot, 2);
            EXPECT_EQ(model.lvlCh, c.m);
            EXPECT_EQ(meters.meterValue(), std::min<int>(c.v, 20));
        }
    }
}

TEST_F(MetersTest, MeterOnAnotherUnitMovesOnlyWhileAWindowWatchesTheUnitsSlot)
{
    addUnit(model, 3, 330, {{0, mod::MicIn, 4}});
    // The meter starts on the unit with id 3, so the answer of unit 0, which names its own slot 1,
    // must not pull it over unasked.
    meters.LvlMeterChSelect(3, 0, 2, true);
    units.on({0x04, 0, 0}, block0(0, {}, 1, 4, 9));
    scriptMadiAndGpi();

    // The tree's selection alone does not move it; nor does a watched strip of another slot.
    model.seldUnit = 0;
    model.seldSlot = 1;
    // The strip watched is slot 0 while the unit reports slot 1, so the meter stays where it is.
    watchModule(0, 0);
    ASSERT_EQ(meters.UpdateAudioPeakMod(0), 1);
    EXPECT_EQ(model.lvlUnit, 3);
    EXPECT_EQ(model.lvlCh, 2);

    watchModule(0, 1);
    ASSERT_EQ(meters.UpdateAudioPeakMod(0), 1);
    EXPECT_EQ(model.lvlUnit, 0);
    EXPECT_EQ(model.lvlSlot, 1);
    EXPECT_EQ(meters.meterValue(), 9);
}

TEST_F(MetersTest, ASlotOrChannelTheUnitDoesNotHaveIsNoSelection)
{
    // In turn: two slots without a module, channel 4 of a mic module that has channels 0 to 3, and
    // a slot far beyond the 11 of a unit. The value 12 is not the none mark, so the missing slot
    // or channel is what decides.
    const std::pair<uint8_t, uint8_t> bad[] = {{9, 0}, {5, 0}, {0, 4}, {200, 200}};
    for (const auto& [s, m] : bad) {
        SCOPED_TRACE(s);
        units.script.clear();
        units.on({0x04, 0, 0}, block0(0, {}, s, m, 12));
        scriptMadiAndGpi();
        ASSERT_EQ(meters.UpdateAudioPeakMod(0), 1);
        EXPECT_EQ(model.lvlUnit, 255);
    }
}

TEST_F(MetersTest, GpiMeterSlotShowsZeroAndTheWatchedStripIsToldOfItsLeds)
{
    watchModule(0, 3);
    units.on({0x04, 0, 0}, block0(0, sampleCodes(), 3, 2, 15));
    scriptMadiAndGpi();
    ASSERT_EQ(meters.UpdateAudioPeakMod(0), 1);
    EXPECT_EQ(model.lvlSlot, 3);
    // The selection is taken over, but the 15 in the answer is dropped because a GPI slot has no
    // audio level.
    EXPECT_EQ(meters.meterValue(), 0);
    const auto leds = changes.of(ChangeKind::Meters);
    ASSERT_EQ(leds.size(), 1u);
    EXPECT_EQ(leds[0].unit, 0);
    EXPECT_EQ(leds[0].slotOrBox, 3);
    EXPECT_EQ(peak(3), (std::vector<uint8_t>{4, 0, 4, 0, 0, 0, 0, 0, 0, 4}));

    // A strip of another unit hears nothing of this one.
    changes.clear();
    watchModule(1, 3);
    ASSERT_EQ(meters.UpdateAudioPeakMod(0), 1);
    EXPECT_FALSE(changes.has(ChangeKind::Meters));
}

TEST_F(MetersTest, ReadingAllUnitsStopsAtTheFirstFailure)
{
    addUnit(model, 1, 330, {{0, mod::MicIn, 4}});
    addUnit(model, 2, 330, {{0, mod::MicIn, 4}});
    // Channel 8 with value 255 is no selection for this firmware, so the meter plays no part in
    // this test.
    units.on({0x04, 0, 0}, block0(0, {}, 0, 8, 255));
    scriptMadiAndGpi();
    // Unit 1 gets no answer.
    EXPECT_EQ(meters.ReadAudioPeakMod(), -22);
    EXPECT_EQ(units.count(0x04), 3); // unit 0: block 0 and MADI; unit 1: block 0; unit 2: not asked
}

TEST_F(MetersTest, ChoosingAndReleasingTheMeterChannel)
{
    meters.LvlMeterChSelect(0, 4, 3, true);
    // On this module type channel 3 is captioned CH2T and not CH4, so captions depend on the type
    // in the slot.
    EXPECT_EQ(meters.meterCaption(), "Unit1: SlotE: CH2T");
    EXPECT_EQ(meters.meterValue(), 0);
    meters.LvlMeterChSelect(0, 4, 3, false);
    EXPECT_EQ(model.lvlUnit, 255);
    EXPECT_EQ(model.lvlSlot, 255);
    EXPECT_EQ(model.lvlCh, 255);
    EXPECT_EQ(meters.meterCaption(), "CH: Not selected");

    meters.Update20dotLvlMeter(true, true);
    EXPECT_TRUE(meters.meterVisible());
    meters.Update20dotLvlMeter(false, false);
    EXPECT_FALSE(meters.meterVisible());
    // Choosing, releasing, showing and hiding make four calls and four changes, and the next check
    // shows that no other kind of change was published.
    EXPECT_EQ(changes.of(ChangeKind::ChannelMeter).size(), 4u);
    EXPECT_EQ(changes.changes.size(), 4u);
}
