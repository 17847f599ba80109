// The parameter editor inside the main window: its pages on the simulated system, what it tells the core
// it watches, the picture copy, the topology places, the action bracket and the start mode.

#include "app/console.h"
#include "config_file/config_files.h"
#include "link/commands.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "monitor/optics.h"
#include "monitor/polling_cycle.h"
#include "ui/device_tree.h"
#include "ui/editor/action_bracket.h"
#include "ui/editor/appearance_page.h"
#include "ui/editor/optics_page.h"
#include "ui/editor/parameter_editor.h"
#include "ui/editor/system_page.h"
#include "ui/editor/topology_model.h"
#include "ui/editor/topology_page.h"
#include "ui/editor/unit_page.h"
#include "ui/level_meter.h"
#include "ui/status_window.h"
#include "ui_test_env.h"
#include <QLineEdit>

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui;

namespace {

// Runs main windows, with or without the demo system, and reads the results back through the
// console, so that the editor's pages and the core are checked together. A test stores a start
// mode, builds a window, then acts on its tree, tabs or buttons; work done in the console's own
// cycle, such as an optics reading, needs the window to be ticked first. The order matters: the
// ini file has to be written before the window that starts from it exists. Pages are checked by
// what they display and by what the watch, model, settings or log holds afterwards.
class EditorWindowTest : public ::testing::Test, public test::UiFixture {
protected:
    // Call it before the window is made. The QSettings object is local, so its destructor has
    // written the ini file by the time this returns.
    void storeMode(int mode)
    {
        QSettings s(settingsPath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("InitValue/mode"), mode);
    }
    // Returns a window whose demo system has been read completely. ASSERT cannot be used in a
    // function that returns a value, so a time-out is recorded as a failure and the window is
    // handed back all the same.
    std::unique_ptr<MainWindow> demoWindow()
    {
        auto o = options();
        o.demo = true;
        auto w = makeWindow(o);
        EXPECT_TRUE(tickUntil(
            *w, [&] { return w->console().steady(); }, 60000))
            << "the demo system was not read";
        return w;
    }
    // Searches units, then slots, in ascending order and returns the unit's index, with the slot
    // in the out parameter. Without a match it returns -1 and leaves slot as it was, so callers
    // test the result first. VxbMod can give null, hence the check before the type is read.
    int firstUnitWithCommIf(const SystemModel& m, int& slot)
    {
        for (int i = 0; i < m.vxbs.uNum(); ++i)
            for (int s = 0; s < m.vxbs.units[size_t(i)].nos; ++s)
                if (const Module* mod = m.vxbs.units[size_t(i)].VxbMod(s); mod && mod->type == ModType::CommIf) {
                    slot = s;
                    return i;
                }
        return -1;
    }
};

TEST_F(EditorWindowTest, DemoStartsOnLineWhateverModeWasStored)
{
    // Mode 0 is OFF-LINE, the opposite of what is expected below: were the stored mode to win over
    // the demo option, the check would see 0 instead of 1.
    storeMode(0);
    auto o = options();
    o.demo = true;
    auto w = makeWindow(o);
    w->tickOnce();
    EXPECT_EQ(w->console().state().mode, 1);
    // Without a link named on the command line the stored mode rules (the main window's own test).
}

TEST_F(EditorWindowTest, QtsOwnButtonsSpeakTheChosenCulture)
{
    {
        // The inner block ends the life of the settings object, which puts the culture into the
        // file before the window is built.
        QSettings s(settingsPath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Culture/name"), QStringLiteral("ja-JP"));
    }
    // Taken while no window exists, as the text to compare with: it has to differ while the window
    // lives and to be the same again once the window is destroyed.
    const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
    {
        auto w = makeWindow(options());
        EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
    }
    // The translation leaves with the window.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
}

TEST_F(EditorWindowTest, ModeIndicatorIsReadableInEveryMode)
{
    storeMode(1);
    auto w = demoWindow();
    // Starts with the stored mode and ends OFF-LINE, so each of the three modes is seen once on
    // the same window.
    for (int mode : {1, 2, 0}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(w->console().requestMode(uint8_t(mode)));
        // The button is looked at only after a tick, which lets the requested mode reach the
        // window.
        w->tickOnce();
        const QImage shot = w->modeButton()->grab().toImage();
        // The text's colour and the fill are the two colours the style sheet names.
        const QString css = w->modeButton()->styleSheet();
        // Fixes the form of the style sheet as well: the background comes first, then the text
        // colour, both as six lower-case hex digits. A colour name or a capital letter there ends
        // the test at the ASSERT below.
        const QRegularExpression re(QStringLiteral("background: (#[0-9a-f]{6}); color: (#[0-9a-f]{6})"));
        const auto match = re.match(css);
        ASSERT_TRUE(match.hasMatch()) << css.toStdString();
        // 4.5 to 1 is the smallest contrast WCAG level AA accepts for normal text.
        EXPECT_GE(contrastRatio(QColor(match.captured(1)), QColor(match.captured(2))), 4.5);
        EXPECT_FALSE(shot.isNull());
    }
}

TEST_F(EditorWindowTest, PagesFollowTheSelectionAndTellTheCoreWhatTheyWatch)
{
    storeMode(1);
    auto w = demoWindow();
    ParameterEditor* ed = w->editor();
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(w->editorSubWindow()->isVisible());
    EXPECT_EQ(ed->upperTabs()->count(), 4);
    EXPECT_EQ(ed->lowerTabs()->count(), 3);
    // A single ampersand in a tab's text would mark a shortcut key; the doubled one is drawn as
    // one "&".
    EXPECT_EQ(ed->upperTabs()->tabText(2), QStringLiteral("Optic && Temp."));
    const SystemModel& m = w->console().model();

    // The optics page is read only while it shows.
    EXPECT_FALSE(w->console().watch().optics);
    // No tick follows: changing the tab has to update the watch at once, since the checks come
    // directly after it.
    ed->showUpperTab(EditorUpperTab::OpticTemp);
    EXPECT_TRUE(w->console().watch().optics);
    EXPECT_FALSE(w->console().watch().appearance);
    const uint8_t id0 = m.vxbs.units[0].id;
    // Readings are looked up by unit id, not by the unit's index in the model. The watch set above
    // only asks for them, so ticks are needed until the first valid one arrives.
    ASSERT_TRUE(tickUntil(
        *w, [&] { return w->console().optics().readings()[id0].valid; }, 20000));
    EXPECT_FALSE(ed->opticsPage()->figures()->grab().isNull());
    EXPECT_NE(ed->opticsPage()->chartArea(), nullptr);

    // The Appearance page and its picture copy: enabled only while it shows and units exist.
    QAction* copy = w->menuAction(QStringLiteral("copySystemPicture"));
    EXPECT_FALSE(copy->isEnabled());
    ed->showUpperTab(EditorUpperTab::Appearance);
    EXPECT_TRUE(copy->isEnabled());
    // 255 fills the levels a node does not have: a unit node has neither slot nor box, a slot node
    // has no box.
    ASSERT_TRUE(w->deviceTree()->selectNode(TreeNodeRef{NodeKind::Unit, 0, 255, 255}));
    const QSize expected = UnitPicture::pictureSize(m.vxbs.units[0].type);
    EXPECT_EQ(ed->unitPicture().size(), expected);
    // Emptied first, so that a picture left from before cannot satisfy the size check.
    QApplication::clipboard()->clear();
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->pixmap().size(), expected);

    // Clicking a slot on the picture selects it in the tree.
    UnitPicture* pic = ed->appearancePage()->unitPicture();
    const QRect area = pic->slotsArea();
    const int slots = pictureSlots(m.vxbs.units[0]);
    // Aims at the middle of the third slot, index 2. With 8 slots on an area 80 pixels wide, 80 *
    // 2.5 / 8 gives 25, halfway through the slot that runs from 20 to 30.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(area.left() + area.width() * 2.5 / slots, area.center().y()),
                      pic->mapToGlobal(QPointF(0, 0)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pic, &press);
    // The model keeps the selected unit by id but the slot by index, which is why the two are
    // compared with different kinds of number.
    EXPECT_EQ(m.seldUnit, id0);
    EXPECT_EQ(m.seldSlot, 2);

    // A communication interface shows its boxes; selecting a box switches the module page to the box page.
    int slot = -1;
    const int ci = firstUnitWithCommIf(m, slot);
    ASSERT_GE(ci, 0) << "the demo system has no communication interface";
    ASSERT_TRUE(w->deviceTree()->selectNode(TreeNodeRef{NodeKind::Slot, ci, slot, 255}));
    // Also guards the front() call below, which needs at least one box.
    ASSERT_FALSE(ed->appearancePage()->boxPicture()->shownBoxes().empty());
    ed->showLowerTab(EditorLowerTab::Module);
    EXPECT_EQ(w->console().watch().strip, Watch::Strip::Module);
    EXPECT_EQ(w->console().watch().slotOrBox, slot);
    const int boxIdx = ed->appearancePage()->boxPicture()->shownBoxes().front();
    const CcsBox* box = m.vxbs.units[size_t(ci)].box(boxIdx);
    ASSERT_TRUE(w->deviceTree()->selectNode(TreeNodeRef{NodeKind::Box, ci, slot, boxIdx}));
    EXPECT_EQ(ed->lowerTab(), EditorLowerTab::Box);
    EXPECT_EQ(w->console().watch().strip, Watch::Strip::Box);
    // The tree node takes the box's index within the unit, while the watch takes its id plus 20: a
    // box with id 3 is watched as 23. A module is watched under its plain slot number, as checked
    // above.
    EXPECT_EQ(w->console().watch().slotOrBox, 20 + box->id);
    const QSize cell = BoxPicture::boxCell(box->type);
    const int n = int(ed->appearancePage()->boxPicture()->shownBoxes().size());
    // The boxes stand side by side and the picture is one pixel narrower than their cells
    // together: three cells of 50 pixels give 149.
    EXPECT_EQ(ed->unitPicture().size(), QSize(n * cell.width() - 1, cell.height()));

    // System and Unit pages show every unit.
    ed->showUpperTab(EditorUpperTab::System);
    EXPECT_TRUE(w->console().watch().system);
    EXPECT_EQ(ed->systemPage()->masterList()->count(), int(m.vxbs.uNum()));
    // Leaving the Appearance page has to switch the copy action off again.
    EXPECT_FALSE(copy->isEnabled());
    // MONITOR: the actions are off, the ticked clock choices stay readable.
    EXPECT_FALSE(ed->systemPage()->actionButton(2)->isEnabled());
    QAbstractButton* ticked = ed->systemPage()->sourceGroup()->checkedButton();
    ASSERT_NE(ticked, nullptr);
    EXPECT_TRUE(ticked->isEnabled());
    ed->showUpperTab(EditorUpperTab::Unit);
    EXPECT_EQ(ed->unitPage()->table()->rowCount(), int(m.vxbs.uNum()));
    EXPECT_FALSE(ed->unitPage()->applyButton()->isEnabled());
}

TEST_F(EditorWindowTest, TopologyPlacesAreDraggedKeptAndReset)
{
    storeMode(1);
    auto w = demoWindow();
    ParameterEditor* ed = w->editor();
    const SystemModel& m = w->console().model();
    ASSERT_GE(m.vxbs.uNum(), 2);
    ed->showLowerTab(EditorLowerTab::Topology);
    EXPECT_TRUE(w->console().watch().topology);
    TopologyPage* topo = ed->topologyPage();
    const TopologyMap& map = w->console().optics().topology();
    // The map leads from a place in the topology to a unit index, and 255 stands for an empty
    // place. The second entry is used as an index below, so the demo system needs the two units
    // asserted above.
    ASSERT_NE(map.unitTplgyMap[0], 255) << "no topology after the full read";
    const int first = map.unitTplgyMap[0], second = map.unitTplgyMap[1];
    EXPECT_EQ(topo->unitPosition(first), defaultTopologyPositions(m.vxbs.uNum())[0]);

    // Dropped on the first unit's place: snapped, then moved aside by 10 pixels.
    const QPoint firstPos = topo->unitPosition(first);
    // With the first unit at (40, 60), the drop at (41, 62) snaps back to (40, 60); that place is
    // taken, so the unit ends at (50, 70).
    topo->dropUnit(second, firstPos + QPoint(1, 2));
    EXPECT_EQ(topo->unitPosition(second), firstPos + QPoint(10, 10));
    EXPECT_EQ(w->settings().unitPosi[size_t(second)], firstPos + QPoint(10, 10));
    // Kept in the settings when the program closes.
    w->close();
    QApplication::processEvents();
    w.reset();
    QSettings s(settingsPath(), QSettings::IniFormat);
    const QString key = QStringLiteral("UnitPosi/unit_posi%1").arg(second);
    // A place is stored as "x:y" under a key that ends in the unit's index, not its id.
    EXPECT_EQ(s.value(key).toString(), QStringLiteral("%1:%2").arg(firstPos.x() + 10).arg(firstPos.y() + 10));
}

TEST_F(EditorWindowTest, ResetForgetsThePlaces)
{
    storeMode(1);
    auto w = demoWindow();
    TopologyPage* topo = w->editor()->topologyPage();
    const int first = w->console().optics().topology().unitTplgyMap[0];
    ASSERT_NE(first, 255);
    const QPoint def = topo->unitPosition(first);
    topo->dropUnit(first, def + QPoint(200, 100));
    // Makes sure that the drop moved the unit; otherwise the reset below would seem to work
    // without doing anything.
    EXPECT_NE(topo->unitPosition(first), def);
    topo->resetButton()->click();
    EXPECT_EQ(topo->unitPosition(first), def);
    // An x of -1 in the settings means that no place is stored, and the unit then stands on its
    // default place.
    EXPECT_EQ(w->settings().unitPosi[size_t(first)].x(), -1);
}

TEST_F(EditorWindowTest, ActionBracketLogsStartAndEndAndGivesTheTokenBack)
{
    storeMode(0);
    auto w = makeWindow(options());
    w->tickOnce();
    Console& c = w->console();
    ASSERT_TRUE(c.state().offLine());
    // Starting the window may already have logged lines, so the test counts from here.
    const int before = int(c.statusLog().lines().size());
    {
        ActionBracket a(c, ActionId::UnitApply);
        ASSERT_TRUE(bool(a));
        // Another action while this one runs is refused and logs nothing.
        ActionBracket b(c, ActionId::ModuleApply);
        EXPECT_FALSE(bool(b));
        // Ending a refused bracket has to do nothing. The count below proves it: of the two
        // brackets only the first adds lines, one for its start and one for its end.
        b.end(ActionResult::Changed);
        a.end(ActionResult::Changed);
    }
    const auto lines = c.statusLog().lines();
    ASSERT_EQ(int(lines.size()), before + 2);
    EXPECT_TRUE(lines[before].plainText().contains(c.texts().text(MsgTable::CurrStsStrs, 15)));
    EXPECT_TRUE(lines[before + 1].plainText().contains(c.texts().text(MsgTable::CurrStsStrs, 59)));
    // Ending with Changed is what marks the configuration as changed.
    EXPECT_TRUE(c.configFiles().set_changed);
    // The token is free again, also after an action that ends on an early return.
    {
        // No end() is called here: the destructor alone has to free the token, or the next bracket
        // would be refused.
        ActionBracket a(c, ActionId::InitNames);
    }
    ActionBracket again(c, ActionId::ClearRoutings);
    EXPECT_TRUE(bool(again));
    EXPECT_TRUE(actionStartLine(c, ActionId::ClearRoutings).startsWith(c.texts().text(MsgTable::EditorTexts, 0)));
    // A number without a start text gives an empty line.
    EXPECT_TRUE(actionStartLine(c, 8).isEmpty());
}

TEST_F(EditorWindowTest, InitialisingUnitNamesOffLineMarksTheConfigurationChanged)
{
    storeMode(1);
    auto w = demoWindow();
    Console& c = w->console();
    // The system is read on line first, so that there are units to rename, and only then taken
    // OFF-LINE, where the action button is enabled.
    ASSERT_TRUE(c.requestMode(0));
    w->tickOnce();
    ASSERT_TRUE(c.state().offLine());
    // Cleared here, so that the flag found set at the end can only come from the steps below.
    c.configFiles().set_changed = false;
    SystemPage* sys = w->editor()->systemPage();
    w->editor()->showUpperTab(EditorUpperTab::System);
    EXPECT_TRUE(sys->actionButton(3)->isEnabled());
    sys->optionBox(7)->setChecked(true); // unit names
    sys->actionButton(3)->click();
    // In an MRX-72 system the units share one fixed name; in other systems each takes its own type
    // as its name.
    for (const VxbUnit& u : c.model().vxbs.units)
        EXPECT_EQ(u.name, c.model().isMrx72System() ? QStringLiteral("MRX-72") : u.type);
    EXPECT_TRUE(c.configFiles().set_changed);
    EXPECT_TRUE(w->statusWindow()->plainText().contains(actionStartLine(c, ActionId::InitNames)));
}

// A unit name typed on the Unit page is no longer than a unit holds: 32 bytes, so 16 double-byte
// characters in CP932, never half of one.
TEST_F(EditorWindowTest, TypedUnitNamesFitWhatAUnitHolds)
{
    storeMode(1);
    auto w = demoWindow();
    Console& c = w->console();
    ASSERT_TRUE(c.requestMode(0));
    w->tickOnce();
    // Set before the typing, because the limit counts bytes in this codec and not characters.
    c.commands().setNameCodec(NameCodec(QStringLiteral("cp932")));
    w->editor()->showUpperTab(EditorUpperTab::Unit);
    auto* name = qobject_cast<QLineEdit*>(w->editor()->unitPage()->table()->cellWidget(0, 1));
    ASSERT_NE(name, nullptr);
    // As typed: the text changes, then the edit signal.
    auto type = [name](const QString& t) {
        // setText does not send textEdited, which Qt keeps for changes made by the user, so the
        // signal is sent by hand.
        name->setText(t);
        Q_EMIT name->textEdited(t);
    };
    // 20 characters of two bytes make 40 bytes; 32 bytes hold 16 of them. The cut has to show in
    // the field and in the model.
    type(QString(20, QChar(0x65E5)));
    EXPECT_EQ(name->text(), QString(16, QChar(0x65E5)));
    EXPECT_EQ(c.model().vxbs.units[0].nameT, QString(16, QChar(0x65E5)));
    // One byte per character this time: 40 are typed and 32 stay.
    type(QString(40, QLatin1Char('x')));
    EXPECT_EQ(c.model().vxbs.units[0].nameT, QString(32, QLatin1Char('x')));
}

} // namespace

namespace {

TEST_F(EditorWindowTest, StatusBarItemsDoNotOverlapInANarrowWindow)
{
    storeMode(1);
    auto w = demoWindow();
    w->resize(480, 500);
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("CVM_SHOT_DIR"))
        w->grab().save(qEnvironmentVariable("CVM_SHOT_DIR") + QStringLiteral("/narrow.png"));
    std::vector<QRect> rects;
    // The casts give the list one element type, which the loop needs. Hidden items are left out,
    // as their geometry says nothing about what is drawn.
    for (QWidget* item : {static_cast<QWidget*>(w->portLabel()), static_cast<QWidget*>(w->modeButton()),
                          static_cast<QWidget*>(w->levelMeter())})
        if (item->isVisible())
            rects.push_back(QRect(item->mapTo(w.get(), QPoint(0, 0)), item->size()));
    // Compares each pair once: three visible items give three pairs. Items that merely touch do
    // not intersect, so no gap is asked for.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " and " << j;
}

} // namespace

namespace {

// The pictures of the editor's pages in docs/ (written there with CVM_UPDATE_SCREENSHOTS set).
TEST_F(EditorWindowTest, ScreenshotsOfEachPage)
{
    storeMode(1);
    auto w = demoWindow();
    ParameterEditor* ed = w->editor();
    const SystemModel& m = w->console().model();
    w->resize(1180, 820);
    w->treeSubWindow()->resize(230, w->treeSubWindow()->height());
    w->deviceTree()->view()->expandAll();
    // Comes after the new sizes of the main window and the tree, so that the other windows are
    // arranged around them.
    w->ResizeAllForms(0);
    int slot = -1;
    const int ci = firstUnitWithCommIf(m, slot);
    ASSERT_GE(ci, 0);
    ASSERT_TRUE(w->deviceTree()->selectNode(TreeNodeRef{NodeKind::Slot, ci, slot, 255}));
    // Runs the events first, so that the page chosen just before is laid out and painted when the
    // window is grabbed. The ASSERT leaves only this lambda.
    auto save = [&](const QString& name) {
        QApplication::processEvents();
        const QPixmap shot = w->grab();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QStringLiteral(CVM_BINARY_DIR "/") + name));
        if (qEnvironmentVariableIsSet("CVM_UPDATE_SCREENSHOTS")) {
            EXPECT_TRUE(shot.save(QStringLiteral(CVM_SOURCE_DIR "/docs/") + name));
        }
    };
    ed->setSplitterPosition(430);
    ed->showUpperTab(EditorUpperTab::Appearance);
    ed->showLowerTab(EditorLowerTab::Topology);
    save(QStringLiteral("editor-appearance.png"));
    // The first picture has its own splitter position; from here on the default one applies.
    ed->setSplitterPosition(ParameterEditor::kDefaultSplitter);
    ed->showUpperTab(EditorUpperTab::System);
    save(QStringLiteral("editor-system.png"));
    ed->showUpperTab(EditorUpperTab::OpticTemp);
    const uint8_t id0 = m.vxbs.units[0].id;
    // Waits for the first unit's reading, so that the optics page has figures to show in the
    // picture.
    tickUntil(
        *w, [&] { return w->console().optics().readings()[id0].valid; }, 20000);
    save(QStringLiteral("editor-optics-topology.png"));
    ed->showUpperTab(EditorUpperTab::Unit);
    save(QStringLiteral("editor-unit.png"));
}

} // namespace
