#pragma once
// The console's main window: the MDI area with the device tree, the parameter area and the status and
// messages window, the menus, the status bar (port, mode, level meter of the selected channel) and the
// timer that drives the polling cycle. It owns the Console; the child windows reach it through their
// facades and hold no model.

#include "base/add_dialog.h"
#include "base/change_feed.h"
#include "firmware/firmware_update.h"
#include "ui/settings_store.h"
#include "ui/widget_ui_port.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSettings;
class QToolButton;

namespace sim {
class DemoLink;
}

namespace cvm {
class Console;
class EngineFirmwareLink;
class OfflineEditor;
} // namespace cvm

namespace cvm::ui {

class DeviceTreeActions;
class DeviceTree;
class FirmwareWindow;
class GroupMonitorWindow;
class LevelMeter;
class ParameterEditor;
class RoutingWindow;
class PreferencesWindow;
enum class PreferencesFocus;
class StatusWindow;

struct MainWindowOptions {
    QString port;      // --port: a serial port or pseudo-terminal to search besides the system's
    bool demo = false; // --demo: the in-process simulated system
    QString topology;  // the demo's topology file ("" = the built-in demo system)
    QString file;      // a configuration file to open OFF-LINE at start
    // The settings file (INI); empty: the user's own settings (QSettings("Belmara", "CvmV2")).
    QString settingsFile;
    // The folder that holds rsrc/; empty: beside the program.
    QString resourceFolder;
    // The folder of the log files; empty: the per-user data folder.
    QString logFolder;
    // The per-user data folder (automatic backups in its "csv" subfolder); empty: the system's.
    QString dataFolder;
    bool startTimer = true;
    // The screen's logical dots per inch as the resolution check sees it; 0 = the primary screen's.
    int dpi = 0;
    // Answers message boxes instead of showing them (tests).
    WidgetUiPort::MessageBoxRunner messageBoxRunner;
    // Answers the add dialog instead of showing it (tests).
    std::function<std::optional<AddDialogChoice>(const AddDialogSpec&)> addDialogRunner;
    // Answer the file dialogs and the keyword selection instead of showing them (tests).
    WidgetUiPort::FileDialogRunner fileDialogRunner;
    WidgetUiPort::KeywordRunner keywordRunner;
    // The update window's pacing (tests shorten its one-second tick).
    FirmwareConfig firmware;
};

namespace editor {
class HaControlWindow;
class StripPage;
} // namespace editor

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    Console& console() { return *console_; }
    WidgetUiPort& uiPort() { return ui_; }
    DeviceTree* deviceTree() const { return tree_; }
    ParameterEditor* editor() const { return editor_; }
    QMdiSubWindow* editorSubWindow() const { return editorSub_; }
    StatusWindow* statusWindow() const { return status_; }
    QMdiSubWindow* statusSubWindow() const { return statusSub_; }
    QMdiSubWindow* treeSubWindow() const { return treeSub_; }
    LevelMeter* levelMeter() const { return meter_; }
    QLabel* portLabel() const { return portLabel_; }
    QToolButton* modeButton() const { return modeButton_; }
    QAction* modeAction(int mode) const;
    PreferencesWindow* preferencesWindow() const { return pref_; }
    // The routing list window and the group monitor (Window menu, Ctrl+R and Ctrl+G).
    RoutingWindow* routingWindow() const { return routing_; }
    GroupMonitorWindow* groupMonitor() const { return groupMonitor_; }
    // False when the console cannot open them now (busy, not in steady polling, no unit OFF-LINE).
    bool openRoutingWindow();
    bool openGroupMonitor();
    // A mode change asks the routing list window to leave its edit mode; false: the operator refused.
    bool routingListLeaveEditMode();
    bool routingListEditMode() const;
    editor::HaControlWindow* haControlWindow() const { return haControl_; }
    // A menu entry by its name ("saveFile", "detectClipping", ...).
    QAction* menuAction(const QString& name) const;
    QMenu* languageMenu() const { return langMenu_; }
    ConsoleSettings& settings() { return settings_; }
    const QString& culture() const { return culture_; }

    bool appEnd() const { return appEnd_; }
    int dpiErr() const { return dpiErr_; }
    bool timerRunning() const { return pollTimer_.isActive(); }
    // One tick of the polling timer (tests drive the console with it).
    void tickOnce();

    // Layout of the docked children: 0 re-lay, 1 restore the stored layout, 2 the default layout.
    void ResizeAllForms(int option);
    // "Status & Messages": the collapsed window gets its height back.
    void restoreStatusWindow();
    bool statusCollapsed() const { return statusCollapsedHeight_ > 0; }

    // --- the configuration file (the core's file engine keeps the name and the changed flag)
    void setConfigChanged(bool on);
    bool configChanged() const;
    // The File menu's commands.
    void newFile();
    void openFile();
    int saveFile();
    int saveFileAs();
    void openRecentFile(int item);
    void openBackupFile(int item);
    // The open command, the recent files and the backup menu follow the mode together.
    void fileOpenEnables(bool enbl);
    // The recent-file and backup items from the file engine's lists.
    void updateRecentFileMenuVisible();
    void updateBackupMenu();
    QMenu* backupMenu() const { return backupMenu_; }

    // --- the firmware and FPGA program update
    FirmwareUpdate& firmwareUpdate() { return *firmware_; }
    FirmwareWindow* firmwareWindow() const { return firmwareWindow_; }
    void updateFirmware();
    void updateFpga();
    // A unit offers its boot loader: the update window opens for the units it names.
    void openFirmwareRecovery();
    // The in-process simulated system of --demo (null otherwise).
    sim::DemoLink* demoLink() const { return demo_.get(); }

    // Saves the status log as text (or RTF when the name ends in .rtf); false after a warning.
    bool saveLogTo(const QString& path);
    // The off-line editor's operations for the device tree (absent until the editor exists).
    DeviceTreeActions& treeFacade() { return *treeFacade_; }

    // The off-line editor behind the device tree's menus.
    OfflineEditor& offlineEditor();
    std::optional<AddDialogChoice> showAddDialog(const AddDialogSpec& spec);

    // --- called by the core's hooks
    void applyModeEnabling(uint8_t mode);
    void updatePrefMenuEnabled(uint8_t mode);
    void refreshDeviceTree();
    // Redraws the parameter editor's pages that show.
    void refreshSelectionView();
    // The device tree's selection changed.
    void treeSelectionChanged();
    // The entries that follow the editor's tabs (the picture copy).
    void updateEditorMenus();
    void setClosePortEntryEnabled(bool on);
    void stopPollingTimer();
    void enableUpdateMenus();

    // --- the Help menu's version window and update check, and the update server of the Preferences menu
    void openVersionDialog();
    void checkForUpdates();
    void askUpdateServer();
    // Where downloads go: the "exe" folder of the per-user data folder.
    QString downloadFolder() const;

    // The preference switches as the preferences window exchanges them (mask bits 0x0001..0x0080).
    int prefSwitchMask() const;
    void setPrefSwitchMask(int mask);

Q_SIGNALS:
    void ticked();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void InitText4MyControl();
    void buildStatusBar();
    void buildChildren();
    void buildLanguageMenu();
    void buildFileMenuItems(QMenu* file);
    void buildFirmwareUpdate();
    void buildRoutingWindows();
    // What the main window and its device tree do with a change the core published.
    void onFeed(const Change& change);
    bool routingWindowsMayOpen() const;
    void afterFileCommand();
    void startUp();
    void tick();
    void updateStatusBar();
    void collapseStatusWindow();
    bool confirmClose();
    void saveLogOnClose();
    void saveSettings();
    void openPreferences(PreferencesFocus focus);
    void chooseLanguage(const QString& culture);
    void saveLogFile();
    void chooseMeterChannel(uint8_t unitId, uint8_t slot, uint8_t ch);
    QAction* addMenuAction(QMenu* menu, const QString& name, const QKeySequence& key = {});
    QString menuText(int index, const QString& fallback) const;
    std::unique_ptr<QSettings> openSettings() const;

    MainWindowOptions opt_;
    WidgetUiPort ui_;
    std::unique_ptr<sim::DemoLink> demo_;
    std::unique_ptr<Console> console_;
    std::unique_ptr<DeviceTreeActions> treeFacade_;
    std::unique_ptr<EngineFirmwareLink> firmwareLink_;
    std::unique_ptr<FirmwareUpdate> firmware_;
    FirmwareWindow* firmwareWindow_ = nullptr;
    ConsoleSettings settings_;
    QString culture_;
    QTranslator qtTranslator_; // Qt's own button texts in the culture
    QString newCulture_;
    QTimer pollTimer_;
    ChangeFeed::Subscription feedSub_;

    QMdiArea* mdi_ = nullptr;
    DeviceTree* tree_ = nullptr;
    StatusWindow* status_ = nullptr;
    ParameterEditor* editor_ = nullptr;
    QMdiSubWindow* treeSub_ = nullptr;
    QMdiSubWindow* statusSub_ = nullptr;
    QMdiSubWindow* editorSub_ = nullptr;
    PreferencesWindow* pref_ = nullptr;
    RoutingWindow* routing_ = nullptr;
    GroupMonitorWindow* groupMonitor_ = nullptr;
    editor::HaControlWindow* haControl_ = nullptr;
    void buildHaControl();
    void wireStripCopyPaste();
    editor::StripPage* shownStripPage() const;
    QLabel* portLabel_ = nullptr;
    QToolButton* modeButton_ = nullptr;
    std::array<QAction*, 3> modeActions_{};
    LevelMeter* meter_ = nullptr;
    QMenu* langMenu_ = nullptr;
    QMenu* backupMenu_ = nullptr;
    std::array<QAction*, 10> recentItems_{};
    std::array<QAction*, 10> backupItems_{};

    bool appEnd_ = false;
    int dpiErr_ = 0;
    bool started_ = false;
    bool finalClose_ = false;
    bool firstTick_ = true;
    bool laying_ = false;
    int statusHeight_ = 130;
    int statusCollapsedHeight_ = 0;
    bool cpCpg_ = true; // "Copy Crosspoint Gain too": on at start, not stored
};

} // namespace cvm::ui
