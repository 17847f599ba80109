// Program versions, auxiliary programs, box revisions, LED thresholds and the version texts.

#include "base/link_result.h"
#include "status_test_support.h"

namespace cvm::test {
namespace {

class VersionsTest : public StatusTest {
protected:
    // Unit `id`, a VXB-64 at firmware 3.mid.min: slot 0 Mic In, slot 1 an interface with two
    // commentary boxes (positions 0 and 1), the rest empty.
    void addUnit(uint8_t id, uint8_t mid, uint8_t min)
    {
        VxbUnit* u = model.vxbs.Add("VXB-64", id);
        u->SetNos(11);
        u->InitUnitConfig(0, 1, 4);
        u->InitUnitConfig(1, 22, 0);
        u->VxbMod(1)->ptm_emp_pow_bxt = 1;
        u->Add(1, 3, 1, 0);
        u->Add(1, 5, 1, 1);
        u->sver_maj = 3;
        u->sver_mid = mid;
        u->sver_min = min;
        model.RebuildIdxOfUid();
    }
    void SetUp() override
    {
        StatusTest::SetUp();
        link.handler = [this](const Frame& f) -> Bytes {
            if (f[1] == 0x0F) // slots, FPGA version, module versions
                return answer(0x8F, {11, fpga, 20, ifVersion, 0, 0, 0, 0, 0, 0, 0, 25, 26});
            if (f[1] == 0x1B) {
                const uint8_t slot = f[3], reg = f[4];
                Bytes d{f[2], slot, reg};
                if (slot == 29)
                    d.push_back(auxPresent);
                else if (slot == 28)
                    d.push_back(auxVersion);
                else if (slot == 30)
                    d.push_back(powerVersion);
                else if (reg == 93)
                    d.insert(d.end(), {0x21, 0x00}); // position 0: 1, position 1: 2
                else if (reg == 91)
                    d.push_back(0x02); // position 1 has no fader
                else if (reg == 112)
                    d.insert(d.end(), thresholds[f[2]].begin(), thresholds[f[2]].end());
                return answer(0x9B, d);
            }
            return {};
        };
    }
    uint8_t fpga = 22, ifVersion = 18, auxPresent = 1, auxVersion = 0x05, powerVersion = 0x03;
    std::map<uint8_t, Bytes> thresholds;
};

TEST_F(VersionsTest, AuxiliaryProgramsAreReadFromFirmware360On)
{
    struct Case {
        uint8_t mid, min, present, aux, power;
        uint8_t esver, pwver;
    } cases[] = {
        {5, 9, 1, 0x05, 0x03, 0, 0},       // 3.59: not read
        {6, 0, 1, 0x05, 0x03, 0x15, 0x03}, // 3.60: version with bit 4
        {6, 0, 1, 0xFF, 0xFF, 16, 16},     // present without a version; a VXB-64 without power version
        {6, 0, 0, 0xFF, 0xFF, 255, 16},
    };
    for (const Case& c : cases) {
        model.vxbs.Clear();
        addUnit(0, c.mid, c.min);
        auxPresent = c.present, auxVersion = c.aux, powerVersion = c.power;
        link.requests.clear();
        ASSERT_EQ(reader.RdFPGA_Ver(255), 1);
        EXPECT_EQ(unit(0).esver, c.esver) << int(c.min) << " " << int(c.aux);
        EXPECT_EQ(unit(0).pwver, c.pwver) << int(c.min) << " " << int(c.power);
        EXPECT_EQ(unit(0).fver, 22);
        EXPECT_EQ(unit(0).VxbMod(1)->ver, 18);
    }
    EXPECT_EQ(reader.RdFPGA_Ver(7), int(LinkResult::NotInModel));
}

TEST_F(VersionsTest, BoxRevisionsAndFaderFlagsOfANewInterface)
{
    addUnit(0, 6, 2);
    unit(0).InitUnitConfig(9, 1, 4); // mic inputs in slots J and K
    unit(0).InitUnitConfig(10, 1, 4);
    ASSERT_EQ(reader.RdFPGA_Ver(0), 1);
    const auto& b = unit(0).boxes;
    EXPECT_EQ(b[0].rev_real, 1);
    EXPECT_EQ(b[0].rev, 1);
    EXPECT_FALSE(b[0].nofdr);
    EXPECT_EQ(b[1].rev, 2);
    EXPECT_TRUE(b[1].nofdr);

    StatusReader::FpgaVersionTable t{};
    ASSERT_EQ(reader.GetFPGA_Versions(0, t), 1);
    EXPECT_EQ(t[0], 22);
    EXPECT_EQ(t[1], 0x15);
    EXPECT_EQ(t[3], 20); // slot A
    EXPECT_EQ(t[4], 18);
    EXPECT_EQ(t[3 + 9], 25);  // slot J of a VXB-64, which once ran into box 0's place
    EXPECT_EQ(t[3 + 10], 26); // slot K
    EXPECT_EQ(t[kVersionFirstBox + 3], 1 + 16);
    EXPECT_EQ(t[kVersionFirstBox + 5], 2 + 16);
    EXPECT_EQ(t[kVersionFirstBox + 4], 255); // no box with ID 4
}

TEST_F(VersionsTest, OldInterfaceOrOldUnitsKeepTheRevisionTheConsoleUses)
{
    addUnit(0, 6, 2);
    ifVersion = 17; // reports no revisions
    ASSERT_EQ(reader.RdFPGA_Ver(255), 1);
    EXPECT_EQ(unit(0).boxes[0].rev_real, 255);
    EXPECT_EQ(unit(0).boxes[0].rev, 0);
    StatusReader::FpgaVersionTable t{};
    reader.GetFPGA_Versions(0, t);
    EXPECT_EQ(t[kVersionFirstBox + 3], 0);

    ifVersion = 18;
    addUnit(1, 4, 9); // a unit below 3.50: revisions are reported but not used
    ASSERT_EQ(reader.RdFPGA_Ver(255), 1);
    EXPECT_EQ(unit(0).boxes[1].rev_real, 2);
    EXPECT_EQ(unit(0).boxes[1].rev, 0);
    EXPECT_FALSE(unit(0).boxes[1].nofdr);
}

TEST_F(VersionsTest, SerialFormatChoicesFollowTheFpgaVersion)
{
    addUnit(0, 6, 2);
    addUnit(1, 6, 2);
    fpga = 20;
    ASSERT_EQ(reader.UpdateFPGAver_SeriFmtInfo(), 1);
    EXPECT_TRUE(changes.has(ChangeKind::SystemSettings));
    EXPECT_EQ(StatusReader::serialFormatChoices(unit(0).fver),
              (QStringList{"RS422", "ARCNET (2.5M)", "ARCNET (5M)", "ARCNET (10M)", "SBUS", "unknown"}));
    EXPECT_EQ(StatusReader::serialFormatChoices(21),
              (QStringList{"RS422", "ARCNET (2.5M)", "ARCNET (5M)", "ARCNET (10M)", "SBUS", "Bypass", "unknown"}));
}

TEST_F(VersionsTest, VersionLetters)
{
    const std::pair<uint8_t, const char*> cases[] = {{16, "-"}, {17, "A"}, {30, "N"}, {31, "?"}, {0, "?"}, {255, "?"}};
    for (const auto& [ver, text] : cases)
        EXPECT_EQ(StatusReader::VerFpgaStr(ver), text) << int(ver);
}

TEST_F(VersionsTest, LedThresholdsFromTheFirstAudioSlotOfEveryUnit)
{
    addUnit(0, 6, 2);
    addUnit(1, 6, 2);
    unit(1).InitUnitConfig(0, 24, 4); // GPI first: the interface in slot 1 is read instead
    thresholds[0] = {0x7B, 0x6F, 0x8E, 0x27, 0x40, 0x01};
    thresholds[1] = {0x7B, 0x6F, 0x8E, 0x27, 0x41, 0x01};
    uint8_t vari = 0xFF;
    std::array<int32_t, 3> thr{};
    ASSERT_EQ(reader.GetLvlLedColorThr(vari, thr), 1);
    EXPECT_EQ(thr, (std::array<int32_t, 3>{0x6F7B, 0x278E, 0x0140}));
    EXPECT_EQ(vari, 0x04);
    EXPECT_EQ(link.dataOf(0x1B), (std::vector<Bytes>{{0, 0, 112, 6}, {1, 1, 112, 6}}));

    unit(1).sver_mid = 4; // a unit below 3.50 cannot report them
    ASSERT_EQ(reader.GetLvlLedColorThr(vari, thr), 1);
    EXPECT_EQ(vari, 7);
    model.sysParams.PcConnectedUnit = 1;
    link.requests.clear();
    ASSERT_EQ(reader.GetLvlLedColorThr(vari, thr), 1);
    EXPECT_EQ(vari, 7);
    EXPECT_EQ(thr[0], 65535);
    EXPECT_TRUE(link.requests.empty());
}

} // namespace
} // namespace cvm::test
