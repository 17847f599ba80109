/*
 * Compares the versions published on the update server with the console and its units, and
 * downloads an installer or firmware when the user agrees. checkForUpdates drives the run: it
 * refuses in an unsuitable state, checks the server address, reads the version file and then
 * handles the console and the units in turn. Errors are collected, so a failed console download
 * does not stop the unit check. The fetching methods return an empty string on success or else the
 * error text, and hand results back through a reference.
 */
#include "update/update_check.h"
#include "base/log_line.h"

#include "base/message_tables.h"
#include "base/ui_port.h"
#include "firmware/firmware_file.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "update/version_info.h"

#include <QDir>
#include <QFileInfo>

namespace cvm {

namespace {

// 1 GiB, or 1,073,741,824 bytes; download() refuses an installer larger than this.
constexpr qint64 kMaxInstallerBytes = 1024LL * 1024 * 1024;

} // namespace

bool runningOn32BitWindows()
{
    // A 32-bit process on 64-bit Windows also sees x86 here, but Windows then sets the second
    // variable as well. Only x86 without it means a 32-bit system; where neither is set the answer
    // is false.
    return qEnvironmentVariable("PROCESSOR_ARCHITECTURE") == QLatin1String("x86") &&
           !qEnvironmentVariableIsSet("PROCESSOR_ARCHITEW6432");
}

QString installerName(const QString& culture, bool windows32)
{
    // Any culture other than ja-JP gets the EN installer. The name serves both as the file on the
    // server and as the local file, so it must match what the server offers.
    const bool ja = culture == QLatin1String("ja-JP");
    if (windows32)
        return ja ? QStringLiteral("CvmV2 Setup.msi") : QStringLiteral("CvmV2 Setup EN.msi");
    return ja ? QStringLiteral("CvmV2 Setup (x64).msi") : QStringLiteral("CvmV2 Setup EN (x64).msi");
}

UpdateCheck::UpdateCheck(const SystemModel& model, const ConsoleState& state, const MessageTables& texts, UiPort& ui,
                         HttpsClient& client, UpdateSettings settings, UpdateCheckEnvironment env)
    : model_(model), state_(state), texts_(texts), ui_(ui), client_(client), settings_(std::move(settings)),
      env_(std::move(env))
{
}

// An edit token refuses the check even off-line. Without one, off-line is accepted as it is, while
// on-line the state must also be steady.
bool UpdateCheck::refusedNow(const ConsoleState& state)
{
    return state.editToken || (!state.offLine() && !state.steady());
}

QString UpdateCheck::warText(int index) const
{
    return texts_.text(MsgTable::WarMsgs, index);
}

QString UpdateCheck::GetLatestVerInfo(LatestVersions& out)
{
    // Cleared first so that a failed read does not leave versions from an earlier one.
    out = LatestVersions();
    // Fills base_ on first use, so this also works without checkForUpdates having run before.
    if (base_.isEmpty()) {
        const QString why = checkServerAddress(settings_.server, &base_);
        if (!why.isEmpty())
            return why;
    }
    // get() cuts at the limit without an error, so only the first kVersionFileBytes of a longer
    // file are parsed.
    const FetchResult r = client_.get(
        serverFileUrl(base_, QLatin1String(kVersionFileDir), QLatin1String(kVersionFileName)), kVersionFileBytes);
    if (!r.ok)
        return r.error;
    out = parseVersionFile(r.data);
    if (!out.ok)
        return out.error;
    return QString();
}

// dlCd 0 fetches firmware, 1 the 32-bit installer and any other value the 64-bit one. path stays
// empty unless the download succeeds.
QString UpdateCheck::DownLoadLatestVersion(int dlCd, QString& path)
{
    path.clear();
    if (base_.isEmpty()) {
        const QString why = checkServerAddress(settings_.server, &base_);
        if (!why.isEmpty())
            return why;
    }
    // Succeeds if the folder already exists. It has to come first because the download opens its
    // temporary file there and does not create folders.
    if (!QDir().mkpath(env_.exeFolder))
        return QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(env_.exeFolder));
    if (dlCd == 0)
        return downloadFirmware(path);
    const QString name = installerName(env_.culture, dlCd == 1);
    const FetchResult r = client_.download(serverFileUrl(base_, QLatin1String(kDownloadDir), name),
                                           QDir(env_.exeFolder).filePath(name), kMaxInstallerBytes);
    if (!r.ok)
        return r.error;
    path = r.path;
    return QString();
}

QString UpdateCheck::downloadFirmware(QString& path)
{
    // The newest revision letter first; for other systems the second code, then its name without a letter.
    QStringList names;
    // Adds 26 names per code: ABC gives ABCZ.mot, ABCY.mot and so on down to ABCA.mot. An Mrx72
    // system thus has 26 candidates and any other 26 + 26 + 1 = 53.
    auto letters = [&names](const QString& code) {
        for (char c = 'Z'; c >= 'A'; --c)
            names << code + QLatin1Char(c) + QStringLiteral(".mot");
    };
    if (model_.isMrx72System()) {
        letters(settings_.mrxProgramCode);
    } else {
        letters(settings_.programCode);
        letters(settings_.programCode2);
        names << settings_.programCode2 + QStringLiteral("-.mot");
    }
    // download() runs this on the complete body before the rename, so a damaged file never takes
    // the target name. The line is mentioned only when the check gives one above 0.
    auto check = [](const QByteArray& data) {
        const ProgramFileCheck c = checkProgramFile(data, ProgramFileKind::SRecord);
        if (c.ok)
            return QString();
        return c.line > 0
                   ? QStringLiteral("the downloaded firmware file is damaged (line %1: %2)").arg(c.line).arg(c.reason)
                   : QStringLiteral("the downloaded firmware file is damaged (%1)").arg(c.reason);
    };
    QString last;
    // The first name found wins: if the server has only C and A, Z to D are answered as not found,
    // C is taken and A is never requested. If no name exists, the error of the last request is
    // returned.
    for (const QString& name : names) {
        const FetchResult r = client_.download(serverFileUrl(base_, QLatin1String(kDownloadDir), name),
                                               QDir(env_.exeFolder).filePath(name), kMaxProgramFileBytes, check);
        if (r.ok) {
            path = r.path;
            return QString();
        }
        last = r.error;
        // Only a file that is not there sends us to the next letter; anything else would fail again.
        if (!r.notFound)
            break;
    }
    return last;
}

// Builds a single line for the status window, with folder and file name in separate brackets:
// C:/cvm/a.mot is shown as C:\cvm and a.mot on Windows.
QString UpdateCheck::downloadedText(int head, const QString& path) const
{
    const QFileInfo fi(path);
    return warText(head) + QStringLiteral(" [") + warText(41) + QStringLiteral(": ") +
           QDir::toNativeSeparators(fi.absolutePath()) + QStringLiteral("][") + warText(42) + QStringLiteral(": ") +
           fi.fileName() + QStringLiteral("]");
}

UpdateCheckResult UpdateCheck::checkForUpdates()
{
    UpdateCheckResult res;
    // Returns without a dialog; the caller learns of it only through refused.
    if (refusedNow(state_)) {
        res.refused = true;
        return res;
    }
    // Checked on every run, unlike the fill on first use elsewhere, and base_ is then ready for
    // the calls below.
    const QString why = checkServerAddress(settings_.server, &base_);
    if (!why.isEmpty()) {
        res.noServer = true;
        res.error = why;
        ui_.ShowWarningDialog(warText(55) + why, DialogButtons::Ok, DialogIcon::Warning, true);
        return res;
    }
    QStringList errors;
    // The box variant of downloadedText: it adds a second text and puts folder and file on lines
    // of their own.
    auto dialogText = [this](int head, int tail, const QString& path) {
        const QFileInfo fi(path);
        return warText(head) + warText(tail) + QStringLiteral("\r[") + warText(41) + QStringLiteral(": ") +
               QDir::toNativeSeparators(fi.absolutePath()) + QStringLiteral("]\r[") + warText(42) +
               QStringLiteral(": ") + fi.fileName() + QStringLiteral("]");
    };

    // A version file that cannot be read, or has another form, tells nothing: it is reported, and
    // neither the console nor any unit is called up to date.
    const QString readErr = GetLatestVerInfo(res.latest);
    if (!readErr.isEmpty()) {
        errors << readErr;
    } else {
        // The console.
        if (res.latest.console > kConsoleVersion) {
            // Set before asking, so the result reports a newer console even when the user declines
            // the download.
            res.consoleNewer = true;
            if (ui_.ShowWarningDialog(warText(44), DialogButtons::YesNo, DialogIcon::Warning, true) ==
                DialogResult::Yes) {
                QString path;
                const QString e = DownLoadLatestVersion(env_.windows32 ? 1 : 2, path);
                if (e.isEmpty()) {
                    res.installerPath = path;
                    ui_.AddStatusComment(downloadedText(45, path), LogMode::FullLine, LogColour::WhiteSmoke);
                    ui_.ShowWarningDialog(dialogText(45, 46, path), DialogButtons::Ok, DialogIcon::Information, true);
                } else {
                    // Only noted here; the units are still handled below and the error is shown at
                    // the end.
                    errors << e;
                }
            }
        } else {
            // Also reached when the published version is older than the running one, since only a
            // strictly greater number counts as newer.
            ui_.ShowWarningDialog(warText(43), DialogButtons::Ok, DialogIcon::Information, true);
        }

        // The units.
        QString offer;
        // Off-line there are no unit versions to compare, so the firmware is offered without a
        // comparison.
        if (state_.offLine()) {
            offer = warText(51);
        } else if (model_.isMrx72System()) {
            if (model_.mrx.MRXFirmVersion() < res.latest.mrxFirmware)
                offer = warText(39);
            else
                ui_.ShowWarningDialog(warText(40), DialogButtons::Ok, DialogIcon::Information, true);
        } else {
            // Only strictly older units count: with 105 published and units at 103, 105 and 106,
            // unitsBehind becomes 1.
            for (const VxbUnit& u : model_.vxbs.units)
                if (u.firmwareNumber() < res.latest.unitFirmware)
                    ++res.unitsBehind;
            if (res.unitsBehind > 0)
                offer = warText(48) + QStringLiteral(" [ ") + warText(56) + QStringLiteral(": ") +
                        QString::number(res.unitsBehind) + QStringLiteral(" ] ");
            else
                ui_.ShowWarningDialog(warText(47), DialogButtons::Ok, DialogIcon::Information, true);
        }

        // An empty offer means the user has already been told that nothing is newer. unitsOffered
        // records the question, not the answer.
        if (!offer.isEmpty()) {
            res.unitsOffered = true;
            if (ui_.ShowWarningDialog(offer + warText(50), DialogButtons::YesNo, DialogIcon::Warning, true) ==
                DialogResult::Yes) {
                QString path;
                const QString e = DownLoadLatestVersion(0, path);
                if (!e.isEmpty()) {
                    errors << e;
                } else {
                    res.firmwarePath = path;
                    ui_.AddStatusComment(downloadedText(52, path), LogMode::FullLine, LogColour::WhiteSmoke);
                    // Without anyone to hand the file to (cvmctl) it is only reported, as OFF-LINE.
                    if (state_.offLine() || !env_.handOverFirmware) {
                        ui_.ShowWarningDialog(dialogText(52, 53, path), DialogButtons::Ok, DialogIcon::Information,
                                              true);
                    } else {
                        // The file is already on disk, so answering no skips only the hand-over
                        // and firmwarePath stays set. With more than one unit the question gets an
                        // additional text.
                        QString q = dialogText(52, 53, path) + QStringLiteral("\r\r") + warText(54);
                        if (model_.vxbs.uNum() > 1)
                            q += QStringLiteral("\r\n") + warText(49);
                        if (ui_.ShowWarningDialog(q, DialogButtons::YesNo, DialogIcon::Information, true) ==
                            DialogResult::Yes) {
                            res.handedOver = true;
                            env_.handOverFirmware(path);
                        }
                    }
                }
            }
        }
    }

    // Failures of the version file, the installer and the firmware end up in one closing box, one
    // per line, and in the result's error.
    if (!errors.isEmpty()) {
        res.error = errors.join(QStringLiteral("\r\n"));
        ui_.ShowWarningDialog(warText(55) + res.error, DialogButtons::Ok, DialogIcon::Warning, true);
    }
    return res;
}

} // namespace cvm
