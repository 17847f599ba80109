// The File menu against the core's file engine, offscreen, in a temporary folder: save, save as in both
// versions, new, open with the keyword selection, the recent files and the automatic backups.

#include "app/console.h"
#include "config_file/config_files.h"
#include "config_file/csv_cells.h"
#include "offline/offline_editor.h"
#include "ui/device_tree.h"
#include "ui/keyword_dialog.h"
#include "ui_test_env.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui;

namespace {

// Triggers the window's file actions with prepared answers in place of real dialogs. The fixture
// hands the window two runners: one records each file dialog and takes the next answer from a
// queue, the other passes the keyword dialog to a function the test may set; warning boxes are
// answered from the base fixture's own queue. A two-unit system is edited OFF-LINE, then saved,
// cleared or opened again. Opening only starts the change of system, so a test ticks until the
// take-over is finished before it looks at the model.
struct FileAnswer {
    QString path; // "" = cancelled
    int kind = 0; // the chosen filter: 0 version 4, 1 version 3
};

class FileMenuTest : public ::testing::Test, public test::UiFixture {
protected:
    void SetUp() override
    {
        auto o = options();
        o.fileDialogRunner = [this](bool save, const QString& filter, const QString& initial, int* kind) {
            // Records the filter the window proposes before the answer overwrites it, or -1 if no
            // place for a kind was passed.
            dialogs.push_back({save, filter, initial, kind ? *kind : -1});
            // With no answer left the dialog counts as cancelled, so an unexpected dialog does not
            // block the test.
            if (fileAnswers.empty())
                return QString();
            // A copy, not a reference: the erase on the next line removes the element.
            const FileAnswer a = fileAnswers.front();
            fileAnswers.erase(fileAnswers.begin());
            if (kind)
                *kind = a.kind;
            return a.path;
        };
        o.keywordRunner = [this](KeywordDialog& d) {
            ++keywordDialogs;
            // Unless the test sets a function, the dialog is accepted with the boxes as it was
            // built.
            return keyword ? keyword(d) : DialogResult::Ok;
        };
        w = makeWindow(o);
        w->tickOnce(); // OFF-LINE: the stored mode of a first run
        ASSERT_EQ(w->console().state().mode, 0);
    }

    // A VXB-64 with a mic input and a commentary box on its communication interface, and a VXB-16M.
    void buildSystem()
    {
        OfflineEditor& e = w->offlineEditor();
        ASSERT_EQ(e.addUnitAt(1, 1, QStringLiteral("Stage")), 1);
        ASSERT_EQ(e.setModuleAt(0, 0, 15), 1); // mic in, 4 channels
        ASSERT_EQ(e.setModuleAt(0, 8, 24), 1); // communication interface
        ASSERT_EQ(e.addBoxAt(0, 8, 0, 0, 4, true), 1);
        ASSERT_EQ(e.addUnitAt(0, 3, QStringLiteral("Booth")), 1);
        // The edits go straight to the offline editor and not through the window, so the flag is
        // set by hand.
        w->setConfigChanged(true);
    }

    // Ticks until the loaded file has been taken over as the live system.
    bool takenOver()
    {
        // Relies on the order of the PollState values: TakeOverFile and the states after it count
        // as not finished. Call it only after an open, since without one the condition may hold
        // from the start.
        return tickUntil(
            *w, [&] { return w->console().state().sysSts < PollState::TakeOverFile; }, 5000);
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QByteArray contents(const QString& p)
    {
        QFile f(p);
        // A file that cannot be opened reads as empty, so a check for its contents fails instead
        // of stopping the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList visibleRecentItems() const
    {
        QStringList out;
        // The recent-file actions are numbered from 1, not 0. Hidden ones are skipped, so the list
        // holds what the user sees, in menu order.
        for (int i = 1; i <= 10; ++i)
            if (QAction* a = w->menuAction(QStringLiteral("openRecentFile%1").arg(i)); a && a->isVisible())
                out << a->text();
        return out;
    }
    QStringList visibleBackupItems() const
    {
        QStringList out;
        for (QAction* a : w->backupMenu()->actions())
            if (a->isVisible())
                out << a->text();
        return out;
    }
    const SystemModel& model() { return w->console().model(); }

    struct Dialog {
        bool save;
        QString filter;
        QString initial;
        int kind;
    };
    std::vector<Dialog> dialogs;
    std::vector<FileAnswer> fileAnswers;
    std::function<DialogResult(KeywordDialog&)> keyword;
    int keywordDialogs = 0;
    // Declared last and so destroyed first: the runners it was given use the members above.
    std::unique_ptr<MainWindow> w;
};

TEST_F(FileMenuTest, SaveNewAndOpenAgain)
{
    buildSystem();
    const QString show = path("show.csv");

    // New with unsaved changes, answered Cancel, keeps everything.
    answers.queue = {WarningResult::Cancel};
    // The trigger returns only after the question has been answered, so the answer has to be
    // queued beforehand.
    w->menuAction(QStringLiteral("newFile"))->trigger();
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(model().vxbs.uNum(), 2);
    EXPECT_TRUE(w->configChanged());

    // Save without a file name asks for one, in version 4 by default.
    fileAnswers = {{show, 0}};
    w->menuAction(QStringLiteral("saveFile"))->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].kind, 0);
    // Qt separates the filters of a file dialog with ";;", so two parts mean two file versions.
    EXPECT_EQ(dialogs[0].filter.split(QStringLiteral(";;")).size(), 2);
    const QByteArray saved = contents(show);
    ASSERT_TRUE(saved.startsWith("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark";
    EXPECT_TRUE(saved.contains("VER,4"));
    EXPECT_TRUE(saved.contains("Stage"));
    EXPECT_FALSE(w->configChanged());
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Corvane MANAGER V2 - ") + show);
    EXPECT_EQ(visibleRecentItems(), QStringList{QStringLiteral("&1 ") + show});

    // New: nothing unsaved, so nothing is asked; the units go and the file name with them.
    const size_t boxesBefore = answers.shown.size();
    w->menuAction(QStringLiteral("newFile"))->trigger();
    EXPECT_EQ(answers.shown.size(), boxesBefore);
    EXPECT_EQ(model().vxbs.uNum(), 0);
    EXPECT_EQ(w->deviceTree()->view()->model()->rowCount(), 0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Corvane MANAGER V2"));

    // Open through the recent-file item: the keyword selection offers the file's sections, all but the
    // names checked.
    uint16_t offered = 0;
    // Runs inside the trigger below. Box number n stands for bit n of the section mask: boxes 0
    // and 2 checked give 1 + 4 = 5.
    keyword = [&](KeywordDialog& d) {
        for (int bit = 0; bit < KeywordDialog::kSections; ++bit)
            if (d.sectionBox(bit)->isChecked())
                offered = uint16_t(offered | (1u << bit));
        EXPECT_TRUE(d.sectionBox(0)->isEnabled());
        EXPECT_FALSE(d.sectionBox(12)->isChecked()) << "NRN is not checked by default";
        EXPECT_EQ(d.windowTitle(), QStringLiteral(" Corvane MANAGER V2 - Keyword"));
        return DialogResult::Ok;
    };
    w->menuAction(QStringLiteral("openRecentFile1"))->trigger();
    EXPECT_EQ(keywordDialogs, 1);
    EXPECT_TRUE(offered & Section::CFG);
    // The open action has returned by now, but the units appear only once the ticks have carried
    // out the take-over.
    ASSERT_TRUE(takenOver());
    ASSERT_EQ(model().vxbs.uNum(), 2);
    EXPECT_EQ(model().vxbs.units[0].name, QStringLiteral("Stage"));
    EXPECT_EQ(model().vxbs.units[0].bNum(), 1u);
    // An id, not an index: the second unit, at index 1, has id 2.
    EXPECT_EQ(model().vxbs.units[1].id, 2);
    EXPECT_EQ(w->deviceTree()->view()->model()->rowCount(), 2);
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Corvane MANAGER V2 - ") + show);
    EXPECT_FALSE(w->configChanged());

    // The same, unchanged file again: nothing happens.
    fileAnswers = {{show, 0}};
    w->menuAction(QStringLiteral("openFile"))->trigger();
    // The count still stands at 1 from the first open, so the keyword selection did not appear
    // again.
    EXPECT_EQ(keywordDialogs, 1);
}

TEST_F(FileMenuTest, SaveAsVersionThreeThenPlainSaveKeepsIt)
{
    buildSystem();
    const QString v3 = path("v3.csv");
    fileAnswers = {{v3, 1}};
    w->menuAction(QStringLiteral("saveFileAs"))->trigger();
    EXPECT_TRUE(contents(v3).contains("VER,3"));
    // The line break in front limits the search to a section name at the start of a line.
    EXPECT_FALSE(contents(v3).contains("\nGPN"));

    // Save-as starts with the current name and version next time; a plain save keeps version 3.
    ASSERT_TRUE(QFile::remove(v3));
    w->setConfigChanged(true);
    w->menuAction(QStringLiteral("saveFile"))->trigger();
    EXPECT_EQ(dialogs.size(), 1u) << "a file name exists: no dialog";
    EXPECT_TRUE(contents(v3).contains("VER,3"));
    // Cancelled on purpose: this dialog is opened only to see which name and version it proposes.
    fileAnswers = {{QString(), 0}};
    w->menuAction(QStringLiteral("saveFileAs"))->trigger();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].initial, v3);
    EXPECT_EQ(dialogs[1].kind, 1);
}

TEST_F(FileMenuTest, OpeningTakesABackupThatTheBackupMenuLoadsAgain)
{
    buildSystem();
    const QString first = path("first.csv");
    fileAnswers = {{first, 0}};
    w->saveFileAs();
    EXPECT_TRUE(visibleBackupItems().isEmpty());

    // A smaller system in a second file, opened over the first: the state it replaces is backed up.
    ASSERT_EQ(w->offlineEditor().removeUnitAt(2), 1);
    const QString second = path("second.csv");
    fileAnswers = {{second, 0}};
    w->saveFileAs();
    fileAnswers = {{first, 0}};
    w->openFile();
    ASSERT_TRUE(takenOver());
    // Two units again show that the first file is live and not the second.
    EXPECT_EQ(model().vxbs.uNum(), 2);
    const QStringList backups = visibleBackupItems();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].startsWith(QStringLiteral("&1 backup"))) << backups[0].toStdString();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("data/csv"))).entryList({QStringLiteral("backup*.csv")}).size(), 1);
    // The newest comes first: opening the first file moved it ahead of the second, which was saved
    // after it.
    EXPECT_EQ(visibleRecentItems(), (QStringList{QStringLiteral("&1 ") + first, QStringLiteral("&2 ") + second}));

    // The backup holds the one-unit system; loaded, it leaves the console without a current file.
    w->backupMenu()->actions()[0]->trigger();
    ASSERT_TRUE(takenOver());
    EXPECT_EQ(model().vxbs.uNum(), 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Corvane MANAGER V2"));
    EXPECT_EQ(visibleRecentItems().size(), 2) << "a backup never becomes a recent file";
}

TEST_F(FileMenuTest, CancelledOrRefusedOpensChangeNothing)
{
    buildSystem();
    const QString show = path("show.csv");
    fileAnswers = {{show, 0}};
    w->saveFileAs();
    ASSERT_EQ(w->offlineEditor().removeUnitAt(2), 1);
    // Cleared so that the removal does not count as unsaved and no warning box comes before the
    // open. The file still holds two units and the model one, so a load that should not happen
    // would show in the count.
    w->setConfigChanged(false);
    ASSERT_EQ(model().vxbs.uNum(), 1);

    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const QString gone = path("gone.csv");
    const Case cases[] = {
        {"file dialog cancelled",
         [&] {
             fileAnswers = {{QString(), 0}};
         }},
        {"keyword selection cancelled",
         [&] {
             fileAnswers = {{path("other.csv"), 0}};
             // A copy under another name, because opening the current, unchanged file again does
             // nothing and would not reach the keyword selection.
             QFile::copy(show, path("other.csv"));
             keyword = [](KeywordDialog& d) {
                 d.pressCancel();
                 return d.answer();
             };
         }},
        {"file no longer there",
         [&] {
             fileAnswers = {{gone, 0}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        w->openFile();
        // The condition is never true, so the window is ticked for the whole time and a take-over
        // started by mistake would have a chance to show.
        tickUntil(
            *w, [] { return false; }, 300);
        EXPECT_EQ(model().vxbs.uNum(), 1);
        EXPECT_EQ(w->windowTitle(), QStringLiteral(" Corvane MANAGER V2 - ") + show);
    }
}

TEST_F(FileMenuTest, ARecentFileThatWasDeletedIsRemovedOnYes)
{
    buildSystem();
    const QString a = path("a.csv"), b = path("b.csv");
    // The answers are used in order: a.csv is saved first and b.csv second, which makes a.csv the
    // second recent file.
    fileAnswers = {{a, 0}, {b, 0}};
    w->saveFileAs();
    w->saveFileAs();
    ASSERT_EQ(visibleRecentItems().size(), 2);
    ASSERT_TRUE(QFile::remove(a));
    answers.queue = {WarningResult::Yes};
    w->menuAction(QStringLiteral("openRecentFile2"))->trigger();
    // The file that is left moves up and takes number 1.
    EXPECT_EQ(visibleRecentItems(), QStringList{QStringLiteral("&1 ") + b});
}

TEST_F(FileMenuTest, OpenIsNotOfferedInMonitorMode)
{
    w->modeAction(1)->trigger();
    EXPECT_FALSE(w->menuAction(QStringLiteral("openFile"))->isEnabled());
    EXPECT_FALSE(w->backupMenu()->isEnabled());
    // Back to OFF-LINE, to show that the menu item is switched off by the mode and not for good.
    w->modeAction(0)->trigger();
    EXPECT_TRUE(w->menuAction(QStringLiteral("openFile"))->isEnabled());
}

TEST(KeywordDialogTest, BoxesFollowTheFileAndTheKeptSelection)
{
    // This test has no fixture, and Qt needs an application object before the first widget is
    // made.
    test::uiApp();
    MessageTables texts;
    const uint16_t present = Section::CFG | Section::ART | Section::MIC;
    {
        // A kept selection: "Keep this setting" is fixed until the selection changes.
        KeywordDialog d(texts, present, Section::CFG | Section::ART, true, false);
        EXPECT_FALSE(d.sectionBox(1)->isEnabled()) << "CLK is not in the file";
        EXPECT_FALSE(d.sectionBox(1)->isChecked());
        EXPECT_FALSE(d.namesOnlyButton()->isEnabled()) << "no NRN section";
        EXPECT_TRUE(d.keep());
        EXPECT_FALSE(d.keepBox()->isEnabled());
        // Box 4 is the MIC section: ticking it adds that bit to the kept selection and, as a
        // change, releases the keep box.
        d.sectionBox(4)->setChecked(true);
        EXPECT_TRUE(d.keepBox()->isEnabled());
        EXPECT_EQ(d.selection(), Section::CFG | Section::ART | Section::MIC);
    }
    {
        // The same file with an NRN section added, which is what enables the names-only button.
        // The cast is needed because the | of two 16-bit values gives an int.
        KeywordDialog d(texts, uint16_t(present | Section::NRN), Section::CFG, false, true);
        EXPECT_TRUE(d.namesOnlyButton()->isEnabled());
        d.pressNamesOnly();
        // Loading only the names is reported as Yes, which sets it apart from the Ok of a normal
        // selection.
        EXPECT_EQ(d.answer(), DialogResult::Yes);
    }
}

} // namespace
