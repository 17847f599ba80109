// OFF-LINE answers of the slot-status and routing-number reads, against frames written out by hand.

#include "base/link_result.h"
#include "monitor/status_offline.h"
#include "status_test_support.h"

#include <numeric>

namespace cvm::test {
namespace {

// The whole frame: DBC, code, data bytes 2.. as listed (the rest zero), checksum.
Bytes frameOf(uint8_t dbc, uint8_t code, const std::map<size_t, uint8_t>& bytes)
{
    // The length byte counts the data alone; code, checksum and the length byte itself add three.
    // For 24 the frame has 27 bytes: data at 2 to 25, checksum at 26.
    Bytes f(size_t(dbc) + 3, 0);
    f[0] = dbc;
    f[1] = code;
    for (const auto& [i, v] : bytes)
        f.at(i) = v;
    // The checksum is the low byte of the sum of all bytes before it, length and code included.
    f.back() = uint8_t(std::accumulate(f.begin(), f.end() - 1, 0u) & 0xFF);
    return f;
}

// Cuts the buffer to the frame its first byte announces, so bytes behind the frame don't enter the
// comparison.
Bytes head(const ResponseBuffer& b)
{
    return Bytes(b.begin(), b.begin() + b[0] + 3);
}

// Mode 0 is off-line: the reader builds the answers from the model. The unit has ID 4 but index 0,
// so a mix-up of the two shows in byte 2 of each frame.
class OfflineTest : public StatusTest {
protected:
    void SetUp() override
    {
        StatusTest::SetUp();
        state.mode = 0;
        model.vxbs.Add("VXB-64", 4);
        model.RebuildIdxOfUid();
        unit(0).SetNos(11);
    }
    // Configures the slot and returns its module for the test to fill. The slot must be one of the
    // eleven set up above, 0 to 10.
    Module& install(int slot, uint8_t type, uint8_t chnum)
    {
        unit(0).InitUnitConfig(slot, type, chnum);
        return *unit(0).VxbMod(slot);
    }
};

TEST_F(OfflineTest, MadiSwitchesGoToByte8AndTheSameDecoderReadsThemBack)
{
    Module& m = install(7, 23, 128);
    m.ptm_emp_pow_bxt = m.ptm_emp_pow_bxtT = 1; // LEGACY
    m.pad_src_trm_nob = m.pad_src_trm_nobT = 1; // SRC
    ASSERT_EQ(reader.UpdateChParams(0, 7, ReadOccasion::Selected), 1);
    // The two switches share this byte, one in bit 0 and the other in bit 5.
    EXPECT_EQ(reader.rcvCmd()[8], 0x21);
    EXPECT_EQ(head(reader.rcvCmd()), frameOf(24, 0xA3, {{2, 0x04}, {3, 0x07}, {4, 0x17}, {8, 0x21}}));
    EXPECT_EQ(m.ptm_emp_pow_bxt, 1);
    EXPECT_EQ(m.lmt_err_typ_rmt, 0);
    ASSERT_EQ(changes.of(ChangeKind::ModuleParams).size(), 1u);
    EXPECT_EQ(changes.of(ChangeKind::ModuleParams)[0].unit, 0);
    EXPECT_EQ(changes.of(ChangeKind::ModuleParams)[0].slotOrBox, 7);
    // The answer came from the model; nothing was sent over the link.
    EXPECT_TRUE(link.requests.empty());
}

// The answer takes switches from the pending fields (ending in T) but gains from the current ones.
// A switch toggled off-line therefore takes effect with the next read, while a typed gain waits to
// be applied.
TEST_F(OfflineTest, MicInAnswersPendingSwitchesAndCurrentGains)
{
    Module& m = install(0, 1, 4);
    m.ptm_emp_pow_bxt = 0x01;
    m.ptm_emp_pow_bxtT = 0x05; // toggled off-line: pending only
    m.lmt_err_typT = 0x02;
    m.pad_src_trm_nobT = 0x08;
    m.gain_bxi = {101, 102, 103, 156};
    // The typed 130 must not appear in the frame; byte 9 carries the current 101.
    m.gain_bxiT = {130, 102, 103, 156}; // typed, not applied
    ResponseBuffer b{};
    ASSERT_EQ(cmdRdSlotStatusOFL(unit(0), 0, b), 1);
    EXPECT_EQ(
        head(b),
        frameOf(24, 0xA3,
                {{2, 4}, {3, 0}, {4, 1}, {6, 0x05}, {7, 0x02}, {8, 0x08}, {9, 101}, {10, 102}, {11, 103}, {12, 156}}));

    ASSERT_EQ(reader.UpdateChParams(0, 0, ReadOccasion::Polling), 1);
    EXPECT_EQ(m.ptm_emp_pow_bxt, 0x05); // the pending toggle became current
    EXPECT_EQ(m.gain_bxiT[0], 130);     // polling keeps a typed gain
    // A full read, unlike polling, overwrites the typed gain with the current one.
    ASSERT_EQ(reader.UpdateChParams(0, 0, ReadOccasion::FullRead), 1);
    EXPECT_EQ(m.gain_bxiT[0], 101);
}

TEST_F(OfflineTest, ModuleLayouts)
{
    Module& gpi = install(1, 24, 10);
    // Ten directions pack into two bytes, lowest channel in the lowest bit: channel 0 gives 0x01
    // in byte 5, channels 8 and 9 give 0x03 in byte 6.
    gpi.grp_exslt_dirT = {1, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    Module& w4 = install(2, 13, 2);
    std::iota(w4.intcmGain.begin(), w4.intcmGain.end(), uint8_t(30));
    Module& w2 = install(3, 12, 2);
    w2.lmt_err_typT = 1;
    w2.ptm_emp_pow_bxtT = 2;
    w2.pad_src_trm_nobT = 3;
    // Three switch bytes at 5 to 7 come before the gains here, so the last gain lands in byte 25,
    // the last data byte. The type 13 module has no such bytes and starts its 18 gains at byte 5.
    w2.intcmGain[17] = 60;
    Module& aes = install(4, 7, 8);
    aes.pad_src_trm_nobT = 0x03;
    // Set to show that it stays out of the frame, which carries just the pending switches in byte
    // 5.
    aes.lmt_err_typ_rmt = 0x01; // measured by a unit; nothing off-line
    Module& cif = install(5, 22, 0);
    cif.ptm_emp_pow_bxt = 2;
    cif.gain_bxi = {9, 255, 255, 255};
    cif.grp_exslt_dir = {6, 7, 8, 255, 255, 255, 255, 255, 255};

    ResponseBuffer b{};
    ASSERT_EQ(cmdRdSlotStatusOFL(unit(0), 1, b), 1);
    EXPECT_EQ(head(b), frameOf(24, 0xA3, {{2, 4}, {3, 1}, {4, 24}, {5, 0x01}, {6, 0x03}}));
    ASSERT_EQ(cmdRdSlotStatusOFL(unit(0), 2, b), 1);
    std::map<size_t, uint8_t> w4bytes{{2, 4}, {3, 2}, {4, 13}};
    for (size_t i = 0; i < 18; ++i)
        w4bytes[5 + i] = uint8_t(30 + i);
    EXPECT_EQ(head(b), frameOf(24, 0xA3, w4bytes));
    ASSERT_EQ(cmdRdSlotStatusOFL(unit(0), 3, b), 1);
    EXPECT_EQ(head(b), frameOf(24, 0xA3, {{2, 4}, {3, 3}, {4, 12}, {5, 1}, {6, 2}, {7, 3}, {25, 60}}));
    ASSERT_EQ(cmdRdSlotStatusOFL(unit(0), 4, b), 1);
    EXPECT_EQ(head(b), frameOf(24, 0xA3, {{2, 4}, {3, 4}, {4, 7}, {5, 0x03}}));
    ASSERT_EQ(cmdRdSlotStatusOFL(unit(0), 5, b), 1);
    EXPECT_EQ(head(b), frameOf(24, 0xA3,
                               {{2, 4},
                                {3, 5},
                                {4, 22},
                                {5, 2},
                                {6, 9},
                                {7, 255},
                                {8, 255},
                                {9, 255},
                                {10, 6},
                                {11, 7},
                                {12, 8},
                                {13, 255},
                                {14, 255},
                                {15, 255},
                                {16, 255},
                                {17, 255},
                                {18, 255}}));
    ASSERT_EQ(cmdRdSlotStatusOFL(unit(0), 9, b), 1); // an empty slot answers "no module"
    EXPECT_EQ(head(b), frameOf(24, 0xA3, {{2, 4}, {3, 9}}));
    // Slots run from 0 to 10. An empty slot is a valid answer with type 0, but a slot outside the
    // unit is an error.
    EXPECT_EQ(cmdRdSlotStatusOFL(unit(0), 11, b), int(LinkResult::NotInModel));
}

TEST_F(OfflineTest, BoxLayouts)
{
    unit(0).Add(2, 3, 5, 0);
    unit(0).Add(4, 7, 6, 2); // the second audio 4-in/4-out box of its interface
    CcsBox& rmt = unit(0).boxes[0];
    CcsBox& aud = unit(0).boxes[1];
    rmt.chnum = 0x88;
    std::iota(rmt.intcmGain.begin(), rmt.intcmGain.end(), uint8_t(0));
    // A box is addressed through its virtual slot plus 12: 6 gives 18 in byte 3, and 9 for the
    // other box gives 21.
    rmt.vslt.fill(6);
    rmt.ptm = 1;
    rmt.gain[0] = 120;
    aud.chnum = 0x44;
    aud.vslt.fill(9);
    aud.ptm = 0x05;
    aud.pad = 0x08;
    aud.gain = {110, 111, 112, 113, 0, 0, 0, 0};

    ResponseBuffer b{};
    ASSERT_EQ(cmdRdSlotStsBoxOFL(unit(0), rmt, 2, 4, false, b), 1);
    std::map<size_t, uint8_t> grp{{2, 4}, {3, 18}, {4, 2}};
    // Groups count from 1 and hold 16 gains each, so group 2 carries gains 16 to 31. They go out
    // as two blocks of eight, at bytes 6 to 13 and 15 to 22; bytes 5 and 14 stay zero.
    for (size_t j = 1; j <= 8; ++j) {
        grp[5 + j] = uint8_t(16 + j - 1);
        grp[14 + j] = uint8_t(24 + j - 1);
    }
    EXPECT_EQ(head(b), frameOf(24, 0xA3, grp));
    // Group 5 lies beyond the four groups of this box.
    EXPECT_EQ(cmdRdSlotStsBoxOFL(unit(0), rmt, 5, 4, false, b), int(LinkResult::NotInModel));

    // Group 0 asks for the microphones instead of an intercom group.
    ASSERT_EQ(cmdRdSlotStsBoxOFL(unit(0), rmt, 0, 0, false, b), 1);
    EXPECT_EQ(head(b), frameOf(24, 0xA3, {{2, 4}, {3, 18}, {4, 2}, {6, 1}, {9, 120}}));
    // This box stands at position 2, so its channels start at 4: switches 0x05 and 0x08 shift to
    // 0x50 and 0x80, and the gains start at byte 9 + 4 = 13.
    ASSERT_EQ(cmdRdSlotStsBoxOFL(unit(0), aud, 0, 0, false, b), 1);
    EXPECT_EQ(
        head(b),
        frameOf(24, 0xA3, {{2, 4}, {3, 21}, {4, 4}, {6, 0x50}, {8, 0x80}, {13, 110}, {14, 111}, {15, 112}, {16, 113}}));
    // With the flag set the answer keeps its header but carries no switches or gains.
    ASSERT_EQ(cmdRdSlotStsBoxOFL(unit(0), aud, 0, 0, true, b), 1);
    EXPECT_EQ(head(b), frameOf(24, 0xA3, {{2, 4}, {3, 21}, {4, 4}}));

    // And through the reader: the box's values come back unchanged.
    ASSERT_EQ(reader.UpdateBoxChParams(0, 1, ReadOccasion::FullRead), 1);
    EXPECT_EQ(aud.ptm, 0x05);
    EXPECT_EQ(aud.gain[3], 113);
    ASSERT_EQ(reader.UpdateBoxChParams(0, 0, ReadOccasion::FullRead), 1);
    EXPECT_EQ(rmt.intcmGain[63], 63);
    EXPECT_EQ(rmt.gain[0], 120);
}

// Routing numbers are sent high byte first. Line and MADI blocks give each number three bytes from
// byte 4 on, the third staying zero, and put the groups after the last number; the intercom and
// GPI modules use layouts of their own.
TEST_F(OfflineTest, RoutingNumberLayouts)
{
    Module& line = install(0, 2, 4);
    line.rtno = {1, 0x102, 0, -1}; // a value no unit could report still reads as invalid
    line.grp_exslt_dir = {0, 2, 0, 12};
    Module& ic = install(1, 6, 2);
    // Block 1 holds numbers 9 to 17. The first is at bytes 5 and 6, then come the group bytes, and
    // number 10 follows at byte 9.
    ic.intcmRtno[9] = 0x0105;
    ic.intcmRtno[10] = 7;
    ic.intcmRtno[17] = 0x0100;
    ic.grp_exslt_dir = {0, 3};
    Module& madi = install(2, 23, 128);
    madi.rtno[0] = 9;
    // Output blocks hold eight numbers, so 71 is the last of block 8: 4 + 3 * 7 = byte 25.
    madi.rtno[71] = 0x0201;
    madi.grp_exslt_dir[7] = 4;
    Module& gpi = install(3, 24, 25);
    gpi.rtno[21] = 5;
    // GPI numbers have a single byte each, so 300 is sent as 255. Block 1 starts at number 21,
    // which puts number 24 in byte 8.
    gpi.rtno[24] = 300;

    ResponseBuffer b{};
    ASSERT_EQ(cmdRdRoutingNoOFL(unit(0), 0, 255, b), 1);
    EXPECT_EQ(head(b),
              frameOf(18, 0xAD, {{2, 4}, {3, 0}, {5, 1}, {7, 1}, {8, 2}, {13, 0xFF}, {14, 0xFF}, {17, 2}, {19, 12}}));
    ASSERT_EQ(cmdRdRoutingNoOFL(unit(0), 1, 1, b), 1);
    EXPECT_EQ(head(b), frameOf(23, 0xAD, {{2, 4}, {3, 1}, {4, 1}, {5, 1}, {6, 5}, {8, 3}, {10, 7}, {23, 1}}));
    ASSERT_EQ(cmdRdRoutingNoOFL(unit(0), 2, 0, b), 1);
    EXPECT_EQ(head(b), frameOf(34, 0xAD, {{2, 4}, {3, 2}, {5, 9}, {35, 4}}));
    ASSERT_EQ(cmdRdRoutingNoOFL(unit(0), 2, 8, b), 1); // an output block has no group bytes
    EXPECT_EQ(head(b), frameOf(34, 0xAD, {{2, 4}, {3, 2}, {25, 2}, {26, 1}}));
    ASSERT_EQ(cmdRdRoutingNoOFL(unit(0), 3, 1, b), 1);
    EXPECT_EQ(head(b), frameOf(24, 0xAD, {{2, 4}, {3, 3}, {4, 1}, {5, 5}, {8, 255}}));
    // Refused are a block past the last one, block 0 on a module read with 255, and an empty slot,
    // which the status read would still answer.
    EXPECT_EQ(cmdRdRoutingNoOFL(unit(0), 3, 2, b), int(LinkResult::NotInModel));
    EXPECT_EQ(cmdRdRoutingNoOFL(unit(0), 0, 0, b), int(LinkResult::NotInModel));
    EXPECT_EQ(cmdRdRoutingNoOFL(unit(0), 8, 255, b), int(LinkResult::NotInModel));
}

} // namespace
} // namespace cvm::test
