/*
 * Checks the views that give names to the packed bytes of a module or a box. A view works on the
 * object it was built from, so a write through it shows in that object's fields. A module keeps a
 * current and a pending copy of each byte, the pending one in the field ending in T. setPending
 * and setCurrent change one copy, while set changes both. The same three bytes mean different
 * things by module type, so a test picks the view that fits the type.
 */
#include "model/const_data.h"
#include "model/module_views.h"

#include <gtest/gtest.h>

using namespace cvm;

namespace {

// Fills only the current copies. A test that needs pending bytes has to set the T fields itself.
Module withBytes(uint8_t type, uint8_t chnum, uint8_t first, uint8_t second, uint8_t third)
{
    Module m(type, chnum);
    m.ptm_emp_pow_bxt = first;
    m.pad_src_trm_nob = second;
    m.lmt_err_typ_rmt = third;
    return m;
}

} // namespace

TEST(ModuleViews, MicInReadsPhantomPadAndLimiterBitsOfTheirOwnBytes)
{
    // Phantom on channels 0 and 2, pad on 1, limiter on 3.
    const Module m = withBytes(ModType::MicIn, 4, 0b0101, 0b0010, 0b1000);
    const MicInView v(m);
    const bool phantom[] = {true, false, true, false};
    const bool pad[] = {false, true, false, false};
    const bool limiter[] = {false, false, false, true};
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(v.phantom().on(ch), phantom[ch]) << ch;
        EXPECT_EQ(v.pad().on(ch), pad[ch]) << ch;
        EXPECT_EQ(v.limiter().on(ch), limiter[ch]) << ch;
        // Picking the switch by its enum value has to reach the same byte as the named accessor.
        EXPECT_EQ(v.switches(MicSwitch::Pad).on(ch), pad[ch]) << ch;
    }
    // A channel number from a unit or a file outside the byte reads as off.
    EXPECT_FALSE(v.phantom().on(8));
    EXPECT_FALSE(v.phantom().on(-1));
}

TEST(ModuleViews, MicInWritesOneBitOfTheChosenCopyAndLeavesTheOthers)
{
    Module m = withBytes(ModType::MicIn, 4, 0x05, 0x00, 0x00);
    m.ptm_emp_pow_bxtT = 0x05;
    MicInView v(m);
    // Bit 1 is added to 0x05, giving 0x07 in the pending byte, while the current byte keeps 0x05.
    v.phantom().setPending(1, true);
    EXPECT_EQ(m.ptm_emp_pow_bxtT, 0x07);
    EXPECT_EQ(m.ptm_emp_pow_bxt, 0x05);
    v.phantom().setCurrent(0, false);
    EXPECT_EQ(m.ptm_emp_pow_bxt, 0x04);
    v.pad().set(3, true);
    EXPECT_EQ(m.pad_src_trm_nob, 0x08);
    EXPECT_EQ(m.pad_src_trm_nobT, 0x08);
    v.limiter().setBits(0xA5);
    EXPECT_EQ(m.lmt_err_typ_rmt, 0xA5);
    EXPECT_EQ(m.lmt_err_typT, 0xA5);
    v.limiter().set(9, false); // outside the byte: nothing written
    EXPECT_EQ(m.lmt_err_typ_rmt, 0xA5);

    // gain() returns a pointer into the module's array, or null when the channel is outside it.
    // With four entries, channel 4 is already out, so callers must test the pointer first.
    m.gain_bxi = {101, 120, 140, 156};
    ASSERT_NE(v.gain(2), nullptr);
    EXPECT_EQ(*v.gain(2), 140);
    EXPECT_EQ(v.gain(4), nullptr);
    EXPECT_EQ(v.pendingGain(-1), nullptr);
}

TEST(ModuleViews, TheSameBytesReadAsEachFamilyNamesThem)
{
    // 0x03 / 0x02 / 0x01 in the three bytes, read by module type.
    const Module aes = withBytes(ModType::Aes3In, 8, 0x03, 0x02, 0x01);
    // The first byte is read as emphasis, the second as src and the third as errors. 0x02 in the
    // second therefore turns src on for pair 1 only.
    const Aes3View a(aes);
    EXPECT_EQ(a.pairs(), 4);
    EXPECT_TRUE(a.emphasis().on(0));
    EXPECT_TRUE(a.emphasis().on(1));
    EXPECT_FALSE(a.src().on(0));
    EXPECT_TRUE(a.src().on(1));
    EXPECT_TRUE(a.errors().on(0));
    const Module bid = withBytes(ModType::Aes3Bid, 8, 0, 0, 0);
    const Module line = withBytes(ModType::LineIn, 8, 0, 0, 0);
    // All three modules have 8 channels, yet the pair count is 4, 2 or 0, because it depends on
    // the type as well.
    EXPECT_EQ(Aes3View(bid).pairs(), 2);
    EXPECT_EQ(Aes3View(line).pairs(), 0);

    const Module madi = withBytes(ModType::Madi, 128, 0x01, 0x00, 0x01);
    // These switches belong to the whole module, so on() takes no channel.
    const MadiView md(madi);
    EXPECT_TRUE(md.legacy().on());
    EXPECT_FALSE(md.src().on());
    EXPECT_TRUE(md.optical().on());

    const Module intcm = withBytes(ModType::Intcm2W, 2, 0x02, 0x01, 0x07);
    const IntercomView ic(intcm);
    EXPECT_FALSE(ic.linePower().on(0));
    EXPECT_TRUE(ic.linePower().on(1));
    EXPECT_TRUE(ic.termination().on(0));
    // The third byte is one whole number here and not a row of bits.
    EXPECT_EQ(ic.twoWireType(), 0x07);
    EXPECT_TRUE(ic.isDual());
    const Module single = withBytes(ModType::IntcmSngl, 2, 0, 0, 0);
    // Both intercom modules were made with 2 channels, so isDual() must go by the type.
    EXPECT_FALSE(IntercomView(single).isDual());

    const Module comm = withBytes(ModType::CommIf, 4, BoxType::Remote, 2, 0x5A);
    const CommIfView c(comm);
    EXPECT_EQ(c.boxType(), BoxType::Remote);
    EXPECT_EQ(c.boxCount(), 2);
    EXPECT_TRUE(c.hasBoxes());
    EXPECT_EQ(c.setting(), 0x5A);
    EXPECT_EQ(c.boxIdAt(0), kUnset); // a fresh interface has every position empty
    // A position past the last gives the same value as an empty one, so the caller cannot tell
    // them apart.
    EXPECT_EQ(c.boxIdAt(4), kUnset);
}

TEST(ModuleViews, WritersSetBothCopiesWhereNothingIsPending)
{
    Module madi(ModType::Madi, 128);
    MadiView md(madi);
    md.src().set(true);
    EXPECT_EQ(madi.pad_src_trm_nob, 1);
    EXPECT_EQ(madi.pad_src_trm_nobT, 1);
    md.legacy().setPending(true);
    EXPECT_EQ(madi.ptm_emp_pow_bxtT, 1);
    EXPECT_EQ(madi.ptm_emp_pow_bxt, 0);

    Module intcm(ModType::IntcmSngl, 2);
    // The view is a temporary, but the value lands in intcm because the view writes straight to
    // the module.
    IntercomView(intcm).setTwoWireType(3);
    EXPECT_EQ(intcm.lmt_err_typ_rmt, 3);
    EXPECT_EQ(intcm.lmt_err_typT, 3);

    Module comm(ModType::CommIf, 4);
    CommIfView c(comm);
    c.setBoxType(BoxType::Commentary);
    c.setBoxCount(3);
    c.setSetting(0xFF);
    EXPECT_EQ(comm.ptm_emp_pow_bxt, 1);
    EXPECT_EQ(comm.ptm_emp_pow_bxtT, 1);
    EXPECT_EQ(comm.pad_src_trm_nob, 3);
    EXPECT_EQ(comm.pad_src_trm_nobT, 3);
    // Second flags of the box at position 2 land in bits 2 and 6; the other positions' bits stay.
    c.setSecondFlags(2, 0x00);
    // Position 2 owns the mask 0x44, and 0xFF without it is 0xBB.
    EXPECT_EQ(comm.lmt_err_typ_rmt, 0xBB);
    c.setSecondFlags(2, 0x11);
    EXPECT_EQ(comm.lmt_err_typ_rmt, 0xFF);
    // The low flag goes to bit 1 and the high flag to bit 5. 0x10 has only the high one set, so
    // bit 1 is cleared and 0xFF becomes 0xFD.
    c.setSecondFlags(1, 0x10);
    EXPECT_EQ(comm.lmt_err_typ_rmt, 0xFD);
    c.setSecondFlags(4, 0x00); // no such position
    EXPECT_EQ(comm.lmt_err_typ_rmt, 0xFD);
    EXPECT_EQ(comm.lmt_err_typT, 0xFF); // the switch read changes only the current copy
}

TEST(ModuleViews, CopyingPackedBytesTakesTheChosenOnesIntoBothCopies)
{
    const Module from = withBytes(ModType::MicIn, 4, 0x0F, 0x03, 0x01);
    Module to(ModType::MicIn, 4);
    to.lmt_err_typT = 9;
    // The mask names the first byte with 1 and the second with 2. The third is not chosen, so it
    // keeps 0 and its pending 9 although the source holds 1.
    copyPackedBytes(from, to, 1 | 2);
    EXPECT_EQ(to.ptm_emp_pow_bxt, 0x0F);
    EXPECT_EQ(to.ptm_emp_pow_bxtT, 0x0F);
    EXPECT_EQ(to.pad_src_trm_nob, 0x03);
    EXPECT_EQ(to.pad_src_trm_nobT, 0x03);
    EXPECT_EQ(to.lmt_err_typ_rmt, 0);
    EXPECT_EQ(to.lmt_err_typT, 9);
    clearPendingBytes(to);
    // The bytes are unsigned, so the sum is 0 only if all three are 0.
    EXPECT_EQ(to.ptm_emp_pow_bxtT + to.pad_src_trm_nobT + to.lmt_err_typT, 0);
    EXPECT_EQ(to.ptm_emp_pow_bxt, 0x0F);
}

TEST(BoxViews, ChannelCountsComeFromTheNibblesOfChnum)
{
    struct Case {
        uint8_t chnum;
        int inputs, outputs, groups;
    };
    const Case cases[] = {
        {0x44, 4, 4, 2}, // audio 4in/4out (or commentary with 4 intercom channels, 4 talk sources)
        {0x08, 8, 0, 0}, // audio 8in
        {0x80, 0, 8, 4}, // audio 8out
        {0x88, 8, 8, 4}, // remote made off-line
        {0x21, 1, 2, 1}, // commentary with 2 intercom channels, 1 talk source
    };
    for (const Case& c : cases) {
        // The low nibble counts inputs or talk sources, the high nibble outputs or intercom
        // channels, and two of the latter make a group. 0x21 gives 1 input, 2 outputs and 1 group.
        // pack() takes the high nibble first.
        const BoxChannels b(c.chnum);
        EXPECT_EQ(b.inputs(), c.inputs) << int(c.chnum);
        EXPECT_EQ(b.talkSources(), c.inputs) << int(c.chnum);
        EXPECT_EQ(b.outputs(), c.outputs) << int(c.chnum);
        EXPECT_EQ(b.intercomChannels(), c.outputs) << int(c.chnum);
        EXPECT_EQ(b.intercomGroups(), c.groups) << int(c.chnum);
        EXPECT_EQ(BoxChannels::pack(c.outputs, c.inputs), c.chnum);
    }
}

TEST(BoxViews, TheMicBitOfAChannelFollowsTheBoxType)
{
    CcsBox audio44(BoxType::Audio44, 3, 5, 2);
    audio44.chnum = 0x44;
    audio44.vch = {4, 5, 6, 7, 4, 5, 6, 7, 255, 255}; // the second position's virtual channels
    audio44.ptm = 0b0100;
    const BoxMicView a(audio44);
    EXPECT_EQ(a.micChannels(), 4);
    EXPECT_EQ(a.micBit(0), 0);
    // The bit follows the box's own channel number: channel 2 has virtual channel 6 here and still
    // uses bit 2.
    EXPECT_EQ(a.micBit(2), 2);
    EXPECT_EQ(a.micBit(3), 3);
    EXPECT_TRUE(a.phantom().on(a.micBit(2)));

    CcsBox audio8(BoxType::Audio8, 1, 5, 0);
    audio8.chnum = 0x08;
    EXPECT_EQ(BoxMicView(audio8).micBit(5), 5);
    EXPECT_EQ(BoxMicView(audio8).micChannels(), 8);

    CcsBox commentary(BoxType::Commentary, 2, 5, 1);
    commentary.chnum = 0x44;
    BoxMicView c(commentary);
    EXPECT_EQ(c.micBit(0), 0);
    // The low nibble of chnum is 4, but a commentary box still has a single mic channel.
    EXPECT_EQ(c.micChannels(), 1);
    // A box's byte has no pending copy: writing either copy writes the byte.
    c.pad().setPending(0, true);
    EXPECT_EQ(commentary.pad, 1);
    EXPECT_TRUE(c.switches(MicSwitch::Pad).on(0));

    CcsBox none(BoxType::None, 4, 5, 0);
    EXPECT_EQ(BoxMicView(none).micChannels(), 0);

    CcsBox copy(BoxType::Commentary, 7, 5, 0);
    BoxMicView(copy).copyFrom(audio44);
    // The byte is copied whole, even between box types: bit 2 arrives although a commentary box
    // has one mic channel.
    EXPECT_EQ(copy.ptm, 0b0100);
}
