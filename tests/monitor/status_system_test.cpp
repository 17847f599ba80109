// System status, extra status, clock status and the unit-configuration read.

#include "base/link_result.h"
#include "status_test_support.h"

namespace cvm::test {
namespace {

// 0x82: flags, presence low/high, four unused bytes, key-lock low/high.
Bytes systemStatus(uint8_t flags, uint8_t presLo, uint8_t presHi, uint8_t lockLo = 0, uint8_t lockHi = 0)
{
    // With the data starting at frame byte 2, the presence bitmap lands in bytes 3 and 4 and the
    // key locks in bytes 9 and 10. Bit n of either bitmap stands for unit ID n.
    return answer(0x82, {flags, presLo, presHi, 0, 0, 0, 0, lockLo, lockHi});
}

using SystemStatusTest = StatusTest;

// Presence 0x0005 has bits 0 and 2 set, so the old list 3, 4, 5 gives way to units 0 and 2. The
// selected unit 4 is no longer listed, and the selection ends at 255.
TEST_F(SystemStatusTest, PresenceBitmapRebuildsTheUnitListInIdOrder)
{
    units({3, 4, 5}); // replaced by the rebuild
    link.handler = [](const Frame&) { return systemStatus(0xC7, 0x05, 0x00); };
    model.seldUnit = 4;
    uint8_t flags = 0;
    uint16_t presence = 0;
    ASSERT_EQ(reader.RdSysSts(1, flags, presence), 1);

    EXPECT_EQ(flags, 0x00); // 0xC7 & 0x38
    EXPECT_EQ(presence, 0x0005);
    ASSERT_EQ(model.vxbs.uNum(), 2);
    EXPECT_EQ(unit(0).id, 0);
    EXPECT_EQ(unit(1).id, 2);
    // The bitmap tells only which IDs are present, so a rebuilt unit has no type until the
    // configuration read supplies one.
    EXPECT_EQ(unit(1).type, "");
    // IdxOfUid goes from unit ID to list position: ID 2 sits at position 1, and the absent ID 1
    // must give kNoUnit rather than a stale index.
    EXPECT_EQ(model.IdxOfUid[2], 1);
    EXPECT_EQ(model.IdxOfUid[1], kNoUnit);
    EXPECT_EQ(model.seldUnit, 255);
    EXPECT_EQ(changes.of(ChangeKind::Units).size(), 1u);
    // Variant 2 request: 01 02 AA.
    ASSERT_EQ(link.requests.size(), 1u);
    // The last byte is the checksum added when the frame is sealed: 0x01 + 0x02 + 0xAA = 0xAD.
    EXPECT_EQ(link.requests[0], (Frame{0x01, 0x02, 0xAA, 0xAD}));
}

TEST_F(SystemStatusTest, OptionTwoTakesLockStatesAndLocksExactlyTheLockedUnitsAgain)
{
    // The list matches the presence bytes 0x05 and 0x02 (bits 0, 2 and 9). Lock bytes 0x04 and
    // 0x02 set bits 2 and 9, so unit 0 stays unlocked. The handler also acknowledges every other
    // command with an empty 0x80 answer, which lets the lock command that follows succeed.
    units({0, 2, 9});
    link.handler = [](const Frame& f) {
        return f[1] == 0x02 ? systemStatus(0x28, 0x05, 0x02, 0x04, 0x02) : answer(0x80, {});
    };
    uint8_t flags = 0;
    uint16_t presence = 0;
    ASSERT_EQ(reader.RdSysSts(2, flags, presence), 1);
    EXPECT_EQ(flags, 0x28);
    EXPECT_FALSE(unit(0).lock);
    EXPECT_TRUE(unit(1).lock);
    EXPECT_TRUE(unit(2).lock);
    // 0x06: on, bitmap high byte, low byte (units 2 and 9).
    EXPECT_EQ(link.dataOf(0x06), (std::vector<Bytes>{{0x01, 0x02, 0x04}}));
}

// Both calls get the same answer, with lock bit 0 set. Option 3 must leave unit 0 unlocked, option
// 0 must lock it, and the two recorded 0x02 requests show that neither call sent a 0x06 lock
// command.
TEST_F(SystemStatusTest, OptionZeroTakesLocksWithoutSendingAndOptionThreeOnlyFlags)
{
    units({0, 2});
    link.handler = [](const Frame&) { return systemStatus(0x10, 0x05, 0x00, 0x01, 0x00); };
    uint8_t flags = 0;
    uint16_t presence = 0;
    ASSERT_EQ(reader.RdSysSts(3, flags, presence), 1);
    EXPECT_FALSE(unit(0).lock);
    EXPECT_EQ(flags, 0x10);
    ASSERT_EQ(reader.RdSysSts(0, flags, presence), 1);
    EXPECT_TRUE(unit(0).lock);
    EXPECT_EQ(link.codes(), (std::vector<uint8_t>{0x02, 0x02}));
}

TEST_F(SystemStatusTest, LockStatesAreRefusedWhenTheAnswerEndsBeforeTheKeyLockBytes)
{
    units({0});
    unit(0).lock = true;
    // Only frame bytes 2 to 4 are present. The fake link clears its buffer before each answer, so
    // a reader that ignored the length would find zeros in the lock bytes and wrongly unlock unit
    // 0.
    link.handler = [](const Frame&) { return answer(0x82, {0x00, 0x01, 0x00}); };
    uint8_t flags = 0;
    uint16_t presence = 0;
    EXPECT_EQ(reader.RdSysSts(0, flags, presence), int(LinkResult::AnswerRefused));
    EXPECT_TRUE(unit(0).lock);
    EXPECT_EQ(linesIn("OrangeRed").size(), 1);
}

TEST_F(SystemStatusTest, OffLineReadersSucceedWithoutTheLink)
{
    // The fixture starts in mode 1, on-line; mode 0 makes each reader return 1 without a request.
    // The list keeps its two units, but the stored serial and e2mask values are reset to 0.
    state.mode = 0;
    units({0, 1});
    unit(0).serial = 7;
    unit(1).e2mask = 9;
    uint8_t flags = 0xFF;
    uint16_t presence = 0;
    EXPECT_EQ(reader.RdSysSts(1, flags, presence), 1);
    EXPECT_EQ(reader.RdExtraSts(), 1);
    EXPECT_EQ(reader.RdUnitConfig(), 1);
    EXPECT_EQ(reader.RdClkSts(), 1);
    EXPECT_EQ(reader.ReadSerialSetting(), 1);
    EXPECT_EQ(reader.ReadE2MaskSetting(), 1);
    EXPECT_EQ(model.vxbs.uNum(), 2);
    EXPECT_EQ(unit(0).serial, 0);
    EXPECT_EQ(unit(1).e2mask, 0);
    EXPECT_TRUE(link.requests.empty());
}

TEST_F(SystemStatusTest, ExtraStatusKeepsOnlyAClockMasterThatIsInTheList)
{
    units({1, 3});
    // The handler captures master by reference, so changing it between the reads changes the next
    // answer. Master 3 is listed and kept; 7 is not in the list and becomes 255, which means no
    // clock master.
    uint8_t master = 3;
    link.handler = [&](const Frame&) { return answer(0x8B, {0x01, 0x00, master}); };
    ASSERT_EQ(reader.RdExtraSts(), 1);
    EXPECT_EQ(model.sysParams.PcConnectedUnit, 1);
    EXPECT_EQ(model.sysParams.ClkMstrUnit, 3);
    master = 7;
    ASSERT_EQ(reader.RdExtraSts(), 1);
    EXPECT_EQ(model.sysParams.ClkMstrUnit, 255);
}

TEST_F(SystemStatusTest, ClockMasterNoneGivesUnknownSourceAndRateWithoutACommand)
{
    units({0});
    // With no clock master there is no unit to ask, so the reader fills in the unknown values
    // itself: source 4 and rate 2.
    model.sysParams.ClkMstrUnit = 255;
    EXPECT_EQ(reader.RdClkSts(), 1);
    EXPECT_EQ(model.sysParams.ClkSrc, 4);
    EXPECT_EQ(model.sysParams.Fs, 2);
    EXPECT_TRUE(link.requests.empty());
}

TEST_F(SystemStatusTest, ClockStatusLayoutFollowsTheConnectedUnitsFirmware)
{
    units({0});
    model.sysParams.ClkMstrUnit = 0;
    struct Case {
        uint8_t mid, min, raw, fs, src;
        Bytes request;
    } cases[] = {
        {2, 3, 0x0B, 1, 3, {0x00}},       // 3.2.3: fs << 3 | source
        {2, 4, 0x42, 1, 2, {0x00, 0xAA}}, // 3.2.4: fs << 6 | source
        {6, 0, 0x07, 0, 4, {0x00, 0xAA}}, // a source above 3 is unknown
    };
    // Each raw value gives a different result in the wrong layout. 0x42 is rate 1, source 2 with a
    // shift of 6, but a shift of 3 would make the rate 8. In the last row source 7 exceeds 3 and
    // is stored as 4.
    for (const Case& c : cases) {
        unit(0).sver_maj = 3;
        unit(0).sver_mid = c.mid;
        unit(0).sver_min = c.min;
        // dataOf collects matching requests from the whole record, so without this clearing the
        // later rounds would also see the earlier ones.
        link.requests.clear();
        link.handler = [&](const Frame&) { return answer(0x89, {0x00, c.raw}); };
        ASSERT_EQ(reader.RdClkSts(), 1);
        EXPECT_EQ(model.sysParams.Fs, c.fs) << int(c.raw);
        EXPECT_EQ(model.sysParams.ClkSrc, c.src) << int(c.raw);
        EXPECT_EQ(link.dataOf(0x09), std::vector<Bytes>{c.request});
    }
}

// --- unit configuration ---------------------------------------------------------------------------

struct ConfigAnswer {
    uint8_t slots = 6;
    // One pair per slot, in slot order: module type, then channel count. Slots without a pair keep
    // zeros.
    std::vector<std::pair<uint8_t, uint8_t>> modules;
    uint8_t b27 = 3, b28 = 0x62, b29 = 1; // 3.6.2, derivative 1 in the newer variants
    bool mrx = false;
    uint8_t mrxMaj = 0, mrxMidMin = 0, mrxDer = 0;
    Bytes frame() const
    {
        // 32 data bytes cover frame bytes 2 to 33, the last one being the MRX derivative. Writing
        // past that throws, because Layout uses a checked access.
        Layout l(32);
        l.at(3, slots);
        if (mrx)
            l.at(2, mrxMaj).at(4, 1).at(32, mrxMidMin).at(33, mrxDer);
        // Slot s takes bytes 5 + 2s and 6 + 2s. Slot 10 ends at byte 26, right before the version
        // bytes, so 11 pairs are the most that fit.
        for (size_t s = 0; s < modules.size(); ++s)
            l.at(5 + 2 * s, modules[s].first).at(6 + 2 * s, modules[s].second);
        l.at(27, b27).at(28, b28).at(29, b29);
        return l.frame(0x83);
    }
};

using UnitConfigTest = StatusTest;

TEST_F(UnitConfigTest, ConnectedUnitIsReadFirstThenTheOthersInListOrder)
{
    // Connected unit 3 stands in the middle of the list, so the order 3, 1, 5 shows that it alone
    // moves forward. The 0xBB mark follows list position, not reading order: unit 1 carries it
    // although it is asked second.
    units({1, 3, 5});
    model.sysParams.PcConnectedUnit = 3;
    link.handler = [](const Frame&) { return ConfigAnswer{}.frame(); };
    ASSERT_EQ(reader.RdUnitConfig(), 1);
    // id, extra: 0xBB for the first unit of the list, 0xAA for the others.
    EXPECT_EQ(link.dataOf(0x03), (std::vector<Bytes>{{3, 0xAA}, {1, 0xBB}, {5, 0xAA}}));
}

TEST_F(UnitConfigTest, SlotsModulesAndFirmwareGoIntoTheModel)
{
    units({0});
    ConfigAnswer a;
    a.slots = 11;
    // The pairs pick out special cases: a communication interface reporting 0 channels, the
    // unknown type 14, a count of 200 above the limit, and type 24, whose 10 channels also size
    // rtno.
    a.modules = {{1, 4}, {22, 0}, {14, 8}, {23, 200}, {0, 9}, {24, 10}};
    link.handler = [&](const Frame&) { return a.frame(); };
    ASSERT_EQ(reader.RdUnitConfig(), 1);
    const VxbUnit& u = unit(0);
    EXPECT_EQ(u.type, "VXB-64");
    EXPECT_EQ(u.name, "VXB-64");
    EXPECT_EQ(u.nos, 11);
    EXPECT_EQ(u.modType(0), 1);
    EXPECT_EQ(u.VxbMod(0)->chnum, 4);
    EXPECT_EQ(u.VxbMod(1)->chnum, 4); // a communication interface has four box positions
    EXPECT_EQ(u.modType(2), 0);       // "Unknown" counts as no module
    EXPECT_EQ(u.VxbMod(2)->chnum, 0);
    EXPECT_EQ(u.VxbMod(3)->chnum, 128); // never more than a module holds
    EXPECT_EQ(u.modType(5), 24);
    EXPECT_EQ(u.VxbMod(5)->rtno.size(), 10u);
    // Byte 28 holds middle and minor in one nibble each: 0x62 is 6 and 2, which with major 3 gives
    // 3 * 100 + 6 * 10 + 2 = 362.
    EXPECT_EQ(u.firmwareNumber(), 362);
    EXPECT_EQ(u.sver_der, 1);
    EXPECT_EQ(model.mrx.SverMaj, 0);
}

TEST_F(UnitConfigTest, ProtocolVariantIsDetectedOnTheConnectedUnitWithOneRereadAtMost)
{
    units({0, 4});
    model.sysParams.PcConnectedUnit = 4;
    state.fV = ProtocolVariant::Legacy;
    int reads = 0;
    // A data count of 1 in f[0] marks a variant 0 request, which carries the ID alone. That answer
    // puts middle and minor in separate bytes; the newer layout packs them into byte 28.
    link.handler = [&](const Frame& f) {
        ++reads;
        ConfigAnswer a;
        // Asked in variant 0 the unit answers 3, 6, 2. A unit whose answer keeps changing must not make
        // the read loop: the re-read answers 2.2.2, which alone would call for variant 0 again.
        if (f[0] == 1)
            a.b28 = 6, a.b29 = 2;
        else if (reads == 2)
            a.b27 = 2, a.b28 = 0x22;
        return a.frame();
    };
    ASSERT_EQ(reader.RdUnitConfig(), 1);
    // The variant chosen from the first answer stands, even though the re-read reported 2.2.2. The
    // third request therefore already goes to unit 0.
    EXPECT_EQ(state.fV, ProtocolVariant::Firmware3);
    const auto reqs = link.dataOf(0x03);
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0], (Bytes{4}));       // variant 0: the ID alone
    EXPECT_EQ(reqs[1], (Bytes{4, 0xAA})); // the same unit again in variant 2
    EXPECT_EQ(reqs[2], (Bytes{0, 0xBB}));
}

TEST_F(UnitConfigTest, VariantTable)
{
    struct Case {
        uint8_t maj, mid, min;
        uint8_t fV;
    } cases[] = {{2, 2, 2, 0}, {2, 2, 6, 0}, {2, 2, 3, 1}, {2, 9, 9, 1}, {3, 0, 0, 2}};
    for (const Case& c : cases) {
        units({0});
        // Every row starts from variant 0, otherwise the variant found for the previous row would
        // shape the first request.
        state.fV = ProtocolVariant::Legacy;
        link.handler = [&](const Frame& f) {
            ConfigAnswer a;
            if (f[0] == 1) // variant 0 layout: major, middle, minor
                a.b27 = c.maj, a.b28 = c.mid, a.b29 = c.min;
            else
                a.b27 = c.maj, a.b28 = uint8_t(c.mid << 4 | c.min), a.b29 = 0;
            return a.frame();
        };
        // The return value is left unchecked, since a 3.0.x unit makes the read return 0 and the
        // last row is such a unit; only the detected variant matters.
        reader.RdUnitConfig();
        EXPECT_EQ(state.fV, ProtocolVariant(c.fV)) << int(c.maj) << int(c.mid) << int(c.min);
    }
}

TEST_F(UnitConfigTest, SlotCountOtherThanSixOrElevenEndsTheReadWithMinus100)
{
    units({0, 1});
    link.handler = [](const Frame& f) {
        ConfigAnswer a;
        // f[2] is the requested unit ID, so only unit 1 reports the invalid count of 7.
        a.slots = f[2] == 1 ? 7 : 6;
        return a.frame();
    };
    EXPECT_EQ(reader.RdUnitConfig(), -100);
    EXPECT_EQ(linesIn("OrangeRed").size(), 1);
}

TEST_F(UnitConfigTest, Firmware30xUnitsAreNamedInOneWarningAndTheReadReturnsZero)
{
    units({0, 1, 3});
    link.handler = [](const Frame& f) {
        ConfigAnswer a;
        if (f[2] != 0)
            a.b28 = 0x05; // 3.0.5
        return a.frame();
    };
    EXPECT_EQ(reader.RdUnitConfig(), 0);
    ASSERT_EQ(ui.warnings.size(), 1);
    // The warning shows IDs counted from 1, so units 1 and 3 appear as 2 and 4. Unit 0 reports
    // 3.6.2 and is left out.
    EXPECT_EQ(ui.warnings[0].message, "Firmware 3.0.x\r\r[ Unit Id: 2, 4 ]");
}

TEST_F(UnitConfigTest, AnyUnitWithAnMrx72MakesTheSystemAnMrx72System)
{
    units({0, 1, 2});
    link.handler = [](const Frame& f) {
        ConfigAnswer a;
        a.slots = 11;
        // Only the middle unit reports an MRX-72, so the later answer of unit 2 must not erase the
        // finding. 0x13 splits into middle 1 and minor 3.
        if (f[2] == 1) {
            a.mrx = true;
            a.mrxMaj = 2, a.mrxMidMin = 0x13, a.mrxDer = 4;
        }
        return a.frame();
    };
    ASSERT_EQ(reader.RdUnitConfig(), 1); // unit 2, without MRX-72, is read last
    EXPECT_TRUE(model.isMrx72System());
    EXPECT_EQ(model.mrx.SverMaj, 2);
    EXPECT_EQ(model.mrx.SverMid, 1);
    EXPECT_EQ(model.mrx.SverMin, 3);
    EXPECT_EQ(model.mrx.SverDer, 4);

    link.handler = [](const Frame&) { return ConfigAnswer{}.frame(); };
    ASSERT_EQ(reader.RdUnitConfig(), 1);
    EXPECT_FALSE(model.isMrx72System()); // a new read starts afresh
}

} // namespace
} // namespace cvm::test
