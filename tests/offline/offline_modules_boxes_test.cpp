// Putting modules into slots and boxes onto COMM. modules off-line.

#include "offline_fixture.h"

using namespace cvm;
using namespace cvm::test;

namespace {

using ModuleEdits = OfflineFixture;
using BoxEdits = OfflineFixture;

// Swapping a two-wire intercom (code 21) for a four-wire one (code 23) in the same slot carries
// routing numbers, cross-point gains and names over, while the two input gains start from a
// default.
TEST_F(ModuleEdits, TwoWireToFourWireIntercomKeepsCrossPointsAndRouting)
{
    // Units are numbered from 1 in build, but mod and the editor calls take an id counted from 0,
    // so number 1 is unit 0 here. Slot index 3 is the D of the log line.
    build(1, 1, "U", {{3, 21}});
    Module& old = mod(0, 3);
    // The 18 entries are two channels of nine. The current field and its T twin, which holds the
    // edited value, get the same number, so the result does not depend on which of them the change
    // reads.
    for (int e = 0; e < 18; ++e) {
        old.intcmRtno[e] = old.intcmRtnoT[e] = 50 + e;
        old.intcmGain[e] = old.intcmGainT[e] = uint8_t(20 + e);
    }
    // Index 1 is the second two-wire channel. On the four-wire module its names sit at 2 * 1 and 2
    // * 1 + 1, which are the two entries checked below.
    old.name[1] = old.nameT[1] = "talk";
    old.ptm_emp_pow_bxtT = 3;

    ASSERT_EQ(editor.setModuleAt(0, 3, 23), OflResult::Ok);
    const Module& m = mod(0, 3);
    EXPECT_EQ(m.type, ModType::Intcm4W);
    for (int e = 0; e < 18; ++e) {
        EXPECT_EQ(m.intcmRtno[e], 50 + e) << e;
        // Entries 0 and 9 open the two channels and hold their input gains. They would be 20 and
        // 29 if copied but must come back as 12, while entry 10, a cross-point, keeps its 30.
        EXPECT_EQ(m.intcmGain[e], e % 9 == 0 ? 12 : 20 + e) << e;
    }
    // A 4-wire channel has two names, both from the old channel.
    ASSERT_EQ(m.name.size(), 4);
    EXPECT_EQ(m.name[2], "talk");
    EXPECT_EQ(m.name[3], "talk");
    EXPECT_EQ(logTexts().back(), "Module changed: [ Unit Id: 1 ][ Slot: D ][ Intcm Sngl -> Intcm 4W ]");
}

// Each row puts one module into slot A, numbers and names its channels, changes the module and
// compares what is left. Every row gets its own model and editor, so nothing leaks from one case
// into the next.
TEST_F(ModuleEdits, CarryOverTable)
{
    struct Case {
        const char* what;
        // These are the module codes given to setModuleAt before and after the change.
        int from, to;
        // channel -> expected routing number (0 = fresh) and whether the name was kept
        std::vector<std::pair<int, bool>> channels;
    };
    // In the AES3 row the old module has inputs at 0 and 1 and outputs at 2 and 3. The new output
    // half begins at index 4, so old numbers 3 and 4 must land at 4 and 5, not directly behind the
    // inputs.
    const Case cases[] = {
        {"LINE IN 4 -> 8 keeps four",
         16,
         25,
         {{1, true}, {2, true}, {3, true}, {4, true}, {0, false}, {0, false}, {0, false}, {0, false}}},
        {"LINE OUT 8 -> 4 keeps the first four", 26, 17, {{1, true}, {2, true}, {3, true}, {4, true}}},
        {"LINE IN -> LINE OUT starts fresh", 16, 17, {{0, false}, {0, false}, {0, false}, {0, false}}},
        // Outputs of a bidirectional module come from the same place in the old output half.
        {"AES3 I/O 4 -> 8",
         20,
         29,
         {{1, true}, {2, true}, {0, false}, {0, false}, {3, true}, {4, true}, {0, false}, {0, false}}},
        {"GPI 10 -> 4", 32, 31, {{1, true}, {2, true}, {3, true}, {4, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemModel m;
        ConsoleState st;
        RecordingUiPort u;
        EditorWiring h;
        // The editor needs the feed when it is constructed, so the wiring is declared first and
        // attached to the finished editor afterwards, before the first edit.
        OfflineEditor ed(m, st, u, texts, h.feed);
        h.attach(ed);
        ASSERT_EQ(ed.addUnitAt(1, 1, "U"), OflResult::Ok);
        ASSERT_EQ(ed.setModuleAt(0, 0, c.from), OflResult::Ok);
        Module& old = *m.unitById(0)->VxbMod(0);
        for (int ch = 0; ch < old.chnum; ++ch) {
            // Numbering starts at 1 because 0 is the value of a channel that was not carried over.
            old.rtno[ch] = old.rtnoT[ch] = ch + 1;
            old.name[ch] = old.nameT[ch] = QStringLiteral("n%1").arg(ch + 1);
        }
        ASSERT_EQ(ed.setModuleAt(0, 0, c.to), OflResult::Ok);
        // The module is looked up again instead of being read through old, so the check does not
        // rely on the change keeping the same Module object.
        const Module& nm = *m.unitById(0)->VxbMod(0);
        // This has to be an ASSERT, since the loop below uses the channel number as an index into
        // the expected list.
        ASSERT_EQ(size_t(nm.chnum), c.channels.size());
        for (int ch = 0; ch < nm.chnum; ++ch) {
            EXPECT_EQ(nm.rtno[ch], c.channels[size_t(ch)].first) << "ch " << ch;
            EXPECT_EQ(nm.rtnoT[ch], c.channels[size_t(ch)].first) << "ch " << ch;
            // The name written before the change ends in the same number as the routing, so one
            // expected value serves both. The braces keep the else with this if, because gtest's
            // assertions contain if/else themselves.
            if (c.channels[size_t(ch)].second) {
                EXPECT_EQ(nm.name[ch], QStringLiteral("n%1").arg(c.channels[size_t(ch)].first));
            }
            else
                EXPECT_TRUE(nm.name[ch].startsWith("U A: ch-")) << nm.name[ch].toStdString();
        }
    }
}

// On a MIC IN module gain_bxiT holds gains, whereas on a COMM. module the gain_bxi bytes hold box
// ids. Code that touches the field has to look at the module type first.
TEST_F(ModuleEdits, MicInStartsWithDefaultGainsAndTheSameModuleChangesNothing)
{
    build(0, 1, "U", {{0, 15}});
    for (uint8_t g : mod(0, 0).gain_bxiT)
        EXPECT_EQ(g, 101);
    const size_t lines = ui.log.size();
    // Setting the code that is already in the slot gets its own result and writes no log line.
    EXPECT_EQ(editor.setModuleAt(0, 0, 15), OflResult::Unchanged);
    EXPECT_EQ(ui.log.size(), lines);
}

// Every refusal has its own result code, and after all of them the six slots must still be empty.
TEST_F(ModuleEdits, RefusedChanges)
{
    build(0, 1, "Small", {});
    // Fs = 1 is the 96 kHz setting. It must be in place before the COMM. module (code 24) is
    // tried, and this refusal also shows the user a warning.
    model.sysParams.Fs = 1;
    EXPECT_EQ(editor.setModuleAt(0, 0, 24), OflResult::CommAt96k);
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_EQ(ui.warnings[0].message, "No COMM. module at 96 kHz");
    // Back at 0, the sample rate can no longer be the cause of the refusals that follow.
    model.sysParams.Fs = 0;
    EXPECT_EQ(editor.setModuleAt(0, 2, 25), OflResult::SlotNotOffered) << "8-channel rear module on a VXB-16";
    EXPECT_EQ(editor.setModuleAt(0, 5, 15), OflResult::SlotNotOffered) << "the main slot";
    // A VXB-16 has slots 0 to 5, so 6 is the first index past the end. It is answered like a unit
    // that does not exist, not like a slot that cannot take the module.
    EXPECT_EQ(editor.setModuleAt(0, 6, 15), OflResult::NoSelection);
    EXPECT_EQ(editor.setModuleAt(0, 0, 34), OflResult::BadCode);
    EXPECT_EQ(editor.setModuleAt(3, 0, 15), OflResult::NoSelection);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(mod(0, s).type, 0);
}

TEST_F(ModuleEdits, ReplacingACommModuleRemovesItsBoxes)
{
    build(1, 1, "U", {{0, 24}, {1, 24}});
    // The arguments are unit id, slot, box kind, box id, channel count and whether the box has
    // faders; the last one is stored inverted in nofdr.
    ASSERT_EQ(editor.addBoxAt(0, 0, 0, 1, 4, true), OflResult::Ok);
    ASSERT_EQ(editor.addBoxAt(0, 0, 0, 2, 4, true), OflResult::Ok);
    ASSERT_EQ(editor.addBoxAt(0, 1, 1, 3, 4, false), OflResult::Ok);
    EXPECT_EQ(state.boxTotal, 3);
    ASSERT_EQ(editor.setModuleAt(0, 0, 16), OflResult::Ok);
    // Both boxes of slot A go with their module, and the total drops from 3 to 1. The box on slot
    // B must survive and move up to the front of the unit's list.
    EXPECT_EQ(state.boxTotal, 1);
    ASSERT_EQ(unit(0).bNum(), 1);
    EXPECT_EQ(unit(0).boxes[0].id, 3);
}

// Four boxes on two COMM. modules show how an added box is entered in three places that must
// agree: the module's bytes, the unit's box list and the system's box total.
TEST_F(BoxEdits, AddedBoxesTakeTheirPositionBytesAndDefaults)
{
    build(1, 1, "Desk", {{0, 24}, {1, 24}});
    ASSERT_EQ(editor.addBoxAt(0, 0, 0, 0xA, 2, true), OflResult::Ok);
    EXPECT_EQ(logTexts().back(), "Commentary Box added[ Unit Id: 1 ][ Slot: A ][ Box Id: a ]");
    ASSERT_EQ(editor.addBoxAt(0, 0, 0, 3, 4, false), OflResult::Ok);
    ASSERT_EQ(editor.addBoxAt(0, 1, 3, 5, 4, false), OflResult::Ok);
    ASSERT_EQ(editor.addBoxAt(0, 1, 4, 6, 4, false), OflResult::Ok);
    EXPECT_EQ(logTexts().back(), "Aud 8out Box added[ Unit Id: 1 ][ Slot: B ][ Box Id: 6 ]");

    const Module& a = mod(0, 0);
    // On a COMM. module each byte stands for a position and holds the id of the box there, with
    // 255 for a free one. pad_src_trm_nob counts the boxes and ptm_emp_pow_bxt names their type.
    EXPECT_EQ(a.gain_bxi, (std::vector<uint8_t>{0xA, 3, 255, 255}));
    EXPECT_EQ(a.pad_src_trm_nob, 2);
    EXPECT_EQ(a.ptm_emp_pow_bxt, BoxType::Commentary);
    const Module& b = mod(0, 1);
    // The 8-in box takes position 0 and the 8-out box position 2, so the bytes can have a gap
    // between them.
    EXPECT_EQ(b.gain_bxi, (std::vector<uint8_t>{5, 255, 6, 255}));
    EXPECT_EQ(state.boxTotal, 4);

    const VxbUnit& u = unit(0);
    // Boxes are found by id through idxOfBox, because the index in the list is not the id. The
    // references are taken after the last add, so no later insertion can move the boxes under
    // them.
    const CcsBox& c2 = u.boxes[u.idxOfBox(0xA)];
    EXPECT_EQ(c2.chnum, 0x21);
    EXPECT_EQ(c2.rev, 1);
    EXPECT_FALSE(c2.nofdr);
    EXPECT_EQ(c2.gain[0], 101);
    // The default cross-point gain 48 reaches up to entry 15, and entry 16 is left at 0.
    EXPECT_EQ(c2.intcmGain[15], 48);
    EXPECT_EQ(c2.intcmGain[16], 0);
    // A commentary box names its two microphones first, so the numbered channels begin at index 2
    // with ch-1.
    EXPECT_EQ(c2.name[0], "Desk: Box A: ch-Ma");
    EXPECT_EQ(c2.name[2], "Desk: Box A: ch-1");
    const CcsBox& c4 = u.boxes[u.idxOfBox(3)];
    EXPECT_EQ(c4.chnum, 0x44);
    EXPECT_TRUE(c4.nofdr);
    // bcch repeats the position at which the module's bytes hold this box: 1 here, and 2 for the
    // 8-out box below.
    EXPECT_EQ(c4.bcch, 1);
    const CcsBox& in8 = u.boxes[u.idxOfBox(5)];
    // The low hex digit counts inputs and the high one outputs: 0x08 is eight in, 0x80 eight out
    // and 0x44 four of each.
    EXPECT_EQ(in8.chnum, 0x08);
    EXPECT_EQ(in8.gain[7], 101);
    EXPECT_EQ(in8.name[7], "Desk: Box 5: ch-8");
    EXPECT_EQ(u.boxes[u.idxOfBox(6)].chnum, 0x80);
    EXPECT_EQ(u.boxes[u.idxOfBox(6)].bcch, 2);
}

TEST_F(BoxEdits, AddsTheTreeWouldNotOfferAreRefused)
{
    build(0, 1, "Small", {{0, 24}, {1, 24}, {2, 24}, {3, 16}});
    const VxbUnit& u = unit(0);
    // Load limit 5 on a VXB-16: two remote boxes (2) and an audio box (2) leave room for one commentary box.
    ASSERT_EQ(editor.addBoxAt(0, 0, 1, 0, 4, false), OflResult::Ok);
    ASSERT_EQ(editor.addBoxAt(0, 0, 1, 1, 4, false), OflResult::Ok);
    // Two remote boxes use up the module, although a commentary module takes at least three boxes.
    EXPECT_EQ(editor.addBoxAt(0, 0, 1, 2, 4, false), OflResult::NoPosition);
    ASSERT_EQ(editor.addBoxAt(0, 1, 2, 2, 4, false), OflResult::Ok);
    // The empty module would count an audio box as 1; the box really added counts 2.
    EXPECT_EQ(editor.addBoxAt(0, 2, 2, 3, 4, false), OflResult::LoadExceeded);
    EXPECT_EQ(editor.addBoxAt(0, 1, 0, 3, 4, false), OflResult::WrongBoxType);
    // Box ids are unique in the whole unit: 1 is taken by a remote box on slot A, although slot C
    // is still empty.
    EXPECT_EQ(editor.addBoxAt(0, 2, 0, 1, 4, false), OflResult::IdInUse);
    EXPECT_EQ(editor.addBoxAt(0, 3, 0, 3, 4, false), OflResult::NotCommModule);
    // Ids run from 0 to 15, one hex digit, so 16 is the first one out of range.
    EXPECT_EQ(editor.addBoxAt(0, 2, 0, 16, 4, false), OflResult::BadNumber);
    ASSERT_EQ(editor.addBoxAt(0, 2, 0, 3, 4, false), OflResult::Ok);
    // The load is now exactly 5, which is allowed, and one more commentary box would make it 6
    // although slot C holds a single box.
    EXPECT_EQ(editor.addBoxAt(0, 2, 0, 4, 4, false), OflResult::LoadExceeded);
    EXPECT_EQ(u.bNum(), 4);
    EXPECT_EQ(state.boxTotal, 4);
    EXPECT_EQ(OfflineEditor::boxLoad(u), 5);
}

TEST_F(BoxEdits, TwoEightInBoxesDoNotShareAnInterface)
{
    build(1, 1, "U", {{0, 24}});
    // An 8-in box occupies the module's input side. A second one finds no place there, but an
    // 8-out box still fits at position 2.
    ASSERT_EQ(editor.addBoxAt(0, 0, 3, 0, 4, false), OflResult::Ok);
    EXPECT_EQ(editor.addBoxAt(0, 0, 3, 1, 4, false), OflResult::WrongBoxType);
    EXPECT_EQ(editor.addBoxAt(0, 0, 4, 1, 4, false), OflResult::Ok);
}

TEST_F(BoxEdits, RemovingABoxClosesTheGap)
{
    build(1, 1, "U", {{0, 24}, {1, 24}});
    // The three boxes take positions 0, 1 and 2, so removing the first one forces both others to
    // move.
    for (uint8_t id : {7, 8, 9})
        ASSERT_EQ(editor.addBoxAt(0, 0, 0, id, 4, false), OflResult::Ok);
    ASSERT_EQ(editor.addBoxAt(0, 1, 2, 1, 4, false), OflResult::Ok);
    ASSERT_EQ(editor.addBoxAt(0, 1, 2, 2, 4, false), OflResult::Ok);

    ASSERT_EQ(editor.removeBoxAt(0, 7), OflResult::Ok);
    EXPECT_EQ(logTexts().back(), "Commentary Box removed: [ Unit Id: 1 ][ Box Id: 7 ]");
    EXPECT_EQ(mod(0, 0).gain_bxi, (std::vector<uint8_t>{8, 9, 255, 255}));
    EXPECT_EQ(mod(0, 0).pad_src_trm_nob, 2);
    const VxbUnit& u = unit(0);
    // bcch has to move together with the module's bytes: box 8 goes from 1 to 0 and box 9 from 2
    // to 1. If only one of the two were updated, box and module would disagree about the position.
    EXPECT_EQ(u.boxes[u.idxOfBox(8)].bcch, 0);
    EXPECT_EQ(u.boxes[u.idxOfBox(9)].bcch, 1);

    ASSERT_EQ(editor.removeBoxAt(0, 1), OflResult::Ok);
    EXPECT_EQ(mod(0, 1).gain_bxi, (std::vector<uint8_t>{2, 255, 255, 255}));
    EXPECT_EQ(u.boxes[u.idxOfBox(2)].bcch, 0);
    ASSERT_EQ(editor.removeBoxAt(0, 2), OflResult::Ok);
    EXPECT_EQ(mod(0, 1).ptm_emp_pow_bxt, 0) << "no box left: no box type";
    EXPECT_EQ(state.boxTotal, 2);
    // Removing a box that is already gone is refused and leaves the total alone.
    EXPECT_EQ(editor.removeBoxAt(0, 2), OflResult::NoSelection);
}

TEST_F(BoxEdits, ChangingABoxIdKeepsItsSettings)
{
    build(1, 1, "U", {{0, 24}});
    ASSERT_EQ(editor.addBoxAt(0, 0, 0, 1, 4, false), OflResult::Ok);
    ASSERT_EQ(editor.addBoxAt(0, 0, 0, 2, 4, false), OflResult::Ok);
    VxbUnit& u = unit(0);
    // 130 differs from the default 101, so finding it later proves that the settings moved and
    // were not created anew.
    u.boxes[u.idxOfBox(2)].gain[0] = 130;
    // As after a load: the last loaded file's copy of the unit still knows box 2.
    model.vxbs_tmp = model.vxbs;
    // The id table belongs to the copied unit list and has to be rebuilt after the list is
    // replaced, or lookups by unit id would use old positions.
    SystemModel::buildIdxOfUid(model.vxbs_tmp, model.IdxOfUidtmp);
    EXPECT_EQ(editor.renumberBoxAt(0, 2, 1), OflResult::IdInUse);
    // Adding the boxes also published changes; they are dropped here so that the checks below see
    // just those of the renumbering.
    wiring.published.clear();
    ASSERT_EQ(editor.renumberBoxAt(0, 2, 0xC), OflResult::Ok);
    EXPECT_EQ(logTexts().back(), "ID changed: [ Unit Id: 1 ][ Box Id: 2->C ]");
    // The tree selects the renumbered box again: the second box on its module.
    const std::vector<Change> selections = wiring.published.of(ChangeKind::Selection);
    ASSERT_FALSE(selections.empty());
    EXPECT_EQ(selections.back().number, 1);
    EXPECT_TRUE(wiring.published.has(ChangeKind::Units));
    EXPECT_EQ(mod(0, 0).gain_bxi, (std::vector<uint8_t>{1, 0xC, 255, 255}));
    EXPECT_EQ(u.boxes[u.idxOfBox(0xC)].gain[0], 130);
    // kMaxBoxesPerUnit is idxOfBox's answer for an unknown id. It is not a valid index, so callers
    // must compare before using it.
    EXPECT_EQ(u.idxOfBox(2), kMaxBoxesPerUnit);
    // ... and forgets it there, so keeping the removed boxes of the last load never saves it twice.
    EXPECT_EQ(model.vxbs_tmp.units[0].idxOfBox(2), kMaxBoxesPerUnit);
    EXPECT_NE(model.vxbs_tmp.units[0].idxOfBox(1), kMaxBoxesPerUnit);
}

// Renumbering a unit copies it with its boxes and then removes the old one. The input numbers may
// therefore move along, whereas a plain copy has to leave them with the source.
TEST_F(BoxEdits, CopyingBoxesWithParametersMovesTheInputNumbers)
{
    build(1, 1, "Src", {{0, 24}});
    ASSERT_EQ(editor.addBoxAt(0, 0, 2, 4, 4, false), OflResult::Ok);
    CcsBox& b = unit(0).boxes[0];
    for (int ch = 0; ch < 8; ++ch) {
        b.rtno[size_t(ch)] = b.rtnoT[size_t(ch)] = 20 + ch;
        b.grp[size_t(ch)] = uint8_t(ch % 4);
    }
    b.gain[1] = 140;
    // On a 4-in/4-out box the outputs follow the inputs, so index 5 is output 2.
    b.name[5] = b.nameT[5] = "out2";
    // The call takes the old id counted from 0 and the new number counted from 1, so the unit is
    // found as id 2 afterwards.
    ASSERT_EQ(editor.renumberUnitAt(0, 3), OflResult::Ok);
    const CcsBox& c = unit(2).boxes.at(0);
    EXPECT_EQ(c.id, 4);
    EXPECT_EQ(c.gain[1], 140);
    EXPECT_EQ(c.name[5], "out2");
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_EQ(c.rtno[size_t(ch)], 20 + ch) << ch;
    EXPECT_EQ(c.grp[1], 1);
    EXPECT_EQ(mod(2, 0).gain_bxi[0], 4);
    EXPECT_EQ(state.boxTotal, 1) << "the copy adds one, the removal takes the old one";
}

// The unit is built by hand, because the function needs nothing but the unit and a buffer. It
// returns the new state of the toggled bit, 1 or 0, and -1 when it refuses.
TEST(BoxHeadAmpOffLine, ToggleFillsTheAnswerTheUnitWouldGive)
{
    VxbUnit u("VXB-64", 0);
    CcsBox second(BoxType::Audio44, 1, 0, 2);
    second.chnum = 0x44;
    second.ptm = 0x05;
    // Four different gains show that bytes 13 to 16 of the answer hold channels 1 to 4 in order.
    second.gain = {101, 102, 103, 104, 0, 0, 0, 0};
    u.Add(second);
    CcsBox cmt(BoxType::Commentary, 2, 1, 0);
    cmt.chnum = 0x44;
    cmt.gain[0] = 120;
    u.Add(cmt);

    ResponseBuffer out{};
    EXPECT_EQ(OfflineEditor::ExecuteChgMicParamBoxOFL(u, 8, 0, 1, out), 1);
    EXPECT_EQ(out[6], 0x70) << "phantom 0x05 with bit 1 set, in the high nibble";
    EXPECT_EQ(out[7], 0);
    EXPECT_EQ(out[13], 101);
    EXPECT_EQ(out[16], 104);
    EXPECT_EQ(OfflineEditor::ExecuteChgMicParamBoxOFL(u, 8, 0, 0, out), 0);
    // The toggle does not write back to the box. From the stored 0x05, clearing bit 0 gives 0x04
    // and so 0x40; had the first call been kept, 0x07 would have given 0x60.
    EXPECT_EQ(out[6], 0x40);
    EXPECT_EQ(OfflineEditor::ExecuteChgMicParamBoxOFL(u, 4, 1, 3, out), 1);
    EXPECT_EQ(out[8], 0x01) << "a commentary box's microphone is bit 0";
    EXPECT_EQ(out[9], 120);
    EXPECT_EQ(OfflineEditor::ExecuteChgMicParamBoxOFL(u, 3, 1, 0, out), -1);
    EXPECT_EQ(OfflineEditor::ExecuteChgMicParamBoxOFL(u, 8, 2, 0, out), -1);
}

} // namespace
