// The main window's File menu over the core's file engine (new, open, save, save as, the recent files
// and the automatic backups) and the Tools menu's program updates.

#include "app/console.h"
#include "base/warning_texts.h"
#include "config_file/config_files.h"
#include "link/link_engine.h"
#include "link/port_manager.h"
#include "monitor/polling_cycle.h"
#include "offline/offline_editor.h"
#include "ui/device_tree.h"
#include "ui/firmware_window.h"
#include "ui/main_window.h"
#include "ui/ui_texts.h"
#include "ui/warning_box.h"
#include "update/update_settings.h"

#include <QMenu>
#include <QPushButton>
#include <QSettings>

namespace cvm::ui {

// The flag is kept in the file engine alone and the window holds no copy. newFile reads it there
// to decide whether to ask about saving.
void MainWindow::setConfigChanged(bool on)
{
    console_->configFiles().set_changed = on;
}

bool MainWindow::configChanged() const
{
    return console_->configFiles().set_changed;
}

// Finds the four commands by object name and fills backupMenu_, so buildMenus must have created
// them before it calls this. The recent files are appended to the end of the menu, so the call
// also has to come after the Exit entry.
void MainWindow::buildFileMenuItems(QMenu* file)
{
    connect(menuAction(QStringLiteral("newFile")), &QAction::triggered, this, &MainWindow::newFile);
    connect(menuAction(QStringLiteral("openFile")), &QAction::triggered, this, &MainWindow::openFile);
    connect(menuAction(QStringLiteral("saveFile")), &QAction::triggered, this, [this] { saveFile(); });
    connect(menuAction(QStringLiteral("saveFileAs")), &QAction::triggered, this, [this] { saveFileAs(); });
    for (int i = 0; i < 10; ++i) {
        // Ten hidden slots are made once and reused; updateBackupMenu only changes their text and
        // visibility. The handler captures the zero-based index while the object name counts from
        // one: i = 0 is openBackupFile1.
        QAction* b = backupMenu_->addAction(QString());
        b->setObjectName(QStringLiteral("openBackupFile%1").arg(i + 1));
        b->setVisible(false);
        connect(b, &QAction::triggered, this, [this, i] { openBackupFile(i); });
        backupItems_[size_t(i)] = b;
    }
    // The recent files follow the menu's last entry, each with its number as its access key.
    file->addSeparator()->setObjectName(QStringLiteral("recentFilesSeparator"));
    for (int i = 0; i < RecentFiles::kCount; ++i) {
        // The remainder gives the tenth entry the key 0: i = 0 yields "&1", i = 8 yields "&9" and
        // i = 9 yields "&0". The text is replaced by updateRecentFileMenuVisible before the entry
        // is shown.
        QAction* r = file->addAction(QStringLiteral("&%1 recent_file").arg((i + 1) % 10));
        r->setObjectName(QStringLiteral("openRecentFile%1").arg(i + 1));
        r->setVisible(false);
        connect(r, &QAction::triggered, this, [this, i] { openRecentFile(i); });
        recentItems_[size_t(i)] = r;
    }
}

// Copies the engine's list into the fixed menu slots. It can run at any time, because a slot that
// has not been created yet is skipped.
void MainWindow::updateRecentFileMenuVisible()
{
    const RecentFiles& rf = console_->recentFiles();
    bool any = false;
    for (int i = 0; i < RecentFiles::kCount; ++i) {
        QAction* a = recentItems_[size_t(i)];
        if (!a)
            continue;
        // A path can hold "&": doubled, it is shown instead of taken for an access key.
        const QString text = rf.itemText(i);
        // The first three characters stay untouched so that an access key prefix survives: "&1
        // C:/R&D.csv" becomes "&1 C:/R&&D.csv".
        a->setText(text.left(3) + QString(text.mid(3)).replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setVisible(rf.itemVisible(i));
        any = any || rf.itemVisible(i);
    }
    // With no recent file showing, the separator is hidden too, so the menu does not end in a
    // stray line.
    if (QAction* sep = findChild<QAction*>(QStringLiteral("recentFilesSeparator")))
        sep->setVisible(any);
}

void MainWindow::updateBackupMenu()
{
    const Backups& b = console_->backups();
    for (int i = 0; i < 10; ++i) {
        QAction* a = backupItems_[size_t(i)];
        if (!a)
            continue;
        // Slots past the end of the list are hidden, not removed. With three names, slots 0 to 2
        // show and 3 to 9 do not.
        const bool there = i < b.menuNames.size();
        a->setText(b.menuItemText(i));
        a->setVisible(there);
    }
}

// Changes only whether the entries can be used; which of them are visible stays with the two
// update methods above. The Open entry and backupMenu_ are used without a null check, so
// buildMenus must have run.
void MainWindow::fileOpenEnables(bool enbl)
{
    menuAction(QStringLiteral("openFile"))->setEnabled(enbl);
    for (QAction* a : recentItems_)
        if (a)
            a->setEnabled(enbl);
    backupMenu_->setEnabled(enbl);
}

// The file commands call this whatever the engine returned, since a failed or cancelled command
// can also leave the lists, the tree or the status bar out of date.
void MainWindow::afterFileCommand()
{
    updateRecentFileMenuVisible();
    updateBackupMenu();
    refreshDeviceTree();
    updateStatusBar();
}

// Passes the engine's result through, after the menus have been refreshed.
int MainWindow::saveFile()
{
    const int r = console_->configFiles().SaveFileClick(true, true);
    afterFileCommand();
    return r;
}

int MainWindow::saveFileAs()
{
    const int r = console_->configFiles().SaveAsFileClick(true, true);
    afterFileCommand();
    return r;
}

void MainWindow::openFile()
{
    const int r = console_->configFiles().OpenCsvFile(true, QString(), false);
    afterFileCommand();
    // Only these three results bring the window to the front; after any other one the window order
    // is left alone.
    if (r == LoadResult::Loaded || r == LoadResult::LoadedClockChanged || r == LoadResult::NamesOnly) {
        raise();
        activateWindow();
    }
}

void MainWindow::openRecentFile(int item)
{
    RecentFiles& rf = console_->recentFiles();
    // The range test comes first, so itemVisible is not asked about an index outside the list. A
    // hidden slot is ignored.
    if (item < 0 || item >= RecentFiles::kCount || !rf.itemVisible(item))
        return;
    console_->configFiles().OpenCsvFile(false, rf.itemPath(item), false);
    afterFileCommand();
}

void MainWindow::openBackupFile(int item)
{
    Backups& b = console_->backups();
    const QString path = b.menuItemPath(item);
    if (path.isEmpty())
        return;
    // The last argument is true only here; openFile and openRecentFile pass false for it.
    console_->configFiles().OpenCsvFile(false, path, true);
    afterFileCommand();
}

void MainWindow::newFile()
{
    ConfigFiles& files = console_->configFiles();
    ConsoleState& st = console_->state();
    SystemModel& m = console_->model();
    // In modes 1 and 2 only the file name is cleared and the units stay. Removing units is left to
    // mode 0 below.
    if (st.mode == 1 || st.mode == 2) {
        files.ChangeFileName(QString(), true);
        afterFileCommand();
        return;
    }
    if (st.mode != 0 || m.vxbs.uNum() == 0)
        return;
    // A named file without changes is dropped without a question. A configuration with no name is
    // asked about even when the flag is clear.
    if (files.set_changed || files.filename.isEmpty()) {
        const MessageTables& t = console_->texts();
        const QString q = files.filename.isEmpty() ? t.text(MsgTable::WarMsgs, WarningText::AskSaveToNewFile)
                                                   : t.text(MsgTable::WarMsgs, WarningText::AskSaveToFile) +
                                                         QStringLiteral("\r'") + files.filename + QStringLiteral("'");
        const DialogResult a = ui_.ShowWarningDialog(q, DialogButtons::YesNoCancel, DialogIcon::Warning, true);
        // Any answer but Yes or No, such as Cancel, ends the command before anything has been
        // deleted.
        if (a != DialogResult::Yes && a != DialogResult::No)
            return;
        // Any save result other than 1 stops here with the units still in place, so they are not
        // deleted unsaved. The answer No skips the save.
        if (a == DialogResult::Yes && files.SaveFileClick(false, false) != 1) {
            afterFileCommand();
            return;
        }
    }
    m.InitSelectSet();
    // The unit at index 0 is deleted each time and the count is read again, so three units go 3,
    // 2, 1, 0.
    while (m.vxbs.uNum() > 0) {
        const size_t before = m.vxbs.uNum();
        console_->offline().DeleteOneUnit(0);
        if (m.vxbs.uNum() == before)
            break; // a unit that cannot be removed must not keep this loop going
    }
    console_->offline().ManageAftUnitNumChg(4, 0);
    if (QAction* copy = menuAction(QStringLiteral("copySystemPicture")))
        copy->setEnabled(false);
    // Name and changed flag are reset after the deletions, so a flag set while units were being
    // removed does not remain.
    files.ResetFileNameAndChanged();
    files.forgetLastLoad();
    afterFileCommand();
}

// --- program updates ------------------------------------------------------------------------------------

void MainWindow::buildFirmwareUpdate()
{
    firmwareWindow_ = new FirmwareWindow(this);
    firmwareWindow_->cancelButton()->setText(
        tableText(console_->texts(), MsgTable::VxbStdText, 10, QStringLiteral("Cancel")));
    // FirmwareUpdate is given the link and the window by reference, so both are created first. The
    // header declares firmwareLink_ before firmware_, so the link is destroyed after its user.
    firmwareLink_ = std::make_unique<EngineFirmwareLink>(console_->engine());
    FirmwareEnvironment env;
    env.restartPollingTimer = [this] { console_->polling().restartTimer(); };
    env.setUpdDenied = [this](bool on) { console_->ports().setUpdDenied(on); };
    env.pollingStateChanged = [this](int state) { console_->pollingStateChanged(state); };
    // The state change goes through the feed: onFeed receives the Firmware kind and calls
    // enableUpdateMenus.
    env.stateChanged = [this] { console_->feed().publish(ChangeKind::Firmware); };
    // Works on a copy of the start options; the program codes and the title set below replace
    // whatever the options held for them.
    FirmwareConfig cfg = opt_.firmware;
    // A firmware file's name must hold the program code the update check downloads it by.
    const UpdateSettings codes = UpdateSettings::load(*openSettings());
    cfg.mrxProgramCode = codes.mrxProgramCode;
    cfg.programCodes = {codes.programCode, codes.programCode2};
    cfg.programTitle = kAppName.trimmed();
    firmware_ = std::make_unique<FirmwareUpdate>(console_->state(), console_->model(), *firmwareLink_, console_->ui(),
                                                 console_->texts(), console_->clock(), console_->firmwareInbox(),
                                                 *firmwareWindow_, env, cfg);
    firmwareWindow_->attach(firmware_.get());
    connect(firmwareWindow_, &FirmwareWindow::updateEnded, this, [this] {
        enableUpdateMenus();
        updateStatusBar();
    });
    connect(menuAction(QStringLiteral("updateFirmware")), &QAction::triggered, this, &MainWindow::updateFirmware);
    connect(menuAction(QStringLiteral("updateFpga")), &QAction::triggered, this, &MainWindow::updateFpga);
}

// The window opens only when the update was accepted, but the menu entries are re-evaluated in
// both cases.
void MainWindow::updateFirmware()
{
    if (firmware_->updateFirmware())
        firmwareWindow_->openFor(this);
    enableUpdateMenus();
}

void MainWindow::updateFpga()
{
    if (firmware_->updateFpga())
        firmwareWindow_->openFor(this);
    enableUpdateMenus();
}

void MainWindow::openFirmwareRecovery()
{
    // A boot loader change that arrives before buildFirmwareUpdate has run is ignored.
    if (!firmware_ || !firmwareWindow_)
        return;
    firmware_->openRecovery();
    firmwareWindow_->openFor(this);
}

void MainWindow::enableUpdateMenus()
{
    // Only in steady polling, and never while an update runs; their visibility follows "Enable Program
    // Updates".
    const bool on = firmware_ && firmware_->updateMenusEnabled() && !firmware_->isOpen();
    for (const char* n : {"updateFirmware", "updateFpga"})
        if (QAction* a = menuAction(QString::fromLatin1(n)))
            a->setEnabled(on);
}

} // namespace cvm::ui
