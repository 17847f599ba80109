// The version window on the in-process simulated system, and the update check without a server.

#include "app/console.h"
#include "base/change_feed.h"
#include "ui/version_dialog.h"
#include "ui_test_env.h"
#include "update/version_info.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui;

namespace {

// Opens the version window on a main window started either with the demo system or OFF-LINE, and
// follows its details grid through opening, saving, hiding and refilling. Tests call start()
// first, since it creates the window whose console and UI port the dialog works on. Expected cells
// and file contents are computed from the same console model, and message boxes end up in the
// fixture's answers, where the update check is read from.
class VersionDialogTest : public ::testing::Test, public test::UiFixture {
protected:
    void start(int mode)
    {
        {
            // The mode has to be in the settings file before the main window is built on it; the
            // inner scope flushes it there.
            QSettings s(settingsPath(), QSettings::IniFormat);
            s.setValue(QStringLiteral("InitValue/mode"), mode);
        }
        auto o = options();
        // The demo starts on-line; OFF-LINE is a console without a system.
        o.demo = mode != 0;
        w = makeWindow(o);
        // The demo is ticked until its read is complete, for 60 seconds at most. OFF-LINE there is
        // nothing to wait for and one tick is enough.
        if (mode != 0) {
            ASSERT_TRUE(tickUntil(
                *w, [&] { return w->console().steady(); }, 60000))
                << "the demo system was not read";
        }
        else
            w->tickOnce();
    }
    // As a member of the derived class the window is destroyed before the base's dir and answers.
    // It needs that order, because its message box runner points into answers.
    std::unique_ptr<MainWindow> w;
};

TEST_F(VersionDialogTest, DetailsOfEveryUnitSavedTwiceAndHiddenByANewRead)
{
    start(1);
    VersionDialog d(w->console(), w->uiPort());
    EXPECT_EQ(d.height(), VersionDialog::kHeightWithoutDetails);
    EXPECT_EQ(d.versionLabel()->text(), QStringLiteral("Ver.2.4.6"));
    ASSERT_TRUE(d.detailsButton()->isEnabled());
    EXPECT_FALSE(d.detailsShown());

    d.toggleDetails();
    ASSERT_TRUE(d.detailsShown());
    EXPECT_FALSE(d.saveButton()->isHidden());
    const QVector<VersionRow> rows = versionRows(w->console().model());
    ASSERT_GT(rows.size(), 0);
    ASSERT_EQ(d.grid()->rowCount(), rows.size());
    ASSERT_EQ(d.grid()->columnCount(), 32);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = versionGridCells(rows[r]);
        for (int c = 0; c < 32; ++c)
            EXPECT_EQ(d.grid()->item(r, c)->text(), cells[c]) << r << "," << c;
    }
    // 16 px for each row and 51 px besides: 10 rows make 211. The dialog must then grow past the
    // grid's lower edge.
    EXPECT_EQ(d.grid()->height(), 16 * int(rows.size()) + 51);
    EXPECT_GT(d.height(), d.grid()->geometry().bottom());

    const QString path = dir.filePath(QStringLiteral("versions.csv"));
    ASSERT_TRUE(d.saveVersionsTo(path));
    // The second save to the same path appends, so the file must hold the block twice rather than
    // once.
    ASSERT_TRUE(d.saveVersionsTo(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray block = versionsCsv(w->console().model()).toUtf8();
    EXPECT_EQ(f.readAll(), block + block);

    // Toggling hides the grid again; a new read of the system hides it and makes it stale.
    d.toggleDetails();
    EXPECT_FALSE(d.detailsShown());
    // Opened again so that the Units change has something to hide.
    d.toggleDetails();
    w->console().feed().publish(ChangeKind::Units);
    EXPECT_FALSE(d.detailsShown());
    EXPECT_TRUE(d.saveButton()->isHidden());
    EXPECT_EQ(d.height(), VersionDialog::kHeightWithoutDetails);
    // A marker in the old grid. If the next opening merely showed the grid again without refilling
    // it, the marker would still be there.
    d.grid()->item(0, 0)->setText(QStringLiteral("stale"));
    // The button is checked after a poll state change, and the toggle that follows must bring back
    // the first row's real title.
    w->console().feed().publish(ChangeKind::PollState);
    ASSERT_TRUE(d.detailsButton()->isEnabled());
    d.toggleDetails();
    EXPECT_EQ(d.grid()->item(0, 0)->text(), rows[0].title);
}

TEST_F(VersionDialogTest, OffLineTheDetailsStayClosed)
{
    start(0);
    ASSERT_EQ(w->console().state().mode, 0);
    VersionDialog d(w->console(), w->uiPort());
    EXPECT_FALSE(d.detailsButton()->isEnabled());
    // Called directly, past the disabled button, so toggleDetails itself has to refuse.
    d.toggleDetails();
    EXPECT_FALSE(d.detailsShown());
}

TEST_F(VersionDialogTest, TheUpdateCheckWithoutAServerSaysHowToSetOne)
{
    start(0);
    // Drops boxes recorded during the start, so that the count of one belongs to the update check
    // alone.
    answers.shown.clear();
    w->checkForUpdates();
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_TRUE(answers.shown[0].text.contains(QStringLiteral("--server")));
    EXPECT_TRUE(answers.shown[0].text.contains(QStringLiteral("Update/server")));

    {
        // Written while the window is already open: the second check must pick up the new server
        // without a restart.
        QSettings s(settingsPath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Update/server"), QStringLiteral("http://downloads.example.com"));
    }
    answers.shown.clear();
    w->checkForUpdates();
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_TRUE(answers.shown[0].text.contains(QStringLiteral("plain HTTP")));
}

} // namespace
