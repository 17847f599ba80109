// The I/O Module and Box pages on the simulated demo system in CONTROL mode: the columns of every module
// and box family, edits that reach the simulated units and come back in the read-back, the pending
// colours, full-width input, refused edits and the action bracket's log lines, copy and paste.

#include "config_file/config_files.h"
#include "editor_demo_fixture.h"
#include "model/const_data.h"
#include "params/mic_params.h"
#include "ui/editor/box_page.h"
#include "ui/editor/module_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui::editor;

namespace {

// Clicks and types into the module and box pages as a user would, then looks for the effect in a
// snapshot of the simulated units, in the console's model and in the page's own texts and colours.
// All tests share one console, brought to steady polling once, so values changed by one test are
// seen by the next; tests read the current value first and several put back what they typed.
// Toggles and step buttons reach the unit at once, while typed values stay pending in the model
// until Apply. Log lines are checked from a position noted just before the action.
class EditorPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Mode 2 is CONTROL, in which the pages may change the units.
        demo_ = new test::DemoConsole(2);
        // The fixture leaves the console null when the demo link fails to start, so this has to
        // come before steady(), which uses it.
        ASSERT_TRUE(demo_->console) << "the demo system did not start";
        ASSERT_TRUE(demo_->steady()) << "the demo system was not read";
    }
    static void TearDownTestSuite()
    {
        // The fixture's destructor drops the console before it stops the demo system, as the
        // console holds a pointer to the demo's port.
        delete demo_;
        demo_ = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running on a null pointer.
        ASSERT_NE(demo_, nullptr);
        // Gives back a busy token left over from the test before; with the token still taken,
        // clicks would be refused without a log line.
        c().polling().busyGate().Application_Idle();
        // The copy buffer is shared by all pages, so a copy made in an earlier test would
        // otherwise enable paste in this one.
        StripPage::copyBuffer() = CopyBuffer{};
        // These two view settings belong to the shared console and change which columns and gains
        // the pages show.
        c().micParams().setMicRemote(false);
        c().micParams().setPadAdded(false);
    }
    static Console& c() { return *demo_->console; }
    // Returns a copy taken at the moment of the call. A test must call it again to see the effect
    // of an action, and can keep an older one for comparison.
    static sim::SimTopology snap() { return demo_->demo.system().snapshot(); }
    // The reference points into the snapshot passed in, so the caller must keep that snapshot in a
    // variable while using the slot.
    static const sim::SimSlot& simSlot(const sim::SimTopology& t, int unit, int slot)
    {
        return t.unitById(unit)->slots[size_t(slot)];
    }
    // Lines logged since `from`.
    static QList<test::LogLine> linesSince(qsizetype from) { return demo_->ui.statusTexts.mid(from); }
    // Text and colour must match on the same line: the text anywhere in it, the colour as a whole
    // but without regard to case.
    static bool hasLine(const QList<test::LogLine>& lines, const QString& text, const QString& colour)
    {
        for (const auto& l : lines)
            if (l.text.contains(text) && l.colour.compare(colour, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    // Takes the expected message from the loaded text table, so the tests depend on the message's
    // index and not on its wording.
    static QString cs(int i) { return c().texts().text(MsgTable::CurrStsStrs, i); }
    // An empty text leaves the box just emptied, which the refused gain test uses as one of its
    // inputs.
    static void typeInto(QLineEdit* e, const QString& text)
    {
        // As typed: the box emptied, then one character after the other (each one an edit).
        e->selectAll();
        e->del();
        for (QChar ch : text)
            e->insert(QString(ch));
    }
    static Cell cellOf(CellKind k, int index, int sub = 0)
    {
        Cell x;
        x.kind = k;
        x.index = index;
        x.sub = sub;
        return x;
    }
    // Several switches can share one channel, so a toggle cell needs its kind as well as the index
    // to be found.
    static Cell toggleOf(ToggleKind t, int index)
    {
        Cell x = cellOf(CellKind::Toggle, index);
        x.toggle = t;
        return x;
    }

    static test::DemoConsole* demo_;
};

test::DemoConsole* EditorPagesTest::demo_ = nullptr;

TEST_F(EditorPagesTest, EveryModuleFamilyShowsItsColumnsAndValues)
{
    struct Case {
        int unit, slot;
        const char* type;
        QStringList captions;
        int rows;
        CellKind probe; // a cell of row 0 that must show the model's value
    };
    // Intercom modules have one row per port followed by four more, hence 2 + 4 and 4 + 4. The
    // Comm. module has no rows, so its probe kind matches neither check below and is skipped.
    const std::vector<Case> cases = {
        {0, 0, "Mic In", {"Name", "Level", "RtNo", "Grp", "Gain", "+48", "PAD", "Lmt"}, 4, CellKind::Gain},
        {0, 1, "Line In", {"Name", "Level", "RtNo", "Grp", "Gain", "+48", "PAD", "Lmt"}, 8, CellKind::Routing},
        {0, 2, "Line Out", {"Name", "Level", "RtNo", ""}, 8, CellKind::Routing},
        {0, 3, "AES3 In", {"Name", "Level", "RtNo", "Grp", "SRC", "EMP", "Error"}, 4, CellKind::Routing},
        {0, 4, "AES3 Out", {"Name", "Level", "RtNo", ""}, 4, CellKind::Routing},
        {0, 5, "AES3 Bid", {"Name", "Level", "RtNo", "Grp", "Gain", "+48", "PAD", "Lmt"}, 8, CellKind::Routing},
        {0, 6, "Intcm Sngl", {"Name", "Level", "RtNo", "Grp", "Powr", "Term", "Type"}, 2 + 4, CellKind::Routing},
        {0, 7, "MADI", {"Name", "Level", "RtNo", "Grp"}, 128, CellKind::Routing},
        {0, 8, "GPI", {"Name", "Level", "GPI No", "Dir"}, 10, CellKind::Routing},
        {0, 9, "Comm.", {}, 0, CellKind::Text},
        {1, 2, "Intcm 2W", {"Name", "Level", "RtNo", "Grp", "Powr", "Term", "Type"}, 2 + 4, CellKind::Routing},
        {1, 3, "Intcm 4W", {"Name", "Level", "RtNo", "Grp", " Gain"}, 4 + 4, CellKind::Routing},
    };
    ModulePage page(c(), nullptr);
    const sim::SimTopology t = snap();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        // The page takes the unit's index in the model and not its ID, so the ID is looked up
        // first.
        page.showChannelStrip(demo_->unitIdx(k.unit), k.slot);
        EXPECT_TRUE(page.headerText().contains(QString::fromLatin1(k.type))) << page.headerText().toStdString();
        EXPECT_TRUE(page.headerText().contains(QStringLiteral("ID%1: ").arg(k.unit + 1)));
        EXPECT_EQ(page.captions(), k.captions);
        ASSERT_EQ(int(page.currentLayout().rows.size()), k.rows);
        const sim::SimSlot& s = simSlot(t, k.unit, k.slot);
        if (k.probe == CellKind::Routing) {
            // Intercom modules keep their numbers in an array of their own, where entry 0 is the
            // first port's own number.
            const bool intercom =
                s.type == ModType::IntcmSngl || s.type == ModType::Intcm2W || s.type == ModType::Intcm4W;
            const int expected = intercom ? s.intcmRtno[0] : s.rtno[0];
            // Routing number 0 means unrouted and shows as an empty box here, not as "0".
            EXPECT_EQ(page.model().view(cellOf(CellKind::Routing, 0)).text,
                      expected ? QString::number(expected) : QString());
        } else if (k.probe == CellKind::Gain) {
            EXPECT_EQ(page.model().view(cellOf(CellKind::Gain, 0)).text, QString::number(s.mic[0].gain - 84));
        }
        if (s.type == ModType::Madi) {
            EXPECT_EQ(page.currentLayout().wide.size(), 3u); // SRC, LEGACY, OPTICAL
            EXPECT_EQ(page.currentLayout().rows.back().label, QStringLiteral("out 64"));
            // Rows count from zero with the 64 inputs first, so index 127 is output 64.
            EXPECT_NE(page.editOf(cellOf(CellKind::Routing, 127)), nullptr) << "MADI output 64 is shown";
        }
        if (s.type == ModType::CommIf) {
            // The box type and the IDs of the boxes attached at its four positions, and no channel row:
            // it has no audio channels (the four cells showed an unset display order before).
            QStringList wide;
            for (const Cell& w : page.currentLayout().wide)
                wide << w.text;
            EXPECT_EQ(wide, (QStringList{"Box type: Commentary", "0", "1", "--", "--"}));
        }
    }
}

TEST_F(EditorPagesTest, EveryBoxFamilyShowsItsRows)
{
    struct Case {
        int unit, boxId;
        int rows;
        bool gain0;  // row 0 has a head amplifier
        bool route0; // row 0 has a routing number
    };
    // The products are intercom rows: 3 * 2 for two intercom channels and 4 * 3 for four, three
    // rows each. The first commentary box therefore has 9 rows, the second 13 and the remote box
    // 25.
    const std::vector<Case> cases = {
        {0, 0, 1 + 2 + 3 * 2, true, true}, // commentary with revision: mic, second mic, GPI, two intercom channels
        {0, 1, 1 + 4 * 3, true, true},     // commentary without revision: mic and four intercom channels
        {1, 2, 1 + 8 * 3, true, false},    // remote box: HA only, then its intercom channels
        {2, 0, 8, true, true},             // audio 4in/4out
        {2, 3, 8, true, true},             // audio 8in
        {2, 4, 8, false, true},            // audio 8out
    };
    BoxPage page(c(), nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.boxId);
        // Strip numbers from 20 up select a box instead of a slot: box 3 is strip 23.
        page.showChannelStrip(demo_->unitIdx(k.unit), 20 + k.boxId);
        // The model yields a null box when the strip number does not lead to one, and the checks
        // below would then say nothing about this box.
        ASSERT_NE(page.model().box(), nullptr);
        EXPECT_EQ(int(page.currentLayout().rows.size()), k.rows);
        EXPECT_EQ(page.model().view(cellOf(CellKind::Gain, 0)).visible, k.gain0);
        // A row without a routing number has no edit box at all, so the lookup returns null.
        EXPECT_EQ(page.editOf(cellOf(CellKind::Routing, 0)) != nullptr, k.route0);
    }
}

TEST_F(EditorPagesTest, TogglesStepsAndTypedGainsReachTheUnit)
{
    ModulePage page(c(), nullptr);
    page.showChannelStrip(demo_->unitIdx(0), 0);
    // Read first and compared as a flip, because an earlier test may have left the switch either
    // way.
    const bool before = snap().unitById(0)->slots[0].mic[1].phantom;
    QPushButton* phantom = page.buttonOf(toggleOf(ToggleKind::Phantom, 1));
    ASSERT_NE(phantom, nullptr);
    phantom->click();
    EXPECT_EQ(snap().unitById(0)->slots[0].mic[1].phantom, !before);
    EXPECT_EQ(phantom->text(), before ? QStringLiteral("OFF") : QStringLiteral("ON"));

    const int gain = snap().unitById(0)->slots[0].mic[2].gain;
    // Steps up unless the gain is already at the top code 156 (72 dB), where it steps down, so the
    // click always has a value to change to.
    page.stepButton(cellOf(CellKind::Gain, 2), gain < 156)->click();
    const int stepped = gain < 156 ? gain + 1 : gain - 1;
    EXPECT_EQ(snap().unitById(0)->slots[0].mic[2].gain, stepped);
    EXPECT_EQ(page.editOf(cellOf(CellKind::Gain, 2))->text(), QString::number(stepped - 84));

    // Typed in full-width digits, shown as ASCII, pending until Apply.
    QLineEdit* g0 = page.editOf(cellOf(CellKind::Gain, 0));
    typeInto(g0, QStringLiteral("４０"));
    EXPECT_EQ(g0->text(), QStringLiteral("40"));
    EXPECT_EQ(page.colourOf(cellOf(CellKind::Gain, 0)), kPendingColour);
    // 40 dB is code 40 + 84 = 124. The unit must not have it yet, as typing alone sends nothing.
    EXPECT_NE(snap().unitById(0)->slots[0].mic[0].gain, 124);
    // A read-back of another channel of the same module keeps the typed value.
    page.buttonOf(toggleOf(ToggleKind::Pad, 3))->click();
    EXPECT_EQ(g0->text(), QStringLiteral("40"));
    EXPECT_EQ(page.colourOf(cellOf(CellKind::Gain, 0)), kPendingColour);

    // The current length of the log marks where the lines of the coming action start.
    const qsizetype from = demo_->ui.statusTexts.size();
    page.applyButton()->click();
    EXPECT_EQ(snap().unitById(0)->slots[0].mic[0].gain, 124);
    EXPECT_EQ(page.colourOf(cellOf(CellKind::Gain, 0)), kEqualColour);
    const auto lines = linesSince(from);
    // At least three lines are needed: the opening line, one for the change and the closing line.
    // It is fatal because front() and back() need a list that is not empty.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.front().text.contains(cs(21)));
    EXPECT_TRUE(lines.back().text.contains(cs(59)));
    EXPECT_EQ(lines.back().colour, QStringLiteral("Lightgreen"));
    EXPECT_TRUE(hasLine(lines, QStringLiteral("Gain: 40"), QStringLiteral("WhiteSmoke")));
    // Applying a change also marks the settings as changed, and the busy token must be free again
    // afterwards or the next action would be refused.
    EXPECT_TRUE(c().configFiles().set_changed);
    EXPECT_FALSE(c().polling().busyGate().held());
}

TEST_F(EditorPagesTest, OutputsControlTheMicThatFeedsThemWhenRemoteControlIsOn)
{
    // Set before the strip is shown, as it decides the columns: a line output shows 8 captions
    // with it and 4 without.
    c().micParams().setMicRemote(true);
    ModulePage page(c(), nullptr);
    page.showChannelStrip(demo_->unitIdx(1), 1); // FOH line out: outputs 1 and 2 fed by Stage's mics 1 and 2
    EXPECT_EQ(page.captions().size(), 8);
    // A copy and not a reference, since the temporary snapshot is gone at the end of this
    // statement.
    const sim::SimHeadAmp src = snap().unitById(0)->slots[0].mic[1];
    ASSERT_TRUE(page.model().view(cellOf(CellKind::Gain, 1)).visible);
    EXPECT_EQ(page.model().view(cellOf(CellKind::Gain, 1)).text, QString::number(src.gain - 84));
    page.buttonOf(toggleOf(ToggleKind::Limiter, 1))->click();
    // The click is made on FOH's output 2 but the limiter changes on unit 0, at the mic that feeds
    // it.
    EXPECT_EQ(snap().unitById(0)->slots[0].mic[1].limiter, !src.limiter);
    EXPECT_EQ(page.buttonOf(toggleOf(ToggleKind::Limiter, 1))->text(),
              src.limiter ? QStringLiteral("OFF") : QStringLiteral("ON"));

    page.showChannelStrip(demo_->unitIdx(0), 2); // Stage line out: line inputs feed it, nothing to control
    EXPECT_FALSE(page.model().view(cellOf(CellKind::Gain, 0)).visible);
    c().micParams().setMicRemote(false);
}

TEST_F(EditorPagesTest, PadAddedViewShowsAndTakesGainsOfPaddedChannels25dBLower)
{
    ModulePage page(c(), nullptr);
    page.showChannelStrip(demo_->unitIdx(0), 0);
    // Uses the first channel that already has its pad on and switches on channel 0's if there is
    // none, so the test does not depend on what earlier tests left.
    int padded = -1;
    for (int ch = 0; ch < 4 && padded < 0; ++ch)
        if (page.model().view(toggleOf(ToggleKind::Pad, ch)).on)
            padded = ch;
    if (padded < 0) {
        padded = 0;
        page.buttonOf(toggleOf(ToggleKind::Pad, 0))->click();
    }
    const int code = c().model().unitById(0)->VxbMod(0)->gain_bxi[size_t(padded)];
    auto* caption = page.findChild<QPushButton*>(QStringLiteral("padAddedCaption"));
    ASSERT_NE(caption, nullptr);
    caption->click();
    // The offset is the usual 84 plus 25 for the pad. Going the other way, a typed 15 must be
    // stored as code 15 + 109 = 124.
    EXPECT_EQ(page.editOf(cellOf(CellKind::Gain, padded))->text(), QString::number(code - 109));
    typeInto(page.editOf(cellOf(CellKind::Gain, padded)), QStringLiteral("15"));
    EXPECT_EQ(c().model().unitById(0)->VxbMod(0)->gain_bxiT[size_t(padded)], 124);
    caption->click();
    EXPECT_FALSE(c().micParams().padAdded());
    // The typed gain was never applied and the model outlives the page, so the pending value is
    // set back to the one in force.
    c().model().unitById(0)->VxbMod(0)->gain_bxiT[size_t(padded)] = uint8_t(code);
}

TEST_F(EditorPagesTest, RefusedGainIsLoggedYellowAndComesBack)
{
    ModulePage page(c(), nullptr);
    page.showChannelStrip(demo_->unitIdx(0), 0);
    const int gain = snap().unitById(0)->slots[0].mic[3].gain;
    // Three ways to fail: above the range (100 dB would be code 184, past 156), nothing typed, and
    // a number too large for a 32-bit integer.
    for (const QString& typed : {QStringLiteral("100"), QString(), QStringLiteral("99999999999999")}) {
        SCOPED_TRACE(typed.toStdString());
        typeInto(page.editOf(cellOf(CellKind::Gain, 3)), typed);
        const qsizetype from = demo_->ui.statusTexts.size();
        page.applyButton()->click();
        EXPECT_TRUE(hasLine(linesSince(from), cs(54), QStringLiteral("Yellow")));
        EXPECT_EQ(snap().unitById(0)->slots[0].mic[3].gain, gain);
        // A refused value does not stay pending: the box goes back to the gain the unit still has.
        EXPECT_EQ(page.editOf(cellOf(CellKind::Gain, 3))->text(), QString::number(gain - 84));
        // The token must be given back on the refused path too, or the next pass of the loop could
        // not act.
        EXPECT_FALSE(c().polling().busyGate().held());
    }
}

TEST_F(EditorPagesTest, NamesRoutingNumbersAndGroupsAreAppliedAndReadBack)
{
    ModulePage page(c(), nullptr);
    page.showChannelStrip(demo_->unitIdx(0), 2); // line out
    // Typed as a full-width digit, but sent to the unit as the number 6 and shown afterwards as an
    // ASCII "6".
    typeInto(page.editOf(cellOf(CellKind::Routing, 7)), QStringLiteral("６"));
    typeInto(page.editOf(cellOf(CellKind::Name, 7)), QStringLiteral("Wedge 8"));
    EXPECT_EQ(page.colourOf(cellOf(CellKind::Routing, 7)), kPendingColour);
    EXPECT_EQ(page.colourOf(cellOf(CellKind::Name, 7)), kPendingColour);
    // One Apply sends both the routing number and the name typed above.
    page.applyButton()->click();
    EXPECT_EQ(snap().unitById(0)->slots[2].rtno[7], 6);
    EXPECT_EQ(page.editOf(cellOf(CellKind::Routing, 7))->text(), QStringLiteral("6"));
    EXPECT_EQ(c().model().unitById(0)->VxbMod(2)->name.at(7), QStringLiteral("Wedge 8"));
    EXPECT_EQ(page.colourOf(cellOf(CellKind::Name, 7)), kEqualColour);

    page.showChannelStrip(demo_->unitIdx(0), 1); // line in: a group number
    typeInto(page.editOf(cellOf(CellKind::Group, 6)), QStringLiteral("5"));
    page.applyButton()->click();
    EXPECT_EQ(c().model().unitById(0)->VxbMod(1)->grp_exslt_dir[6], 5);
    page.showChannelStrip(demo_->unitIdx(0), 1); // a fresh read from the unit
    EXPECT_EQ(page.editOf(cellOf(CellKind::Group, 6))->text(), QStringLiteral("5"));
}

TEST_F(EditorPagesTest, IntercomMadiGpiAndBoxEditsReachTheUnit)
{
    ModulePage page(c(), nullptr);
    page.showChannelStrip(demo_->unitIdx(1), 2); // intercom 2-wire
    // Only bit 0, the first port's termination, is compared later, so the other ports' bits do not
    // matter.
    const uint8_t term = snap().unitById(1)->slots[2].termination;
    typeInto(page.editOf(cellOf(CellKind::CpGain, 9)), QStringLiteral("-6"));
    page.buttonOf(toggleOf(ToggleKind::Termination, 0))->click();
    EXPECT_EQ(snap().unitById(1)->slots[2].termination & 1, (term & 1) ^ 1);
    EXPECT_EQ(page.colourOf(cellOf(CellKind::CpGain, 9)), kPendingColour) << "a typed gain survives the read-back";
    EXPECT_EQ(page.editOf(cellOf(CellKind::CpGain, 9))->text(), QStringLiteral("-6"));
    typeInto(page.editOf(cellOf(CellKind::CpGain, 9)), page.model().view(cellOf(CellKind::CpGain, 9)).text);
    Module* ic = c().model().unitById(1)->VxbMod(2);
    // Sets all pending gains equal to the ones in force, so the typed -6 is no longer waiting when
    // the step button is tested.
    ic->intcmGainT = ic->intcmGain;
    const int cp = snap().unitById(1)->slots[2].intcmGain[1];
    page.stepButton(cellOf(CellKind::CpGain, 0), false)->click();
    // Cross-point cell 0 is entry 1 of the array, as entry 0 of each port's nine is not a
    // cross-point. Stepping down stops at 0: code 0 stays 0.
    EXPECT_EQ(snap().unitById(1)->slots[2].intcmGain[1], std::max(cp - 1, 0));

    page.showChannelStrip(demo_->unitIdx(0), 7); // MADI
    const bool legacy = snap().unitById(0)->slots[7].madiLegacy;
    // This switch belongs to the whole module, so the cell keeps its default index instead of a
    // channel number.
    Cell legacyCell;
    legacyCell.kind = CellKind::Toggle;
    legacyCell.toggle = ToggleKind::MadiLegacy;
    page.buttonOf(legacyCell)->click();
    EXPECT_EQ(snap().unitById(0)->slots[7].madiLegacy, !legacy);

    page.showChannelStrip(demo_->unitIdx(1), 5); // GPI: channel 3 has no GPI number... find one that has none
    // Kept as the state before the loop: each contact's routing and old direction are read from
    // here while the clicks change the unit.
    const sim::SimSlot gpi = snap().unitById(1)->slots[5];
    for (int ch = 0; ch < gpi.channels; ++ch) {
        const uint8_t dir = gpi.gpiOutput[size_t(ch)];
        const qsizetype from = demo_->ui.statusTexts.size();
        page.buttonOf(toggleOf(ToggleKind::GpiDirection, ch))->click();
        // A contact with a GPI number refuses the change and logs a message; one without a number
        // flips. The log position is taken anew for each contact, so a line from an earlier one
        // cannot satisfy the check.
        if (gpi.rtno[size_t(ch)] != 0) {
            EXPECT_EQ(snap().unitById(1)->slots[5].gpiOutput[size_t(ch)], dir)
                << "a routed contact keeps its direction";
            EXPECT_TRUE(hasLine(linesSince(from), cs(19), QStringLiteral("WhiteSmoke")));
        } else {
            EXPECT_NE(snap().unitById(1)->slots[5].gpiOutput[size_t(ch)], dir);
        }
    }

    BoxPage box(c(), nullptr);
    box.showChannelStrip(demo_->unitIdx(2), 20 + 0); // audio 4in/4out
    const bool lmt = snap().unitById(2)->boxes[0].mic[1].limiter;
    box.buttonOf(toggleOf(ToggleKind::Limiter, 1))->click();
    EXPECT_EQ(snap().unitById(2)->boxes[0].mic[1].limiter, !lmt);
    // The gain is typed as 30 dB and reaches the box as code 114. It shares one Apply with the
    // routing number below.
    typeInto(box.editOf(cellOf(CellKind::Gain, 2)), QStringLiteral("30"));
    typeInto(box.editOf(cellOf(CellKind::Routing, 5)), QStringLiteral("7"));
    const qsizetype from = demo_->ui.statusTexts.size();
    box.applyButton()->click();
    ASSERT_FALSE(linesSince(from).isEmpty());
    // A box action opens with its own message, number 22, where the module page opens with 21.
    EXPECT_TRUE(linesSince(from).front().text.contains(cs(22)));
    EXPECT_EQ(snap().unitById(2)->boxes[0].mic[2].gain, 30 + 84);
    EXPECT_EQ(snap().unitById(2)->boxes[0].rtno[5], 7);
    EXPECT_EQ(box.editOf(cellOf(CellKind::Gain, 2))->text(), QStringLiteral("30"));
}

TEST_F(EditorPagesTest, ABusyConsoleRefusesTheActionSilently)
{
    ModulePage page(c(), nullptr);
    page.showChannelStrip(demo_->unitIdx(0), 0);
    const bool before = snap().unitById(0)->slots[0].mic[0].limiter;
    // The call returns whether the token was already taken. False means it was free and is now
    // held by this test.
    ASSERT_FALSE(c().polling().busyGate().CheckAndGetBusy(true)); // another action holds the token
    const qsizetype from = demo_->ui.statusTexts.size();
    page.buttonOf(toggleOf(ToggleKind::Limiter, 0))->click();
    page.applyButton()->click();
    // No line at all may be added, neither an opening message nor a refusal.
    EXPECT_EQ(demo_->ui.statusTexts.size(), from);
    EXPECT_EQ(snap().unitById(0)->slots[0].mic[0].limiter, before);
    // The test took the token itself and has to release it for the tests that follow.
    c().polling().busyGate().releaseBusy();
}

TEST_F(EditorPagesTest, MonitorModeMakesEveryBoxReadOnly)
{
    ModulePage page(c(), nullptr);
    page.showChannelStrip(demo_->unitIdx(0), 0);
    const uint8_t mode = c().state().mode;
    // The mode is written straight into the shared state, so the page has to be refreshed to
    // notice it, and the old mode must be put back.
    c().state().mode = 1;
    page.refresh();
    EXPECT_EQ(page.colourOf(cellOf(CellKind::Gain, 0)), kReadOnlyColour);
    EXPECT_TRUE(page.editOf(cellOf(CellKind::Routing, 0))->isReadOnly());
    EXPECT_FALSE(page.buttonOf(toggleOf(ToggleKind::Phantom, 0))->isEnabled());
    EXPECT_FALSE(page.applyButton()->isEnabled());
    c().state().mode = mode;
    page.refresh();
    EXPECT_EQ(page.colourOf(cellOf(CellKind::Gain, 0)), kEqualColour);
}

TEST_F(EditorPagesTest, CopyAndPasteBetweenOutputModules)
{
    // Two pages are needed, as copying and pasting happen on different strips; what they share is
    // the static copy buffer.
    ModulePage from(c(), nullptr), to(c(), nullptr);
    from.showChannelStrip(demo_->unitIdx(0), 0); // mic in: nothing to copy
    EXPECT_FALSE(from.copyEnabled());
    from.showChannelStrip(demo_->unitIdx(0), 2); // line out, 8 channels
    ASSERT_TRUE(from.copyEnabled());
    ASSERT_TRUE(from.copy());
    EXPECT_EQ(from.colourOf(cellOf(CellKind::Routing, 0)), kCopiedColour);
    EXPECT_EQ(StripPage::copyBuffer().chNum(), 8);

    to.showChannelStrip(demo_->unitIdx(0), 7); // MADI is another kind
    EXPECT_FALSE(to.pasteEnabled());
    to.showChannelStrip(demo_->unitIdx(0), 4); // AES3 out, 4 channels: the same kind
    ASSERT_TRUE(to.pasteEnabled());
    const sim::SimSlot before = snap().unitById(0)->slots[4];
    to.paste();
    // The buffer holds eight numbers but the target has four channels, so only the first four are
    // pasted.
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(to.editOf(cellOf(CellKind::Routing, ch))->text(), StripPage::copyBuffer().lrn[ch]);
    const Module* aes = c().model().unitById(0)->VxbMod(4);
    EXPECT_EQ(aes->rtnoT.size(), aes->rtno.size()) << "no channel beyond the target's own was written";
    EXPECT_EQ(snap().unitById(0)->slots[4].rtno, before.rtno) << "nothing is sent until Apply";
    // Undo the paste so the other tests see the demo's numbers.
    c().model().unitById(0)->VxbMod(4)->rtnoT = aes->rtno;

    // MONITOR: paste is not offered.
    const uint8_t mode = c().state().mode;
    c().state().mode = 1;
    // No refresh is needed here: whether paste is offered is worked out from the mode at the time
    // of the call.
    EXPECT_FALSE(to.pasteEnabled());
    c().state().mode = mode;
}

TEST_F(EditorPagesTest, IntercomCopyWithoutCrossPointGainsPastesOnlyListenNumbers)
{
    ModulePage from(c(), nullptr), to(c(), nullptr);
    from.setCopyCrossPointGain(false);
    from.showChannelStrip(demo_->unitIdx(1), 2); // 2-wire
    ASSERT_TRUE(from.copy());
    // Two ports with eight listen numbers each make 16.
    EXPECT_EQ(StripPage::copyBuffer().chNum(), 16);
    EXPECT_FALSE(StripPage::copyBuffer().cpgCopied);
    // The option is on at the target although it was off at the source. What was copied decides:
    // the buffer holds no gains, so none may be pasted.
    to.setCopyCrossPointGain(true);
    to.showChannelStrip(demo_->unitIdx(0), 6); // single: the same kind
    ASSERT_TRUE(to.pasteEnabled());
    Module* target = c().model().unitById(0)->VxbMod(6);
    // Copies of the pending values, as the paste changes the originals in place. The listen
    // numbers also serve to undo it at the end.
    const std::vector<uint8_t> gains = target->intcmGainT;
    const std::vector<int32_t> listens = target->intcmRtnoT;
    to.paste();
    EXPECT_EQ(target->intcmGainT, gains);
    const Module* src = c().model().unitById(1)->VxbMod(2);
    // Starts at 1 because entry 0 is the port's own number, which is not a listen number. The
    // source's values in force must appear among the target's pending ones.
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(target->intcmRtnoT[size_t(k)], src->intcmRtno[size_t(k)]);
    target->intcmRtnoT = listens;
}

} // namespace
