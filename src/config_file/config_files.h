#pragma once
// The console's configuration files: the current file name and changed flag, save and save-as (written
// atomically from a copy of the live model), the load (version, keyword selection, temporary model,
// automatic backup, reading, then the OFF-LINE take-over or the CONTROL-mode comparison and apply).
//
// Threads: user-interface thread only, like every file operation of the console.

#include "base/log_line.h"
#include "config_file/backups.h"
#include "config_file/config_compare.h"
#include "config_file/csv_document.h"
#include "config_file/recent_files.h"
#include "link/name_codec.h"
#include "monitor/polling_cycle.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>

namespace cvm {

class Clock;
class ConfigApplyTargets;
class MessageTables;
class SystemModel;
class UiPort;
struct ConsoleState;

// Results of LoadCsvFile (beside line * 256 + entry for row errors).
namespace LoadResult {
inline constexpr int NoSection = 0;
inline constexpr int Loaded = 1;
inline constexpr int LoadedClockChanged = 2;
inline constexpr int NoCfgUnit = 3;
inline constexpr int RateDiffers = 21;
inline constexpr int ApplyFailed = 25;
inline constexpr int NamesOnly = 30;
// compareOnly: the file was read and compared; nothing was sent or kept.
inline constexpr int Compared = 40;
inline constexpr int Nothing = 255;
} // namespace LoadResult

// Results of the save commands beside 0 (refused), 1 (done) and 2 (save-as cancelled).
inline constexpr int kSaveFailed = -1;

struct LoadRequest {
    // The section selection; 0 asks the operator (UiPort::selectKeywords).
    uint16_t selection = 0;
    // Names only, also copied to the output channels (the keyword dialog's third button).
    bool namesOnlyButton = false;
    // Read the whole file into the temporary model and compare it with the connected system, in any
    // on-line mode, without asking, sending or keeping anything (cvmctl compare).
    bool compareOnly = false;
};

class ConfigFiles {
public:
    ConfigFiles(SystemModel& model, ConsoleState& state, UiPort& ui, const MessageTables& texts, Backups& backups,
                RecentFiles& recent, Clock& clock, ConfigApplyTargets* targets = nullptr);
    // The cycle that takes a file loaded OFF-LINE over at its next tick (none: the file stays in the
    // temporary model until takeOverLoadedModel() is called).
    void setPollingCycle(PollingCycle* polling) { polling_ = polling; }

    // --- the current file
    QString filename;
    bool set_changed = false;
    int file_type = 0; // 1 version 3, 2 version 4, 0 none yet
    // The title: the application name, and " - " + path when there is a file.
    std::function<void(const QString& title)> onTitleChanged;
    // The file changed: loaded, saved, a new one, or its changed mark cleared here.
    std::function<void()> onFileChanged;
    QString appName = QStringLiteral("Corvane Console");
    void ChangeFileName(const QString& name, bool upd_rfn);
    void ResetFileNameAndChanged();
    // The clock master the parameter editor's system page shows (255 none); the default is the system's.
    std::function<uint8_t()> clockMasterSelection;
    // The unit-name code page names of a file are cut in; the default is windows-1252.
    std::function<NameCodec()> nameCodec;
    // Time of saving and of backup names; the default is now.
    std::function<QDateTime()> now;

    // --- saving
    int SaveFileClick(bool chkBusy2 = true, bool cntBusy = true);
    int SaveAsFileClick(bool chkBusy = true, bool cntBusy = true);
    // Save-as without a dialog (cvmctl): version 4 or 3.
    int saveAs(const QString& path, int version);
    bool SaveCsvFile(const QString& path, bool bakup);
    // The file's bytes as SaveCsvFile would write them (nullopt-like empty when refused).
    QByteArray buildCsv(bool bakup, int version);
    bool ChkSaveFileBeforeModeChange();

    // --- automatic backup
    struct AutoBackup {
        enum Status { Off, NothingToBackUp, Skipped, Written } status = Off;
        QString path;
        // A backup load deletes these after the load (the file being loaded may be one of them).
        QStringList deferredDelete;
    };
    AutoBackup SaveFileAuto(bool chk_busy, bool open_bkfile);

    // --- loading
    int OpenCsvFile(bool opndlg, const QString& fn, bool bk, const LoadRequest& req = {});
    int LoadCsvFile(const QString& path, bool bk, const LoadRequest& req = {});
    // The message a load result is shown with ("" for success and 255).
    QString loadErrorText(int result) const;
    // The differences found by the last load's comparison.
    const UnitDifferences& differences() const { return diff_; }
    // A CONTROL-mode load stops after the comparison when this answers false (cvmctl compare);
    // by default the operator is asked (UiPort).
    std::function<bool(const UnitDifferences&)> confirmDifferences;

    // The section selection kept with "Keep this setting".
    uint16_t KeyWordSavedBM = 0;
    bool keywd_saved = false;

    // --- OFF-LINE take-over (the polling step of system status 10..13)
    void takeOverLoadedModel();
    QString loadedFileName() const;
    QString loadedRtNameFileName() const { return loadNRNinOFLFn; }
    void forgetLoadedFile() { ResetFileNameAndChanged(); }
    // "New": the last load's temporary model no longer describes anything, so no later save keeps its units.
    void forgetLastLoad();

    Backups& backups() { return backups_; }
    RecentFiles& recent() { return recent_; }

private:
    void fileChanged();
    struct Busy;
    bool busyRefused(bool check) const;
    void logLine(int index, const QString& item, const QString& colour = LogColour::WhiteSmoke);
    int controlApplyAfterRead(uint16_t selection, uint16_t readMask, bool namesOnly);
    void AddOffLineUnitInfo(bool bakup);
    bool removedUnitsOrBoxes() const;
    QString warning(int index) const;

    SystemModel& model_;
    ConsoleState& state_;
    UiPort& ui_;
    const MessageTables& texts_;
    Backups& backups_;
    RecentFiles& recent_;
    Clock& clock_;
    ConfigApplyTargets* targets_;
    PollingCycle* polling_ = nullptr;
    UnitDifferences diff_;
    bool loadingCsv = false;
    bool tmpFromLoad_ = false;
    QString loadNRNinOFLFn;
};

} // namespace cvm
