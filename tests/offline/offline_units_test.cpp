// Adding, copying, removing and renumbering units off-line.

#include "offline_fixture.h"

#include <algorithm>

using namespace cvm;
using namespace cvm::test;

namespace {

using UnitEdits = OfflineFixture;

// Each kind is added to a fresh system, and the unit, the id table, the selection, the log and the
// notifications are then checked together.
TEST_F(UnitEdits, AddingEachKindInsertsItInIdOrderWithEmptySlots)
{
    struct Case {
        int kind;
        int number;
        const char* type;
        int slots;
        // Says whether the system counts as an MRX-72 system after the add. The unit's own type
        // cannot tell, since an MRX-72 is stored as a VXB-64.
        bool mrx;
        const char* logLine;
    };
    const Case cases[] = {
        {0, 5, "VXB-16", 6, false, "VXB-16  added[ Unit Id: 5 ]"},
        {1, 2, "VXB-64", 11, false, "VXB-64  added[ Unit Id: 2 ]"},
        {2, 16, "VXB-64", 11, true, "MRX-72  added[ Unit Id: 16 ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SystemModel m;
        ConsoleState st;
        RecordingUiPort u;
        EditorWiring h;
        OfflineEditor ed(m, st, u, texts, h.feed);
        h.attach(ed);
        // An MRX-72 only starts a system; the others join one.
        if (c.kind != 2) {
            // Unit 9 is there first, so the new units 5 and 2 have to be inserted in front of it
            // and appending them would fail the order check.
            ASSERT_EQ(ed.addUnitAt(1, 9, "Nine"), OflResult::Ok);
        } else {
            EXPECT_EQ(ed.chkUnitAdd(2), OflResult::Ok);
        }
        ASSERT_EQ(ed.addUnitAt(c.kind, c.number, "New"), OflResult::Ok);
        // Numbers shown to the user start at 1 and ids at 0, so number 5 is looked up as id 4.
        const VxbUnit* nu = m.unitById(c.number - 1);
        ASSERT_NE(nu, nullptr);
        EXPECT_EQ(nu->type, c.type);
        EXPECT_EQ(nu->nos, c.slots);
        EXPECT_EQ(nu->name, "New");
        EXPECT_EQ(nu->nameT, "New");
        // Every slot must have a Module object even when it is empty; type 0 marks the empty slot,
        // not a null pointer.
        for (int s = 0; s < nu->nos; ++s) {
            ASSERT_NE(nu->VxbMod(s), nullptr);
            EXPECT_EQ(nu->VxbMod(s)->type, 0);
        }
        EXPECT_EQ(m.isMrx72System(), c.mrx);
        // The added unit becomes the selected one.
        EXPECT_EQ(m.seldUnit, c.number - 1);
        EXPECT_EQ(u.log.back().text, c.logLine);
        EXPECT_EQ(u.log.back().colour, "WhiteSmoke");
        for (size_t i = 1; i < m.vxbs.units.size(); ++i)
            EXPECT_LT(m.vxbs.units[i - 1].id, m.vxbs.units[i].id);
        // The table has an entry for each of the 16 possible ids, and it must say kNoUnit exactly
        // where no unit exists. Inserting a unit shifts the ones behind it, so their entries have
        // to be corrected as well.
        for (int id = 0; id < 16; ++id)
            EXPECT_EQ(m.IdxOfUid[size_t(id)] == kNoUnit, m.unitById(id) == nullptr) << id;
        EXPECT_FALSE(h.routingRereads.empty());
        EXPECT_GT(h.changed, 0);
    }
}

// The windows learn of an added unit from the feed: the unit list first, then the selection the editor
// set, the topology and the changed file, each once the model holds them.
TEST_F(UnitEdits, AnAddedUnitIsPublishedInOrder)
{
    // The callback fills this list by reference, so it is declared before the subscription and
    // outlives it.
    std::vector<ChangeKind> seen;
    const ChangeFeed::Subscription sub = wiring.feed.subscribe([&](const Change& c) {
        seen.push_back(c.what);
        // Braces: gtest's assertions are if/else statements themselves.
        if (c.what == ChangeKind::Units) {
            EXPECT_NE(model.unitById(4), nullptr);
        }
        if (c.what == ChangeKind::Selection) {
            EXPECT_EQ(model.seldUnit, 4);
        }
        // The change counter must already stand at 1 when the File notice arrives.
        if (c.what == ChangeKind::File) {
            EXPECT_EQ(wiring.changed, 1);
        }
    });
    ASSERT_EQ(editor.addUnitAt(0, 5, "Stage"), OflResult::Ok);
    // Gives the index of the first notice of a kind, or the size of the list when there was none.
    auto at = [&](ChangeKind k) { return std::find(seen.begin(), seen.end(), k) - seen.begin(); };
    // With File known to be present, the comparisons below also prove that Units, Selection and
    // Topology were published, because a missing one would have the largest index.
    ASSERT_LT(at(ChangeKind::File), ptrdiff_t(seen.size()));
    EXPECT_LT(at(ChangeKind::Units), at(ChangeKind::Selection));
    EXPECT_LT(at(ChangeKind::Selection), at(ChangeKind::Topology));
    EXPECT_LT(at(ChangeKind::Topology), at(ChangeKind::File));
    EXPECT_LT(at(ChangeKind::File), at(ChangeKind::UnitSettings));
    // One edit marks the file as changed once, however many other notices it sends.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), ChangeKind::File), 1);
    EXPECT_EQ(wiring.routingRereads, std::vector<bool>{true});
}

TEST_F(UnitEdits, MrxMarkFollowsTheMrxUnit)
{
    // The MRX-72 mark belongs to the system. It is set when the unit is added to an empty system,
    // keeps other units out while it stands, and goes away with the unit.
    ASSERT_EQ(editor.addUnitAt(2, 1, "MRX-72"), OflResult::Ok);
    EXPECT_TRUE(model.isMrx72System());
    EXPECT_EQ(editor.addUnitAt(0, 2, "x"), OflResult::MrxRule);
    ASSERT_EQ(editor.removeUnitAt(0), OflResult::Ok);
    EXPECT_FALSE(model.isMrx72System());
    EXPECT_EQ(logTexts().back(), "MRX-72  removed: [ Unit Id: 1 ]");
    EXPECT_TRUE(model.vxbs.units.empty());
}

TEST_F(UnitEdits, RefusedAddsChangeNothing)
{
    // Numbers 1 to 6 are used as they are and from n = 7 on each is raised by one, so n = 15 gives
    // 16 and number 7 stays free. n % 2 alternates between the two VXB kinds.
    for (int n = 1; n <= 15; ++n)
        ASSERT_EQ(editor.addUnitAt(n % 2, n + (n >= 7 ? 1 : 0), "u"), OflResult::Ok);
    // 15 units: the dialog offers the one free number.
    const auto spec = editor.addDialogSpec(0);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->ids, QStringList{"7"});

    const size_t logBefore = ui.log.size();
    wiring.published.clear();
    const int changedBefore = wiring.changed;
    // The three refusals cover a taken number and the values just outside the range 1 to 16.
    EXPECT_EQ(editor.addUnitAt(0, 8, "taken"), OflResult::IdInUse);
    EXPECT_EQ(editor.addUnitAt(0, 0, "zero"), OflResult::BadNumber);
    EXPECT_EQ(editor.addUnitAt(0, 17, "17"), OflResult::BadNumber);
    // A refused edit tells nobody anything.
    EXPECT_TRUE(wiring.published.changes.empty());
    EXPECT_EQ(wiring.changed, changedBefore);
    ASSERT_EQ(editor.addUnitAt(0, 7, "last"), OflResult::Ok);
    // Number 7 is taken by now as well, but the answer is SystemFull, so the full system takes
    // precedence over the used id.
    EXPECT_EQ(editor.addUnitAt(0, 7, "more"), OflResult::SystemFull);
    EXPECT_FALSE(editor.addDialogSpec(0));
    EXPECT_EQ(model.vxbs.uNum(), 16);
    // One line more than before: the successful add is logged and the refused ones are not.
    EXPECT_EQ(ui.log.size(), logBefore + 1);
    // Removing with nothing selected does nothing.
    model.seldUnit = 255;
    EXPECT_EQ(editor.addOrDeleteNode(4), OflResult::NoSelection);
    EXPECT_EQ(model.vxbs.uNum(), 16);
}

TEST_F(UnitEdits, AddDialogForTheFirstUnitAndForACopy)
{
    // In an empty system all 16 numbers are offered, the first one is preselected and the type
    // serves as the suggested name.
    auto spec = editor.addDialogSpec(1);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->ids.size(), 16);
    EXPECT_EQ(spec->ids.front(), "1");
    EXPECT_EQ(spec->selected, 0);
    EXPECT_EQ(spec->name, "VXB-64");
    EXPECT_EQ(spec->titleSuffix, " - Add VXB-64");

    build(0, 3, "Stage", {{0, 24}});
    ASSERT_EQ(editor.addBoxAt(2, 0, 1, 4, 4, false), OflResult::Ok);
    // Code 3 copies the selected unit, so the selection decides the title, the suggested name and
    // whether the box option is shown.
    model.seldUnit = 2;
    spec = editor.addDialogSpec(3);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->titleSuffix, " - Copy [Stage]");
    EXPECT_EQ(spec->name, "Stage (Copy)");
    EXPECT_TRUE(spec->copyBoxesVisible);
    // The source is still in the system, so its own number cannot be offered for the copy.
    EXPECT_FALSE(spec->ids.contains("3"));

    // The dialog's choice runs the copy; names need the parameters.
    ui.addChoices.push_back({"1", "Copy", false, true, true, 4, false});
    EXPECT_EQ(editor.addOrDeleteNode(3), OflResult::Ok);
    ASSERT_FALSE(ui.addSpecs.empty());
    EXPECT_EQ(ui.addSpecs.back().titleSuffix, " - Copy [Stage]");
    EXPECT_EQ(logTexts().back(), "Unit copied ( +Boxes ) from: [ Unit Id: 3 ]");
    EXPECT_EQ(unit(0).bNum(), 1);
    // The source keeps its box and the copy brings another, so the total is 2.
    EXPECT_EQ(state.boxTotal, 2);
}

// A unit with an input module, an output module and a 4-wire intercom, numbered and named.
class CopyEdits : public OfflineFixture {
protected:
    // Routing numbers 10 to 13 stand on both the LINE IN and the LINE OUT module. On an input the
    // number belongs to the channel, on an output it says what the channel listens to, and the
    // copy tests depend on that difference.
    void SetUp() override
    {
        build(1, 2, "Src", {{0, 16}, {1, 17}, {2, 23}});
        Module& in = mod(1, 0);
        Module& out = mod(1, 1);
        Module& ic = mod(1, 2);
        for (int c = 0; c < 4; ++c) {
            in.rtno[c] = in.rtnoT[c] = 10 + c;
            in.grp_exslt_dir[c] = in.grp_exslt_dirT[c] = uint8_t(c + 1);
            in.name[c] = in.nameT[c] = QStringLiteral("in%1").arg(c);
            out.rtno[c] = out.rtnoT[c] = 10 + c;
        }
        // Entries 0 and 9 are the two ports' own numbers, 100 and 109; the others are numbers the
        // ports listen to.
        for (int e = 0; e < 18; ++e) {
            ic.intcmRtno[e] = ic.intcmRtnoT[e] = 100 + e;
            ic.intcmGain[e] = ic.intcmGainT[e] = uint8_t(30 + e);
        }
        ic.grp_exslt_dir[0] = ic.grp_exslt_dirT[0] = 5;
    }
};

TEST_F(CopyEdits, WithParametersButWithoutNames)
{
    // The three flags ask for parameters, names and boxes, in that order.
    ASSERT_EQ(editor.copyUnitAt(1, 5, "Dup", true, false, false), OflResult::Ok);
    const Module& in = mod(4, 0);
    const Module& out = mod(4, 1);
    const Module& ic = mod(4, 2);
    for (int c = 0; c < 4; ++c) {
        // A number can belong to one input at a time, so the copy's inputs start without one and
        // without a group.
        EXPECT_EQ(in.rtno[c], 0) << c;
        EXPECT_EQ(in.grp_exslt_dir[c], 0) << c;
        EXPECT_EQ(in.name[c], QStringLiteral("Dup A: ch-%1").arg(c + 1));
        // An output only refers to a number, so source and copy may both listen to 10.
        EXPECT_EQ(out.rtno[c], 10 + c);
        EXPECT_EQ(mod(1, 0).rtno[c], 10 + c) << "the source keeps its inputs";
    }
    for (int e = 0; e < 18; ++e) {
        // The same rule inside one module: the ports' own numbers at 0 and 9 are cleared, while
        // the listening entries such as 101 are kept.
        EXPECT_EQ(ic.intcmRtno[e], e % 9 == 0 ? 0 : 100 + e) << e;
        EXPECT_EQ(ic.intcmGain[e], 30 + e) << e;
    }
    EXPECT_EQ(logTexts().back(), "Unit copied ( +Parameters ) from: [ Unit Id: 2 ]");
    // The new unit is logged first and the copy after it.
    EXPECT_EQ(logTexts()[logTexts().size() - 2], "VXB-64  added[ Unit Id: 5 ]");
}

TEST_F(CopyEdits, WithoutAnyOptionTheModulesAreFresh)
{
    // Names are asked for without parameters. The request has no effect: the channels get default
    // names and nothing is listed between the brackets of the log line.
    ASSERT_EQ(editor.copyUnitAt(1, 1, "Plain", false, true, false), OflResult::Ok);
    EXPECT_EQ(mod(0, 0).type, ModType::LineIn);
    EXPECT_EQ(mod(0, 1).rtno[0], 0);
    EXPECT_EQ(mod(0, 0).name[0], "Plain A: ch-1");
    EXPECT_EQ(mod(0, 2).intcmGain[1], 48);
    EXPECT_EQ(logTexts().back(), "Unit copied (  ) from: [ Unit Id: 2 ]");
}

// Changing an id runs as a copy followed by a removal. Unlike a plain copy it must keep the input
// numbers, because the old unit gives them up.
TEST_F(CopyEdits, ChangingTheIdMovesEveryNumberAndForgetsTheOldUnit)
{
    // The old unit was loaded from a file: after the change the next save must not offer to keep it.
    model.vxbs_tmp.Add("VXB-64", 1);
    // The table has to be rebuilt by hand after the Add, so that the unit can be found by its id
    // in the loaded copy.
    SystemModel::buildIdxOfUid(model.vxbs_tmp, model.IdxOfUidtmp);

    // Id 1 is unit number 2, and the new number 9 becomes id 8.
    ASSERT_EQ(editor.renumberUnitAt(1, 9), OflResult::Ok);
    EXPECT_EQ(model.unitById(1), nullptr);
    EXPECT_EQ(model.IdxOfUid[1], kNoUnit);
    EXPECT_EQ(unit(8).name, "Src");
    const Module& in = mod(8, 0);
    const Module& ic = mod(8, 2);
    for (int c = 0; c < 4; ++c) {
        // These are the numbers that a copy with parameters sets to 0, as the test with that
        // option shows.
        EXPECT_EQ(in.rtno[c], 10 + c);
        EXPECT_EQ(in.grp_exslt_dir[c], c + 1);
        EXPECT_EQ(in.name[c], QStringLiteral("in%1").arg(c));
        EXPECT_EQ(mod(8, 1).rtno[c], 10 + c);
    }
    for (int e = 0; e < 18; ++e)
        EXPECT_EQ(ic.intcmRtno[e], 100 + e);
    EXPECT_EQ(ic.grp_exslt_dir[0], 5);
    // The selection follows the unit to its new id instead of staying on the one that no longer
    // exists.
    EXPECT_EQ(model.seldUnit, 8);
    EXPECT_TRUE(model.vxbs_tmp.units.empty());
    EXPECT_EQ(model.IdxOfUidtmp[1], kNoUnit);
    // One line for the id change, none for the copy behind it.
    const QStringList log = logTexts();
    EXPECT_EQ(log.back(), "ID changed: [ Unit Id: 2->9 ]");
    EXPECT_FALSE(log.contains("VXB-64  added[ Unit Id: 9 ]"));
    // The whole list is compared, so one reread too many, too few or in another order fails the
    // test.
    EXPECT_EQ(wiring.routingRereads, (std::vector<bool>{true, true, true, true, false, true}));
}

TEST_F(CopyEdits, RenumberingToATakenIdIsRefused)
{
    // Number 4 is id 3, which makes it the taken number for the attempt below.
    build(0, 4, "Other", {});
    EXPECT_EQ(editor.renumberUnitAt(1, 4), OflResult::IdInUse);
    // The refusal has to come before the move starts, and the source's first input still has its
    // number.
    EXPECT_EQ(mod(1, 0).rtno[0], 10);
    // No unit has id 7, so there is nothing to renumber even though number 12 is free.
    EXPECT_EQ(editor.renumberUnitAt(7, 12), OflResult::NoSelection);
}

} // namespace
