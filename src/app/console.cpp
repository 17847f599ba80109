/*
 * Builds the console's engines over one shared model, state and change feed, and connects them to
 * the user interface, the serial port and the polling cycle. A timer tick or a mode request enters
 * the polling cycle, which calls back into the engines through the step and mode adapters defined
 * here. Afterwards the console compares the state with what it was before and publishes the
 * differences on the feed, from which the windows follow. The engines hold references and
 * callbacks to one another, so both the order of construction and the order of destruction matter.
 * A result of 1 means success in the engine calls; other values are handed on to the caller.
 */
#include "app/console.h"
#include "app/write_read_back.h"
#include "base/log_line.h"

#include "app/config_targets.h"
#include "app/whole_changes.h"

#include "base/culture_choice.h"
#include "base/forwarding_ui_port.h"
#include "base/message_loader.h"
#include "config_file/backups.h"
#include "config_file/config_files.h"
#include "config_file/csv_cells.h"
#include "config_file/recent_files.h"
#include "link/commands.h"
#include "link/link_engine.h"
#include "link/port_by_name.h"
#include "link/port_list.h"
#include "link/port_manager.h"
#include "model/const_data.h"
#include "monitor/box_switches.h"
#include "monitor/error_hooks.h"
#include "monitor/error_reporter.h"
#include "monitor/error_ui_port.h"
#include "monitor/log_files.h"
#include "monitor/meters.h"
#include "monitor/mode_system.h"
#include "monitor/optics.h"
#include "monitor/polling_cycle.h"
#include "monitor/polling_steps.h"
#include "monitor/status_journal.h"
#include "monitor/status_reader.h"
#include "offline/offline_editor.h"

#include "params/intercom_params.h"
#include "params/mic_params.h"
#include "params/names.h"
#include "params/param_parts.h"
#include "params/status_reader_adapter.h"
#include "params/unit_settings.h"
#include "routing/gpi_routing.h"
#include "routing/group_routing.h"
#include "routing/routing_edits.h"
#include "routing/routing_numbers.h"

#include <QDateTime>
#include <optional>

namespace cvm {

// The UiPort of the file engine: everything goes through the console's port (status log, dialog
// policy), except the file dialogs and the keyword selection, which only the real UI can answer. The
// keyword selection also tells the apply which sections it is sending.
class Console::FileUiPort final : public ForwardingUiPort {
public:
    // Two ports are kept on purpose: the base class forwards to the console's port, while the real
    // one is held only for the questions answered by the overrides below.
    FileUiPort(UiPort& engines, UiPort& real, ConfigTargets& targets)
        : ForwardingUiPort(engines), real_(real), targets_(targets)
    {
    }

    QString askFileName(bool save, const QString& filter, const QString& initialPath, int* filterIndex) override
    {
        return real_.askFileName(save, filter, initialPath, filterIndex);
    }
    // Runs before the file engine applies the selection, so the targets already know the sections
    // when the first routing or GPI number becomes pending.
    DialogResult selectKeywords(uint16_t present, uint16_t& checked, bool& keep, bool keepEnabled) override
    {
        const DialogResult r = real_.selectKeywords(present, checked, keep, keepEnabled);
        // Yes stands for a names-only load, whatever is ticked. With Ok, a ticked section the file
        // does not contain drops out: present 0b0110 and checked 0b0011 leave 0b0010. On any other
        // answer the targets keep the sections they had.
        if (r == DialogResult::Yes)
            targets_.setSections(Section::NRN);
        else if (r == DialogResult::Ok)
            targets_.setSections(static_cast<uint16_t>(checked & present));
        return r;
    }

private:
    UiPort& real_;
    ConfigTargets& targets_;
};

// The polling cycle's UiPort: the offer to save the off-line system before going on-line is the file
// engine's (it asks and saves); everything else goes through the console's port.
class Console::ModeUiPort final : public ForwardingUiPort {
public:
    ModeUiPort(UiPort& engines, Console& c) : ForwardingUiPort(engines), c_(c) {}
    // The answer is inverted on the way: true from the file engine's check becomes false for the
    // polling cycle, and the reverse. Keep the negation when changing either side.
    bool askSaveOffLineSystem() override { return !c_.configFiles_->ChkSaveFileBeforeModeChange(); }

private:
    Console& c_;
};

// What a mode change does to the loaded file and the model; the windows follow from the feed.
class Console::ModeOps final : public ModeSystem {
public:
    explicit ModeOps(Console& c) : c_(c) {}

    bool routingNamesChanged() const override { return c_.model_.RtNoNameChanged(); }
    bool fileLoaded() const override { return !c_.configFiles_->filename.isEmpty(); }
    QString loadedFileName() const override { return c_.configFiles_->filename; }
    // Only a result of 1 counts as saved; every other code from the file engine reaches the mode
    // change as a plain false.
    bool saveConfiguration() override { return c_.configFiles_->SaveFileClick(false, true) == 1; }
    void clearRoutingNames() override
    {
        // The backup is taken after the clearing, so that it holds the cleared names as well. In
        // the opposite order the old names would survive in the backup.
        c_.model_.ClearAllRtNoName();
        c_.model_.CopyRtNoName2Bup();
        c_.feed_.publish(ChangeKind::Names);
    }
    bool unitsPresent() const override { return c_.model_.vxbs.uNum() > 0; }
    void clearUnitSelection() override
    {
        SystemModel& m = c_.model_;
        // 255 means nothing is selected. All three fields are set before the change is published,
        // so a listener never sees a unit without selection next to a slot that is still selected.
        m.seldUnit = m.seldSlot = m.seldBoxIdx = 255;
        c_.feed_.publish(ChangeKind::Selection);
    }
    void forgetLoadedFile() override
    {
        c_.configFiles_->ResetFileNameAndChanged();
        c_.feed_.publish(ChangeKind::File);
    }
    void checkGroupMembersWithoutRtNo() override { c_.configTargets_->checkMembersWithoutRtNo(); }
    void prepareEmptyOffLineSystem() override
    {
        SystemModel& m = c_.model_;
        // A system that already has units is left as it is; clearing the free-number maps under it
        // would lose track of the numbers its channels use.
        if (m.vxbs.uNum() != 0)
            return;
        // Every number is free in a system without units, and the twelve groups exist (empty).
        m.ClearAvailableLrn();
        m.ClearAvailableGpiNo();
        m.CreateGrpList();
    }
    void resetPendingValues() override
    {
        c_.model_.resetPendingValues();
        c_.feed_.publish(ChangeKind::Pending);
    }
    // Asks the port manager for the state of the connection, whereas the polling step of the same
    // name asks the port itself whether its handle is open.
    bool portOpen() const override { return c_.ports_->COM_ConnectSts(); }

private:
    Console& c_;
};

// The polling cycle's steps, answered by the console's engines.
class Console::Steps final : public PollingSteps {
public:
    explicit Steps(Console& c) : c_(c) {}

    int portCheck() override
    {
        // A handle whose buffers cannot be cleared any more stays broken, even when the device comes back
        // under the same name (a USB adapter plugged in again, a simulator reconnected): open the port anew,
        // so that the check talks to whatever is behind the name now.
        if (c_.ports_->deviceLost() && c_.port_->isOpen())
            c_.port_->close();
        return c_.ports_->ResetComPort(pt_);
    }
    bool portOpen() const override { return c_.port_->isOpen(); }
    void forgetPort() override { c_.ports_->forgetCurrentPort(); }
    void discardPortOutput() override { (void)c_.port_->discardOutput(); }

    int readStatusFlags(uint8_t& flags) override
    {
        // The status call also delivers the presence word, which this step has no use for; only
        // the flags go back to the cycle.
        uint16_t presence = 0;
        return c_.status_->RdSysSts(3, flags, presence);
    }
    int readErrorEntry(std::vector<uint8_t>& entry) override
    {
        // One entry is fetched per call. The number of entries still waiting is dropped here, so
        // the polling cycle cannot learn it from this step.
        int remaining = 0;
        return c_.commands_->cmdRdErrSts(entry, remaining);
    }
    void reportErrorEntry(const std::vector<uint8_t>& entry) override
    {
        // The byte array copies the entry, so the reporter does not depend on the caller's vector
        // afterwards.
        c_.errors_->MakeErrMsgAndShowDialog(
            QByteArray(reinterpret_cast<const char*>(entry.data()), static_cast<qsizetype>(entry.size())));
    }

    int fullRead(uint8_t& flags) override { return c_.status_->ReadWholeSystem(flags); }

    int levelMeters() override
    {
        // The boxes are read only when the modules answered with 1; otherwise the module's code is
        // returned and no second command goes out on a failing link.
        const int r = c_.meters_->ReadAudioPeakMod();
        return r == 1 ? c_.meters_->ReadAudioPeakBox() : r;
    }
    int boxSwitches() override { return c_.boxSwitches_->ReadBoxSwFdrStatus(); }
    int selectedParams() override
    {
        // Having nothing to read is a success: without a selected unit, or with one that is no
        // longer in the list, the step returns 1 and polling goes on. The model keeps the
        // selection by unit ID, while the status reader wants the list index, hence the look-up.
        const SystemModel& m = c_.model_;
        if (m.seldUnit >= kMaxUnits)
            return 1;
        const int idx = m.IdxOfUid[m.seldUnit];
        if (idx == kNoUnit)
            return 1;
        // Starting at 1 lets the box read run when no slot is selected. With seldSlot at 255 and a
        // valid box index, the first read is skipped, r is still 1 and the box is read. A failed
        // slot read suppresses the box read.
        int r = 1;
        if (m.seldSlot < kMaxSlots)
            r = c_.status_->UpdateChParams(idx, m.seldSlot, ReadOccasion::Polling);
        if (r == 1 && m.seldBoxIdx < kMaxBoxesPerUnit)
            r = c_.status_->UpdateBoxChParams(idx, m.seldBoxIdx, ReadOccasion::Polling);
        return r;
    }
    int optics(bool logDue) override { return c_.readOptics(false, logDue); }
    int systemStatus(uint8_t& flags) override
    {
        uint16_t presence = 0;
        return c_.status_->RdSysSts(0, flags, presence);
    }
    int readErrorDetails(int& errNo, bool& refresh) override { return c_.errors_->RdErrDetails(errNo, refresh); }

    int readPresence(uint16_t& presence) override
    {
        SystemStatus st;
        const int r = c_.commands_->cmdRdSystemStatus(c_.state_.fV, false, st);
        // The caller's presence word is written only on success; after a failure it keeps its
        // former value and the code alone tells what happened.
        if (r == 1)
            presence = st.presence;
        return r;
    }
    void closeErrorDialogs() override { c_.errors_->CloseErrorDialogs(); }
    // The windows left open for editing close themselves on this.
    void closeWindows() override { c_.feed_.publish(ChangeKind::Reinitialised); }
    bool hasMrx72() const override { return c_.model_.isMrx72System(); }

    void updatesAllowed(bool) override { c_.feed_.publish(ChangeKind::Firmware); }
    void recoveryOffered() override { c_.feed_.publish(ChangeKind::BootLoader); }

    bool fileLoaded() const override { return !c_.configFiles_->filename.isEmpty(); }
    void markConfigChanged() override
    {
        // The flag is set before the change is published, so that whoever reacts to it already
        // reads the new state.
        c_.configFiles_->set_changed = true;
        c_.feed_.publish(ChangeKind::File);
    }
    void takeOverLoadedModel() override { c_.configFiles_->takeOverLoadedModel(); }
    QString loadedFileName() const override { return c_.configFiles_->loadedFileName(); }
    QString loadedRtNameFileName() const override { return c_.configFiles_->loadedRtNameFileName(); }
    void forgetLoadedFile() override { c_.configFiles_->forgetLoadedFile(); }
    void openStartFile(const QString& fileName) override { c_.configFiles_->OpenCsvFile(false, fileName, false); }

private:
    Console& c_;
    std::optional<QString> pt_;
};

// Each engine is built after those it takes by reference. Callbacks capture the console and look
// the engine up when they are called, which is why some may name engines that are created further
// down; none of those may be called before the constructor has finished.
Console::Console(UiPort& ui, ConsoleConfig config) : realUi_(ui), config_(std::move(config))
{
    ui_ = std::make_unique<ErrorUiPort>(realUi_, log_);
    // A port given in the configuration stays the property of the caller, otherwise the console
    // makes and owns one. The rest of the code uses port_ and need not know which case it is.
    if (config_.port) {
        port_ = config_.port;
    } else {
        ownPort_ = std::make_unique<PortByName>();
        port_ = ownPort_.get();
    }
    model_.sysParams.prefKeyLk = config_.keyLockPreference;

    LinkContext ctx;
    ctx.unitCount = [this] { return int(model_.vxbs.uNum()); };
    ctx.mrxMajor = [this] { return model_.mrx.SverMaj; };
    // Reads the atomic copy that each tick stores, not state_ itself, so the engine may ask from
    // another thread. Relaxed order is enough because no other data is published along with the
    // number.
    ctx.pollingState = [this] { return pollingState_.load(std::memory_order_relaxed); };
    // The link engine exists before the port manager and is destroyed after it, so the pointer is
    // tested; without a manager the port counts as not connected.
    ctx.portConnected = [this] { return ports_ && ports_->COM_ConnectSts(); };
    ctx.firmwareText = [this](const QString& text) { firmwareInbox_.post(text); };
    engine_ = std::make_unique<LinkEngine>(*port_, *ui_, clock(), texts_, ctx);
    commands_ = std::make_unique<Commands>(*engine_);
    // Needs the commands, which take the codec, and the UI port, which takes the warning about an
    // unknown code page. Loading the texts repeats this with the culture chosen there.
    applyNameCodePage(config_.culture.isEmpty() ? systemUiCultureName() : config_.culture);

    ErrorReporterHooks eh = errorReporterHooks(*commands_, *engine_, model_, state_);
    eh.showClipChannel = [this](int unitId, int slot, int ch) { showClipChannel(unitId, slot, ch); };
    errors_ = std::make_unique<ErrorReporter>(*ui_, texts_, std::move(eh));
    // The UI port and the reporter need each other: the reporter is built on the port, and the
    // port learns of the reporter only now. The destructor undoes this link before it frees the
    // reporter.
    ui_->setReporter(errors_.get());

    status_ = std::make_unique<StatusReader>(model_, state_, *commands_, *ui_, texts_, feed_);
    meters_ = std::make_unique<Meters>(model_, state_, *commands_, *ui_, texts_, feed_);
    meters_->setErrorDialog([this](const QString& text, const QString& supplement, const QString& tag) {
        errors_->ShowErrorDialog(text, supplement, tag);
    });
    boxSwitches_ = std::make_unique<BoxSwitches>(model_, state_, *commands_, feed_);
    logFiles_ = std::make_unique<LogFiles>(*ui_, texts_, config_.logFolder);
    optics_ = std::make_unique<Optics>(model_, state_, *commands_, *ui_, texts_, feed_, *logFiles_);
    optics_->setErrorDialog([this](const QString& text, const QString& supplement, const QString& tag) {
        errors_->ShowErrorDialog(text, supplement, tag);
    });

    PortEnvironment env;
    // Three cases: without system ports the fixed list is the whole list, even when empty; with
    // both, the fixed names follow the system's, so COM3 found and SIM fixed give COM3, SIM; with
    // system ports alone the environment's own default stays. The lambdas hold a copy of the list,
    // so later changes to the configuration do not reach them.
    const QStringList fixed = config_.fixedPorts;
    if (!config_.systemPorts)
        env.systemPorts = [fixed] { return fixed; };
    else if (!fixed.isEmpty())
        env.systemPorts = [fixed] { return systemSerialPortNames() + fixed; };
    env.variant = [this] { return state_.fV; };
    ports_ = std::make_unique<PortManager>(*engine_, *commands_, *ui_, clock(), texts_, env);
    ports_->portList().setExtraPorts(config_.extraPorts);

    routingNumbers_ = std::make_unique<RoutingNumbers>(model_, state_, *commands_, *ui_, texts_, &feed_);
    groupRouting_ = std::make_unique<GroupRouting>(*routingNumbers_);
    gpiRouting_ = std::make_unique<GpiRouting>(*routingNumbers_);
    routingEdits_ = std::make_unique<RoutingEdits>(*routingNumbers_, *groupRouting_, *gpiRouting_);

    paramReader_ = std::make_unique<StatusReaderAdapter>(*status_);
    paramParts_.reset(new ParamParts{model_, state_, *commands_, *ui_, texts_, *paramReader_, feed_, clock()});
    intercom_ = std::make_unique<IntercomParams>(*paramParts_);
    mic_ = std::make_unique<MicParams>(*paramParts_, *intercom_);
    names_ = std::make_unique<Names>(*paramParts_);
    unitSettings_ = std::make_unique<UnitSettings>(*paramParts_, *names_);
    // Before a change to 96 kHz the numbers in use are counted on the units' own routing, read afresh.
    unitSettings_->setRoutingReread([this] {
        // A failed read returns its code at once, so the group list is not rebuilt, and nothing
        // counted, from numbers that were only partly read.
        if (const int r = routingNumbers_->RdAllRtNoAndGrp(RtNoReadAll{.log = true}); r != 1)
            return r;
        int32_t position = 0;
        return groupRouting_->RestructRtGrpUserList(GroupListRebuild{.create = true}, position);
    });
    writeReadBack_.reset(new WriteReadBack(
        WriteReadBack::Parts{model_, *commands_, *status_, *mic_, *routingNumbers_, *ui_, texts_, feed_}));
    // Set only now because the resolver is itself built on the commands. It receives the written
    // frame and the result code, and its return value replaces that code.
    commands_->setWriteReadBack([this](const Frame& write, int rc) { return writeReadBack_->resolve(write, rc); });
    status_->setRemoteMicReader([this](int listIdx, int slot, int group, ReadOccasion occasion) {
        return mic_->ReadRemoteSources(listIdx, slot, group, occasion);
    });

    // These steps run inside a full read, long after construction. That is why they may use the
    // polling cycle and the configuration targets, which do not exist yet at this point.
    FullReadSteps fr;
    fr.readRoutingAndGroups = [this] { return readAllRoutingNumbers(); };
    fr.readUnitNames = [this] { return names_->RdUnitNameAndSetChNames(255); };
    fr.readOptical = [this] { return readOptics(true, optics_->optLogDue()); };
    fr.stopPolling = [this] { polling_->stopTimer(); };
    fr.restoreBoxOrder = [this] {
        // The saved orders are indexed by unit ID, not by position in the list. With four entries,
        // units 0 to 3 get their order back and a unit with ID 5 keeps the one just read.
        for (VxbUnit& u : model_.vxbs.units)
            if (u.id < config_.boxOrders.size())
                RestoreBoxOdr(u, config_.boxOrders[u.id]);
    };
    // The check returns true for a failure, so it is turned into the step convention: -1 for
    // failed, 1 for fine. An operator who declines the deletion yields 1, and the full read
    // carries on.
    fr.checkGroupMembers = [this] { return configTargets_->checkMembersWithoutRtNo() ? -1 : 1; };
    status_->setFullReadSteps(std::move(fr));
    // The optical log starts with the program: its header now, the first line with the first full read.
    if (config_.opticalLog)
        optics_->StartOptTempLog();
    // The line writer is installed only when the journal could be opened; a failure costs the
    // journal, not the program. The lambda holds a bare pointer to it, so the writer must be taken
    // out before the journal is destroyed.
    if (config_.statusJournal) {
        journal_ = std::make_unique<StatusJournal>();
        QString error;
        if (journal_->open(logFiles_->nextJournalFileName(), &error))
            log_.setLineWriter([j = journal_.get()](const QString& line) { j->write(line); });
        else
            ui_->AddStatusComment(QStringLiteral("The session journal cannot be written: ") + error, LogMode::FullLine,
                                  LogColour::Yellow);
    }

    // An empty data folder is passed on as empty. Appending to it would give "/csv", a folder at
    // the root of the file system.
    backups_ = std::make_unique<Backups>(config_.dataFolder.isEmpty() ? QString() : config_.dataFolder + "/csv");
    recent_ = std::make_unique<RecentFiles>();
    configTargets_ = std::make_unique<ConfigTargets>(*this);
    fileUi_ = std::make_unique<FileUiPort>(*ui_, realUi_, *configTargets_);
    // The file engine gets the file UI port instead of the console's own; with the latter, the
    // chosen sections would not reach the configuration targets.
    configFiles_ = std::make_unique<ConfigFiles>(model_, state_, *fileUi_, texts_, *backups_, *recent_, clock(),
                                                 configTargets_.get());
    configFiles_->nameCodec = [this] { return commands_->nameCodec(); };
    configFiles_->onFileChanged = [this] { feed_.publish(ChangeKind::File); };
    offline_ = std::make_unique<OfflineEditor>(model_, state_, *ui_, texts_, feed_);
    offline_->rereadRouting = [this](bool log) { configTargets_->RdAllRtNoAndGrp(RtNoReadAll{.log = log}); };
    offline_->markConfigChanged = [this] { configFiles_->set_changed = true; };
    modeOps_ = std::make_unique<ModeOps>(*this);
    modeUi_ = std::make_unique<ModeUiPort>(*ui_, *this);
    wholeChanges_ = std::make_unique<WholeChanges>(*this);

    steps_ = std::make_unique<Steps>(*this);
    polling_ = std::make_unique<PollingCycle>(state_, *modeUi_, texts_, *steps_, *modeOps_);
    polling_->configureStart(config_.iniMode, QString());
    // The file engine and the polling cycle need each other: the cycle's adapters reach the file
    // engine, which is therefore built first and is handed the cycle afterwards.
    configFiles_->setPollingCycle(polling_.get());
}

// Users go before what they use, roughly the reverse of the constructor. Relying on the order of
// member declarations instead would tie correct shutdown to the header's layout, so a new engine
// needs its place here too.
Console::~Console()
{
    // The engine detaches from the port before the port (possibly owned here) goes away.
    polling_.reset();
    steps_.reset();
    modeUi_.reset();
    modeOps_.reset();
    wholeChanges_.reset();
    offline_.reset();
    configFiles_.reset();
    fileUi_.reset();
    configTargets_.reset();
    ports_.reset();
    optics_.reset();
    // The writer points into the journal, so it is removed first; a log line written between the
    // two steps would otherwise reach a destroyed object.
    log_.setLineWriter({});
    journal_.reset();
    logFiles_.reset();
    unitSettings_.reset();
    names_.reset();
    mic_.reset();
    intercom_.reset();
    routingEdits_.reset();
    gpiRouting_.reset();
    groupRouting_.reset();
    routingNumbers_.reset();
    boxSwitches_.reset();
    meters_.reset();
    status_.reset();
    // The UI port outlives the reporter in this sequence and must not keep a pointer to it.
    ui_->setReporter(nullptr);
    errors_.reset();
    commands_.reset();
    engine_.reset();
    // The port is closed even when it belongs to the caller; only the object itself is left to its
    // owner.
    if (port_)
        port_->close();
}

UiPort& Console::ui()
{
    return *ui_;
}

ConfigApplyTargets* Console::configApplyTargets()
{
    return configTargets_.get();
}

// An empty name is valid and means the default of the current culture. An unknown one is refused
// before anything is stored, so the code page in use stays.
bool Console::setNameCodePage(const QString& codePage)
{
    if (!codePage.isEmpty() && !NameCodec(codePage).isValid())
        return false;
    config_.nameCodePage = codePage;
    return applyNameCodePage(nameCulture_);
}

bool Console::applyNameCodePage(const QString& culture)
{
    // Remembered so that a later change of code page can be applied without choosing the culture
    // again.
    nameCulture_ = culture;
    // A configured code page wins over the culture's default. The codec is installed even when the
    // wanted page is unknown, since it then works with a substitute, which the warning names; the
    // return value tells the two cases apart.
    const QString wanted = config_.nameCodePage.isEmpty() ? defaultNameCodePage(culture) : config_.nameCodePage;
    const NameCodec codec(wanted);
    commands_->setNameCodec(codec);
    if (!codec.isValid())
        ui_->AddStatusComment(QStringLiteral("Unknown code page for unit names: ") + wanted + QStringLiteral(" (") +
                                  codec.codePage() + QStringLiteral(" is used)"),
                              LogMode::FullLine, LogColour::Yellow);
    return codec.isValid();
}

int Console::loadTexts(QString* message)
{
    const QString folder =
        config_.resourceFolder.isEmpty() ? MessageLoader::defaultFolder() : config_.resourceFolder + "/rsrc";
    // The culture is chosen from what the folder offers, the configured culture and the system's,
    // so it can differ from the configured one. The code page for names is then set again to match
    // the choice.
    const CultureChoice choice = chooseCultureInFolder(folder, config_.culture, systemUiCultureName());
    const MessageLoadResult r = MessageLoader::load(folder, choice.culture, texts_);
    applyNameCodePage(choice.culture.isEmpty() ? systemUiCultureName() : choice.culture);
    for (const ResourceWarning& w : r.warnings)
        ui_->AddStatusComment(w.toString(), LogMode::FullLine, LogColour::Yellow);
    // The message is written only on failure, and the caller may pass null if it does not want it.
    // Success is returned as 1, a failure as the loader's own status.
    if (r.status != kMsgLoadOk && message)
        *message = r.message;
    return r.status == kMsgLoadOk ? 1 : r.status;
}

void Console::tick()
{
    // Mode and polling state are noted first, because the cycle may change both within one call
    // and the change is found only by comparison.
    const uint8_t mode = state_.mode;
    const PollState st = state_.sysSts;
    polling_->tick();
    pollingState_.store(int(state_.sysSts), std::memory_order_relaxed);
    publishStateChanges(mode, st);
}

void Console::publishStateChanges(uint8_t modeBefore, PollState stateBefore)
{
    if (state_.mode != modeBefore)
        feed_.publish(ChangeKind::Mode);
    if (state_.sysSts != stateBefore)
        feed_.publish(ChangeKind::PollState);
    publishLinkChange();
    const bool lost = linkLost();
    // Reports the edges only: as long as the loss lasts, further ticks end here. The shown state
    // is updated before the side effects, and the meters are cleared before the change goes out,
    // so that listeners redraw from cleared levels.
    if (lost == linkLostShown_)
        return;
    linkLostShown_ = lost;
    if (lost) {
        // A level the units no longer report must not stand as if it were live.
        meters_->clearLevelMeter();
    } else {
        // The system was read again: the dialogs about the lost link have nothing left to say.
        errors_->closeLinkFailureDialogs();
    }
    feed_.publish(Change::of(ChangeKind::LinkState).aboutNumber(lost ? LinkUnitsLost : LinkUnitsBack));
}

bool Console::linkLost() const
{
    // A loss counts only in the two modes that work with live units. Leaving them while the flag
    // is still set therefore ends the loss for the display: the link dialogs close and the units
    // are announced as back.
    return state_.linkLost && (state_.mode == uint8_t(OpMode::Monitor) || state_.mode == uint8_t(OpMode::Control));
}

void Console::publishLinkChange()
{
    const bool up = ports_->COM_ConnectSts();
    if (up == linkUp_)
        return;
    linkUp_ = up;
    // First opening, cable pulled, cable back gives LinkOpened, LinkLost, LinkReconnected; a
    // closing without a lost device stays LinkClosed. linkWasUp_ is updated only after the event
    // is chosen, or the very first opening would already pass for a reconnection.
    int event = LinkClosed;
    if (up)
        event = linkWasUp_ ? LinkReconnected : LinkOpened;
    else if (ports_->deviceLost())
        event = LinkLost;
    linkWasUp_ = linkWasUp_ || up;
    feed_.publish(Change::of(ChangeKind::LinkState).aboutNumber(event));
}

void Console::closePortOnRequest()
{
    ports_->closePortOnRequest();
    // Announced at once instead of with the next tick. That tick then finds the state unchanged
    // and does not announce it a second time.
    publishLinkChange();
}

int Console::timerInterval() const
{
    return polling_->interval();
}

bool Console::steady() const
{
    return state_.mode != 0 && state_.mode != 3 && state_.sysSts == PollState::Steady;
}

bool Console::requestMode(uint8_t mode)
{
    const uint8_t modeBefore = state_.mode;
    const PollState stateBefore = state_.sysSts;
    // Every answer except a refusal counts as taken, so true does not promise that the mode has
    // already changed. State changes are published in either case.
    const bool taken = polling_->requestMode(mode) != PollingCycle::ModeRequest::Refused;
    publishStateChanges(modeBefore, stateBefore);
    return taken;
}

int Console::readAllRoutingNumbers()
{
    // A failed read returns its code and leaves the lists alone. That differs from the two cases
    // below, where the read succeeded but its numbers cannot be held: those return 0 and announce
    // that the console cannot continue.
    if (const int r = routingNumbers_->RdAllRtNoAndGrp(RtNoReadAll{.log = true}); r != 1)
        return r;
    int32_t position = 0;
    if (groupRouting_->RestructRtGrpUserList(GroupListRebuild{.create = true}, position) != 1) {
        // A number the console cannot hold: the operator is told where it is, and the console closes
        // rather than work on a routing it cannot show.
        routingNumbers_->DetectAndShowInvalidRtGrpNoCh(position);
        feed_.publish(ChangeKind::CannotContinue);
        return 0;
    }
    // Here the return value itself is the position of the offending number, or kRebuildComplete
    // when there is none; the group rebuild above delivers its position through the parameter
    // instead.
    position = routingNumbers_->RestructRoutingList();
    if (position != kRebuildComplete) {
        routingNumbers_->DetectAndShowInvalidRtGrpNoCh(position);
        feed_.publish(ChangeKind::CannotContinue);
        return 0;
    }
    return gpiRouting_->RestructGpiRtngList(GpiListRebuild{});
}

void Console::showClipChannel(int unitId, int slot, int ch)
{
    // The numbers come from a unit's error entry: a channel the module does not have selects nothing.
    const VxbUnit* u = model_.unitById(unitId);
    const Module* m = u ? u->VxbMod(slot) : nullptr;
    // Checked before anything is selected, so a bad entry leaves the present selection alone. A
    // module with 8 channels accepts 0 to 7.
    if (!m || ch < 0 || ch >= m->chnum)
        return;
    // The module is selected (the device tree follows), then the level meter takes the channel.
    model_.seldUnit = uint8_t(unitId);
    model_.seldSlot = uint8_t(slot);
    model_.seldBoxIdx = 255;
    feed_.publish(ChangeKind::Selection);
    // When the meter already shows this channel, it is not selected again; repeated clip reports
    // from one channel leave the meter as it is.
    if (model_.lvlUnit != unitId || model_.lvlSlot != slot || model_.lvlCh != ch)
        meters_->LvlMeterChSelect(uint8_t(unitId), uint8_t(slot), uint8_t(ch), true);
}

QString Console::logFolder() const
{
    return logFiles_->folder();
}

int Console::readOptics(bool initial, bool writeLog)
{
    // The result code alone does not tell whether a complete set of readings came in, so the
    // counter is compared: 41 before and 42 after means new values for the trend. With an
    // unchanged counter the old readings would be recorded again under a new time.
    const quint64 before = optics_->completeReads();
    const int rc = optics_->RdOptTempSts(initial, writeLog && config_.opticalLog);
    if (optics_->completeReads() != before) {
        // One time for all units, so that the points of one read line up in the trend.
        const qint64 t = QDateTime::currentMSecsSinceEpoch();
        // Readings are indexed by unit ID; units beyond the table or without a valid reading get
        // no point rather than a false one.
        for (const VxbUnit& u : model_.vxbs.units)
            if (u.id < optics_->readings().size() && optics_->readings()[u.id].valid)
                opticalTrend_.record(u.id, t, optics_->readings()[u.id]);
    }
    // Published after a failed read as well, so the display follows whatever state the reader left
    // behind. The topology is announced only with the initial read.
    feed_.publish(ChangeKind::Optics);
    if (initial)
        feed_.publish(ChangeKind::Topology);
    return rc;
}

} // namespace cvm
