/*
 * Checks how a display row number is translated into a direction, a channel and a sub-row, for
 * modules through ChkInOutMod and for boxes through ChkInOutBox. Tables of RowCase go through two
 * helpers, which call the function once per row and name the failing type and row. Cases sit at
 * the edges, where input turns to output, a channel begins or the rows run out.
 */
#include "model/ccs_box.h"
#include "model/channel_rows.h"
#include "model/const_data.h"
#include "model/module.h"

#include <gtest/gtest.h>

using namespace cvm;

namespace {

struct RowCase {
    int order;
    int dir;
    int ch;
    int sub;
};

void expectModuleRows(const Module& m, bool fs96, std::initializer_list<RowCase> cases)
{
    for (const RowCase& c : cases) {
        // The start value -7 is no valid result, so a function that leaves an output unwritten is
        // noticed. Rows without a direction skip that comparison.
        int ch = -7, sub = -7;
        EXPECT_EQ(ChkInOutMod(m, fs96, c.order, ch, sub), c.dir)
            << "type " << int(m.type) << " fs96 " << fs96 << " row " << c.order;
        if (c.dir != RowDir::None) {
            EXPECT_EQ(ch, c.ch) << "type " << int(m.type) << " row " << c.order;
            EXPECT_EQ(sub, c.sub) << "type " << int(m.type) << " row " << c.order;
        }
    }
}

void expectBoxRows(const CcsBox& b, std::initializer_list<RowCase> cases)
{
    for (const RowCase& c : cases) {
        int ch = -7, sub = -7;
        EXPECT_EQ(ChkInOutBox(b, c.order, ch, sub), c.dir)
            << "box type " << int(b.type) << " chnum " << int(b.chnum) << " row " << c.order;
        if (c.dir != RowDir::None) {
            EXPECT_EQ(ch, c.ch) << "box type " << int(b.type) << " row " << c.order;
            EXPECT_EQ(sub, c.sub) << "box type " << int(b.type) << " row " << c.order;
        }
    }
}

CcsBox box(uint8_t type, uint8_t chnum, uint8_t rev = 0)
{
    CcsBox b(type, 0, 0, 0);
    b.chnum = chnum;
    b.rev = rev;
    return b;
}

constexpr int In = RowDir::Input;
constexpr int Out = RowDir::Output;
constexpr int No = RowDir::None;

} // namespace

TEST(ChannelRows, PlainAndSplitModules)
{
    expectModuleRows(Module(ModType::LineIn, 8), false, {{0, In, 0, 0}, {7, In, 7, 0}, {8, No, 0, 0}, {-1, No, 0, 0}});
    expectModuleRows(Module(ModType::LineOut, 4), false, {{3, Out, 3, 0}, {4, No, 0, 0}});
    // A bidirectional module is split in half: of eight channels, 0 to 3 are inputs and 4 to 7
    // outputs.
    expectModuleRows(Module(ModType::Aes3Bid, 8), false, {{3, In, 3, 0}, {4, Out, 4, 0}, {8, No, 0, 0}});
    // Only MADI loses channels at 96 kHz.
    expectModuleRows(Module(ModType::Aes3Bid, 8), true, {{4, Out, 4, 0}});
    expectModuleRows(Module(ModType::Gpi, 10), false, {{0, No, 0, 0}});
    expectModuleRows(Module(ModType::CommIf, 4), false, {{0, No, 0, 0}});
}

TEST(ChannelRows, MadiAt48And96kHz)
{
    const Module madi(ModType::Madi, 128);
    expectModuleRows(madi, false, {{63, In, 63, 0}, {64, Out, 64, 0}, {127, Out, 127, 0}, {128, No, 0, 0}});
    // At 96 kHz output row n stands for entry (n - 32) + 64.
    expectModuleRows(
        madi, true,
        {{0, In, 0, 0}, {31, In, 31, 0}, {32, Out, 64, 0}, {40, Out, 72, 0}, {63, Out, 95, 0}, {64, No, 0, 0}});
}

TEST(ChannelRows, IntercomPorts)
{
    // A port has nine rows, one input and eight outputs, so row = 9 * channel + sub: row 17 is
    // channel 1, sub 8.
    expectModuleRows(Module(ModType::Intcm4W, 2), false,
                     {{0, In, 0, 0}, {1, Out, 0, 1}, {8, Out, 0, 8}, {9, In, 1, 0}, {17, Out, 1, 8}, {18, No, 0, 0}});
}

TEST(ChannelRows, AudioBoxes)
{
    expectBoxRows(box(BoxType::Audio44, 0x44), {{3, In, 3, 0}, {4, Out, 4, 0}, {7, Out, 7, 0}, {8, No, 0, 0}});
    expectBoxRows(box(BoxType::Audio8, 8), {{0, In, 0, 0}, {7, In, 7, 0}, {8, No, 0, 0}});
    expectBoxRows(box(BoxType::Audio8, 0x80), {{0, Out, 0, 0}, {7, Out, 7, 0}});
    expectBoxRows(box(BoxType::None, 0), {{0, No, 0, 0}});
}

// The low digit of 0x21 counts the intercom channels with a talk row, the high digit those with
// eight listen rows. With one microphone that makes 1 + 1 + 2 * 8 = 18 rows, 0 to 17. Intercom
// channels are numbered from 2.
TEST(ChannelRows, CommentaryBoxWithTwoIntercomChannels)
{
    // Channel 3 has no talk row: its first row is listen input 1.
    expectBoxRows(box(BoxType::Commentary, 0x21),
                  {{0, In, 0, 0}, {1, In, 2, 0}, {9, Out, 2, 8}, {10, Out, 3, 1}, {17, Out, 3, 8}, {18, No, 0, 0}});
    // A second microphone shifts every intercom row by one.
    expectBoxRows(box(BoxType::Commentary, 0x21, 1), {{1, In, 1, 0}, {2, In, 2, 0}, {11, Out, 3, 1}, {19, No, 0, 0}});
}

TEST(ChannelRows, CommentaryAndRemoteBoxesWithNineRowsPerChannel)
{
    // One microphone row and four channels of nine rows make 37, and channel 5 begins at row 1 + 3
    // * 9 = 28.
    expectBoxRows(box(BoxType::Commentary, 0x44),
                  {{1, In, 2, 0}, {10, In, 3, 0}, {11, Out, 3, 1}, {28, In, 5, 0}, {36, Out, 5, 8}, {37, No, 0, 0}});
    // A remote box has no microphone row, so channel 2 starts at row 0 and eight channels end at
    // row 71.
    expectBoxRows(box(BoxType::Remote, 0x88), {{0, In, 2, 0}, {8, Out, 2, 8}, {71, Out, 9, 8}, {72, No, 0, 0}});
    // A count byte claiming more intercom channels than the box's tables hold stops at their end.
    expectBoxRows(box(BoxType::Remote, 0xF0), {{71, Out, 9, 8}, {72, No, 0, 0}});
}
