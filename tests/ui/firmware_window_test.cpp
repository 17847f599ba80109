// The firmware update window on the in-process simulated system: a whole update through the window's
// buttons, and updates cancelled before anything was sent.

#include "app/console.h"
#include "firmware/firmware_update.h"
#include "sim/demo_link.h"
#include "support/s_records.h"
#include "ui/firmware_window.h"
#include "ui/status_window.h"
#include "ui_test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui;

namespace {

using test::sRecordImage;

// Runs the firmware update window against the in-process demo system, pressing its real buttons
// while ticks move the console and the update forward. SetUp has an order to keep: settings first,
// then the window, then the simulated timing, then a wait for a steady console, because the
// program file is named after the system type read by then. The tests compare three views of one
// update: the window, the FirmwareUpdate behind it and the console's log and state. The file
// dialog is replaced by a function that returns chosenFile and notes each request in filters, so
// chosenFile must be set before Start is clicked.
class FirmwareWindowTest : public ::testing::Test, public test::UiFixture {
protected:
    void SetUp() override
    {
        {
            // The inner block matters: QSettings writes its file when it is destroyed, so both
            // values are on disk before makeWindow reads them.
            QSettings s(settingsPath(), QSettings::IniFormat);
            s.setValue(QStringLiteral("InitValue/mode"), 1);
            s.setValue(QStringLiteral("InitValue/frmupdate"), QStringLiteral("True"));
        }
        auto o = options();
        o.demo = true;
        // An empty chosenFile acts as a cancelled dialog. The function captures the fixture, not a
        // copy of the name, so a test can set the name after the window exists.
        o.fileDialogRunner = [this](bool, const QString& filter, const QString&, int*) {
            filters << filter;
            return chosenFile;
        };
        // The window ticks ten times a second and the simulated units report quickly, so that a whole
        // update takes seconds.
        o.firmware.tickMs = 100;
        o.firmware.sendIntervalMs = 5;
        // The limits count ticks, so they scale with tickMs: at 100 ms, 30 ticks are 3 seconds and
        // 50 ticks are 5 seconds.
        o.firmware.stallTicks = 30;
        o.firmware.pointStallTicks = 30;
        o.firmware.answerTimeoutTicks = 50;
        w = makeWindow(o);
        ASSERT_NE(w->demoLink(), nullptr);
        w->demoLink()->system().setUpdateTiming({150, 100, 200, 100});
        ASSERT_TRUE(tickUntil(
            *w, [&] { return w->console().steady(); }, 60000))
            << "the demo system was not read";
        // The model knows the system type only after the demo system has been read, so this must
        // stay behind the wait above.
        const QString code = w->console().model().isMrx72System() ? QStringLiteral("MRX72") : QStringLiteral("VXB64");
        programFile = dir.filePath(code + QStringLiteral("_main.mot"));
        QFile f(programFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sRecordImage(400));
    }

    FirmwareWindow& window() { return *w->firmwareWindow(); }
    FirmwareUpdate& update() { return w->firmwareUpdate(); }
    QString log() { return w->statusWindow()->plainText(); }
    QString cs(int i) { return w->console().texts().text(MsgTable::CurrStsStrs, i); }

    // Opens the window from the Tools menu and waits until it offers Start.
    void openUntilStartOffered()
    {
        // The entry is disabled while an update window is open, so this helper can be called again
        // only after the previous window has closed.
        QAction* entry = w->menuAction(QStringLiteral("updateFirmware"));
        ASSERT_TRUE(entry->isEnabled());
        entry->trigger();
        ASSERT_TRUE(window().isVisible());
        EXPECT_FALSE(entry->isEnabled()) << "no second update while one is open";
        EXPECT_EQ(window().windowTitle(), QStringLiteral("Corvane MANAGER V2 - Firmware Update"));
        ASSERT_TRUE(tickUntil(
            *w, [&] { return window().startButton()->isEnabled(); }, 5000));
    }

    // As a member of the derived class, the window is destroyed before the UiFixture base and
    // whatever that base holds.
    std::unique_ptr<MainWindow> w;
    QString programFile;
    QString chosenFile;
    QStringList filters;
};

TEST_F(FirmwareWindowTest, UpdatesTheSimulatedSystemThroughTheWindow)
{
    chosenFile = programFile;
    openUntilStartOffered();
    window().startButton()->click();

    // While the file goes out the window cannot be closed, and the console keeps running.
    bool refusedClose = false;
    // The close attempt has to sit inside the polled condition, since sending() holds only for
    // part of the update. Once a refusal has been seen, the flag stops further attempts and the
    // update runs on to its end.
    const bool finished = tickUntil(
        *w,
        [&] {
            if (!refusedClose && update().sending()) {
                window().close();
                refusedClose = window().isVisible();
            }
            return update().fudSts() == 11;
        },
        60000);
    ASSERT_TRUE(finished) << int(update().error()) << " " << update().errorText().toStdString() << "\n"
                          << update().logText().toStdString();
    EXPECT_TRUE(refusedClose);
    // One entry means the dialog was opened exactly once for the whole update.
    EXPECT_EQ(filters.size(), 1);
    EXPECT_EQ(update().bytesSent(), QFileInfo(programFile).size());
    EXPECT_EQ(window().progressBar()->value(), 100);
    EXPECT_FALSE(window().logBox()->toPlainText().isEmpty());
    EXPECT_EQ(window().startButton()->text(), w->console().texts().text(MsgTable::FirmwareUpdateTexts, 16));

    // Start now closes the window; the console logs the end and finds the system again.
    window().startButton()->click();
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(update().outcome(), FirmwareOutcome::Finished);
    ASSERT_TRUE(tickUntil(
        *w, [&] { return w->console().steady(); }, 60000));
    EXPECT_TRUE(log().contains(cs(49)));
    EXPECT_TRUE(log().contains(cs(50)));
    EXPECT_TRUE(w->menuAction(QStringLiteral("updateFirmware"))->isEnabled());
}

TEST_F(FirmwareWindowTest, CancelledUpdatesSendNothingAndPollingGoesOn)
{
    struct Case {
        const char* what;
        bool start; // Start first, then cancel the file choice; otherwise Cancel at once
    };
    const Case cases[] = {{"Cancel before Start", false}, {"file choice cancelled", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chosenFile.clear();
        // Both cases log into the same window, so the second starts with the first one's line
        // already there. Counting beforehand lets each case expect exactly one more.
        const qsizetype cancelLines = log().count(cs(51));
        openUntilStartOffered();
        if (c.start)
            window().startButton()->click();
        else
            window().cancelButton()->click();
        // Waiting for the console as well as the window matters, because the next round opens the
        // menu entry again.
        ASSERT_TRUE(tickUntil(
            *w, [&] { return !window().isVisible() && w->console().steady(); }, 20000));
        EXPECT_EQ(update().outcome(), FirmwareOutcome::Cancelled);
        EXPECT_EQ(update().bytesSent(), 0);
        EXPECT_EQ(w->console().state().firmUp, FirmwareHandOff::None);
        EXPECT_EQ(log().count(cs(51)), cancelLines + 1);
        EXPECT_TRUE(w->menuAction(QStringLiteral("updateFirmware"))->isEnabled());
    }
    EXPECT_EQ(filters.size(), 1) << "only the started update asked for a file";
}

TEST_F(FirmwareWindowTest, ABootLoaderOfferOpensTheWindowForTheUnitsItNames)
{
    // No tick follows the publish, so the window has to open within the call itself.
    w->console().feed().publish(ChangeKind::BootLoader);
    ASSERT_TRUE(window().isVisible());
    EXPECT_EQ(update().unitText(), QStringLiteral("xx"));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Corvane MANAGER V2 - Firmware Update"));
    window().cancelButton()->click();
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(update().isOpen());
}

} // namespace
