// The main window: start-up, modes, closing, the status window and the error dialog.

#include "app/console.h"
#include "base/message_loader.h"
#include "model/const_data.h"
#include "monitor/error_reporter.h"
#include "monitor/meters.h"
#include "monitor/polling_cycle.h"
#include "ui/device_tree.h"
#include "ui/error_dialog.h"
#include "ui/level_meter.h"
#include "ui/settings_store.h"
#include "ui/status_window.h"
#include "ui_test_env.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui;

namespace {

// Exercises the main window from start-up to closing: stored settings, modes, menus, the status
// log, saving and error dialogs. Each test builds its window from options(), usually ticks once so
// that the start mode takes effect, then acts through menu actions or the console and checks both
// sides. Warnings never wait for a person: the fixture takes replies from answers.queue and
// records what was asked in answers.shown. Settings live in one file per fixture, which is how a
// test prepares a start or checks what a close has written.
class MainWindowTest : public ::testing::Test, public test::UiFixture {
protected:
    // Call this before makeWindow, which reads the settings. The local QSettings object writes the
    // file when it goes out of scope at the end of the function.
    void storeSetting(const QString& key, const QVariant& v)
    {
        QSettings s(settingsPath(), QSettings::IniFormat);
        s.setValue(key, v);
    }
};

TEST_F(MainWindowTest, StartsInTheStoredModeWithTheMenusAndStatusBar)
{
    storeSetting(QStringLiteral("InitValue/mode"), 0);
    auto w = makeWindow(options());
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Corvane MANAGER V2"));
    // Making the window does not apply the stored mode. The console stays in mode 3 until
    // tickOnce, so a test that needs a real mode must tick first.
    EXPECT_EQ(w->console().state().mode, 3); // no mode until the first tick
    w->tickOnce();
    EXPECT_EQ(w->console().state().mode, 0);
    EXPECT_EQ(w->portLabel()->text(), QStringLiteral("----"));
    EXPECT_EQ(w->modeButton()->text(), QStringLiteral("OFF-LINE"));
    // Every entry is there, with its shortcut; the ones without their function yet are disabled.
    struct Entry {
        const char* name;
        QKeySequence key;
        bool enabled;
    };
    // The enabled column holds for OFF-LINE after a first tick with no other settings stored;
    // other modes or preferences may give different values.
    const Entry entries[] = {
        {"newFile", QKeySequence(QStringLiteral("Ctrl+N")), true},
        {"openFile", QKeySequence(QStringLiteral("Ctrl+O")), true},
        {"saveFile", QKeySequence(QStringLiteral("Ctrl+S")), true},
        {"saveLogFile", QKeySequence(QStringLiteral("Ctrl+L")), true},
        {"exitConsole", QKeySequence(QStringLiteral("Alt+F4")), true},
        {"showRoutingList", QKeySequence(QStringLiteral("Ctrl+R")), true},
        {"showGroupMonitor", QKeySequence(QStringLiteral("Ctrl+G")), true},
        {"showPreferences", QKeySequence(QStringLiteral("Ctrl+P")), true},
        {"showHaControl", QKeySequence(QStringLiteral("Ctrl+H")), false},
        {"showStatusLog", QKeySequence(QStringLiteral("Ctrl+M")), true},
        {"resetWindowSizes", QKeySequence(QStringLiteral("Ctrl+W")), false},
        {"editConfiguration", QKeySequence(QStringLiteral("Ctrl+K")), true},
        {"updateFirmware", QKeySequence(QStringLiteral("Ctrl+U")), false},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        QAction* a = w->menuAction(QString::fromLatin1(e.name));
        // Stops the test at an unknown name, since the next lines dereference the action.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->shortcut(), e.key);
        EXPECT_EQ(a->isEnabled(), e.enabled);
    }
    EXPECT_EQ(w->menuAction(QStringLiteral("saveFile"))->text(), QStringLiteral("Save(&S)"));
    EXPECT_TRUE(w->menuAction(QStringLiteral("detectClipping"))->isChecked());
    EXPECT_TRUE(w->menuAction(QStringLiteral("copyCrosspointGain"))->isChecked());
    EXPECT_FALSE(w->menuAction(QStringLiteral("showE2Mask"))->isChecked());
    // OFF-LINE: the unit switches are disabled, and the firmware entries are hidden without the preference.
    EXPECT_FALSE(w->menuAction(QStringLiteral("detectClipping"))->isEnabled());
    EXPECT_FALSE(w->menuAction(QStringLiteral("updateFirmware"))->isVisible());
    // A normal start must not raise any warning.
    EXPECT_TRUE(answers.shown.empty());
}

TEST_F(MainWindowTest, AFileArgumentStartsOffLine)
{
    // The stored mode is MONITOR on purpose: only the file argument can explain the OFF-LINE
    // result below.
    storeSetting(QStringLiteral("InitValue/mode"), 1);
    auto o = options();
    o.file = dir.filePath(QStringLiteral("show.csv"));
    auto w = makeWindow(o);
    // The path is known before the first tick. The file itself was never created, so this checks
    // only that the argument was passed on.
    EXPECT_EQ(w->console().polling().startFile(), o.file);
    w->tickOnce();
    EXPECT_EQ(w->console().state().mode, 0);
}

TEST_F(MainWindowTest, MissingResourceFolderShowsTheFixedMessageAndEndsWithoutSavingSettings)
{
    auto o = options();
    o.resourceFolder = dir.filePath(QStringLiteral("nowhere"));
    auto w = makeWindow(o);
    // The warning appears while the window is being made, before any tick.
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].text, MessageLoader::noResourceMessage());
    EXPECT_EQ(answers.shown[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(answers.shown[0].title, QStringLiteral(" Corvane MANAGER V2 - Warning !"));
    EXPECT_TRUE(w->appEnd());
    // appEnd is already set here, so this tick must not bring the window up.
    w->tickOnce();
    EXPECT_FALSE(w->isVisible());
    // The settings file did not exist before, so its absence proves that this way of ending skips
    // the save.
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

TEST_F(MainWindowTest, AStoredCultureThatIsNotAvailableFallsBackToEnglish)
{
    storeSetting(QStringLiteral("Culture/name"), QStringLiteral("fr-FR"));
    auto w = makeWindow(options());
    EXPECT_EQ(w->culture(), QStringLiteral("en-US"));
    EXPECT_EQ(w->menuAction(QStringLiteral("openFile"))->text(), QStringLiteral("Open(&O)..."));
    bool englishOffered = false;
    for (QAction* a : w->languageMenu()->actions())
        if (a->text() == QStringLiteral("en-US")) {
            // Guards the loop: without the flag, a menu lacking en-US would pass because the
            // checks inside would never run.
            englishOffered = true;
            EXPECT_TRUE(a->isChecked());
            // The language in use is ticked and disabled, so it cannot be chosen a second time.
            EXPECT_FALSE(a->isEnabled());
        }
    EXPECT_TRUE(englishOffered);
}

TEST_F(MainWindowTest, ModesChangeThroughTheDropDownAndItsShortcuts)
{
    auto w = makeWindow(options());
    w->tickOnce(); // OFF-LINE
    ASSERT_EQ(w->console().state().mode, 0);
    w->modeAction(1)->trigger();
    EXPECT_EQ(w->console().state().mode, 1);
    EXPECT_EQ(w->modeButton()->text(), QStringLiteral("MONITOR"));
    EXPECT_TRUE(w->levelMeter()->isVisible());

    // The shortcuts belong to the window, so they work while the drop-down is closed.
    QAction* offLine = w->modeAction(0);
    EXPECT_EQ(offLine->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    EXPECT_EQ(offLine->shortcutContext(), Qt::ApplicationShortcut);
    // Qt shortcuts work only for actions attached to a widget. Were the action only in the
    // drop-down, its shortcut would depend on that menu, so it has to be among the window's own
    // actions too.
    EXPECT_TRUE(w->actions().contains(offLine));
    offLine->trigger();
    EXPECT_EQ(w->console().state().mode, 0);
    EXPECT_EQ(w->modeButton()->text(), QStringLiteral("OFF-LINE"));
    EXPECT_FALSE(w->levelMeter()->isVisible());
    EXPECT_EQ(w->modeAction(2)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
}

TEST_F(MainWindowTest, TheStatusBarMeterAndTheWindowFollowTheChangeFeed)
{
    auto w = makeWindow(options());
    w->tickOnce(); // OFF-LINE
    // The window starts OFF-LINE, where the level meter is hidden, so the test goes to MONITOR
    // first.
    w->modeAction(1)->trigger();
    ASSERT_TRUE(w->isVisible());
    // The chosen channel's meter: caption and dots from the console's meter, at each ChannelMeter change.
    w->console().model().vxbs.Add(QStringLiteral("VXB-16"), 0)->InitUnitConfig(0, ModType::MicIn, 4);
    // The unit was added by hand, so the index by unit id has to be rebuilt before the meter can
    // look the unit up.
    w->console().model().RebuildIdxOfUid();
    // Unit, slot and channel count from 0 while the caption counts from 1 or A, so 0, 0, 2 reads
    // Unit1, SlotA, CH3. The last argument selects the channel, and false clears the choice again.
    w->console().meters().LvlMeterChSelect(0, 0, 2, true);
    EXPECT_EQ(w->levelMeter()->caption(), QStringLiteral("Unit1: SlotA: CH3"));
    EXPECT_EQ(w->levelMeter()->litDots(), 0);
    w->console().meters().LvlMeterChSelect(0, 0, 2, false);
    EXPECT_EQ(w->levelMeter()->caption(), QStringLiteral("CH: Not selected"));

    // The console cannot work with the system: the polling stops and the window closes.
    w->console().feed().publish(ChangeKind::CannotContinue);
    // The window is already hidden when publish returns; neither a tick nor event processing is
    // needed.
    EXPECT_FALSE(w->isVisible());
}

TEST_F(MainWindowTest, ClosingWithUnsavedChanges)
{
    // The save asks for a name: first one in a folder that does not exist (the save fails), then a good one.
    std::vector<QString> names{dir.filePath(QStringLiteral("missing/unsaved.csv")),
                               dir.filePath(QStringLiteral("saved.csv"))};
    auto o = options();
    // Each request takes one name off the front, so names.size() tells how often the dialog was
    // opened. When the list is empty the function answers like a cancelled dialog.
    o.fileDialogRunner = [&](bool save, const QString&, const QString&, int*) {
        EXPECT_TRUE(save);
        if (names.empty())
            return QString();
        const QString n = names.front();
        names.erase(names.begin());
        return n;
    };
    auto w = makeWindow(o);
    w->tickOnce();
    // Marks the configuration as changed without editing anything, which is what makes close()
    // ask.
    w->setConfigChanged(true);

    // Cancel keeps everything.
    answers.queue = {WarningResult::Cancel};
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->configChanged());
    // Both names are left, so Cancel did not get as far as the file dialog.
    EXPECT_EQ(names.size(), 2u);
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // A refused close must not write the settings either.
    EXPECT_FALSE(QFile::exists(settingsPath()));

    // Yes with a failing save stays open, after the save's own warning.
    answers.queue = {WarningResult::Yes, WarningResult::Ok};
    w->close();
    EXPECT_TRUE(w->isVisible());
    // The name in the missing folder has been used up, leaving the good one for the last attempt.
    EXPECT_EQ(names.size(), 1u);
    // The mark has to survive a failed save, otherwise the next close would drop the changes
    // without asking.
    EXPECT_TRUE(w->configChanged());
    // One question from the cancelled close, then a second question and the save's own warning: 1
    // + 2 = 3.
    EXPECT_EQ(answers.shown.size(), 3u);

    // Yes with a save that works closes and writes the settings.
    answers.queue = {WarningResult::Yes};
    w->close();
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("saved.csv"))));
    EXPECT_FALSE(w->isVisible());
    // Only the close that succeeds writes the settings; the same check was false after Cancel.
    EXPECT_TRUE(QFile::exists(settingsPath()));
}

TEST_F(MainWindowTest, SettingsAreWrittenAtTheEndAndReadAtTheNextStart)
{
    {
        // The block destroys the first window before the file is read and a second window starts,
        // as between two real runs.
        auto w = makeWindow(options());
        w->tickOnce();
        // Triggering toggles a checkable entry, so the result depends on the defaults: autoBackup
        // starts on and ends as False, haControlFromOutputs starts off and ends as True.
        w->menuAction(QStringLiteral("autoBackup"))->trigger();           // off
        w->menuAction(QStringLiteral("haControlFromOutputs"))->trigger(); // on
        // 41 is an arbitrary value that a fresh start would hardly produce, so finding it in the
        // second window shows that it came from the file.
        w->console().model().AutoAssignNo = 41;
        w->close();
        ASSERT_FALSE(w->isVisible());
    }
    QSettings s(settingsPath(), QSettings::IniFormat);
    // Switches are stored as the words True and False, not as numbers, so the comparison is with
    // text.
    EXPECT_EQ(s.value(QStringLiteral("InitValue/autobkup")).toString(), QStringLiteral("False"));
    EXPECT_EQ(s.value(QStringLiteral("InitValue/mic_rmt")).toString(), QStringLiteral("True"));
    EXPECT_EQ(s.value(QStringLiteral("InitValue/aaNo")).toInt(), 41);
    EXPECT_EQ(s.value(QStringLiteral("InitValue/mode")).toInt(), 0);
    EXPECT_EQ(s.value(QStringLiteral("Culture/name")).toString(), QStringLiteral("en-US"));

    auto w2 = makeWindow(options());
    EXPECT_FALSE(w2->menuAction(QStringLiteral("autoBackup"))->isChecked());
    EXPECT_TRUE(w2->menuAction(QStringLiteral("haControlFromOutputs"))->isChecked());
    EXPECT_EQ(w2->console().model().AutoAssignNo, 41);
}

TEST_F(MainWindowTest, ClosingTheStatusWindowCollapsesItAndTheMenuBringsItBack)
{
    auto w = makeWindow(options());
    w->tickOnce();
    QMdiSubWindow* sub = w->statusSubWindow();
    // Taken before closing, because the menu entry must restore this very height and not some
    // default.
    const int before = sub->height();
    ASSERT_GT(before, 0);
    sub->close();
    // Lets the events queued by close() run, so that the size is settled before it is checked.
    QApplication::processEvents();
    EXPECT_TRUE(sub->isVisible());
    // Collapsed means height 0 while still visible. Code that asks isVisible() alone cannot tell a
    // collapsed status window from an open one.
    EXPECT_EQ(sub->height(), 0);
    w->menuAction(QStringLiteral("showStatusLog"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(sub->height(), before);
    // The device tree cannot be closed at all.
    w->treeSubWindow()->close();
    EXPECT_TRUE(w->treeSubWindow()->isVisible());
}

TEST_F(MainWindowTest, StatusLinesAppearInTheirColours)
{
    auto w = makeWindow(options());
    w->console().ui().AddStatusComment(QStringLiteral("first"), 17, QStringLiteral("OrangeRed"));
    w->console().ui().AddStatusComment(QStringLiteral("second"), 17, QStringLiteral("Lightgreen"));
    const QString text = w->statusWindow()->plainText();
    EXPECT_TRUE(text.contains(QStringLiteral("first")));
    EXPECT_TRUE(text.contains(QStringLiteral("second")));
    // Lines are appended, so the older one comes first in the text.
    EXPECT_LT(text.indexOf(QStringLiteral("first")), text.indexOf(QStringLiteral("second")));
    EXPECT_TRUE(text.contains(QLatin1Char('\n')));

    QString path = dir.filePath(QStringLiteral("log.rtf"));
    ASSERT_TRUE(w->saveLogTo(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    // In the file this is an opening brace followed by \rtf1, the start of every RTF document. The
    // colour table checked below is what carries the line colours into the saved log.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("first"));
    EXPECT_TRUE(rtf.contains("\\colortbl"));
}

TEST(StatusColours, EveryLogColourIsReadableOnTheBackground)
{
    // The list mixes light and dark names, two spellings of one colour and a name that is no
    // colour at all; even that one must come out readable.
    for (const char* name : {"WhiteSmoke", "Whitesmoke", "Yellow", "OrangeRed", "Lightgreen", "SkyBlue", "LimeGreen",
                             "Crimson", "Red", "Firebrick", "MidnightBlue", "no such colour", ""}) {
        SCOPED_TRACE(name);
        const QColor c = readableColour(QString::fromLatin1(name));
        // 4.5 to 1 is the contrast that WCAG asks for normal text.
        EXPECT_GE(contrastRatio(c, kStatusBackground), 4.5);
        // White turns the problem round: yellow is fine on the log's background but nearly
        // vanishes on white, so here the light colours are the ones that must change.
        EXPECT_GE(contrastRatio(readableColour(QString::fromLatin1(name), Qt::white), Qt::white), 4.5);
    }
    // Light colours stay as they are; dark ones keep their hue.
    EXPECT_EQ(readableColour(QStringLiteral("Yellow")), QColor(Qt::yellow));
    // Crimson is mostly red. Making it readable may change its brightness, but red must remain the
    // strongest part, or the line would lose its meaning by colour.
    const QColor crimson = readableColour(QStringLiteral("Crimson"));
    EXPECT_GT(crimson.red(), crimson.green());
    EXPECT_GT(crimson.red(), crimson.blue());
}

TEST_F(MainWindowTest, ErrorDialogsOpenOncePerTagAndReportTheirClosing)
{
    auto w = makeWindow(options());
    ErrorReporter& r = w->console().errors();
    r.ShowErrorDialog(QStringLiteral("The link failed"), QStringLiteral("Unit 1"), QStringLiteral("S3"));
    r.ShowErrorDialog(QStringLiteral("The link failed"), QStringLiteral("Unit 1"), QStringLiteral("S3"));
    // The tag identifies a dialog: the second call with S3 finds one open and adds nothing, so the
    // list has one entry.
    ASSERT_EQ(w->uiPort().openDialogTags(), QStringList{QStringLiteral("S3")});
    ErrorDialog* d = w->uiPort().errorDialog(QStringLiteral("S3"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->width(), ErrorDialog::kWidth);
    EXPECT_EQ(d->windowTitle(), QStringLiteral(" Corvane MANAGER V2 - Error !"));
    // The message, a blank line and the detail make at least three lines; wrapping can only add to
    // that.
    EXPECT_GE(d->labelLines(), 3);
    EXPECT_FALSE(d->optionButton()->isVisible());
    EXPECT_TRUE(d->label()->text().contains(QStringLiteral("The link failed\n\nUnit 1")));
    d->okButton()->click();
    // Events are processed before the checks so that the dialog's closing has reached both the
    // reporter and the list of open tags.
    QApplication::processEvents();
    EXPECT_FALSE(r.isDialogOpen(QStringLiteral("S3")));
    EXPECT_TRUE(w->uiPort().openDialogTags().isEmpty());

    // A clip warning is a warning with its option button.
    r.ShowErrorDialog(QStringLiteral("Clip"), QStringLiteral("Unit 1"), QStringLiteral("W00-0-1-"));
    ErrorDialog* clip = w->uiPort().errorDialog(QStringLiteral("W00-0-1-"));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->windowTitle(), QStringLiteral(" Corvane MANAGER V2 - Warning !"));
    EXPECT_TRUE(clip->optionButton()->isVisible());
    // Closed by the window itself instead of its OK button; this way too the tag must be released,
    // or the same warning could not open again.
    clip->close();
    QApplication::processEvents();
    EXPECT_FALSE(r.isDialogOpen(QStringLiteral("W00-0-1-")));
}

TEST_F(MainWindowTest, ABlockingErrorDialogStopsPollingUntilItIsClosed)
{
    auto w = makeWindow(options());
    ErrorReporter& r = w->console().errors();
    bool stoppedWhileOpen = false;
    // The hook has to be set before ShowErrorDialog. That call returns only after this modal
    // dialog is closed, so the click on OK must come from inside the hook.
    w->uiPort().setDialogShownHook([&](ErrorDialog& d) {
        // Read before the click, while the dialog is still open. Either flag counts, the one in
        // the console's state or the reporter's own.
        stoppedWhileOpen = w->console().state().errorDialogBlocks || r.errorDialogBlocks();
        EXPECT_TRUE(d.isModal());
        d.okButton()->click();
    });
    r.ShowErrorDialog(QStringLiteral("Unit lost"), QStringLiteral("Unit 1"), QStringLiteral("E7-"));
    EXPECT_TRUE(stoppedWhileOpen);
    // No events are processed in between: by the time ShowErrorDialog returns, the block is lifted
    // and the tag is free.
    EXPECT_FALSE(r.errorDialogBlocks());
    EXPECT_FALSE(r.isDialogOpen(QStringLiteral("E7-")));
}

} // namespace
