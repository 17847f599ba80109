#pragma once
// The console: owns everything that lives for the whole run (the port and the transaction engine, the
// model, the mode and polling state, the status log, the message tables) and composes the engines that
// work on it. The desktop console and cvmctl both drive one Console; neither holds a model of its own.
//
// Threads: everything runs on the thread that calls tick() and the operations (the user-interface thread),
// except the port's receive handler inside the engine.

#include "base/change_feed.h"
#include "base/clock.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "firmware/firmware_text_inbox.h"
#include "model/box_order.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "monitor/optical_trend.h"
#include "monitor/status_log.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace cvm {

class Backups;
class BoxSwitches;
class ConfigApplyTargets;
class ConfigFiles;
class ConfigTargets;
class GpiRouting;
class GroupRouting;
class IntercomParams;
class MicParams;
class Names;
class OfflineEditor;
class RoutingEdits;
class RoutingNumbers;
class StatusReaderAdapter;
class UnitSettings;
class WholeChanges;
class WriteReadBack;
struct ParamParts;

class Commands;
class ErrorReporter;
class ErrorUiPort;
class LinkEngine;
class LogFiles;
class StatusJournal;
class Meters;
class Optics;
class PollingCycle;
class PortManager;
class RecentFiles;
class SerialPort;
class StatusReader;

struct ConsoleConfig {
    // The port the engine talks through; empty: the real serial port of this machine. The demo passes the
    // console side of an in-memory pair.
    SerialPort* port = nullptr;
    // Port names searched besides the system's serial ports (--port, the "ExtraPorts" setting): a
    // pseudo-terminal path is found like any other port, and only while its path exists.
    QStringList extraPorts;
    // Ports listed as they are, whether or not a path of that name exists (the demo's in-memory port).
    QStringList fixedPorts;
    // Search the system's own serial ports too.
    bool systemPorts = true;
    // Mode entered on the first tick: 0 OFF-LINE, 1 MONITOR, 2 CONTROL.
    uint8_t iniMode = 1;
    // Culture of the message texts ("" = the system's), and the folder holding rsrc/ ("" = beside the
    // program).
    QString culture;
    QString resourceFolder;
    // Code page of unit and channel names on the link and of configuration files without a byte-order
    // mark (an ICU name: cp932, shift_jis, windows-1252, ...); "" = the default of the culture.
    QString nameCodePage;
    // Folder of the log files (optical log, status logs); empty: the per-user data folder.
    QString logFolder;
    // Per-user data folder; the automatic backups go to its "csv" subfolder. Empty: the system's
    // per-user application data folder (tests point it at a temporary folder).
    QString dataFolder;
    // Write the optical power and temperature log.
    bool opticalLog = true;
    // Append every status-log line to a numbered journal file as it is written (the desktop console).
    bool statusJournal = false;
    // Lock every unit's keys after the first full read.
    bool keyLockPreference = false;
    // The box display order remembered from the last run, per unit ID; a full read puts it back.
    std::array<BoxOrder, 16> boxOrders = [] {
        std::array<BoxOrder, 16> all;
        for (BoxOrder& o : all)
            o.fill(kNoBoxOrder);
        return all;
    }();
};

class Console {
public:
    Console(UiPort& ui, ConsoleConfig config);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Loads the message tables. 1 on success; otherwise the fixed text for a missing resource file is in
    // `message` (the console still runs, with empty texts).
    int loadTexts(QString* message);
    // The code page of unit names for this culture (ConsoleConfig::nameCodePage when set); false when
    // the platform's converter does not know the set name (windows-1252 is used then).
    bool applyNameCodePage(const QString& culture);
    // Changes the code page of unit names (and of configuration files without a byte-order mark) from now
    // on; "" = the default of the culture in use. False, and nothing changed, when the platform's converter
    // does not know the name.
    bool setNameCodePage(const QString& codePage);

    // --- the polling cycle, driven from outside (a QTimer in the programs, direct calls in tests)
    void tick();
    // The interval the current state wants until the next tick, in milliseconds.
    int timerInterval() const;
    // On-line steady polling (state 3) has been reached.
    bool steady() const;
    // On-line, steady polling failed on the link and the system has not been read again yet: the values
    // shown are the last ones read. Changes are published as ChangeKind::LinkState.
    bool linkLost() const;
    // Changes the operating mode as the status bar's mode items do; false when refused right now.
    bool requestMode(uint8_t mode);

    // --- the change feed: what changed, for the windows and cvmctl's monitor; what the windows watch
    ChangeFeed& feed() { return feed_; }
    void setWatch(const Watch& watch) { feed_.setWatch(watch); }
    const Watch& watch() const { return feed_.watch(); }

    // --- the parts, for the windows, the command-line tool and later engines
    SystemModel& model() { return model_; }
    ConsoleState& state() { return state_; }
    const MessageTables& texts() const { return texts_; }
    StatusLog& statusLog() { return log_; }
    UiPort& ui(); // the UiPort the engines use (status log and dialog policy in front of the real UI)
    LinkEngine& engine() { return *engine_; }
    Commands& commands() { return *commands_; }
    ErrorReporter& errors() { return *errors_; }
    StatusReader& status() { return *status_; }
    Meters& meters() { return *meters_; }
    Optics& optics() { return *optics_; }
    // Optical power and temperature of this session, per unit, for the trend plot.
    const OpticalTrend& opticalTrend() const { return opticalTrend_; }
    // Where the log files go (the optical log among them).
    QString logFolder() const;
    BoxSwitches& boxSwitches() { return *boxSwitches_; }
    PortManager& ports() { return *ports_; }
    PollingCycle& polling() { return *polling_; }
    RoutingNumbers& routingNumbers() { return *routingNumbers_; }
    GroupRouting& groupRouting() { return *groupRouting_; }
    GpiRouting& gpiRouting() { return *gpiRouting_; }
    RoutingEdits& routingEdits() { return *routingEdits_; }
    MicParams& micParams() { return *mic_; }
    IntercomParams& intercomParams() { return *intercom_; }
    Names& names() { return *names_; }
    UnitSettings& unitSettings() { return *unitSettings_; }
    // Reads every routing, group and GPI number and rebuilds the three lists.
    int readAllRoutingNumbers();
    // The clip warning's option: the module is shown in the device tree and the channel on the level meter.
    void showClipChannel(int unitId, int slot, int ch);
    Clock& clock() { return SystemClock::instance(); }
    // Texts the units send while their programs are updated, handed over from the port's thread.
    FirmwareTextInbox& firmwareInbox() { return firmwareInbox_; }
    // The update moved the polling state: the port's thread must see it at once (it routes the units'
    // texts by it).
    void pollingStateChanged(int state)
    {
        pollingState_.store(state, std::memory_order_relaxed);
        feed_.publish(ChangeKind::PollState);
    }
    // Releases the port (the Tools menu's entry) and tells the feed.
    void closePortOnRequest();
    // --- configuration files: the current file, save, load, compare and apply, backups, recent files
    ConfigFiles& configFiles() { return *configFiles_; }
    Backups& backups() { return *backups_; }
    RecentFiles& recentFiles() { return *recent_; }
    // The engines' side of applying a loaded file to the connected units.
    ConfigApplyTargets* configApplyTargets();
    ConfigTargets& configTargets() { return *configTargets_; }
    // --- off-line editing of the system's make-up (units, modules, boxes)
    OfflineEditor& offline() { return *offline_; }
    // Changes of the whole system: the save question and the automatic backup before them.
    WholeChanges& wholeChanges() { return *wholeChanges_; }

private:
    class Steps;
    class ModeOps;
    class ModeUiPort;
    class FileUiPort;
    // Optical power and temperature (with the topology map when `initial`), and the optical log.
    int readOptics(bool initial, bool writeLog);
    // Mode, PollState and LinkState changes of a tick or a mode request, published once it returns.
    void publishStateChanges(uint8_t modeBefore, PollState stateBefore);
    void publishLinkChange();

    UiPort& realUi_;
    ConsoleConfig config_;
    QString nameCulture_; // the culture the code page of unit names was last chosen for
    MessageTables texts_;
    ChangeFeed feed_; // before every engine: they publish into it
    StatusLog log_;
    std::unique_ptr<ErrorUiPort> ui_;
    SystemModel model_;
    ConsoleState state_;
    std::atomic<int> pollingState_{0}; // mirror of state_.sysSts for the port thread
    bool linkLostShown_ = false;       // what the last LinkState change told
    bool linkUp_ = false;              // the link state last published (opened, lost, ...)
    bool linkWasUp_ = false;           // the link has been up in this run
    FirmwareTextInbox firmwareInbox_; // declared before the engine, so it outlives the port thread

    std::unique_ptr<SerialPort> ownPort_;
    SerialPort* port_ = nullptr;
    std::unique_ptr<LinkEngine> engine_;
    std::unique_ptr<Commands> commands_;
    std::unique_ptr<ErrorReporter> errors_;
    std::unique_ptr<StatusReader> status_;
    std::unique_ptr<Meters> meters_;
    std::unique_ptr<BoxSwitches> boxSwitches_;
    std::unique_ptr<LogFiles> logFiles_;
    std::unique_ptr<StatusJournal> journal_;
    std::unique_ptr<Optics> optics_;
    OpticalTrend opticalTrend_;
    std::unique_ptr<PortManager> ports_;
    std::unique_ptr<RoutingNumbers> routingNumbers_;
    std::unique_ptr<GroupRouting> groupRouting_;
    std::unique_ptr<GpiRouting> gpiRouting_;
    std::unique_ptr<RoutingEdits> routingEdits_;
    std::unique_ptr<StatusReaderAdapter> paramReader_;
    std::unique_ptr<ParamParts> paramParts_;
    std::unique_ptr<IntercomParams> intercom_;
    std::unique_ptr<MicParams> mic_;
    std::unique_ptr<Names> names_;
    std::unique_ptr<UnitSettings> unitSettings_;
    std::unique_ptr<WriteReadBack> writeReadBack_;
    std::unique_ptr<Backups> backups_;
    std::unique_ptr<RecentFiles> recent_;
    std::unique_ptr<ConfigTargets> configTargets_;
    std::unique_ptr<FileUiPort> fileUi_;
    std::unique_ptr<ConfigFiles> configFiles_;
    std::unique_ptr<OfflineEditor> offline_;
    std::unique_ptr<ModeOps> modeOps_;
    std::unique_ptr<ModeUiPort> modeUi_;
    std::unique_ptr<WholeChanges> wholeChanges_;
    std::unique_ptr<Steps> steps_;
    std::unique_ptr<PollingCycle> polling_;
};

} // namespace cvm
