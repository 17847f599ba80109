// The main window's Help menu: the version window and the update check, and the update server entry of
// the Preferences menu.

#include "app/console.h"
#include "firmware/firmware_update.h"
#include "monitor/console_state.h"
#include "ui/firmware_window.h"
#include "ui/main_window.h"
#include "ui/ui_texts.h"
#include "ui/version_dialog.h"
#include "ui/warning_box.h"
#include "update/update_check.h"

#include <QInputDialog>
#include <QSettings>
#include <QStandardPaths>

namespace cvm::ui {

// The folder given in the options wins; without one, Qt's local data folder of the application is
// taken. The path is only put together here, and nothing in this method creates the folder.
QString MainWindow::downloadFolder() const
{
    const QString data = opt_.dataFolder.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                             : opt_.dataFolder;
    return data + QStringLiteral("/exe");
}

// The refusal is asked before the dialog exists, so a refused call leaves no trace. exec() blocks
// until the dialog closes, which is why it can live on the stack.
void MainWindow::openVersionDialog()
{
    if (VersionDialog::refusedNow(*console_))
        return;
    VersionDialog d(*console_, ui_, this);
    d.move(pos() + QPoint(40, 40));
    d.exec();
}

void MainWindow::checkForUpdates()
{
    if (UpdateCheck::refusedNow(console_->state()))
        return;
    UpdateCheckEnvironment env;
    env.culture = culture_;
    env.windows32 = runningOn32BitWindows();
    env.exeFolder = downloadFolder();
    // Runs when the check hands over a firmware file. It does nothing while the update menus are
    // off or the firmware form is already open, so a running choice is not replaced.
    env.handOverFirmware = [this](const QString& path) {
        if (!firmware_->updateMenusEnabled() || firmware_->isOpen())
            return;
        // The downloaded file is the firmware to load, into all units.
        firmware_->setNewFirmPath(path);
        // The path must be set before the form opens, and the menus are brought up to date last,
        // once the form's state has changed.
        firmware_->OpenFirmwareUpdateForm_wUidStr(false, true);
        firmwareWindow_->openFor(this);
        enableUpdateMenus();
    };
    HttpsClient client;
    // The settings are read anew for each check, so a server saved by askUpdateServer counts from
    // the next one.
    UpdateCheck check(console_->model(), console_->state(), console_->texts(), console_->ui(), client,
                      UpdateSettings::load(*openSettings()), env);
    check.checkForUpdates();
}

void MainWindow::askUpdateServer()
{
    // The same store serves for reading the old address and saving the new one.
    std::unique_ptr<QSettings> store = openSettings();
    QString server = UpdateSettings::load(*store).server;
    for (;;) {
        bool ok = false;
        server = QInputDialog::getText(this, kAppName.trimmed(), QStringLiteral("Update server (https://...)"),
                                       QLineEdit::Normal, server, &ok);
        // Cancel leaves the stored address as it was, even after refused attempts.
        if (!ok)
            return;
        // An empty address turns the update check off again.
        const QString why = server.trimmed().isEmpty() ? QString() : checkServerAddress(server, nullptr);
        if (why.isEmpty())
            break;
        // The refused text stays in server, so the next round offers it for correction.
        ui_.showWarning(why, WarningButtons::Ok, 1, true);
    }
    UpdateSettings::saveServer(*store, server);
}

} // namespace cvm::ui
