#pragma once
// The update check of the Help menu (and cvmctl update-check): reads the version file from the download
// server, compares the console and the units with it, offers the newer console installer or unit firmware
// and downloads what the operator accepts into the per-user "exe" folder. The installer is never started.
// A downloaded firmware file is checked as the firmware update checks its files before it may be handed
// to the update of all units.

#include "update/https_client.h"
#include "update/update_settings.h"
#include "update/version_file.h"

#include <QString>
#include <functional>

namespace cvm {

class MessageTables;
class SystemModel;
class UiPort;
struct ConsoleState;

struct UpdateCheckEnvironment {
    QString culture; // "ja-JP" chooses the Japanese installer
    bool windows32 = false;
    QString exeFolder; // where downloads go
    // On-line, after a firmware download the operator agreed to: load this file into all units.
    std::function<void(const QString& path)> handOverFirmware;
};

// PROCESSOR_ARCHITECTURE is "x86" and PROCESSOR_ARCHITEW6432 is not set.
bool runningOn32BitWindows();
// The installer for a culture and Windows kind.
QString installerName(const QString& culture, bool windows32);

struct UpdateCheckResult {
    bool refused = false;  // not now (an editing action runs, or the console is not in steady polling)
    bool noServer = false; // the address is not set or not usable; `error` says why
    LatestVersions latest;
    bool consoleNewer = false;
    bool unitsOffered = false;
    int unitsBehind = 0;
    QString installerPath; // downloaded installer
    QString firmwarePath;  // downloaded (and checked) firmware file
    bool handedOver = false;
    QString error; // the error text shown after WarMsgs[55]
};

class UpdateCheck {
public:
    UpdateCheck(const SystemModel& model, const ConsoleState& state, const MessageTables& texts, UiPort& ui,
                HttpsClient& client, UpdateSettings settings, UpdateCheckEnvironment env);

    // The version dialog and the check are refused while an editing action runs and, on-line, outside
    // steady polling.
    static bool refusedNow(const ConsoleState& state);

    UpdateCheckResult checkForUpdates();

    // The steps, for tests and cvmctl.
    QString GetLatestVerInfo(LatestVersions& out);
    // dlCd 0: unit firmware, 1: installer for 32-bit Windows, 2: for 64-bit. "" on success, with the file
    // written to `path`.
    QString DownLoadLatestVersion(int dlCd, QString& path);

private:
    QString downloadFirmware(QString& path);
    QString downloadedText(int head, const QString& path) const;
    QString warText(int index) const;

    const SystemModel& model_;
    const ConsoleState& state_;
    const MessageTables& texts_;
    UiPort& ui_;
    HttpsClient& client_;
    UpdateSettings settings_;
    UpdateCheckEnvironment env_;
    QUrl base_;
};

} // namespace cvm
