/*
 * Builds the program's main window around one console object and drives that console from a timer.
 * Start-up loads the settings, creates the console, builds the tree, editor and status windows
 * inside an MDI area, then starts the timer; each tick runs the console once and refreshes the
 * views from its state. Layout goes through one method, guarded by a flag because its own moves
 * raise the events that ask for a new layout. Closing normally takes two rounds: the first asks
 * and saves, the second, made from a tick, ends the program.
 */
#include "ui/main_window.h"
#include "base/unit_comm_texts.h"
#include "base/warning_texts.h"

#include "app/config_targets.h"
#include "app/console.h"
#include "base/culture_choice.h"
#include "base/message_loader.h"
#include "config_file/config_files.h"
#include "link/commands.h"
#include "link/link_engine.h"
#include "link/port_manager.h"
#include "model/const_data.h"
#include "monitor/error_reporter.h"
#include "monitor/log_files.h"
#include "monitor/meters.h"
#include "monitor/meters_display.h"
#include "monitor/mode_switch.h"
#include "monitor/polling_cycle.h"
#include "offline/offline_editor.h"
#include "sim/demo_link.h"
#include "ui/add_dialog.h"
#include "ui/device_tree.h"
#include "ui/editor/ha_control_window.h"
#include "ui/editor/parameter_editor.h"
#include "ui/editor/strip_page.h"
#include "ui/firmware_window.h"
#include "ui/level_meter.h"
#include "ui/link_lost_look.h"
#include "ui/log_export.h"
#include "ui/pictures.h"
#include "ui/preferences_window.h"
#include "ui/qt_translations.h"
#include "ui/status_window.h"
#include "ui/ui_texts.h"
#include "ui/warning_box.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>

namespace cvm::ui {

namespace {

const QPoint kDefaultPos(25, 6);
const QSize kDefaultSize(973, 730);
constexpr int kMinTreeWidth = 56;
// The status window's title bar carries a close button (which collapses it); the system-menu hint is what
// makes the MDI title bar draw the button.
constexpr Qt::WindowFlags kStatusWindowFlags =
    Qt::SubWindow | Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Available geometry leaves out task bars and the like, so a window kept within these rectangles
// is not hidden behind them.
std::vector<QRect> screenRects()
{
    std::vector<QRect> out;
    for (const QScreen* s : QGuiApplication::screens())
        out.push_back(s->availableGeometry());
    return out;
}

QRect primaryRect()
{
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return QRect(0, 0, 1920, 1080);
}

} // namespace

// The message box runner is set before startUp(), which can already show warnings, for example
// when the demo link fails or the texts are missing.
MainWindow::MainWindow(MainWindowOptions options, QWidget* parent) : QMainWindow(parent), opt_(std::move(options))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(kAppName);
    setWindowIcon(QIcon(Pictures::appIcon(64)));
    ui_.setParentWindow(this);
    if (opt_.messageBoxRunner)
        ui_.setMessageBoxRunner(opt_.messageBoxRunner);
    startUp();
}

MainWindow::~MainWindow()
{
    QCoreApplication::removeTranslator(&qtTranslator_);
    pollTimer_.stop();
    // Dropped before any window goes, so that no change from the feed reaches onFeed() during the
    // teardown.
    feedSub_.reset();
    // The runners and pointers held by ui_ lead back to this window and to the console's parts, so
    // they are cleared while both still exist.
    ui_.setAddDialogRunner({});
    ui_.setRoutingEditLeaver({});
    ui_.setReporter(nullptr);
    ui_.setStatusWindow(nullptr);
    ui_.setLogForward({});
    // The update and its link refer to the console's parts: they go first.
    if (firmwareWindow_)
        firmwareWindow_->attach(nullptr);
    firmware_.reset();
    firmwareLink_.reset();
    // The windows refer to the console (their destructors tell it what they stop watching): the docked,
    // MDI and separate windows go before it.
    delete takeCentralWidget();
    // Only direct children are listed, so no entry is destroyed as the child of another entry
    // before its turn comes.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isWindow() || qobject_cast<QDockWidget*>(w))
            delete w;
    // The console may be using the demo link's port (cfg.port), so it goes before the demo link is
    // stopped.
    console_.reset();
    if (demo_)
        demo_->stop();
}

std::unique_ptr<QSettings> MainWindow::openSettings() const
{
    // A settings file named in the options replaces the platform's own store, for loading as well
    // as for saving.
    if (!opt_.settingsFile.isEmpty())
        return std::make_unique<QSettings>(opt_.settingsFile, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Belmara"), QStringLiteral("CvmV2"));
}

// The order matters: settings feed the console's configuration, the console feeds the windows, and
// only then are the feed and the timer connected. There are two early returns, for missing texts
// and for the screen resolution; both leave started_ false, so a later close neither asks nor
// saves.
void MainWindow::startUp()
{
    settings_ = SettingsStore::LoadRegistryKeys(*openSettings());

    ConsoleConfig cfg;
    if (opt_.demo) {
        demo_ = std::make_unique<sim::DemoLink>();
        QString why;
        // The demo port becomes the only one offered. If the demo cannot start, the reason is
        // shown and the console is created with the default port settings instead.
        if (demo_->start(opt_.topology, &why)) {
            cfg.port = &demo_->port();
            cfg.fixedPorts = {QString::fromLatin1(sim::DemoLink::kPortName)};
            cfg.systemPorts = false;
        } else {
            demo_.reset();
            ui_.showWarning(why, WarningButtons::Ok, 1, false);
        }
    } else if (!opt_.port.isEmpty()) {
        cfg.extraPorts = {opt_.port};
    }
    // A file named at start opens OFF-LINE. A system named by --demo or --port is meant to be reached, so
    // those start on-line: a stored OFF-LINE becomes MONITOR (a stored CONTROL stays). Otherwise the
    // stored mode rules.
    const bool linkNamed = opt_.demo || !opt_.port.isEmpty();
    // A named file wins over a named link. With --port and no file, a stored 0 gives 1 and a
    // stored 2 stays 2; with a file the result is 0 whatever else is given.
    cfg.iniMode = uint8_t(!opt_.file.isEmpty() ? 0 : linkNamed && settings_.mode == 0 ? 1 : settings_.mode);
    cfg.culture = settings_.culture;
    cfg.nameCodePage = settings_.nameCodePage;
    cfg.resourceFolder = opt_.resourceFolder;
    cfg.logFolder = opt_.logFolder;
    cfg.statusJournal = true;
    cfg.dataFolder = opt_.dataFolder;
    cfg.keyLockPreference = settings_.keyLock;
    cfg.boxOrders = settings_.boxOdr;
    console_ = std::make_unique<Console>(ui_, cfg);
    // ui_ exists before the console and is handed to it, so its links to the console's state,
    // texts and error reporter can be made only now.
    ui_.setState(&console_->state());
    ui_.setTexts(&console_->texts());
    if (opt_.fileDialogRunner)
        ui_.setFileDialogRunner(opt_.fileDialogRunner);
    if (opt_.keywordRunner)
        ui_.setKeywordRunner(opt_.keywordRunner);
    ui_.setReporter(&console_->errors());
    ui_.setLogForward([this](const QString& t, int mode, const QString& colour) {
        console_->ui().AddStatusComment(t, mode, colour);
    });

    const QString folder =
        opt_.resourceFolder.isEmpty() ? MessageLoader::defaultFolder() : opt_.resourceFolder + QStringLiteral("/rsrc");
    culture_ = chooseCultureInFolder(folder, settings_.culture, systemUiCultureName()).culture;
    QString message;
    // The result is acted on further down, after the children are built, so that even the failing
    // path has a complete window to close.
    const bool textsOk = console_->loadTexts(&message) == 1;
    installQtTranslations(culture_, qtTranslator_);

    ui_.setAddDialogRunner([this](const AddDialogSpec& spec) { return showAddDialog(spec); });
    ui_.setRoutingEditLeaver([this] { return routingListLeaveEditMode(); });
    treeFacade_ = std::make_unique<DeviceTreeActions>(*console_);
    treeFacade_->selectionChanged = [this] { treeSelectionChanged(); };
    treeFacade_->addDelNode = [this](int code) { return console_->offline().addOrDeleteNode(code); };
    treeFacade_->chgUnitId = [this](const QString& n) { return console_->offline().changeUnitID(n); };
    treeFacade_->chgBoxId = [this](uint8_t id) { return console_->offline().changeBoxID(id); };
    ConfigFiles& files = console_->configFiles();
    files.appName = kAppName;
    files.onTitleChanged = [this](const QString& title) { setWindowTitle(title); };
    console_->recentFiles().recentFileName = settings_.recent;
    console_->backups().autoBackup = settings_.autoBackup;
    if (settings_.autoBackup)
        console_->backups().SetAutoBackupedFiles();

    buildChildren();
    buildMenus();
    buildStatusBar();
    buildFirmwareUpdate();
    buildRoutingWindows();
    feedSub_ = console_->feed().subscribe([this](const Change& c) { onFeed(c); });
    connect(&pollTimer_, &QTimer::timeout, this, &MainWindow::tick);
    // The polling cycle stops and restarts its timer from inside operations too (the program update
    // hands the port over and back).
    console_->polling().setTimerListener([this](bool enabled, int ms) {
        // The listener must not revive the timer once closing has begun, nor stop it while appEnd_
        // waits for one last tick. Without opt_.startTimer the timer is left alone and the ticks
        // come from tickOnce().
        if (!opt_.startTimer || appEnd_ || finalClose_)
            return;
        if (enabled)
            pollTimer_.start(ms);
        else
            pollTimer_.stop();
    });

    if (!textsOk) {
        // Without the tables there is nothing to say anything with: the fixed English text, then the end.
        ui_.showWarning(message.isEmpty() ? MessageLoader::noResourceMessage() : message, WarningButtons::Ok, 1, false);
        // The first tick sees this flag and closes the window. Since started_ is still false,
        // closeEvent() then skips the question, the log and the settings.
        appEnd_ = true;
        dpiErr_ = 3;
        if (opt_.startTimer)
            pollTimer_.start(PollingCycle::kFastIntervalMs);
        return;
    }
    InitText4MyControl();
    buildLanguageMenu();

    move(kDefaultPos);
    resize(kDefaultSize);
    // The stored position is fitted to the primary screen, which may be smaller than the one it
    // was stored on.
    console_->errors().setErrorDialogPos(SettingsStore::clampErrorDialog(settings_.errorDialogPos, primaryRect()));
    console_->meters().setClipWarning(settings_.clip);
    console_->model().AutoAssignNo = settings_.aaNo;
    menuAction(QStringLiteral("updateFirmware"))->setVisible(settings_.firmwareUpdateMenu);
    menuAction(QStringLiteral("updateFpga"))->setVisible(settings_.firmwareUpdateMenu);

    // Qt scales the interface for the screen, so its logical resolution is what the windows see.
    const int dpi = opt_.dpi > 0                       ? opt_.dpi
                    : QGuiApplication::primaryScreen() ? qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch())
                                                       : 96;
    // A value in the options takes the place of the measured one, and 96 is assumed when there is
    // no screen.
    if (dpi != 96) {
        const MessageTables& t = console_->texts();
        const int answer = ui_.showWarning(t.text(MsgTable::WarMsgs, WarningText::ScreenNot96Dpi) +
                                               t.text(MsgTable::WarMsgs, WarningText::AskCloseForTextSize),
                                           WarningButtons::YesNoDefaultYes, 1, false);
        if (answer == WarningResult::Yes) {
            dpiErr_ = 3;
            if (opt_.startTimer)
                pollTimer_.start(PollingCycle::kFastIntervalMs);
            return;
        }
    }

    console_->state().errorDialogBlocks = false;
    if (!opt_.file.isEmpty())
        console_->polling().configureStart(0, opt_.file);
    // From here on resizing lays out the inner windows, and closing asks about unsaved changes and
    // saves the log and the settings.
    started_ = true;
    applyModeEnabling(console_->state().mode);
    meter_->setVisible(false);
    if (opt_.startTimer)
        pollTimer_.start(PollingCycle::kFastIntervalMs);
}

std::optional<AddDialogChoice> MainWindow::showAddDialog(const AddDialogSpec& spec)
{
    // A runner from the options answers in place of the dialog, so nothing is drawn. Otherwise the
    // dialog opens at the mouse pointer, and anything but accepting it gives an empty result.
    if (opt_.addDialogRunner)
        return opt_.addDialogRunner(spec);
    AddDialog dlg(spec, console_->texts(), this);
    dlg.move(QCursor::pos());
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.choice();
}

// --- children ------------------------------------------------------------------------------------------

void MainWindow::buildChildren()
{
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    mdi_->setBackground(QColor(0xAB, 0xAB, 0xAB));
    setCentralWidget(mdi_);

    tree_ = new DeviceTree(*treeFacade_);
    treeSub_ = mdi_->addSubWindow(tree_, Qt::SubWindow | Qt::Tool | Qt::WindowTitleHint);
    treeSub_->setObjectName(QStringLiteral("treeSub"));
    treeSub_->setWindowTitle(QStringLiteral("Devices"));
    treeSub_->resize(DeviceTree::kClientWidth + 8, DeviceTree::kClientHeight);
    // The filter keeps the tree window from being closed and turns its moves and resizes into a
    // new layout.
    treeSub_->installEventFilter(this);

    editor_ = new ParameterEditor(*console_, settings_);
    editorSub_ = mdi_->addSubWindow(editor_, Qt::SubWindow | Qt::FramelessWindowHint);
    editorSub_->setObjectName(QStringLiteral("editorSub"));
    connect(editor_, &ParameterEditor::tabsChanged, this, &MainWindow::updateEditorMenus);
    connect(editor_, &ParameterEditor::systemChanged, this, &MainWindow::refreshDeviceTree);
    connect(editor_, &ParameterEditor::selectSlotInTree, this, [this](int unitId, int slot) {
        const SystemModel& m = console_->model();
        // The range check protects the table lookup, and an index of 16 or more selects nothing.
        // In the node reference 255 fills the levels that do not apply: a slot node has no box, a
        // unit node has neither slot nor box.
        if (unitId >= 0 && unitId < 16 && m.IdxOfUid[unitId] < 16)
            tree_->selectNode(TreeNodeRef{NodeKind::Slot, m.IdxOfUid[unitId], slot, 255});
    });
    connect(editor_, &ParameterEditor::selectBoxInTree, this, [this](int unitId, int boxIdx) {
        const SystemModel& m = console_->model();
        const VxbUnit* u = m.unitById(unitId);
        const CcsBox* b = u ? u->box(boxIdx) : nullptr;
        // The editor reports only the unit and the box; the slot the tree node needs is taken from
        // the box itself. An unknown unit or box leaves the selection as it is.
        if (b)
            tree_->selectNode(TreeNodeRef{NodeKind::Box, m.IdxOfUid[unitId], b->comm_slt, boxIdx});
    });
    connect(editor_, &ParameterEditor::selectUnitInTree, this, [this](int unitId) {
        const SystemModel& m = console_->model();
        if (unitId >= 0 && unitId < 16 && m.IdxOfUid[unitId] < 16)
            tree_->selectNode(TreeNodeRef{NodeKind::Unit, m.IdxOfUid[unitId], 255, 255});
    });

    status_ = new StatusWindow();
    statusSub_ = mdi_->addSubWindow(status_, kStatusWindowFlags);
    statusSub_->setObjectName(QStringLiteral("statusSub"));
    statusSub_->setWindowTitle(QStringLiteral("Status & Messages"));
    statusSub_->resize(800, statusHeight_);
    statusSub_->installEventFilter(this);
    ui_.setStatusWindow(status_);

    treeSub_->show();
    editorSub_->show();
    statusSub_->show();
    tree_->UpdateTreeView();

    pref_ = new PreferencesWindow(*this, *console_, this);
    buildHaControl();
    wireStripCopyPaste();
}

void MainWindow::buildHaControl()
{
    haControl_ = new editor::HaControlWindow(*console_, this);
    haControl_->setPresets(settings_.usrSet);
    haControl_->move(SettingsStore::keepOnScreens(settings_.haControlPos, screenRects(), settings_.haControlPos));
    // New presets go only into settings_ here; they reach the store when saveSettings() runs at
    // closing.
    connect(haControl_, &editor::HaControlWindow::presetsChanged, this,
            [this](const auto& p) { settings_.usrSet = p; });
    if (QAction* a = menuAction(QStringLiteral("showHaControl"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this] {
            // OFF-LINE the window opens only when the system has units.
            if (console_->state().offLine() && console_->model().vxbs.uNum() == 0)
                return;
            haControl_->show();
            haControl_->raise();
            haControl_->activateWindow();
        });
    }
}

// Watches the tree and status windows. Closing either is refused: the tree stays as it is, the
// status window collapses instead. Moves and resizes made by the user lead to a new layout, while
// those made by the layout itself are skipped through laying_.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == treeSub_) {
        switch (event->type()) {
        case QEvent::Close:
            event->ignore(); // the tree stays for the whole run
            return true;
        case QEvent::Move:
        case QEvent::Resize:
            // Run from the event loop, because a layout made here would change the window's
            // geometry while its move or resize is still being handled.
            if (!laying_)
                QTimer::singleShot(0, this, [this] { ResizeAllForms(0); });
            break;
        default:
            break;
        }
    } else if (watched == statusSub_) {
        switch (event->type()) {
        case QEvent::Close:
            event->ignore();
            collapseStatusWindow();
            return true;
        case QEvent::Resize:
            // Only a height the user gave is remembered. Without these checks the zero height of a
            // collapsed window, or one squeezed by a small main window, would replace it.
            if (!laying_ && !statusCollapsed() && statusSub_->height() > 0) {
                statusHeight_ = statusSub_->height();
                QTimer::singleShot(0, this, [this] { ResizeAllForms(0); });
            }
            break;
        case QEvent::Move:
            if (!laying_)
                QTimer::singleShot(0, this, [this] { ResizeAllForms(0); });
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Shrinks the status window to no height and gives its room to the editor. The old height is kept
// so that restoreStatusWindow() can bring it back.
void MainWindow::collapseStatusWindow()
{
    if (statusCollapsed())
        return;
    // At least 1, because restoreStatusWindow() resets this field to 0 when the window is no
    // longer collapsed.
    statusCollapsedHeight_ = std::max(1, statusSub_->height());
    laying_ = true;
    // Changing the window flags hides the widget, so show() has to follow. The frame goes because
    // a title bar would keep the window from reaching zero height.
    statusSub_->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    // Both minimum heights must be lifted first, or the resize to 0 below would stop at the larger
    // of them.
    statusSub_->setMinimumHeight(0);
    status_->setMinimumHeight(0);
    statusSub_->show();
    statusSub_->resize(statusSub_->width(), 0);
    laying_ = false;
    // Called after laying_ is cleared; with the flag still set it would return at once and the
    // editor would not grow.
    ResizeAllForms(0);
}

void MainWindow::restoreStatusWindow()
{
    // A window that is not collapsed only needs to come to the front; its height stays.
    if (!statusCollapsed()) {
        statusSub_->show();
        statusSub_->raise();
        return;
    }
    const int h = statusCollapsedHeight_;
    // Cleared before the layout runs, which would otherwise still treat the window as collapsed
    // and give it no height.
    statusCollapsedHeight_ = 0;
    laying_ = true;
    statusSub_->setWindowFlags(kStatusWindowFlags);
    statusSub_->show();
    statusSub_->resize(statusSub_->width(), h);
    // Set by hand, since the event filter ignores the resize above while laying_ is true.
    statusHeight_ = h;
    laying_ = false;
    ResizeAllForms(0);
}

// Option 0 only fits the inner windows to the viewport. Option 1 first brings back the stored
// size, position and splitter, option 2 the default size and splitter. The tree takes the left
// side at full height; the editor and, below it, the status window share the rest.
void MainWindow::ResizeAllForms(int option)
{
    // The flag also stops recursion: the resize() calls below reach resizeEvent(), which calls
    // this method again.
    if (!mdi_ || laying_)
        return;
    laying_ = true;
    if (option == 1) {
        const QSize stored = settings_.mainWindowRect.size();
        resize(stored);
        // The stored position may lie on a screen that is no longer connected; kDefaultPos is the
        // fallback.
        move(SettingsStore::keepOnScreens(settings_.mainWindowRect.topLeft(), screenRects(), kDefaultPos));
        if (QAction* a = menuAction(QStringLiteral("resetWindowSizes")))
            a->setEnabled(stored != kDefaultSize);
    } else if (option == 2) {
        // A maximised window is returned to normal first, so that the default size applies to it.
        if (isMaximized())
            showNormal();
        resize(kDefaultSize);
        if (QAction* a = menuAction(QStringLiteral("resetWindowSizes")))
            a->setEnabled(false);
    }
    const QSize vp = mdi_->viewport()->size();
    const int H = std::max(0, vp.height());
    const int W = std::max(0, vp.width());
    const int treeW = std::max(treeSub_->width(), kMinTreeWidth);
    treeSub_->setGeometry(0, 0, treeW, H);
    // The status window leaves the editor 40 pixels where it can. With statusHeight_ 150, a
    // viewport 600 high gives 150 for the status window and 450 for the editor; one 100 high gives
    // 60 and 40. statusHeight_ itself is not changed, so the full height returns when there is
    // room again.
    const int sh = statusCollapsed() ? 0 : std::clamp(statusHeight_, 0, std::max(0, H - 40));
    statusSub_->setGeometry(treeW, H - sh, std::max(0, W - treeW), sh);
    editorSub_->setGeometry(treeW, 0, std::max(0, W - treeW), std::max(0, H - sh));
    if (option == 1 && !editor_->setSplitterPosition(settings_.splDstc))
        settings_.splDstc = editor_->splitterPosition(); // a stored value the editor refuses is replaced
    else if (option == 2)
        editor_->setSplitterPosition(ParameterEditor::kDefaultSplitter);
    laying_ = false;
}

void MainWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // Resizes during start-up are ignored; the first tick makes the layout with the stored sizes.
    if (!started_)
        return;
    // While ResizeAllForms() is changing the size it sets this action itself.
    if (!laying_)
        if (QAction* a = menuAction(QStringLiteral("resetWindowSizes")))
            a->setEnabled(size() != kDefaultSize);
    ResizeAllForms(0);
}

void MainWindow::buildStatusBar()
{
    QStatusBar* sb = statusBar();
    portLabel_ = new QLabel(PortManager::kNoPort, this);
    portLabel_->setObjectName(QStringLiteral("stsBarPort"));
    portLabel_->setMinimumWidth(90);
    sb->addWidget(portLabel_);

    modeButton_ = new QToolButton(this);
    modeButton_->setObjectName(QStringLiteral("stsBarMode"));
    modeButton_->setPopupMode(QToolButton::InstantPopup);
    modeButton_->setMinimumWidth(110);
    auto* modes = new QMenu(modeButton_);
    const std::array<QString, 3> texts{QStringLiteral("Off-Line(O)"), QStringLiteral("Monitor(M)"),
                                       QStringLiteral("Control(C)")};
    const std::array<QKeySequence, 3> keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M),
                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)};
    const std::array<const char*, 3> names{"stsBarMdOL", "stsBarMdMn", "stsBarMdCt"};
    // The loop index is the mode number sent to the console, so the three arrays above must stay
    // in the order 0 off-line, 1 monitor, 2 control.
    for (int m = 0; m < 3; ++m) {
        QAction* a = modes->addAction(texts[size_t(m)]);
        a->setObjectName(QString::fromLatin1(names[size_t(m)]));
        a->setShortcut(keys[size_t(m)]);
        a->setShortcutContext(Qt::ApplicationShortcut);
        addAction(a); // the shortcuts work while the drop-down is closed
        connect(a, &QAction::triggered, this, [this, m] {
            // The request may be refused or change more than the mode, so the bar and the tree are
            // read again from the console afterwards.
            console_->requestMode(uint8_t(m));
            updateStatusBar();
            refreshDeviceTree();
        });
        modeActions_[size_t(m)] = a;
    }
    modeButton_->setMenu(modes);
    sb->addWidget(modeButton_);

    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretch of 1 lets the empty widget take the spare width between the mode button and the
    // meter.
    sb->addWidget(spacer, 1);

    meter_ = new LevelMeter(this);
    meter_->connectTo(*console_);
    meter_->setChannelChoices([this] {
        QList<QPair<QString, std::function<void()>>> out;
        const SystemModel& m = console_->model();
        const VxbUnit* u = m.unitById(m.seldUnit);
        const Module* mod = u ? u->VxbMod(m.seldSlot) : nullptr;
        // Without a selected unit, or with a slot that has no metered module, the list is empty.
        if (!u || !mod || mod->type == ModType::None || mod->type == ModType::CommIf)
            return out;
        // Copied into the menu entries, so that a choice still goes to the unit and slot it was
        // offered for if the selection changes meanwhile.
        const uint8_t id = u->id;
        const uint8_t slot = m.seldSlot;
        for (int ch : meterChannelsOf(*mod, m.NumOfMADI_Ch()))
            out.append({lvlMeterCaption(id, slot, uint8_t(ch), mod->type),
                        [this, id, slot, ch] { chooseMeterChannel(id, slot, uint8_t(ch)); }});
        return out;
    });
    sb->addPermanentWidget(meter_);
    updateStatusBar();
}

void MainWindow::chooseMeterChannel(uint8_t unitId, uint8_t slot, uint8_t ch)
{
    // The unit's own meter is set to the channel; the meter follows what the unit then reports.
    BusyToken token(console_->polling().busyGate());
    // If another operation holds the gate the choice is dropped, not queued. The token is held
    // until the method returns, so no other exchange starts in between.
    if (!token)
        return;
    const uint8_t mode = console_->state().mode;
    // On-line the unit must accept the channel (result 1) before the meter follows; otherwise the
    // meter keeps its present channel. In other modes nothing is sent.
    if ((mode == 1 || mode == 2) && console_->commands().cmdSetMonChannel(unitId, slot, ch, true) != 1)
        return;
    console_->meters().LvlMeterChSelect(unitId, slot, ch, true);
}

void MainWindow::updateStatusBar()
{
    // Also called while the window is being built, so either part may still be absent.
    if (!portLabel_ || !console_)
        return;
    const PortManager& pm = console_->ports();
    portLabel_->setText(pm.nowPort());
    portLabel_->setStyleSheet(pm.deviceLost() ? QStringLiteral("color: #B22222;") : QString());
    // How the line has fared since the port was opened: a marginal line shows here before it fails.
    portLabel_->setToolTip(pm.nowPort() == PortManager::kNoPort
                               ? QString()
                               : QStringLiteral("%1\n%2").arg(pm.nowPort(), console_->engine().linkStats().summary()));
    const ConsoleState& st = console_->state();
    modeButton_->setText(ModeSwitch::modeBarText(st.mode));
    const QString colour = ModeSwitch::modeBarColour(st.mode);
    // While the link is lost nothing shown is live: the indicator loses its mode colour, the tree greys.
    const bool lost = console_->linkLost();
    modeButton_->setToolTip(lost ? console_->texts().text(MsgTable::VxbCommErrMsgs, UnitCommText::LinkLost)
                                 : QString());
    // Enabled equals lost exactly when the tree does not match the link: enabled while lost, or
    // disabled while connected. The look is therefore applied on a change and not again at every
    // tick.
    if (tree_ && tree_->isEnabled() == lost)
        LinkLostLook::apply(tree_, lost);
    // The mode colour fills the indicator; its text is black or white, whichever reads better on it.
    const QColor back = LinkLostLook::modeBackground(QColor::fromString(colour.toLower()), lost);
    // On equal contrast black is chosen.
    const QColor text = contrastRatio(back, Qt::black) >= contrastRatio(back, Qt::white) ? Qt::black : Qt::white;
    // A mode without a colour clears the style sheet, so the button returns to its normal look.
    modeButton_->setStyleSheet(colour.isEmpty()
                                   ? QString()
                                   : QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid "
                                                    "#606060; padding: 1px 6px; font-weight: bold; }")
                                         .arg(back.name(), text.name()));
    for (int m = 0; m < 3; ++m)
        modeActions_[size_t(m)]->setEnabled(ModeSwitch::modeItemEnabled(st, uint8_t(m)));
    enableUpdateMenus();
}

// --- mode and preference enabling ----------------------------------------------------------------------

void MainWindow::applyModeEnabling(uint8_t mode)
{
    // Modes are 0 OFF-LINE, 1 MONITOR and 2 CONTROL; the configuration can be edited only in mode
    // 0.
    if (QAction* a = menuAction(QStringLiteral("editConfiguration")))
        a->setEnabled(mode == 0);
    // File commands are offered off-line and in CONTROL but not in MONITOR, while the meter below
    // is for the two on-line modes.
    fileOpenEnables(mode == 0 || mode == 2);
    if (meter_)
        meter_->setVisible(mode == 1 || mode == 2);
    updatePrefMenuEnabled(mode);
    updateStatusBar();
    refreshDeviceTree();
    if (editor_)
        editor_->applyEnabling(mode);
}

void MainWindow::updatePrefMenuEnabled(uint8_t mode)
{
    const bool on = mode != 0;
    for (const char* n : {"showE2Mask", "detectClipping", "enableProgramUpdates", "opticsAsMeters"})
        if (QAction* a = menuAction(QString::fromLatin1(n)))
            a->setEnabled(on);
}

void MainWindow::refreshDeviceTree()
{
    // This is the full refresh, tree included. refreshSelectionView() leaves the tree alone and is
    // the one used at every tick.
    if (tree_)
        tree_->UpdateTreeView();
    refreshSelectionView();
}

void MainWindow::refreshSelectionView()
{
    if (editor_)
        editor_->refresh();
    updateEditorMenus();
}

void MainWindow::treeSelectionChanged()
{
    // The editor is told that the selection moved, where refreshSelectionView() has it update what
    // it already shows.
    if (editor_)
        editor_->selectionChanged();
    updateEditorMenus();
}

void MainWindow::updateEditorMenus()
{
    if (QAction* copy = menuAction(QStringLiteral("copySystemPicture")))
        copy->setEnabled(editor_ && editor_->copyPictureEnabled());
    // Null when no strip page is showing, which disables both the copy and the paste of output
    // settings.
    editor::StripPage* page = shownStripPage();
    if (QAction* copy = menuAction(QStringLiteral("copyOutputParams")))
        copy->setEnabled(page && page->copyEnabled());
    if (QAction* paste = menuAction(QStringLiteral("pasteOutputParams")))
        paste->setEnabled(page && page->pasteEnabled());
}

editor::StripPage* MainWindow::shownStripPage() const
{
    if (!editor_)
        return nullptr;
    // Only the module and box tabs can hold a strip page. The cast gives null when the tab
    // currently holds another kind of page, so callers must check the result.
    switch (editor_->lowerTab()) {
    case EditorLowerTab::Module:
        return qobject_cast<editor::StripPage*>(editor_->modulePage());
    case EditorLowerTab::Box:
        return qobject_cast<editor::StripPage*>(editor_->boxPage());
    default:
        return nullptr;
    }
}

void MainWindow::wireStripCopyPaste()
{
    // The Tools menu's copy and paste of output-channel settings act on the strip page that shows.
    for (QWidget* w : {editor_->modulePage(), editor_->boxPage()})
        if (auto* page = qobject_cast<editor::StripPage*>(w))
            connect(page, &editor::StripPage::copyPasteStateChanged, this, &MainWindow::updateEditorMenus);
    if (QAction* copy = menuAction(QStringLiteral("copyOutputParams")))
        connect(copy, &QAction::triggered, this, [this] {
            if (editor::StripPage* page = shownStripPage())
                page->copy();
            updateEditorMenus();
        });
    if (QAction* paste = menuAction(QStringLiteral("pasteOutputParams")))
        connect(paste, &QAction::triggered, this, [this] {
            // Checked again at the moment of the click, since the page may have changed after the
            // menu entry was last enabled.
            if (editor::StripPage* page = shownStripPage(); page && page->pasteEnabled())
                page->paste();
        });
    updateEditorMenus();
}

void MainWindow::setClosePortEntryEnabled(bool on)
{
    if (QAction* a = menuAction(QStringLiteral("closePort")))
        a->setEnabled(on);
}

void MainWindow::stopPollingTimer()
{
    // Stops the timer only; the polling cycle's listener can start it again.
    pollTimer_.stop();
}

// --- timer and closing ---------------------------------------------------------------------------------

void MainWindow::tickOnce()
{
    tick();
}

void MainWindow::tick()
{
    // The end of a close begun earlier, or of a failed start. finalClose_ is set before close(),
    // so closeEvent() goes straight to its last part and does not ask again.
    if (appEnd_) {
        pollTimer_.stop();
        finalClose_ = true;
        close();
        return;
    }
    if (firstTick_) {
        firstTick_ = false;
        // The stored window geometry is applied once, on the first tick; until then the window has
        // the default size.
        ResizeAllForms(1);
    }
    // Read before the cycle runs, because the cycle can move the state on and the takeover is
    // recognised from the earlier value.
    const PollState before = console_->state().sysSts;
    console_->tick();
    // A loaded file was taken over as the live system: the tree shows the new units.
    if (console_->state().mode == 0 && isFileTakeOver(before))
        afterFileCommand();
    updateStatusBar();
    refreshSelectionView();
    // Skipped once appEnd_ is set, which can happen during the cycle above: the running timer must
    // fire once more to end the program. Otherwise start() also takes up a changed interval.
    if (opt_.startTimer && !appEnd_) {
        if (console_->polling().timerEnabled())
            pollTimer_.start(console_->timerInterval());
        else
            pollTimer_.stop();
    }
    Q_EMIT ticked();
}

// Returns true when closing may go on. Changes to the file and changed routing names both count as
// unsaved; without either nothing is asked.
bool MainWindow::confirmClose()
{
    ConfigFiles& files = console_->configFiles();
    if (!files.set_changed && !console_->model().RtNoNameChanged())
        return true;
    const MessageTables& t = console_->texts();
    const QString q = files.filename.isEmpty() ? t.text(MsgTable::WarMsgs, WarningText::AskSaveToNewFile)
                                               : t.text(MsgTable::WarMsgs, WarningText::UnsavedChanges) +
                                                     t.text(MsgTable::WarMsgs, WarningText::AskSaveToFile) +
                                                     QStringLiteral("\r'") + files.filename + QStringLiteral("'");
    const int answer = ui_.showWarning(q, WarningButtons::YesNoCancel, 1, false);
    // A box that ends without an answer counts as Cancel, so that changes are not lost by
    // accident.
    if (answer == WarningResult::Cancel || answer == WarningResult::None)
        return false;
    // If the save does not succeed the window stays open and the changes remain in memory.
    if (answer == WarningResult::Yes)
        return saveFile() == 1;
    return true;
}

void MainWindow::saveLogOnClose()
{
    LogFiles files(console_->ui(), console_->texts(), opt_.logFolder);
    // An empty name means no log is written. A failed write shows a warning but does not hold up
    // the closing.
    const QString path = files.GetNextLogFileName(false);
    if (!path.isEmpty())
        saveLogTo(path);
}

bool MainWindow::saveLogTo(const QString& path)
{
    QString error;
    if (writeStatusLog(console_->statusLog(), path, &error))
        return true;
    ui_.showWarning(console_->texts().text(MsgTable::WarMsgs, WarningText::FileNotWritten) + QStringLiteral("\r") +
                        error,
                    WarningButtons::Ok, 1, false);
    return false;
}

void MainWindow::saveLogFile()
{
    // The filter comes from the message tables, with the English text as the fallback.
    const QString filter = tableText(console_->texts(), MsgTable::VxbStdText, 5,
                                     QStringLiteral("Text files (*.txt);;Rich text files (*.rtf)"));
    QString selected;
    QString path = QFileDialog::getSaveFileName(this, QString(), QString(), filter, &selected);
    if (path.isEmpty())
        return;
    // writeStatusLog() picks the format from the name alone. A path without a dot chosen under the
    // RTF filter therefore gets ".rtf"; under the text filter it stays as typed and is written as
    // plain text.
    if (!path.contains(QLatin1Char('.')) && selected.contains(QLatin1String("*.rtf")))
        path += QStringLiteral(".rtf");
    saveLogTo(path);
}

// The first round refuses the event, asks, and saves the log; with the timer running it then
// leaves the end to the next tick. Without a running timer no tick would come, so it goes on to
// the last part at once, where accept() overrides the earlier ignore().
void MainWindow::closeEvent(QCloseEvent* e)
{
    if (!finalClose_ && started_) {
        e->ignore();
        if (!confirmClose())
            return;
        saveLogOnClose();
        if (pollTimer_.isActive()) {
            appEnd_ = true; // the next tick ends the program, outside whatever is running now
            return;
        }
    }
    finalClose_ = true;
    pollTimer_.stop();
    // After a start that ended early the settings are left as they were stored.
    if (started_ && dpiErr_ != 3)
        saveSettings();
    if (pref_)
        pref_->hide();
    if (haControl_)
        haControl_->hide();
    e->accept();
}

void MainWindow::saveSettings()
{
    const ConsoleState& st = console_->state();
    const SystemModel& m = console_->model();
    // Only the three modes that can be started in are stored; with any other value the earlier one
    // is kept.
    if (st.mode <= 2)
        settings_.mode = st.mode;
    // A minimised window has no useful position, so the last stored one stays. pos() and size()
    // match the move() and resize() calls that restore them in ResizeAllForms(1).
    if (!isMinimized())
        settings_.mainWindowRect = QRect(pos(), size());
    if (editor_)
        settings_.splDstc = editor_->splitterPosition();
    settings_.errorDialogPos = console_->errors().errorDialogPos();
    // Only a window that was placed on the screen has a position to keep: one never opened this run would
    // store 0,0 and open next time with its title bar off the screen.
    if (pref_ && pref_->wasShown())
        settings_.preferencesPos = pref_->pos();
    if (haControl_)
        settings_.haControlPos = haControl_->pos();
    settings_.aaNo = std::clamp(int(m.AutoAssignNo), 0, 255);
    settings_.keyLock = m.sysParams.prefKeyLk;
    // A newly chosen language has precedence; without one the culture used in this run is stored.
    settings_.culture = newCulture_.isEmpty() ? culture_ : newCulture_;
    settings_.recent = console_->recentFiles().names();
    SaveContext ctx;
    // Box orders are collected from the live units in modes 1 and 2 only; in other modes the list
    // is passed on empty, with onLine false.
    ctx.onLine = st.mode == 1 || st.mode == 2;
    if (ctx.onLine)
        for (const VxbUnit& u : m.vxbs.units)
            ctx.boxOrders.emplace_back(u.id, SettingsStore::boxOrderOf(u));
    SettingsStore::SaveRegistryKeys(*openSettings(), settings_, ctx);
}

} // namespace cvm::ui
