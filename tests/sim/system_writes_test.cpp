// Write commands: each is acknowledged and the following reads report the change.

#include "system_fixture.h"

#include <gtest/gtest.h>

using namespace simtest;

namespace {

const Bytes kAck{0x00, 0x80, 0x80};

// 0x19 routing-number preset: number 0 travels as 0xFFFF, n as n - 1.
Bytes presetLrn(int unit, int slot, int ch, int option, int number, int old = 0)
{
    const int w = (number - 1) & 0xFFFF;
    const int o = (old - 1) & 0xFFFF;
    return withSum({0x08, 0x19, unit, slot, ch, option | 0x20, w >> 8, w & 0xFF, o >> 8, o & 0xFF});
}

// The routing numbers of a plain module, one per channel.
std::vector<int> numbers(const Bytes& answer, int channels)
{
    std::vector<int> r;
    for (int c = 0; c < channels; ++c)
        r.push_back(answer[size_t(4 + 3 * c)] << 8 | answer[size_t(5 + 3 * c)]);
    return r;
}

Bytes slotStatus(Harness& h, int unit, int slot)
{
    return h.ask(withSum({0x03, 0x23, unit, slot, 0xAA}));
}

} // namespace

TEST(SystemWrites, RoutingNumbersTakeEffectOnExecute)
{
    Harness h;
    const Bytes readOut = withSum({0x02, 0x2D, 0x03, 0x01});
    EXPECT_EQ(h.ask(presetLrn(3, 1, 1, 0, 2)), kAck);
    EXPECT_EQ(h.ask(presetLrn(3, 1, 0, 0, 0, 1)), kAck);
    EXPECT_EQ(h.sys.pendingPresets(), 2u);
    EXPECT_EQ(numbers(h.ask(readOut), 4), (std::vector<int>{1, 0, 0, 2})) << "a preset is not yet in effect";
    EXPECT_EQ(h.ask(withSum({0x00, 0x17})), kAck);
    EXPECT_EQ(numbers(h.ask(readOut), 4), (std::vector<int>{0, 2, 0, 2}));
    EXPECT_EQ(h.sys.pendingPresets(), 0u);
    EXPECT_EQ(h.sys.executeCount(), 1);
}

TEST(SystemWrites, OneSourcePerNumberUnlessForced)
{
    Harness h;
    const Bytes readMic = withSum({0x02, 0x2D, 0x03, 0x00});
    // Mic channel 2 asks for number 1, which mic channel 0 carries: without force it yields.
    h.ask(presetLrn(3, 0, 2, 0, 1));
    h.ask(withSum({0x00, 0x17}));
    EXPECT_EQ(numbers(h.ask(readMic), 4), (std::vector<int>{1, 2, 0, 0}));
    // With force it takes the number over.
    h.ask(presetLrn(3, 0, 2, 1, 1));
    h.ask(withSum({0x00, 0x17}));
    EXPECT_EQ(numbers(h.ask(readMic), 4), (std::vector<int>{0, 2, 1, 0}));
    // A swap inside the module, both sent with force.
    h.ask(presetLrn(3, 0, 1, 1, 1, 2));
    h.ask(presetLrn(3, 0, 2, 1, 2, 1));
    h.ask(withSum({0x00, 0x17}));
    EXPECT_EQ(numbers(h.ask(readMic), 4), (std::vector<int>{0, 1, 2, 0}));
    // Outputs share numbers freely.
    h.ask(presetLrn(3, 1, 2, 0, 1));
    h.ask(withSum({0x00, 0x17}));
    EXPECT_EQ(numbers(h.ask(withSum({0x02, 0x2D, 0x03, 0x01})), 4), (std::vector<int>{1, 0, 1, 2}));
}

TEST(SystemWrites, IntercomAndBoxRoutingAndGroups)
{
    Harness h;
    // Listen input 3 of intercom port 0 (option 3 x 2) and the box intercom channel's own number.
    EXPECT_EQ(h.ask(presetLrn(3, 2, 0, 6, 40)), kAck);
    EXPECT_EQ(h.ask(presetLrn(3, 13, 0, 0, 31)), kAck);
    EXPECT_EQ(h.ask(presetLrn(3, 12, 3, 0, 22)), kAck); // second box microphone (vch 3)
    h.ask(withSum({0x00, 0x17}));
    const Bytes port = h.ask(withSum({0x03, 0x2D, 0x03, 0x02, 0x00}));
    EXPECT_EQ(port[13] << 8 | port[14], 40);
    const Bytes boxIc = h.ask(withSum({0x03, 0x2D, 0x03, 13, 0x00}));
    EXPECT_EQ(boxIc[5] << 8 | boxIc[6], 31);
    const Bytes mics = h.ask(withSum({0x02, 0x2D, 0x03, 12}));
    EXPECT_EQ(numbers(mics, 4)[3], 22);

    // Group numbers (DBC 6) are stored at once, for module inputs, intercom ports and box channels.
    EXPECT_EQ(h.ask(withSum({0x06, 0x19, 3, 0, 2, 0x20, 7, 0})), kAck);
    EXPECT_EQ(h.ask(withSum({0x06, 0x19, 3, 2, 1, 0x20, 4, 0})), kAck);
    EXPECT_EQ(h.ask(withSum({0x06, 0x19, 3, 13, 0, 0x00, 0, 1})), kAck);
    EXPECT_EQ(h.ask(withSum({0x02, 0x2D, 0x03, 0x00}))[4 + 12 + 2], 7);
    EXPECT_EQ(h.ask(withSum({0x03, 0x2D, 0x03, 0x02, 0x01}))[8], 4);
    EXPECT_EQ(h.ask(withSum({0x03, 0x2D, 0x03, 13, 0x00}))[8], 0);
    // Refused: group 13, a group on an output, a number beyond 256.
    EXPECT_EQ(h.ask(withSum({0x06, 0x19, 3, 0, 2, 0x20, 13, 0})), withSum({0x01, 0x81, 0x02}));
    EXPECT_EQ(h.ask(withSum({0x06, 0x19, 3, 1, 0, 0x20, 1, 0})), withSum({0x01, 0x81, 0x02}));
    EXPECT_EQ(h.ask(withSum({0x08, 0x19, 3, 0, 0, 0x20, 0x01, 0x00, 0xFF, 0xFF})), withSum({0x01, 0x81, 0x02}));
}

TEST(SystemWrites, GpiNumbersForModulesAndCommentaryBoxes)
{
    Harness h;
    // Module: option = 31 x 2 + force; number - 1 and old number - 1.
    EXPECT_EQ(h.ask(withSum({0x06, 0x18, 3, 4, 1, 62, 4, 0xFF})), kAck);
    // Box 5 on slot 3: contact 2 (input 2).
    EXPECT_EQ(h.ask(withSum({0x06, 0x18, 3, 3, 2, 10, 8, 0xFF})), kAck);
    h.ask(withSum({0x00, 0x17}));
    EXPECT_EQ(
        h.ask(withSum({0x03, 0x2D, 3, 4, 0})),
        withSum(std::vector<int>{0x18, 0xAD, 3, 4, 0, 1, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(h.ask(withSum({0x03, 0x2D, 3, 105, 0xAA})), withSum({0x07, 0xAD, 3, 105, 0xAA, 3, 4, 9, 0}));
    // A box that has no GPI contacts, and a module that is not GPI.
    EXPECT_EQ(h.ask(withSum({0x06, 0x18, 3, 3, 1, 12, 1, 0xFF})), withSum({0x01, 0x81, 0x02}));
    EXPECT_EQ(h.ask(withSum({0x06, 0x18, 3, 0, 1, 62, 1, 0xFF})), withSum({0x01, 0x81, 0x02}));
}

TEST(SystemWrites, DeleteAllRoutingsHonoursItsOptions)
{
    Harness h;
    // Option 5: keep intercom routing and GPI numbers.
    EXPECT_EQ(h.ask(withSum({0x01, 0x10, 0x05})), kAck);
    EXPECT_EQ(numbers(h.ask(withSum({0x02, 0x2D, 3, 0})), 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(h.ask(withSum({0x02, 0x2D, 3, 0}))[17], 0) << "input groups go too";
    EXPECT_EQ(h.ask(withSum({0x03, 0x2D, 3, 2, 0}))[6], 10);
    EXPECT_EQ(h.ask(withSum({0x03, 0x2D, 3, 4, 0}))[5], 1);
    EXPECT_EQ(h.ask(withSum({0x03, 0x2D, 3, 105, 0xAA}))[5], 3);
    EXPECT_EQ(numbers(h.ask(withSum({0x02, 0x2D, 3, 12})), 4)[2], 0);
    // Option 2: everything.
    EXPECT_EQ(h.ask(withSum({0x01, 0x10, 0x02})), kAck);
    EXPECT_EQ(h.ask(withSum({0x03, 0x2D, 3, 2, 0}))[6], 0);
    EXPECT_EQ(h.ask(withSum({0x03, 0x2D, 3, 2, 0}))[8], 0);
    EXPECT_EQ(h.ask(withSum({0x03, 0x2D, 3, 4, 0}))[5], 0);
    EXPECT_EQ(h.ask(withSum({0x03, 0x2D, 3, 105, 0xAA}))[5], 0);
    EXPECT_EQ(h.ask(withSum({0x03, 0x2D, 3, 13, 0}))[6], 0);
}

TEST(SystemWrites, HeadAmpsOfModulesAndBoxes)
{
    Harness h;
    EXPECT_EQ(h.ask(withSum({0x04, 0x24, 3, 0, 3, 1})), kAck); // phantom on, channel 3
    EXPECT_EQ(h.ask(withSum({0x04, 0x26, 3, 0, 1, 0})), kAck); // pad off, channel 1
    EXPECT_EQ(h.ask(withSum({0x04, 0x25, 3, 0, 0, 1})), kAck); // limiter on, channel 0
    EXPECT_EQ(h.ask(withSum({0x04, 0x27, 3, 0, 2, 120})), kAck);
    const Bytes s = slotStatus(h, 3, 0);
    EXPECT_EQ(s[6], 0x09);
    EXPECT_EQ(s[7], 0x05);
    EXPECT_EQ(s[8], 0x00);
    EXPECT_EQ(s[11], 120);
    // Gains outside 17..72 dB are refused and change nothing.
    EXPECT_EQ(h.ask(withSum({0x04, 0x27, 3, 0, 2, 100})), withSum({0x01, 0x81, 0x02}));
    EXPECT_EQ(slotStatus(h, 3, 0)[11], 120);
    // The commentary box microphone through its virtual slot (vch 2).
    EXPECT_EQ(h.ask(withSum({0x04, 0x24, 3, 12, 2, 0})), kAck);
    EXPECT_EQ(h.ask(withSum({0x04, 0x27, 3, 12, 2, 140})), kAck);
    const Bytes b = slotStatus(h, 3, 12);
    EXPECT_EQ(b[6], 0x00);
    EXPECT_EQ(b[11], 140);
    // Not a head amplifier: the line output, and an unused virtual channel.
    EXPECT_EQ(h.ask(withSum({0x04, 0x24, 3, 1, 0, 1})), withSum({0x01, 0x81, 0x02}));
    EXPECT_EQ(h.ask(withSum({0x04, 0x24, 3, 12, 6, 1})), withSum({0x01, 0x81, 0x02}));
}

TEST(SystemWrites, IntercomParametersAndCrossPoints)
{
    Harness h;
    EXPECT_EQ(h.ask(withSum({0x06, 0x2E, 3, 2, 1, 1, 1, 0})), kAck); // power on, channel 1
    EXPECT_EQ(h.ask(withSum({0x06, 0x2E, 3, 2, 1, 2, 0, 0})), kAck); // termination off, channel 1
    EXPECT_EQ(h.ask(withSum({0x04, 0x27, 3, 2, 12, 60})), kAck);     // cross-point 3 of channel 1
    EXPECT_EQ(h.ask(withSum({0x04, 0x27, 3, 2, 9, 24})), kAck);      // input gain of channel 1
    const Bytes s = slotStatus(h, 3, 2);
    EXPECT_EQ(s[6], 0x03);
    EXPECT_EQ(s[7], 0x00);
    EXPECT_EQ(s[8 + 12], 60);
    EXPECT_EQ(s[8 + 9], 24);
    EXPECT_EQ(h.ask(withSum({0x04, 0x27, 3, 2, 9, 25})), withSum({0x01, 0x81, 0x02}));
    EXPECT_EQ(h.ask(withSum({0x04, 0x27, 3, 2, 3, 61})), withSum({0x01, 0x81, 0x02}));
    // Box cross-point: intercom virtual slot, channel byte j x 9 + k.
    EXPECT_EQ(h.ask(withSum({0x04, 0x27, 3, 13, 9 + 2, 30})), kAck);
    EXPECT_EQ(slotStatus(h, 3, 13)[5 + 9 + 2], 30);
}

TEST(SystemWrites, SrcMadiAndGpiDirection)
{
    Harness h(sim::demoTopology());
    // Unit 0: AES3 In 4 in slot 3 (pair 1), MADI in slot 7, GPI 10 in slot 8.
    EXPECT_EQ(h.ask(withSum({0x04, 0x28, 0, 3, 1, 1})), kAck);
    EXPECT_EQ(slotStatus(h, 0, 3)[5], 0x03);
    EXPECT_EQ(h.ask(withSum({0x04, 0x28, 0, 3, 2, 1})), withSum({0x01, 0x81, 0x02})) << "4 channels have 2 pairs";
    EXPECT_EQ(h.ask(withSum({0x04, 0x29, 0, 7, 0x01, 1})), kAck); // LEGACY on
    EXPECT_EQ(h.ask(withSum({0x04, 0x29, 0, 7, 0x02, 1})), kAck); // SRC on
    EXPECT_EQ(h.ask(withSum({0x04, 0x29, 0, 7, 0x04, 0})), kAck); // OPTICAL off
    EXPECT_EQ(slotStatus(h, 0, 7)[8], 0x21);
    EXPECT_EQ(h.ask(withSum({0x06, 0x2A, 0, 8, 255, 9, 1, 0})), kAck); // channel 9 becomes an input
    EXPECT_EQ(h.ask(withSum({0x06, 0x2A, 0, 8, 255, 0, 1, 1})), kAck); // channel 0 becomes an output
    const Bytes g = slotStatus(h, 0, 8);
    EXPECT_EQ(g[5], 0xE1);
    EXPECT_EQ(g[6], 0x01);
}

TEST(SystemWrites, UnitSettings)
{
    Harness h;
    // Name: 32 bytes, read back as written.
    std::vector<int> name{0x21, 0x31, 3};
    for (char c : std::string("Studio\xE9 B"))
        name.push_back(uint8_t(c));
    name.resize(2 + 33, 0);
    EXPECT_EQ(h.ask(withSum(name)), kAck);
    std::vector<int> expect{0x21, 0xB3, 3};
    expect.insert(expect.end(), name.begin() + 3, name.end());
    EXPECT_EQ(h.ask(withSum({0x01, 0x33, 3})), withSum(expect));
    EXPECT_EQ(h.sys.snapshot().units[0].name, QString::fromUtf8("Studio\xC3\xA9 B"));

    EXPECT_EQ(h.ask(withSum({0x03, 0x06, 1, 0x00, 0x08})), kAck); // lock unit 3
    EXPECT_EQ(h.ask(withSum({0x00, 0x02}))[9], 0x08);
    EXPECT_EQ(h.ask(withSum({0x03, 0x06, 0, 0xFF, 0xFF})), kAck);
    EXPECT_EQ(h.ask(withSum({0x00, 0x02}))[9], 0x00);

    EXPECT_EQ(h.ask(withSum({0x02, 0x1E, 3, 0x95})), kAck);
    EXPECT_EQ(h.ask(withSum({0x01, 0x1F, 3})), withSum({0x01, 0x9F, 0x95}));

    // Serial format: release the host, format 2 (value 5) for unit 3 by bitmap, then host unit 3.
    EXPECT_EQ(h.ask(withSum({0x01, 0x1D, 0xFF})), kAck);
    EXPECT_EQ(h.ask(withSum({0x01, 0x0C, 3}))[3], 0x40);
    EXPECT_EQ(h.ask(withSum({0x03, 0x1D, 0x05, 0x08, 0x00})), kAck);
    EXPECT_EQ(h.ask(withSum({0x01, 0x0C, 3}))[3], 0x50);
    EXPECT_EQ(h.ask(withSum({0x01, 0x1D, 13})), kAck);
    EXPECT_EQ(h.ask(withSum({0x01, 0x0C, 3}))[3], 0x51);
    EXPECT_EQ(h.ask(withSum({0x01, 0x1D, 12})), withSum({0x01, 0x81, 0x02})) << "unit 2 is absent";

    // LED thresholds (high byte first on the way in, low byte first in register 112).
    EXPECT_EQ(h.ask(withSum({0x06, 0x14, 0x7D, 0x16, 0x0A, 0x00, 0x00, 0x80})), kAck);
    EXPECT_EQ(h.ask(withSum({0x04, 0x1B, 3, 0, 112, 6})),
              withSum({0x09, 0x9B, 3, 0, 112, 0x16, 0x7D, 0x00, 0x0A, 0x80, 0x00}));
    // Fader-on and monitor-call thresholds of the interfaces.
    EXPECT_EQ(h.ask(withSum({0x03, 0x1C, 0, 0, 179})), kAck);
    EXPECT_EQ(h.ask(withSum({0x03, 0x1C, 1, 0x01, 0x40})), kAck);
    EXPECT_EQ(h.ask(withSum({0x04, 0x1B, 3, 3, 128, 1})), withSum({0x04, 0x9B, 3, 3, 128, 179}));
    EXPECT_EQ(h.ask(withSum({0x04, 0x1B, 3, 3, 134, 2})), withSum({0x05, 0x9B, 3, 3, 134, 0x40, 0x01}));
}

TEST(SystemWrites, ClockSettingsInBothLayouts)
{
    sim::SimTopology t = smallTopology();
    t.units[0].slots[3] = sim::SimSlot{};
    t.units[0].boxes.clear();
    sim::normaliseTopology(t);
    Harness h(t);
    EXPECT_EQ(h.ask(withSum({0x02, 0x08, 3, (1 << 3) | 2})), kAck); // 96 kHz, AES3
    EXPECT_EQ(h.ask(withSum({0x01, 0x09, 3})), withSum({0x02, 0x89, 3, 0x0A}));
    EXPECT_EQ(h.ask(withSum({0x02, 0x09, 3, 0xAA})), withSum({0x02, 0x89, 3, 0x42}));
    EXPECT_EQ(h.ask(withSum({0x02, 0x08, 3, 4})), withSum({0x01, 0x81, 0x02})) << "source 4 does not exist";
    // With boxes in the system 96 kHz is refused.
    Harness withBoxes;
    EXPECT_EQ(withBoxes.ask(withSum({0x02, 0x08, 3, 1 << 3})), withSum({0x01, 0x81, 0x02}));
}

TEST(SystemWrites, InitialiseChannelParameters)
{
    Harness h;
    h.ask(withSum({0x04, 0x27, 3, 2, 3, 20}));
    EXPECT_EQ(h.ask(withSum({0x01, 0x20, 0x11})), kAck);
    const Bytes mic = slotStatus(h, 3, 0);
    EXPECT_EQ(mic[6] | mic[7] | mic[8], 0);
    EXPECT_EQ(mic[9], 101);
    EXPECT_EQ(mic[11], 101);
    const Bytes ic = slotStatus(h, 3, 2);
    EXPECT_EQ(ic[8 + 0], 12);
    EXPECT_EQ(ic[8 + 3], 48);
}

TEST(SystemWrites, MeterChannelSelectionAndErrorControl)
{
    Harness h;
    ASSERT_TRUE(h.sys.setLevel(3, 0, 1, -30.0));
    EXPECT_EQ(h.ask(withSum({0x04, 0x22, 3, 0, 1, 1})), kAck);
    const Bytes peak = h.ask(withSum({0x02, 0x04, 3, 0}));
    EXPECT_EQ(peak[25], 0);
    EXPECT_EQ(peak[26], 1);
    EXPECT_EQ(peak[27], 10);
    EXPECT_EQ(h.ask(withSum({0x04, 0x22, 3, 0, 1, 0})), kAck);
    EXPECT_EQ(h.ask(withSum({0x02, 0x04, 3, 0}))[25], 255);

    h.sys.raiseUnitError(21, {3, 2});
    h.sys.raiseUnitError(32, {3, 3, 5});
    EXPECT_EQ(h.ask(withSum({0x02, 0x21, 3, 2})), kAck);
    EXPECT_EQ(h.sys.pendingErrorCount(), 1);
    EXPECT_EQ(h.ask(withSum({0x02, 0x21, 3, 25})), kAck);
    EXPECT_EQ(h.sys.pendingErrorCount(), 0);
}

TEST(SystemWrites, MissingMadiChannelsAt96kHz)
{
    sim::SimTopology t = sim::demoTopology();
    // Keep unit 0 only, without interfaces, at 96 kHz.
    t.units.resize(1);
    t.units[0].slots[9] = sim::SimSlot{};
    t.units[0].boxes.clear();
    t.system.fs = 1;
    sim::normaliseTopology(t);
    Harness h(t);
    EXPECT_EQ(h.ask(withSum({0x03, 0x2D, 0, 7, 0}))[1], 0xAD);
    EXPECT_EQ(h.ask(withSum({0x03, 0x2D, 0, 7, 4})), withSum({0x01, 0x81, 0x02}));
    EXPECT_EQ(h.ask(presetLrn(0, 7, 40, 0, 9)), withSum({0x01, 0x81, 0x02}));
    EXPECT_EQ(h.ask(presetLrn(0, 7, 70, 0, 9)), kAck);
}

// An aimed fault strikes exactly one request of one command: refused with a unit error and not carried
// out (or unanswered), while the requests before and after it are served as usual.
TEST(SystemWrites, AnAimedFaultRefusesOneRequestOfOneCommandUndone)
{
    struct Case {
        const char* what;
        sim::AimedFault fault;
        Bytes struck; // the answer to the second execute
    };
    const std::vector<Case> cases = {
        {"refused", {0x17, 1, false, 2}, withSum({0x01, 0x81, 0x02})},
        {"refused with code 8", {0x17, 1, false, 8}, withSum({0x01, 0x81, 0x08})},
        {"dropped", {0x17, 1, true, 2}, Bytes{}},
    };
    const Bytes readOut = withSum({0x02, 0x2D, 0x03, 0x01});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Harness h;
        h.sys.setAimedFault(k.fault);
        h.ask(presetLrn(3, 1, 1, 0, 2));
        EXPECT_EQ(h.ask(withSum({0x00, 0x17})), kAck);
        h.ask(presetLrn(3, 1, 2, 0, 2));
        EXPECT_FALSE(h.sys.aimedFaultStruck());
        EXPECT_EQ(h.ask(withSum({0x00, 0x17})), k.struck);
        EXPECT_TRUE(h.sys.aimedFaultStruck());
        EXPECT_EQ(h.sys.executeCount(), 1) << "the refused execute was not carried out";
        EXPECT_EQ(h.sys.pendingPresets(), 1u);
        EXPECT_EQ(numbers(h.ask(readOut), 4), (std::vector<int>{1, 2, 0, 2}));
        EXPECT_EQ(h.ask(withSum({0x00, 0x17})), kAck) << "it strikes once";
        EXPECT_EQ(numbers(h.ask(readOut), 4), (std::vector<int>{1, 2, 2, 2}));
    }
}
