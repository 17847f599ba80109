// The routing list window on the simulated system: the grid in both orders with its row states, drops of
// slot panel rows (a table of the outcomes) and their effect after Apply, Remove, edit mode entered and
// left, group cells, printing to PDF, and the group monitor.

#include "app/console.h"
#include "base/message_tables.h"
#include "model/channel_rows.h"
#include "model/const_data.h"
#include "routing/routing_edits.h"
#include "ui/routing/group_monitor.h"
#include "ui/routing/routing_print.h"
#include "ui/routing/routing_window.h"
#include "ui/routing/slot_panels.h"
#include "ui_test_env.h"

#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui;

namespace {

// Each test gets its own main window on the demo system, brought to a steady state in CONTROL with
// the routing window open. Tests act through the window's session, then compare the grid rows with
// the console's routing model. Messages raised on the way are collected in answers.shown, and
// replies to questions must be put in answers.queue or answers.fallback before the call that asks.
class RoutingWindowTest : public ::testing::Test, public test::UiFixture {
protected:
    void SetUp() override
    {
        {
            // The inner block ends the life of this QSettings object, which writes the mode to the
            // INI file before makeWindow creates the window that starts from it.
            QSettings s(settingsPath(), QSettings::IniFormat);
            s.setValue(QStringLiteral("InitValue/mode"), 2);
        }
        auto o = options();
        o.demo = true;
        w = makeWindow(o);
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with rw
        // still null.
        ASSERT_TRUE(tickUntil(
            *w, [&] { return w->console().steady(); }, 60000))
            << "the demo system was not read";
        ASSERT_TRUE(w->openRoutingWindow());
        rw = w->routingWindow();
    }
    RoutingListSession& s() { return rw->session(); }
    const RtGridRow& rowOf(int number)
    {
        // rowOfNumber gives a negative index for a number not in the grid. That is recorded as a
        // failure and row 0 is used instead, because a negative value cast to size_t would index
        // far outside the rows. The returned reference points into the grid's rows, so look the
        // row up again after a change.
        const int r = s().grid().rowOfNumber(number);
        EXPECT_GE(r, 0) << number;
        return s().grid().rows()[size_t(std::max(r, 0))];
    }
    QString w7(int i) { return w->console().texts().text(MsgTable::RoutingListWarnings, i); }
    // A slot panel row of the wanted direction, without number (or with `number`), not an intercom row.
    int codeOf(int dir, int number = 0)
    {
        // The panels are built anew from the current model on each call, and the first matching
        // row wins. A code therefore describes the panels as they were at the time of the call.
        for (const SlotPanel& p : buildSlotPanels(w->console().model(), w->console().texts()))
            for (size_t r = 0; r < p.rows.size(); ++r) {
                const QString& t = p.rows[r].text;
                // Intercom rows are recognised by their text alone, so a change to the panel
                // labels can alter which rows are picked here.
                const bool intercom = t.startsWith(QLatin1Char('o')) || t.startsWith(QStringLiteral("in["));
                // The closing bracket is part of the search text: number 1 looks for "[1]", which
                // does not match "[10]". Number 0 looks for "[--]", a row without a number.
                const QString tag = QStringLiteral("[") + (number ? QString::number(number) : QStringLiteral("--")) +
                                    QStringLiteral("]");
                if (p.rows[r].dir == dir && !intercom && t.contains(tag))
                    return DragCode::encode(p.unitId, p.slotOrBox, p.panelIndex, int(r));
            }
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded and the caller goes on with -1.
        ADD_FAILURE() << "no such slot panel row";
        return -1;
    }
    std::unique_ptr<MainWindow> w;
    RoutingWindow* rw = nullptr;
};

TEST_F(RoutingWindowTest, GridOfTheDemoSystemInBothOrders)
{
    // By number: every number 1..256 once; number 1 has five destinations in five rows.
    ASSERT_EQ(s().order(), RtOrder::ByNumber);
    const auto& rows = s().grid().rows();
    // Counts numbers instead of rows: a number with several destinations takes several rows, but
    // one of them is marked first.
    int firsts = 0;
    for (const RtGridRow& r : rows)
        firsts += r.first ? 1 : 0;
    EXPECT_EQ(firsts, 256);
    const int r1 = s().grid().rowOfNumber(1);
    ASSERT_EQ(r1, 0);
    EXPECT_EQ(rows[0].text[ColRtNo], "1");
    EXPECT_EQ(rows[0].text[ColSrcUid], "1");
    EXPECT_EQ(rows[0].text[ColSrcSltBx], "A: Mic In");
    EXPECT_EQ(rows[0].text[ColSrcCh], "1");
    EXPECT_EQ(rows[0].text[ColDsnSltBx], "E: AES3 Out");
    // Number 1 fills rows 0 to 4, one for each destination, so number 2 has to start at row 5.
    for (int i = 1; i < 5; ++i) {
        EXPECT_FALSE(rows[size_t(i)].first);
        EXPECT_TRUE(rows[size_t(i)].text[ColRtNo].isEmpty()) << "only the first row shows the number";
        EXPECT_TRUE(rows[size_t(i)].text[ColSrcNm].isEmpty());
    }
    EXPECT_EQ(rows[5].text[ColRtNo], "2");
    EXPECT_EQ(rw->table()->rowCount(), int(rows.size()));

    // Numbers 1 and 2 are both Complete yet have different colours, so the colour cannot be worked
    // out from the state alone.
    struct Case {
        int number;
        RtRowState state;
        const char* colour;
    } cases[] = {
        {1, RtRowState::Complete, "LightGray"},   {2, RtRowState::Complete, "WhiteSmoke"},
        {9, RtRowState::NoOutput, "LightYellow"}, {34, RtRowState::NoInput, "LightPink"},
        {200, RtRowState::Unused, "LightBlue"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowOf(c.number).state, c.state) << c.number;
        EXPECT_EQ(RoutingGrid::rowColour(rowOf(c.number), RtOrder::ByNumber), c.colour) << c.number;
    }
    EXPECT_EQ(rowOf(4).text[ColGrp], "L2");

    // By input: the inputs of unit 1 in slot order first, inputs without number as "--" rows (state 5),
    // then the numbers no input carries.
    ASSERT_TRUE(s().toggleOrder());
    // Row indices found in number order do not carry over to this order, so rows are looked up
    // afresh after the toggle.
    const auto& byInput = s().grid().rows();
    ASSERT_FALSE(byInput.empty());
    EXPECT_EQ(byInput[0].number, 1);
    EXPECT_EQ(byInput[0].text[ColSrcSltBx], "A: Mic In");
    auto unnumbered = std::find_if(byInput.begin(), byInput.end(), [](const RtGridRow& r) { return r.number == 0; });
    ASSERT_NE(unnumbered, byInput.end());
    EXPECT_EQ(unnumbered->text[ColRtNo], "--");
    EXPECT_EQ(unnumbered->state, RtRowState::NoNumber);
    EXPECT_EQ(RoutingGrid::rowColour(*unnumbered, RtOrder::ByInput), "Moccasin");
    const int r34 = s().grid().rowOfNumber(34);
    // The reverse search finds the last first row that has a source. base() of a reverse iterator
    // points one past its element, hence the subtraction: if that row has index 7, base() is at 8
    // and the result is 7. With no such row the result would be -1.
    const int rLastInput =
        int(std::distance(byInput.begin(), std::find_if(byInput.rbegin(), byInput.rend(),
                                                        [](const RtGridRow& r) { return r.first && r.src.isSet(); })
                                               .base())) -
        1;
    EXPECT_GT(r34, rLastInput) << "a number without input follows the input rows";
    EXPECT_TRUE(s().toggleOrder());
}

TEST_F(RoutingWindowTest, DropsOfSlotPanelRowsAndTheirEffectAfterApply)
{
    ASSERT_TRUE(s().enterEditMode());
    EXPECT_TRUE(s().editMode());
    // All four codes are taken before the first drop, so an accepted drop cannot change which
    // panel rows the later cases use.
    const int freeOutput = codeOf(RowDir::Output);
    const int freeInput = codeOf(RowDir::Input);
    const int carries10 = codeOf(RowDir::Input, 10); // 1.B.6
    const int outputOf1 = codeOf(RowDir::Output, 1); // 1.E.1
    // What each drop shows: nothing for an accepted one, else its warning.
    struct Case {
        int code;
        int number;
        int warning; // -1: accepted
    } cases[] = {
        {carries10, 9, 5}, // carries another number
        {outputOf1, 1, 4}, // already connected to this number
        {freeInput, 1, 6}, // the number has an input already
        {freeOutput, 9, -1}, {freeInput, 34, -1},
    };
    // The cases share one edit session, so accepted drops add up: 9 and 34 stay edited for the
    // checks after the loop. Clearing the messages first ties the count of one to the current
    // drop.
    for (const Case& c : cases) {
        answers.shown.clear();
        // drop takes a grid row, not a routing number, and the two differ: number 2 is at row 5 in
        // number order.
        s().drop({c.code}, s().grid().rowOfNumber(c.number));
        if (c.warning < 0) {
            EXPECT_TRUE(answers.shown.empty()) << c.number;
        } else {
            ASSERT_EQ(answers.shown.size(), 1u) << c.number;
            // Comparing the first 20 characters leaves the rest of the shown message free to
            // differ from the table text.
            EXPECT_TRUE(answers.shown[0].text.startsWith(w7(c.warning).left(20)))
                << answers.shown[0].text.toStdString();
        }
    }
    EXPECT_EQ(rowOf(9).state, RtRowState::Edited);
    EXPECT_EQ(rowOf(34).state, RtRowState::Edited);
    EXPECT_FALSE(rowOf(34).text[ColSrcUid].isEmpty()) << "the input is shown as the source";
    EXPECT_EQ(rowOf(1).state, RtRowState::Complete) << "the refused drop left number 1 alone";
    EXPECT_TRUE(s().grid().hasEdits());
    // Pictures in the source tree are rewritten on request only; a normal run skips this block.
    if (qEnvironmentVariableIsSet("CVM_UPDATE_SCREENSHOTS")) {
        rw->resize(1180, 700);
        rw->table()->scrollToItem(rw->table()->item(s().grid().rowOfNumber(9), 0));
        // Lets pending layout and paint events run, so the picture shows the resized and scrolled
        // table.
        QApplication::processEvents();
        EXPECT_TRUE(rw->grab().save(QStringLiteral(CVM_SOURCE_DIR "/docs/screenshot-routing-edit.png")));
    }

    ASSERT_EQ(s().apply(), 1);
    EXPECT_FALSE(s().editMode());
    const SystemModel& m = w->console().model();
    EXPECT_TRUE(m.rtlst.byNumber(34)->hasSrc());
    EXPECT_LT(m.rtlst.byNumber(34)->src.unit, 100) << "a real source after the read-back";
    // Number 9 had no output in the demo system, so this one destination comes from the accepted
    // drop.
    EXPECT_EQ(m.rtlst.byNumber(9)->dNum(), 1);
    EXPECT_EQ(rowOf(9).state, RtRowState::Complete);
    EXPECT_EQ(rowOf(34).state, RtRowState::Complete);
}

TEST_F(RoutingWindowTest, OffLineTheSameEditsApplyToTheModel)
{
    answers.fallback = WarningResult::No; // do not save the configuration on the way OFF-LINE
    ASSERT_TRUE(w->console().requestMode(0));
    // The result of the wait is not used, because the next assertion checks the mode itself.
    tickUntil(*w, [&] { return w->console().state().mode == 0; }, 5000);
    ASSERT_EQ(w->console().state().mode, 0);
    // The units must still be in the model after the mode change: codeOf builds its panels from
    // them and would find no row in an empty system.
    ASSERT_GT(w->console().model().vxbs.uNum(), 0);
    ASSERT_TRUE(s().enterEditMode());
    const int freeOutput = codeOf(RowDir::Output);
    s().drop({freeOutput}, s().grid().rowOfNumber(9));
    EXPECT_EQ(rowOf(9).state, RtRowState::Edited);
    ASSERT_EQ(s().apply(), 1);
    EXPECT_EQ(w->console().model().rtlst.byNumber(9)->dNum(), 1);
    EXPECT_EQ(rowOf(9).state, RtRowState::Complete);
}

TEST_F(RoutingWindowTest, RemoveAndLeavingEditModeWithAndWithoutChanges)
{
    // Without changes leaving asks nothing.
    ASSERT_TRUE(s().enterEditMode());
    answers.shown.clear();
    EXPECT_TRUE(s().leaveEditMode(0));
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_FALSE(s().editMode());

    ASSERT_TRUE(s().enterEditMode());
    const int r1 = s().grid().rowOfNumber(1);
    // Row and column together choose what is removed; a destination column takes away the
    // destination of that row, not the whole routing.
    ASSERT_TRUE(s().canRemove(r1, ColDsnUid));
    EXPECT_FALSE(s().canRemove(s().grid().rowOfNumber(200), ColDsnUid)) << "an empty cell";
    s().remove(r1, ColDsnUid);
    EXPECT_EQ(rowOf(1).state, RtRowState::Edited);
    // The removal reaches the model at once, before any apply: five destinations become four.
    // Leaving edit mode without applying therefore has to put the old state back.
    EXPECT_EQ(w->console().model().rtlst.byNumber(1)->dNum(), 4);

    // Leaving with an edit asks; No keeps edit mode, Yes drops the edit.
    answers.queue = {WarningResult::No};
    // The refusal must leave both the edit and edit mode in place, since the next call relies on
    // there still being something to ask about.
    EXPECT_FALSE(s().leaveEditMode(0));
    EXPECT_TRUE(s().editMode());
    answers.queue = {WarningResult::Yes};
    EXPECT_TRUE(s().leaveEditMode(0));
    EXPECT_FALSE(s().editMode());
    // Back to five destinations, which shows that Yes restored the model as well as the grid
    // display.
    EXPECT_EQ(w->console().model().rtlst.byNumber(1)->dNum(), 5);
    EXPECT_EQ(rowOf(1).state, RtRowState::Complete);

    // The order cannot change while an edit is pending.
    ASSERT_TRUE(s().enterEditMode());
    // A fresh edit on number 2 stays pending through the refused toggle and is what makes the
    // later leave call ask its question.
    s().remove(s().grid().rowOfNumber(2), ColDsnUid);
    answers.shown.clear();
    EXPECT_FALSE(s().toggleOrder());
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].text, w7(1));
    // A mode change leaves edit mode through the same question.
    answers.queue = {WarningResult::Yes};
    EXPECT_TRUE(w->routingListLeaveEditMode());
    EXPECT_FALSE(s().editMode());
}

TEST_F(RoutingWindowTest, GroupCellsTakeL1ToL12AndRestoreAnythingElse)
{
    int g = -1;
    struct Case {
        const char* text;
        bool ok;
        int group;
    } cases[] = {{"L3", true, 3}, {"12", true, 12},  {"-", true, 0},   {"--", true, 0},
                 {"", true, 0},   {"L13", false, 0}, {"L0", false, 0}, {"x", false, 0}};
    // g is shared by the cases and not reset, so "12" must replace the 3 left by "L3". For refused
    // texts the group in the table is a filler and is not compared.
    for (const Case& c : cases) {
        EXPECT_EQ(RoutingGrid::parseGroupCell(QString::fromLatin1(c.text), g), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(g, c.group) << c.text;
        }
    }
    ASSERT_TRUE(s().enterEditMode());
    const int r4 = s().grid().rowOfNumber(4); // in group 2
    // A refused text leaves no trace: the cell shows its old group and is not put in italics, the
    // mark that the accepted edit below does set.
    EXPECT_FALSE(s().editCell(r4, ColGrp, QStringLiteral("L13")));
    EXPECT_EQ(rowOf(4).text[ColGrp], "L2");
    EXPECT_FALSE(rowOf(4).groupItalic);
    EXPECT_TRUE(s().editCell(r4, ColGrp, QStringLiteral("L3")));
    EXPECT_EQ(rowOf(4).text[ColGrp], "L3");
    EXPECT_TRUE(rowOf(4).groupItalic);
    EXPECT_TRUE(s().grid().hasEdits());
    // Removing a group shows "del" instead of an empty cell, so a pending deletion can be told
    // from a routing that has no group.
    s().remove(r4, ColGrp);
    EXPECT_EQ(rowOf(4).text[ColGrp], "del");
}

int pdfPages(const QString& path)
{
    // Counts page objects in the raw bytes of the PDF. The character after "/Page" is part of each
    // pattern because "/Type /Pages", the page tree node, would otherwise be counted too. An
    // unreadable file gives -1, which no expected page count can equal.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ") +
               pdf.count("/Type /Page/") + pdf.count("/Type /Page>"));
}

TEST_F(RoutingWindowTest, PrintsA4LandscapeAndA3PortraitAndRefusesLetter)
{
    const int rows = int(s().grid().rows().size());
    struct Case {
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
        int rowsPerPage;
    } cases[] = {{QPageSize::A4, QPageLayout::Landscape, 32}, {QPageSize::A3, QPageLayout::Portrait, 74}};
    for (const Case& c : cases) {
        QPrinter printer(QPrinter::HighResolution);
        const QString path = dir.filePath(QStringLiteral("list-%1.pdf").arg(int(c.size)));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(c.size));
        printer.setPageOrientation(c.orientation);
        // The row count follows from the full page height, margins included, so size and
        // orientation have to be set first: A4 landscape is 210 mm high and holds 32 rows, A3
        // portrait is 420 mm high and holds 74.
        EXPECT_EQ(RoutingListPrint::rowsPerPage(printer.pageLayout().fullRect(QPageLayout::Millimeter).height()),
                  c.rowsPerPage);
        ASSERT_TRUE(rw->printTo(printer));
        // Integer division rounded up, so a partly filled last page counts: 300 rows at 32 a page
        // give 331 / 32 = 10 pages.
        EXPECT_EQ(pdfPages(path), (rows + c.rowsPerPage - 1) / c.rowsPerPage);
        if (c.size == QPageSize::A4 && qEnvironmentVariableIsSet("CVM_UPDATE_SCREENSHOTS"))
            QFile::copy(path, QStringLiteral(CVM_SOURCE_DIR "/docs/routing-list-a4.pdf"));
    }
    QPrinter letter(QPrinter::HighResolution);
    const QString path = dir.filePath(QStringLiteral("letter.pdf"));
    letter.setOutputFormat(QPrinter::PdfFormat);
    letter.setOutputFileName(path);
    letter.setPageSize(QPageSize(QPageSize::Letter));
    letter.setPageOrientation(QPageLayout::Landscape);
    answers.shown.clear();
    EXPECT_FALSE(rw->printTo(letter));
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].text, w7(2));
    EXPECT_FALSE(QFile::exists(path)) << "nothing printed";
    // 827 hundredths of an inch are 8.27 inches, and 8.27 x 25.4 = 210.058 mm, close to the 210 mm
    // short side of A4.
    EXPECT_DOUBLE_EQ(RoutingListPrint::hundredthsInchToMm(827), 210.058);
}

TEST_F(RoutingWindowTest, GroupMonitorDefaultGroupRowsAndAfterEverythingIsDeleted)
{
    ASSERT_TRUE(w->openGroupMonitor());
    GroupMonitorWindow* gm = w->groupMonitor();
    // Group 1 is the lowest one in use in the demo system: three members, six empty rows.
    EXPECT_EQ(gm->selectedGroup(), 1);
    QTableWidget* t = gm->table();
    // The three members are followed by six blank rows, so rows 3 to 8 must be empty.
    ASSERT_EQ(t->rowCount(), 9);
    EXPECT_EQ(t->item(0, 0)->text(), "1");
    EXPECT_EQ(t->item(0, 1)->text(), "G: Intcm Sngl");
    EXPECT_FALSE(t->item(2, 3)->text().isEmpty());
    for (int r = 3; r < 9; ++r)
        EXPECT_TRUE(t->item(r, 0)->text().isEmpty()) << r;
    if (qEnvironmentVariableIsSet("CVM_UPDATE_SCREENSHOTS")) {
        EXPECT_TRUE(gm->grab().save(QStringLiteral(CVM_SOURCE_DIR "/docs/screenshot-group-monitor.png")));
    }
    // Buttons are indexed from zero, so button 1 selects group 2.
    gm->groupButton(1)->click();
    EXPECT_EQ(gm->selectedGroup(), 2);
    EXPECT_EQ(t->item(0, 1)->text(), "A: Mic In");
    EXPECT_TRUE(t->item(2, 0)->text().isEmpty());

    // Deleting every routing (group numbers of the inputs with them): the group stays chosen, the rows empty.
    ASSERT_EQ(w->console().routingEdits().CmdDelAllRoutings(2), 1);
    // Nothing is clicked or reopened after the deletion, so the window has to follow the change by
    // itself and keep its selection.
    EXPECT_EQ(gm->selectedGroup(), 2);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(t->item(r, c)->text().isEmpty()) << r << "," << c;
    // Group 1 is not the one on display, so its rows are computed directly to show that it was
    // emptied too.
    EXPECT_EQ(groupMonitorRows(w->console().groupRouting(), 1)[0][0], QString());
}

} // namespace
