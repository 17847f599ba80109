// The parameter editor's display rules that are not drawing: picture labels, optical colours and texts,
// the topology layout, the System and Unit pages' rules and the enabling per mode.

#include "model/ccs_box.h"
#include "model/const_data.h"
#include "model/module.h"
#include "model/system_model.h"
#include "model/vxb_unit.h"
#include "monitor/optics.h"
#include "ui/editor/appearance_model.h"
#include "ui/editor/editor_enabling.h"
#include "ui/editor/optics_model.h"
#include "ui/editor/system_page_model.h"
#include "ui/editor/topology_model.h"
#include "ui/editor/unit_page_model.h"
#include "ui/level_meter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace cvm;
using namespace cvm::ui;

namespace {

// Builds modules, boxes, units and small system models by hand and compares what the editor's
// display functions return for them with literal values, so no console or link has to run. Most
// results are label texts, counts, colours or pixel positions, with the inputs picked on either
// side of a limit. Two helpers serve groups of tests: one turns pixel positions into grid cells
// for the topology layout, the other builds a system model from pairs of serial byte and FPGA
// version for the System page. The tests share no state, so they can run in any order.
TEST(AppearanceModel, LabelCountsByParameterAndModuleType)
{
    struct Case {
        uint8_t type, chnum;
        DispParam p;
        int positions, expected;
    };
    // The positions column is the number of labels the picture has room for and caps the result:
    // 128 MADI channels on 8 positions give 8. Only part of a bidirectional AES3 module counts for
    // some parameters: of its 8 channels 4 have a group, and SRC has one label per two channels, 2
    // here against 4 on the 8-channel AES3 input.
    const Case cases[] = {
        {ModType::MicIn, 4, DispParam::RoutingNo, 4, 4},
        {ModType::MicIn, 8, DispParam::Gain, 8, 8},
        {ModType::MicIn, 8, DispParam::Src, 8, 0},
        {ModType::LineIn, 8, DispParam::Phantom, 8, 0},
        {ModType::LineOut, 8, DispParam::Group, 8, 0},
        {ModType::Aes3Out, 8, DispParam::Group, 8, 0},
        {ModType::Aes3Bid, 8, DispParam::Group, 8, 4},
        {ModType::Aes3Bid, 8, DispParam::Src, 8, 2},
        {ModType::Aes3In, 8, DispParam::Src, 8, 4},
        {ModType::CommIf, 4, DispParam::RoutingNo, 8, 0},
        {ModType::CommIf, 4, DispParam::Group, 8, 0},
        {ModType::Madi, 128, DispParam::RoutingNo, 8, 8},
        {ModType::IntcmSngl, 2, DispParam::RoutingNo, 8, 2},
        {ModType::None, 0, DispParam::RoutingNo, 8, 0},
        // A VXB-16 slot has four label positions, whatever the module holds.
        {ModType::MicIn, 8, DispParam::Pad, 4, 4},
    };
    for (const Case& c : cases) {
        // The type is a uint8_t, which would stream as a character, so it is cast to print as a
        // number.
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " param " << int(c.p));
        const Module m(c.type, c.chnum);
        EXPECT_EQ(moduleLabelCount(c.p, m, c.positions), c.expected);
    }
}

TEST(AppearanceModel, LabelTextsAndLooks)
{
    Module mic(ModType::MicIn, 4);
    // The 0 on channel 1 is the unrouted case: it must read "--" and lose the "on" look, while 12
    // is shown as it stands.
    mic.rtno = {12, 0, 3, 4};
    mic.grp_exslt_dir = {0, 5, 0, 0};
    // One bit per channel: 0x02 sets bit 1, so channel 1 reads On and channel 0 Off.
    mic.ptm_emp_pow_bxt = 0x02;
    // The codes 84, 101 and 0 give 0, 17 and -84 dB.
    mic.gain_bxi = {84, 101, 0, 124};
    EXPECT_EQ(moduleLabel(DispParam::RoutingNo, mic, 0).text, "12");
    EXPECT_TRUE(moduleLabel(DispParam::RoutingNo, mic, 0).on);
    EXPECT_EQ(moduleLabel(DispParam::RoutingNo, mic, 1).text, "--");
    EXPECT_FALSE(moduleLabel(DispParam::RoutingNo, mic, 1).on);
    EXPECT_EQ(moduleLabel(DispParam::Group, mic, 1).text, "5");
    EXPECT_EQ(moduleLabel(DispParam::Phantom, mic, 0).text, "Off");
    EXPECT_EQ(moduleLabel(DispParam::Phantom, mic, 1).text, "On");
    // Gain is shown in dB (code - 84), with the "on" look even at code 0.
    EXPECT_EQ(moduleLabel(DispParam::Gain, mic, 0).text, "0");
    EXPECT_EQ(moduleLabel(DispParam::Gain, mic, 1).text, "17");
    EXPECT_EQ(moduleLabel(DispParam::Gain, mic, 2).text, "-84");
    EXPECT_TRUE(moduleLabel(DispParam::Gain, mic, 2).on);
    // A channel outside the module's arrays reads as 0 rather than past the end.
    EXPECT_EQ(moduleLabel(DispParam::RoutingNo, mic, 40).text, "--");

    // Intercom ports show their own number, the first of their nine entries.
    Module ic(ModType::IntcmSngl, 2);
    // Two ports with nine entries each make 18, so the second port's own number stands at index 9.
    ic.intcmRtno.assign(18, 0);
    ic.intcmRtno[0] = 7;
    ic.intcmRtno[9] = 8;
    // Filled with a value that must not appear: a label taken from the ordinary routing array
    // would read 99 instead of 7 or 8.
    ic.rtno.assign(2, 99);
    EXPECT_EQ(moduleLabel(DispParam::RoutingNo, ic, 0).text, "7");
    EXPECT_EQ(moduleLabel(DispParam::RoutingNo, ic, 1).text, "8");
}

TEST(AppearanceModel, BoxLabelCountsAndPictureGeometry)
{
    CcsBox commentary(BoxType::Commentary, 0, 2, 0);
    // The channel count is packed in two nibbles. The two Audio8 boxes show it: 8 in the low
    // nibble gives eight gain labels, while 8 in the high nibble (0x80) gives no phantom labels at
    // all.
    commentary.chnum = 0x21;
    CcsBox a44(BoxType::Audio44, 1, 2, 1);
    a44.chnum = 0x44;
    CcsBox in8(BoxType::Audio8, 2, 2, 2);
    in8.chnum = 8;
    CcsBox out8(BoxType::Audio8, 3, 2, 3);
    out8.chnum = 0x80;
    // The expected value is the box's own BoxChMax(), so this line checks that the two agree and
    // not a particular number.
    EXPECT_EQ(boxLabelCount(DispParam::RoutingNo, commentary), commentary.BoxChMax());
    EXPECT_EQ(boxLabelCount(DispParam::RoutingNo, a44), 8);
    EXPECT_EQ(boxLabelCount(DispParam::Group, a44), 4);
    EXPECT_EQ(boxLabelCount(DispParam::Gain, a44), 4);
    EXPECT_EQ(boxLabelCount(DispParam::Gain, in8), 8);
    EXPECT_EQ(boxLabelCount(DispParam::Phantom, out8), 0);
    EXPECT_EQ(boxLabelCount(DispParam::Phantom, commentary), 1);
    EXPECT_EQ(boxLabelCount(DispParam::Src, a44), 0);

    const VxbUnit small(QStringLiteral("VXB-16"), 0), big(QStringLiteral("VXB-64"), 1);
    EXPECT_EQ(pictureSlots(small), 5);
    EXPECT_EQ(labelsPerSlot(small), 4);
    EXPECT_EQ(pictureSlots(big), 9);
    EXPECT_EQ(labelsPerSlot(big), 8);
    EXPECT_EQ(unitPictureCaption(big, true), "MRX-72");
    EXPECT_EQ(unitPictureCaption(small, true), "VXB-16");
    EXPECT_EQ(unitPictureCaption(big, false), "VXB-64");
    // The slot comes from the x position alone.
    EXPECT_EQ(slotAtX(0, 900, 9), 0);
    // Nine slots over 900 pixels are 100 pixels each, so 99 is the last pixel of slot 0 and 100
    // the first of slot 1. The right edge is exclusive: 899 is still slot 8, while 900 and
    // negative positions give -1.
    EXPECT_EQ(slotAtX(99, 900, 9), 0);
    EXPECT_EQ(slotAtX(100, 900, 9), 1);
    EXPECT_EQ(slotAtX(899, 900, 9), 8);
    EXPECT_EQ(slotAtX(900, 900, 9), -1);
    EXPECT_EQ(slotAtX(-1, 900, 9), -1);
}

TEST(OpticsModel, PowerColoursPointerAndTemperatureBar)
{
    // Zero optical power is minus infinity in dBm, so the colour and the pointer must both cope
    // with it.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double dBm;
        OpticLevel level;
    };
    // Both limits belong to the lower level: -20.0 is still Red and -16.0 still Yellow, and the
    // values 0.01 above them already take the next colour.
    for (const Case& c : {Case{-20.0, OpticLevel::Red}, Case{-25.0, OpticLevel::Red}, Case{-inf, OpticLevel::Red},
                          Case{-19.99, OpticLevel::Yellow}, Case{-16.0, OpticLevel::Yellow},
                          Case{-15.99, OpticLevel::Green}, Case{0.0, OpticLevel::Green}}) {
        SCOPED_TRACE(c.dBm);
        EXPECT_EQ(opticPowerLevel(c.dBm), c.level);
    }
    // The pointer starts at -25 dBm and moves 2 pixels per dB on a 60 pixel scale: -15 dBm is 10
    // dB up, so 20. Values beyond either end stop at 0 or at the full width.
    EXPECT_EQ(opticPointerX(-25.0, 60), 0);
    EXPECT_EQ(opticPointerX(-15.0, 60), 20);
    EXPECT_EQ(opticPointerX(-40.0, 60), 0);
    EXPECT_EQ(opticPointerX(10.0, 60), 60);
    EXPECT_EQ(opticPointerX(-inf, 60), 0);

    EXPECT_DOUBLE_EQ(temperatureBar(30).fill, 0.0);
    EXPECT_DOUBLE_EQ(temperatureBar(65).fill, 0.5);
    EXPECT_DOUBLE_EQ(temperatureBar(95).fill, 1.0);
    // Compared through opticLevelColour, so a change of the palette does not break the test; only
    // the level chosen for 70, 75 and 85 degrees counts.
    EXPECT_EQ(temperatureBar(70).colour, opticLevelColour(OpticLevel::Green));
    EXPECT_EQ(temperatureBar(75).colour, opticLevelColour(OpticLevel::Yellow));
    EXPECT_EQ(temperatureBar(85).colour, opticLevelColour(OpticLevel::Red));
}

TEST(OpticsModel, RowTexts)
{
    OpticalReading r;
    r.valid = true;
    r.rxUp = -12.5;
    r.rxDown = -30;
    r.txUp = -3.456;
    r.txDown = 0;
    r.tempUp = 26.5;
    r.tempDown = 200; // not a real reading
    // The extra value packs two numbers: 3012 is 3 thousands and a remainder of 12, shown as
    // "3/12".
    r.extra = 3012;
    const OpticRow row = opticRow(2, QStringLiteral("Stage"), r);
    // The row index is zero-based and the caption counts from one, so index 2 becomes ID3.
    EXPECT_EQ(row.caption, "ID3: Stage");
    EXPECT_EQ(row.rxUp, "-12.50");
    EXPECT_EQ(row.rxDown, "-30.00");
    EXPECT_EQ(row.txUp, "-3.46");
    EXPECT_EQ(row.tempUp, "26.50");
    EXPECT_EQ(row.tempDown, "");
    EXPECT_EQ(row.extra, "3/12");
    EXPECT_EQ(opticExtraText(-1), "?");
    // A unit not read yet shows nothing but its caption.
    const OpticRow none = opticRow(0, QStringLiteral("A"), OpticalReading{});
    EXPECT_EQ(none.rxUp, "");
    EXPECT_EQ(none.extra, "?");
}

// Takes the margin and the pitch out of each position, so that the expected layouts can be written
// as column and row. The division drops the remainder: a unit shifted by less than one pitch still
// lands in the same cell and goes unnoticed here.
std::vector<QPoint> cells(const std::vector<QPoint>& px)
{
    std::vector<QPoint> out;
    for (QPoint p : px)
        out.emplace_back((p.x() - kTopologyMargin) / kTopologyPitchX, (p.y() - kTopologyMargin) / kTopologyPitchY);
    return out;
}

TEST(TopologyModel, DefaultPlacement)
{
    using V = std::vector<QPoint>;
    EXPECT_EQ(cells(defaultTopologyPositions(1)), (V{{0, 0}}));
    EXPECT_EQ(cells(defaultTopologyPositions(2)), (V{{0, 0}, {1, 0}}));
    // Two rows, the second running back.
    EXPECT_EQ(cells(defaultTopologyPositions(5)), (V{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}}));
    EXPECT_EQ(cells(defaultTopologyPositions(6)), (V{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}));
    // Seven units (r = 3): top row, right column, bottom row back, left column up.
    EXPECT_EQ(cells(defaultTopologyPositions(7)), (V{{1, 0}, {2, 0}, {3, 0}, {4, 1}, {3, 2}, {2, 2}, {1, 2}}));
    EXPECT_EQ(cells(defaultTopologyPositions(8)), (V{{1, 0}, {2, 0}, {3, 0}, {4, 1}, {3, 2}, {2, 2}, {1, 2}, {0, 1}}));
    // Sixteen units (r = 5): three on each side column.
    const V sixteen = cells(defaultTopologyPositions(16));
    // Fatal on a wrong size, because the next lines index up to element 15.
    ASSERT_EQ(sixteen.size(), 16u);
    // Five on top, three down the right, five back along the bottom and three up the left make 16.
    // Index 5 is therefore the first on the right column, 8 the first of the bottom row and 15 the
    // last on the left.
    EXPECT_EQ(sixteen[5], QPoint(6, 1));
    EXPECT_EQ(sixteen[8], QPoint(5, 4));
    EXPECT_EQ(sixteen[15], QPoint(0, 1));
    // No two units share a place.
    for (int n = 1; n <= 16; ++n) {
        // Compared in pixels and not in cells, so only exactly equal positions count as shared.
        const V p = defaultTopologyPositions(n);
        for (size_t i = 0; i < p.size(); ++i)
            for (size_t j = i + 1; j < p.size(); ++j)
                EXPECT_NE(p[i], p[j]) << n << " units";
    }
}

TEST(TopologyModel, DraggingSnapsAndStepsAside)
{
    // Positions go to the nearest multiple of 5, so 52 becomes 50 and 38 becomes 40. Negative
    // coordinates are held at 0.
    EXPECT_EQ(snapTopologyPosition(QPoint(52, 38)), QPoint(50, 40));
    EXPECT_EQ(snapTopologyPosition(QPoint(-7, 3)), QPoint(0, 5));
    const std::vector<QPoint> others{{50, 40}, {60, 50}};
    // Each step aside is 10 pixels right and down, repeated until the place is free: (50,40) is
    // taken, (60,50) too, so the unit ends at (70,60). Only an exact match counts as taken, which
    // is why (55,40) stays.
    EXPECT_EQ(separateTopologyPosition(QPoint(50, 40), others), QPoint(70, 60));
    EXPECT_EQ(separateTopologyPosition(QPoint(55, 40), others), QPoint(55, 40));
}

TEST(TopologyModel, LinkStylesAndTheLinkOfAPowerValue)
{
    EXPECT_TRUE(topologyLinkStyle(0, false).arrowToNext);
    EXPECT_FALSE(topologyLinkStyle(0, false).arrowToPrevious);
    EXPECT_TRUE(topologyLinkStyle(1, false).arrowToPrevious);
    EXPECT_FALSE(topologyLinkStyle(2, false).arrowToNext || topologyLinkStyle(2, false).arrowToPrevious);
    EXPECT_TRUE(topologyLinkStyle(3, false).arrowToNext && topologyLinkStyle(3, false).arrowToPrevious);
    EXPECT_EQ(topologyLinkStyle(2, false).colour, QColor(0xFF, 0x45, 0x00));
    EXPECT_EQ(topologyLinkStyle(0, true).colour, QColor(0x00, 0x40, 0xE0));

    std::array<uint8_t, 16> map;
    // The map gives the unit ID at each place of the chain, with 255 for unused places; here the
    // chain runs 3, 0, 5.
    map.fill(255);
    map[0] = 3, map[1] = 0, map[2] = 5;
    // A link is numbered by the place of its first unit, and the order of the two IDs does not
    // matter: 0 and 3 are found although the chain holds 3 before 0. IDs 3 and 5 are its two ends,
    // so they are linked only in a loop, and ID 9 is not in the chain.
    EXPECT_EQ(topologyLinkIndex(map, false, 0, 3), 0);
    EXPECT_EQ(topologyLinkIndex(map, false, 0, 5), 1);
    EXPECT_EQ(topologyLinkIndex(map, false, 3, 5), -1);
    EXPECT_EQ(topologyLinkIndex(map, true, 3, 5), 2); // the loop's closing link
    EXPECT_EQ(topologyLinkIndex(map, true, 3, 9), -1);
}

// Units get the IDs 0, 1, 2 and so on in list order and share one type and firmware 3.6.2, so the
// tests differ only in what they pass in. The units go straight into the vector, so the ID index
// is rebuilt once they are all there.
SystemModel systemOf(std::initializer_list<std::pair<uint8_t, uint8_t>> serialAndFver)
{
    SystemModel m;
    uint8_t id = 0;
    for (auto [serial, fver] : serialAndFver) {
        VxbUnit u(QStringLiteral("VXB-64"), id++);
        u.serial = serial;
        u.fver = fver;
        u.sver_maj = 3, u.sver_mid = 6, u.sver_min = 2;
        u.SetNos(11);
        m.vxbs.units.push_back(u);
    }
    m.RebuildIdxOfUid();
    return m;
}

TEST(SystemPageModel, ProtocolTickedAndShown)
{
    // The result is -1 when no single choice can be ticked, as with units that disagree or a
    // system without units.
    EXPECT_EQ(tickedProtocol(systemOf({{0x00, 20}, {0x01, 20}})), 0); // the host bit does not count
    EXPECT_EQ(tickedProtocol(systemOf({{0x50, 20}, {0x50, 20}})), 2);
    EXPECT_EQ(tickedProtocol(systemOf({{0x70, 20}})), 4);
    EXPECT_EQ(tickedProtocol(systemOf({{0x50, 20}, {0x60, 20}})), -1);
    EXPECT_EQ(tickedProtocol(systemOf({{0x80, 22}})), -1);
    EXPECT_EQ(tickedProtocol(SystemModel{}), -1);

    // Off-line the choices are hidden behind a note; on-line a newer connected unit with only new FPGAs
    // sets formats per unit instead.
    const SystemModel mixed = systemOf({{0, 20}, {0, 22}});
    EXPECT_EQ(protocolChoices(mixed, false).noteWarning, 34);
    EXPECT_FALSE(protocolChoices(mixed, false).shown);
    EXPECT_TRUE(protocolChoices(mixed, true).shown);
    EXPECT_FALSE(protocolChoices(mixed, true).arcnetEnabled);
    const SystemModel newOnly = systemOf({{0, 22}, {0, 22}});
    EXPECT_FALSE(protocolChoices(newOnly, true).shown);
    EXPECT_EQ(protocolChoices(newOnly, true).noteWarning, 35);
}

TEST(SystemPageModel, NinetySixKilohertzAndClockMasterList)
{
    SystemModel m = systemOf({{0, 20}, {0, 20}});
    m.vxbs.units[1].name = QStringLiteral("FOH");
    // The setting holds a zero-based unit ID, so 1 is shown as ID2. The value 9 names no unit of
    // this system, and the row becomes -1 so that none is selected.
    m.sysParams.ClkMstrUnit = 1;
    EXPECT_EQ(clockMasterEntries(m).value(1), "ID2: FOH");
    EXPECT_EQ(clockMasterRow(m), 1);
    m.sysParams.ClkMstrUnit = 9;
    EXPECT_EQ(clockMasterRow(m), -1);

    ASSERT_TRUE(m.vxbs.units[0].InitUnitConfig(0, ModType::MicIn, 8));
    EXPECT_TRUE(fs96Allowed(m, true));
    // One old unit is enough to forbid 96 kHz for the whole system, but only on-line; off-line the
    // firmware is not considered. The Comm. module added next forbids it off-line as well.
    m.vxbs.units[1].sver_mid = 1; // firmware 3.1.2: too old for 96 kHz on-line
    EXPECT_FALSE(fs96Allowed(m, true));
    EXPECT_TRUE(fs96Allowed(m, false));
    ASSERT_TRUE(m.vxbs.units[0].InitUnitConfig(1, ModType::CommIf, 4));
    EXPECT_FALSE(fs96Allowed(m, false));
}

TEST(UnitPageModel, FormatListsHostListAndColours)
{
    // The list depends on the FPGA version: "Bypass" takes index 5 on the newer one and moves
    // "unknown" to 6, so the same index means different entries on the two.
    EXPECT_EQ(unitFormatEntries(20).size(), 6);
    EXPECT_EQ(unitFormatEntries(20).last(), "unknown");
    EXPECT_EQ(unitFormatEntries(21).value(5), "Bypass");
    EXPECT_EQ(unknownFormatIndex(20), 5);
    EXPECT_EQ(unknownFormatIndex(21), 6);
    EXPECT_TRUE(hostListEnabled(1, 20));  // ARCNET on an older FPGA
    EXPECT_FALSE(hostListEnabled(1, 21)); // ARCNET on a newer one
    EXPECT_TRUE(hostListEnabled(4, 21));
    EXPECT_FALSE(hostListEnabled(5, 21));
    // An invalid QColor means no special colour, the case where both flags agree.
    EXPECT_FALSE(switchColour(true, true).isValid());
    EXPECT_EQ(switchColour(true, false), QColor(0x90, 0xEE, 0x90));
}

TEST(EditorEnabling, PerMode)
{
    const EditorEnabling off = EditorEnabling::forMode(0, 0);
    // The two firmware numbers sit on either side of the 330 limit. Monitor mode gets the format
    // lists with 330 while control mode lacks them with 329, so the version decides and not the
    // right to edit.
    const EditorEnabling mon = EditorEnabling::forMode(1, 330);
    const EditorEnabling ctl = EditorEnabling::forMode(2, 329);
    EXPECT_TRUE(off.systemActions());
    EXPECT_FALSE(off.protocolAction());
    EXPECT_FALSE(off.protocolChoice(false));
    EXPECT_TRUE(off.protocolChoice(true));
    EXPECT_FALSE(off.formatLists());
    EXPECT_FALSE(mon.systemActions());
    EXPECT_TRUE(mon.clockChoice(true));
    EXPECT_FALSE(mon.clockChoice(false));
    EXPECT_TRUE(mon.unitSwitches()); // on-line, whatever the mode
    EXPECT_TRUE(mon.formatLists());
    EXPECT_FALSE(mon.nameBoxesWritable());
    EXPECT_TRUE(ctl.protocolAction());
    EXPECT_FALSE(ctl.formatLists()); // the connected unit's firmware is below 330
    EXPECT_FALSE(EditorEnabling::forMode(3, 0).systemActions());
}

} // namespace

namespace {

TEST(LevelMeterChannels, MadiOutputsPastChannel64AreOffered)
{
    const Module madi(ModType::Madi, 128);
    const std::vector<int> at48 = meterChannelsOf(madi, 128);
    EXPECT_EQ(at48.size(), 128u);
    EXPECT_EQ(at48.back(), 127);
    // At 96 kHz: inputs 1..32 and outputs 65..96.
    const std::vector<int> at96 = meterChannelsOf(madi, 64);
    // Half of the 64 channels are inputs and half outputs, and outputs start at index 64 whatever
    // the rate. The list therefore jumps from 31 to 64 in the middle and ends at 95.
    ASSERT_EQ(at96.size(), 64u);
    EXPECT_EQ(at96[31], 31);
    EXPECT_EQ(at96[32], 64);
    EXPECT_EQ(at96.back(), 95);
    EXPECT_EQ(meterChannelsOf(Module(ModType::MicIn, 8), 64).size(), 8u);
}

} // namespace
