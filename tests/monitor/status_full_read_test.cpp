// The full read of a small system through a fake link, and the channel-parameter readers on-line.

#include "base/link_result.h"
#include "status_test_support.h"

namespace cvm::test {
namespace {

// One VXB-16 (ID 0): slot A Mic In, slot B an interface with a commentary box (ID 2) at position 1.
class FullReadTest : public StatusTest {
protected:
    void SetUp() override
    {
        StatusTest::SetUp();
        state.fV = ProtocolVariant::Legacy;
        link.handler = [this](const Frame& f) { return answerFor(f); };
        steps.restoreBoxOrder = [this] { order.push_back("order"); };
        steps.readRoutingAndGroups = [this] { return order.push_back("routing"), routingResult; };
        steps.readUnitNames = [this] { return order.push_back("names"), 1; };
        steps.readOptical = [this] { return order.push_back("optical"), 1; };
        steps.checkGroupMembers = [this] { return order.push_back("groups"), groupsResult; };
        reader.setFullReadSteps(steps);
    }

    Bytes answerFor(const Frame& f)
    {
        switch (f[1]) {
        case 0x02:
            return answer(0x82, {flags, 0x01, 0x00, 0, 0, 0, 0, 0x01, 0x00});
        case 0x0B:
            return answer(0x8B, {0x00, 0x00, 0x00});
        case 0x03: {
            Layout l(32);
            l.at(3, 6).at(5, 1).at(6, 4).at(7, 22).at(8, 4).at(27, fwMajor);
            if (f[0] == 1) // asked in variant 0: major, middle, minor
                l.at(28, fwMiddle).at(29, 2);
            else
                l.at(28, uint8_t(fwMiddle << 4 | 2)).at(29, 1);
            return l.frame(0x83);
        }
        case 0x23: {
            Layout l(24);
            l.at(2, 0).at(3, f[3]);
            if (f[3] == 0)
                l.at(4, micType).at(6, 0x03).at(9, 110).at(10, 111).at(11, 112).at(12, 113);
            else if (f[3] == 1)
                l.at(4, 22)
                    .at(5, 1)
                    .at(6, 0xFF)
                    .at(7, 2)
                    .at(8, 0xFF)
                    .at(9, 0xFF)
                    .at(10, 5)
                    .at(11, 6)
                    .at(12, 7)
                    .at(13, 8)
                    .at(14, 9);
            else if (f[3] == 12 + 5) // the box's microphones: position 1, so virtual channel 2
                l.at(4, 1).at(6, 0x04).at(9, 99).at(11, 125);
            else if (f[3] == 12 + 8) // its intercom group on x[2p + 1]
                for (size_t j = 0; j < 18; ++j)
                    l.at(5 + j, uint8_t(j % 9 == 0 ? 0 : 40 + j));
            return l.frame(0xA3);
        }
        case 0x1B: {
            Bytes d{f[2], f[3], f[4]};
            const std::map<uint8_t, Bytes> regs{
                {129, {0, 0x21, 0, 0}},    {92, {1}}, {128, {0x80}}, {93, {0x10, 0}}, {91, {0x02}},
                {112, {1, 0, 2, 0, 3, 0}}, {3, {1}},  {0, {5}},      {4, {3}}};
            const Bytes& v = regs.at(f[4]);
            d.insert(d.end(), v.begin(), v.end());
            return answer(0x9B, d);
        }
        case 0x0F:
            return answer(0x8F, {6, 22, 20, 19, 0, 0, 0, 0});
        case 0x09:
            return answer(0x89, {0x00, 0x42});
        default:
            return answer(0x80, {});
        }
    }

    FullReadSteps steps;
    std::vector<std::string> order;
    int routingResult = 1;
    int groupsResult = 1;
    uint8_t flags = 0;
    uint8_t fwMajor = 3, fwMiddle = 6;
    uint8_t micType = 1;
};

TEST_F(FullReadTest, ReadsTheSystemInOrderAndLogsTheEnd)
{
    uint8_t f = 0xFF;
    ASSERT_EQ(reader.ReadWholeSystem(f), 1);
    EXPECT_EQ(f, 0);
    const std::vector<uint8_t> expected{
        0x02, 0x0B, 0x03, 0x03,             // status, extra, configuration (variant found, read again)
        0x23, 0x23, 0x1B, 0x1B, 0x1B,       // slot A; slot B with counts, setting, fader threshold
        0x23, 0x23, 0x23, 0x23,             // slots C..F
        0x02, 0x06, 0x1B,                   // lock states, the locked unit locked again; LED thresholds
        0x0F, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B, // versions, box revisions and fader flags, auxiliary programs
        0x09,                               // clock
        0x23, 0x23, 0x23, 0x23, 0x23, 0x23, // channel parameters of every slot
        0x23, 0x23};                        // the box: microphone, intercom group
    EXPECT_EQ(link.codes(), expected);
    EXPECT_EQ(order, (std::vector<std::string>{"order", "routing", "names", "optical"}));
    EXPECT_EQ(state.fV, ProtocolVariant::Firmware3);
    EXPECT_FALSE(state.firstConnection);

    const VxbUnit& u = unit(0);
    EXPECT_EQ(u.type, "VXB-16");
    EXPECT_TRUE(u.lock);
    EXPECT_EQ(u.fdrthr, 0x80);
    EXPECT_EQ(u.VxbMod(0)->gain_bxi, (std::vector<uint8_t>{110, 111, 112, 113}));
    EXPECT_EQ(u.VxbMod(0)->ptm_emp_pow_bxt, 0x03);
    ASSERT_EQ(u.bNum(), 1);
    const CcsBox& b = u.boxes[0];
    EXPECT_EQ(b.gain[0], 125); // at its own virtual channel, not the neighbour's byte 9
    EXPECT_EQ(b.ptm, 1);
    EXPECT_EQ(b.rev, 1);
    EXPECT_TRUE(b.nofdr);
    EXPECT_EQ(b.intcmGain[0], 41);
    EXPECT_EQ(b.intcmGain[8], 50);
    EXPECT_EQ(model.sysParams.Fs, 1);
    EXPECT_EQ(model.sysParams.ClkSrc, 2);
    EXPECT_EQ(model.sysParams.LvlThr, (std::array<int32_t, 3>{1, 2, 3}));
    EXPECT_EQ(u.esver, 0x15);
    EXPECT_EQ(state.boxTotal, 1);
    ASSERT_FALSE(ui.log.isEmpty());
    EXPECT_EQ(ui.log.back().text, "Ready");
    EXPECT_EQ(ui.log.back().colour, "Lightgreen");
    EXPECT_EQ(ui.log.back().mode, 0x11);
    EXPECT_EQ(linesIn("WhiteSmoke").size(), 1);
}

TEST_F(FullReadTest, KeyLockPreferenceLocksEveryUnitOnTheFirstConnectionOnly)
{
    model.sysParams.prefKeyLk = true;
    uint8_t f = 0;
    ASSERT_EQ(reader.ReadWholeSystem(f), 1);
    EXPECT_EQ(link.dataOf(0x06).front(), (Bytes{0x01, 0xFF, 0xFF}));
    link.requests.clear();
    state.fV = ProtocolVariant::Legacy;
    ASSERT_EQ(reader.ReadWholeSystem(f), 1);
    // Only the re-lock of the locked unit 0 remains.
    EXPECT_EQ(link.dataOf(0x06), (std::vector<Bytes>{{0x01, 0x00, 0x01}}));
}

TEST_F(FullReadTest, NotReadySystemEndsTheReadAfterTheStatus)
{
    flags = 0x08;
    uint8_t f = 0;
    EXPECT_EQ(reader.ReadWholeSystem(f), 1);
    EXPECT_EQ(f, 0x08);
    EXPECT_EQ(link.codes(), std::vector<uint8_t>{0x02});
}

TEST_F(FullReadTest, FirmwareOlderThan300ClosesTheConsole)
{
    fwMajor = 2;
    fwMiddle = 2; // 2.2.2 speaks variant 0
    uint8_t f = 0;
    // The polling stops before the warning shows; the programs are told to close after it.
    int warningsWhenStopped = -1;
    FullReadSteps steps;
    steps.stopPolling = [&] { warningsWhenStopped = int(ui.warnings.size()); };
    reader.setFullReadSteps(steps);
    EXPECT_EQ(reader.ReadWholeSystem(f), 0);
    EXPECT_EQ(warningsWhenStopped, 0);
    ASSERT_EQ(changes.of(ChangeKind::CannotContinue).size(), 1u);
    EXPECT_EQ(changes.changes.back().what, ChangeKind::CannotContinue);
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_EQ(ui.warnings[0].message, "Firmware too old");
}

TEST_F(FullReadTest, FailuresEndTheReadWithTheirResult)
{
    uint8_t f = 0;
    routingResult = -14;
    EXPECT_EQ(reader.ReadWholeSystem(f), -14);
    EXPECT_EQ(order.back(), "routing");
    EXPECT_NE(ui.log.back().text, "Ready");

    routingResult = 1;
    state.mode = 2; // CONTROL: group members without a number are checked
    groupsResult = -3;
    state.fV = ProtocolVariant::Legacy;
    EXPECT_EQ(reader.ReadWholeSystem(f), -1);
    EXPECT_EQ(order.back(), "groups");
}

TEST_F(FullReadTest, AFailedReadGoesOnAtTheStepThatFailedWhileTheSameUnitsAreThere)
{
    // The clock read fails once: the next read checks the units and goes on there, with the variant it
    // had found, instead of reading the configuration and the interfaces again.
    int clockFailures = 1;
    link.handler = [&](const Frame& f) { return f[1] == 0x09 && clockFailures-- > 0 ? Bytes{} : answerFor(f); };
    uint8_t f = 0;
    EXPECT_EQ(reader.ReadWholeSystem(f), -12);
    EXPECT_EQ(state.fullReadResume, 7);
    link.requests.clear();
    state.fV = ProtocolVariant::Legacy; // the polling cycle resets it on every fall-back
    ASSERT_EQ(reader.ReadWholeSystem(f), 1);
    const std::vector<uint8_t> resumed{0x02,                                            // the same units?
                                       0x09,                                            // the clock, again
                                       0x23, 0x23, 0x23, 0x23, 0x23, 0x23, 0x23, 0x23}; // the parameters
    EXPECT_EQ(link.codes(), resumed);
    EXPECT_EQ(state.fV, ProtocolVariant::Firmware3);
    EXPECT_EQ(state.fullReadResume, 0);
    EXPECT_EQ(ui.log.back().text, "Ready");

    // Other units answer now: the read starts again from the beginning.
    clockFailures = 1;
    EXPECT_EQ(reader.ReadWholeSystem(f), -12);
    link.handler = [&](const Frame& fr) {
        return fr[1] == 0x02 ? answer(0x82, {flags, 0x03, 0x00, 0, 0, 0, 0, 0x01, 0x00}) : answerFor(fr);
    };
    link.requests.clear();
    state.fV = ProtocolVariant::Legacy;
    reader.ReadWholeSystem(f);
    const std::vector<uint8_t> codes = link.codes();
    ASSERT_GE(codes.size(), 3u);
    // The check, then the status that rebuilds the unit list, and so on from the start.
    EXPECT_EQ((std::vector<uint8_t>(codes.begin(), codes.begin() + 3)), (std::vector<uint8_t>{0x02, 0x02, 0x0B}));
}

TEST_F(FullReadTest, ModuleTypeChangedUnderTheConsoleIsRefused)
{
    uint8_t f = 0;
    ASSERT_EQ(reader.ReadWholeSystem(f), 1);
    micType = 2;
    ui.log.clear();
    EXPECT_EQ(reader.UpdateChParams(0, 0, ReadOccasion::Polling), int(LinkResult::AnswerRefused));
    EXPECT_EQ(unit(0).modType(0), 1);
    EXPECT_EQ(linesIn("OrangeRed").size(), 1);
}

TEST_F(FullReadTest, RemoteMicReadsForOutputsAndMadiGroups)
{
    units({0});
    unit(0).SetNos(6);
    unit(0).InitUnitConfig(0, 3, 8);    // Line Out
    unit(0).InitUnitConfig(1, 23, 128); // MADI
    std::vector<std::pair<int, int>> calls;
    reader.setRemoteMicReader([&](int, int slot, int group, ReadOccasion) {
        calls.emplace_back(slot, group);
        return 1;
    });
    link.handler = [](const Frame& f) {
        Layout l(24);
        l.at(4, f[3] == 0 ? 3 : 23);
        return l.frame(0xA3);
    };
    ASSERT_EQ(reader.UpdateChParams(0, 0, ReadOccasion::Selected), 1);
    ASSERT_EQ(reader.UpdateChParams(0, 1, ReadOccasion::Polling), 1);
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0], (std::pair<int, int>{0, -1}));
    EXPECT_EQ(calls[8], (std::pair<int, int>{1, 7}));
    calls.clear();
    model.sysParams.Fs = 1; // 96 kHz: 64 MADI channels, four groups of outputs
    ASSERT_EQ(reader.UpdateChParams(0, 1, ReadOccasion::Polling), 1);
    EXPECT_EQ(calls.size(), 4u);
}

} // namespace
} // namespace cvm::test
