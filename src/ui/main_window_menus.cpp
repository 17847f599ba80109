// The main window's menus: the entries with their shortcuts and enabling, their localised captions, the
// Language menu and the preference switches.

#include "app/console.h"
#include "base/culture_choice.h"
#include "base/message_loader.h"
#include "base/warning_texts.h"
#include "config_file/backups.h"
#include "link/port_manager.h"
#include "monitor/meters.h"
#include "ui/device_tree.h"
#include "ui/main_window.h"

#include "ui/editor/parameter_editor.h"
#include "ui/preferences_window.h"
#include "ui/ui_texts.h"
#include "ui/warning_box.h"

#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

namespace cvm::ui {

// The name serves as object name and as provisional caption. InitText4MyControl replaces the
// caption later, while menuAction relies on the object name, which must therefore stay unchanged
// and unique.
QAction* MainWindow::addMenuAction(QMenu* menu, const QString& name, const QKeySequence& key)
{
    QAction* a = menu->addAction(name);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    return a;
}

// Searches all descendants of the window, so entries in submenus are found too. The result is null
// for an unknown name, and callers that use it unchecked depend on buildMenus having run.
QAction* MainWindow::menuAction(const QString& name) const
{
    return findChild<QAction*>(name);
}

// Modes 0 to 2 have an action; any other number gives null instead of reading past the array.
QAction* MainWindow::modeAction(int mode) const
{
    return mode >= 0 && mode < 3 ? modeActions_[size_t(mode)] : nullptr;
}

QString MainWindow::menuText(int index, const QString& fallback) const
{
    return tableText(console_->texts(), MsgTable::MenuTexts, index, fallback);
}

// Menus are created with empty titles and entries with their names as text; the captions all come
// from InitText4MyControl at the end. Many entries start disabled and are enabled later by code
// that finds them by name.
void MainWindow::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QString());
    file->setObjectName(QStringLiteral("fileMenu"));
    addMenuAction(file, QStringLiteral("newFile"), QKeySequence(Qt::CTRL | Qt::Key_N));
    addMenuAction(file, QStringLiteral("openFile"), QKeySequence(Qt::CTRL | Qt::Key_O));
    addMenuAction(file, QStringLiteral("saveFile"), QKeySequence(Qt::CTRL | Qt::Key_S));
    addMenuAction(file, QStringLiteral("saveFileAs"));
    // A submenu and the entry that opens it are two objects, so each gets its own name. The second
    // name lets menuAction find the entry, as it looks for actions only.
    backupMenu_ = file->addMenu(QString());
    backupMenu_->setObjectName(QStringLiteral("backupFilesMenu"));
    backupMenu_->menuAction()->setObjectName(QStringLiteral("backupFilesMenuItem"));
    QAction* saveLog = addMenuAction(file, QStringLiteral("saveLogFile"), QKeySequence(Qt::CTRL | Qt::Key_L));
    file->addSeparator();
    QAction* exit = addMenuAction(file, QStringLiteral("exitConsole"), QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(saveLog, &QAction::triggered, this, &MainWindow::saveLogFile);
    connect(exit, &QAction::triggered, this, &MainWindow::close);
    // Called once Exit is in place, because the recent files are added at the end of the menu. It
    // also needs backupMenu_, which was set above.
    buildFileMenuItems(file);

    QMenu* win = bar->addMenu(QString());
    win->setObjectName(QStringLiteral("windowMenu"));
    addMenuAction(win, QStringLiteral("showRoutingList"), QKeySequence(Qt::CTRL | Qt::Key_R))->setEnabled(false);
    addMenuAction(win, QStringLiteral("showGroupMonitor"), QKeySequence(Qt::CTRL | Qt::Key_G))->setEnabled(false);
    QAction* pref = addMenuAction(win, QStringLiteral("showPreferences"), QKeySequence(Qt::CTRL | Qt::Key_P));
    addMenuAction(win, QStringLiteral("showHaControl"), QKeySequence(Qt::CTRL | Qt::Key_H))->setEnabled(false);
    QAction* sts = addMenuAction(win, QStringLiteral("showStatusLog"), QKeySequence(Qt::CTRL | Qt::Key_M));
    QAction* init = addMenuAction(win, QStringLiteral("resetWindowSizes"), QKeySequence(Qt::CTRL | Qt::Key_W));
    init->setEnabled(false);
    connect(pref, &QAction::triggered, this, [this] { openPreferences(PreferencesFocus::None); });
    connect(sts, &QAction::triggered, this, &MainWindow::restoreStatusWindow);
    connect(init, &QAction::triggered, this, [this] { ResizeAllForms(2); });

    QMenu* tool = bar->addMenu(QString());
    tool->setObjectName(QStringLiteral("toolsMenu"));
    QAction* config = addMenuAction(tool, QStringLiteral("editConfiguration"), QKeySequence(Qt::CTRL | Qt::Key_K));
    QAction* copyPicture = addMenuAction(tool, QStringLiteral("copySystemPicture"));
    copyPicture->setEnabled(false);
    // editor_ is read when the entry is used, not when the menu is built, so the menus may be
    // created before the editor.
    connect(copyPicture, &QAction::triggered, this, [this] {
        if (editor_)
            editor_->copyUnitPicture();
    });
    addMenuAction(tool, QStringLiteral("copyOutputParams"))->setEnabled(false);
    addMenuAction(tool, QStringLiteral("pasteOutputParams"))->setEnabled(false);
    QAction* cls = addMenuAction(tool, QStringLiteral("closePort"));
    cls->setEnabled(false);
    addMenuAction(tool, QStringLiteral("updateFirmware"), QKeySequence(Qt::CTRL | Qt::Key_U))->setEnabled(false);
    addMenuAction(tool, QStringLiteral("updateFpga"))->setEnabled(false);
    connect(config, &QAction::triggered, this, [this] {
        // The context menu of the selected node, under the menu entry.
        QTreeView* v = tree_->view();
        const QModelIndex cur = v->currentIndex();
        // Without a current node the point lies near the lower left corner of the view: a viewport
        // 300 pixels high gives (2, 298). The point only selects which menu is prepared; the menu
        // itself appears at the mouse cursor.
        const QPoint at = cur.isValid() ? v->visualRect(cur).center() : QPoint(2, v->viewport()->height() - 2);
        if (QMenu* m = tree_->prepareMenuAt(at))
            m->exec(QCursor::pos());
    });
    // The status bar shows the port, so it is redrawn as soon as the port has been closed.
    connect(cls, &QAction::triggered, this, [this] {
        console_->closePortOnRequest();
        updateStatusBar();
    });

    QMenu* prefs = bar->addMenu(QString());
    prefs->setObjectName(QStringLiteral("preferencesMenu"));
    struct Switch {
        const char* name;
        bool* value;
    };
    // Each entry is tied to the address of the flag it controls. All the flags are members of this
    // window, so the pointers stay valid after this local table is gone. A new switch also needs a
    // caption, and a bit in both mask methods if the preferences window is to exchange it.
    const std::array<Switch, 7> switches{{{"showE2Mask", &settings_.e2mask},
                                          {"detectClipping", &settings_.clip},
                                          {"enableProgramUpdates", &settings_.firmwareUpdateMenu},
                                          {"opticsAsMeters", &settings_.optMeter},
                                          {"haControlFromOutputs", &settings_.micRmt},
                                          {"copyCrosspointGain", &cpCpg_},
                                          {"autoBackup", &settings_.autoBackup}}};
    for (const Switch& s : switches) {
        QAction* a = addMenuAction(prefs, QString::fromLatin1(s.name));
        a->setCheckable(true);
        // Set before the connection below is made, so the starting value does not run the
        // reactions to a toggle.
        a->setChecked(*s.value);
        // Pointer and name are copied for the handler, because the loop variable refers to the
        // local table, which no longer exists when the operator clicks.
        bool* target = s.value;
        const QString name = QString::fromLatin1(s.name);
        // Uses toggled and not triggered, so a change made by setPrefSwitchMask through setChecked
        // has the same effect as a click. The signal comes only when the state really changes.
        connect(a, &QAction::toggled, this, [this, target, name](bool on) {
            *target = on;
            if (name == QLatin1String("detectClipping")) {
                // The meters are told directly, so the new setting applies at once.
                console_->meters().setClipWarning(on);
            } else if (name == QLatin1String("autoBackup")) {
                // The backup list is brought up to date first, by a new look-up or by hiding it,
                // and only then copied into the menu. The other way round the menu would show the
                // old state.
                Backups& b = console_->backups();
                b.autoBackup = on;
                if (on)
                    b.SetAutoBackupedFiles();
                else
                    b.hideMenu();
                updateBackupMenu();
            } else if (name == QLatin1String("enableProgramUpdates")) {
                // Only the visibility changes here. Whether a visible entry can be used is decided
                // by enableUpdateMenus.
                menuAction(QStringLiteral("updateFirmware"))->setVisible(on);
                menuAction(QStringLiteral("updateFpga"))->setVisible(on);
            }
        });
    }
    prefs->addSeparator();
    QAction* atNo = addMenuAction(prefs, QStringLiteral("autoRoutingNumbers"));
    QAction* fdr = addMenuAction(prefs, QStringLiteral("faderThreshold"));
    // Both entries open the same preferences window and differ only in the field that gets the
    // focus.
    connect(atNo, &QAction::triggered, this, [this] { openPreferences(PreferencesFocus::RoutingNumber); });
    connect(fdr, &QAction::triggered, this, [this] { openPreferences(PreferencesFocus::FirstThreshold); });
    QAction* server = addMenuAction(prefs, QStringLiteral("updateServer"));
    connect(server, &QAction::triggered, this, &MainWindow::askUpdateServer);
    prefs->addSeparator();
    langMenu_ = prefs->addMenu(QString());
    langMenu_->setObjectName(QStringLiteral("languageMenu"));

    QMenu* help = bar->addMenu(QString());
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* about = addMenuAction(help, QStringLiteral("showAbout"));
    QAction* update = addMenuAction(help, QStringLiteral("checkForUpdates"));
    connect(about, &QAction::triggered, this, &MainWindow::openVersionDialog);
    connect(update, &QAction::triggered, this, &MainWindow::checkForUpdates);
    // Must come last, since captions are set by object name and a menu that does not exist yet
    // would be passed over.
    InitText4MyControl();
}

// Can be called again at any time to renew all captions. The access keys are added outside the
// translated text, so they are the same in every language: "File" becomes "File(&F)". In the
// fallback texts a doubled "&" shows as a single one.
void MainWindow::InitText4MyControl()
{
    // An unknown name is skipped silently, so a misspelt one shows up only as an entry that keeps
    // its object name as caption.
    auto set = [this](const char* name, const QString& text) {
        if (QAction* a = menuAction(QString::fromLatin1(name)))
            a->setText(text);
    };
    auto menu = [this](const char* name, const QString& text) {
        if (QMenu* m = findChild<QMenu*>(QString::fromLatin1(name)))
            m->setTitle(text);
    };
    menu("fileMenu", menuText(9, QStringLiteral("File")) + QStringLiteral("(&F)"));
    set("newFile", menuText(32, QStringLiteral("New")) + QStringLiteral("(&N)"));
    set("openFile", menuText(10, QStringLiteral("Open")) + QStringLiteral("(&O)..."));
    set("saveFile", menuText(11, QStringLiteral("Save")) + QStringLiteral("(&S)"));
    set("saveFileAs", menuText(12, QStringLiteral("Save As")) + QStringLiteral("(&A)..."));
    menu("backupFilesMenu", menuText(33, QStringLiteral("Backup Files")));
    set("saveLogFile", menuText(13, QStringLiteral("Save Log")) + QStringLiteral("(&L)..."));
    set("exitConsole", menuText(14, QStringLiteral("Exit")) + QStringLiteral("(&X)"));
    // The key W is used again by an entry inside this menu. That does not clash, because access
    // keys need to differ only within one menu or within the bar.
    menu("windowMenu", menuText(15, QStringLiteral("Window")) + QStringLiteral("(&W)"));
    set("showRoutingList", menuText(16, QStringLiteral("Routing")) + QStringLiteral("(&R)..."));
    set("showGroupMonitor", menuText(17, QStringLiteral("Group Monitor")) + QStringLiteral("(&G)..."));
    set("showPreferences", menuText(18, QStringLiteral("Preferences")) + QStringLiteral("(&P)..."));
    set("showHaControl", menuText(40, QStringLiteral("HA Control")) + QStringLiteral("(&H)..."));
    set("showStatusLog", menuText(19, QStringLiteral("Status && Messages")) + QStringLiteral("(&M)"));
    set("resetWindowSizes", menuText(20, QStringLiteral("Initialize Window Sizes")) + QStringLiteral("(&W)"));
    menu("toolsMenu", menuText(21, QStringLiteral("Tools")) + QStringLiteral("(&T)"));
    set("editConfiguration", menuText(22, QStringLiteral("Edit Configuration")) + QStringLiteral("(&K)"));
    set("copySystemPicture", menuText(23, QStringLiteral("Copy VXB Unit/Boxes Picture")));
    set("copyOutputParams", menuText(24, QStringLiteral("Copy Parameters of Output channel")));
    set("pasteOutputParams", menuText(25, QStringLiteral("Paste Parameters of Output channel")));
    set("closePort", menuText(36, QStringLiteral("Close COM Port")));
    set("updateFirmware", menuText(26, QStringLiteral("Update Firmware")) + QStringLiteral("(&U)..."));
    set("updateFpga", menuText(27, QStringLiteral("Update Main FPGA Program")) + QStringLiteral("..."));
    // Text 18 also captions the entry in the Window menu, where the key is P. In the bar the key
    // is R, beside F, W, T and H.
    menu("preferencesMenu", menuText(18, QStringLiteral("Preferences")) + QStringLiteral("(&R)"));
    set("showE2Mask", menuText(1, QStringLiteral("Display E2 Mask status")));
    set("detectClipping", menuText(2, QStringLiteral("Enable Clip Detection")));
    set("enableProgramUpdates", menuText(3, QStringLiteral("Enable Program Updates")));
    set("opticsAsMeters", menuText(4, QStringLiteral("Optical Power/Temperature: Meter Display")));
    set("haControlFromOutputs", menuText(5, QStringLiteral("Enable HA Control from Output channel")));
    set("copyCrosspointGain", menuText(8, QStringLiteral("Copy Crosspoint Gain too")));
    set("autoBackup", menuText(34, QStringLiteral("Enable Auto Backup")));
    set("autoRoutingNumbers", menuText(6, QStringLiteral("Auto-assigned Routing No.")) + QStringLiteral("..."));
    set("faderThreshold", menuText(39, QStringLiteral("Fader Threshold Position")) + QStringLiteral("..."));
    set("updateServer", menuText(41, QStringLiteral("Update Server")) + QStringLiteral("..."));
    menu("languageMenu", menuText(31, QStringLiteral("Language")));
    menu("helpMenu", menuText(28, QStringLiteral("Help")) + QStringLiteral("(&H)"));
    set("showAbout", menuText(29, QStringLiteral("About")) + QStringLiteral("..."));
    set("checkForUpdates", menuText(30, QStringLiteral("Check for Updates")));

    // These captions come from the file lists and not from the text table, so they are rebuilt
    // separately. Both calls read from console_, which must exist by now.
    updateRecentFileMenuVisible();
    updateBackupMenu();
    if (tree_)
        tree_->InitText4MyControl();
}

// Builds the list anew each time: clearing the menu deletes its old actions and their connections
// with them, so no entry appears or reacts twice.
void MainWindow::buildLanguageMenu()
{
    langMenu_->clear();
    // A resource folder from the start options is the parent folder, so "/rsrc" is added to it;
    // the default folder is used as it is.
    const QString folder =
        opt_.resourceFolder.isEmpty() ? MessageLoader::defaultFolder() : opt_.resourceFolder + QStringLiteral("/rsrc");
    for (const QString& c : availableCultures(folder)) {
        QAction* a = langMenu_->addAction(c);
        a->setCheckable(true);
        // Upper and lower case do not matter, so "en-us" matches "en-US". The current language is
        // ticked and disabled, so it cannot be chosen again.
        const bool current = c.compare(culture_, Qt::CaseInsensitive) == 0;
        a->setChecked(current);
        a->setEnabled(!current);
        connect(a, &QAction::triggered, this, [this, c] { chooseLanguage(c); });
    }
}

// The running window is not translated in place. After the operator agrees, the choice is
// remembered and the window is closed.
void MainWindow::chooseLanguage(const QString& culture)
{
    const QString q = console_->texts().text(MsgTable::WarMsgs, WarningText::AskLanguageChange) +
                      QStringLiteral("\r\n [ ") + culture + QStringLiteral(" ]");
    if (ui_.showWarning(q, WarningButtons::YesNoDefaultYes, 1, false) != WarningResult::Yes) {
        // The click has already ticked the refused language. Building the menu again puts the tick
        // back on the current one.
        buildLanguageMenu();
        return;
    }
    // Stored before close(), because the close event is handled inside that call and must find the
    // choice already set.
    newCulture_ = culture;
    close();
}

// Bit 0x0001 comes from the model, as the key lock has no menu entry; the other bits come from the
// check marks. Key lock, clip detection and auto backup together give 0x0001 + 0x0004 + 0x0080 =
// 0x0085.
int MainWindow::prefSwitchMask() const
{
    int mask = console_->model().sysParams.prefKeyLk ? 0x0001 : 0;
    const std::array<std::pair<const char*, int>, 7> bits{{{"showE2Mask", 0x0002},
                                                           {"detectClipping", 0x0004},
                                                           {"enableProgramUpdates", 0x0008},
                                                           {"opticsAsMeters", 0x0010},
                                                           {"haControlFromOutputs", 0x0020},
                                                           {"copyCrosspointGain", 0x0040},
                                                           {"autoBackup", 0x0080}}};
    for (const auto& [name, bit] : bits)
        if (menuAction(QString::fromLatin1(name))->isChecked())
            mask |= bit;
    return mask;
}

// The reverse of prefSwitchMask. The mask has to be complete, since a missing bit switches its
// entry off: 0x0006 leaves only the E2 mask display and clip detection on.
void MainWindow::setPrefSwitchMask(int mask)
{
    console_->model().sysParams.prefKeyLk = (mask & 0x0001) != 0;
    // The key lock is written twice, to the model that prefSwitchMask reads and to the window's
    // settings; both must agree.
    settings_.keyLock = (mask & 0x0001) != 0;
    // The same pairs as in prefSwitchMask. A bit changed in one table must be changed in the
    // other, or a mask read and written back would alter the switches.
    const std::array<std::pair<const char*, int>, 7> bits{{{"showE2Mask", 0x0002},
                                                           {"detectClipping", 0x0004},
                                                           {"enableProgramUpdates", 0x0008},
                                                           {"opticsAsMeters", 0x0010},
                                                           {"haControlFromOutputs", 0x0020},
                                                           {"copyCrosspointGain", 0x0040},
                                                           {"autoBackup", 0x0080}}};
    for (const auto& [name, bit] : bits) {
        QAction* a = menuAction(QString::fromLatin1(name));
        // Entries already in the wanted state are left alone, so their reactions, such as the new
        // look-up of the backups, do not run.
        if (a->isChecked() != ((mask & bit) != 0))
            a->setChecked((mask & bit) != 0); // its toggle operation runs
    }
}

void MainWindow::openPreferences(PreferencesFocus focus)
{
    // Does nothing while the preferences window does not exist.
    if (pref_)
        pref_->open(focus);
}

} // namespace cvm::ui
