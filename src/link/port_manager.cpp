#include "link/port_manager.h"
#include "base/log_line.h"
#include "base/port_com_texts.h"
#include "base/status_texts.h"
#include "base/warning_texts.h"

#include "base/link_result.h"
#include "link/commands.h"
#include "link/link_engine.h"

#include <QStringDecoder>
#include <algorithm>

namespace cvm {

namespace {

const QString kProbeCommand = QStringLiteral("guion");
const QString kCommandFailed = QStringLiteral("command failed\r\n");

// Log line modes: a complete time-stamped line, and the start of one that a later call ends.

} // namespace

PortManager::PortManager(LinkEngine& engine, Commands& commands, UiPort& ui, Clock& clock, const MessageTables& texts,
                         PortEnvironment env)
    : engine_(engine), commands_(commands), ui_(ui), clock_(clock), texts_(texts), env_(std::move(env)),
      ports_(env_.systemPorts)
{
}

void PortManager::log(const QString& text, int mode, const QString& colour)
{
    ui_.AddStatusComment(text, mode, colour);
}

QString PortManager::withPort(MsgTable t, int index, const QString& port) const
{
    return text(t, index) + QStringLiteral(" (") + port + QLatin1Char(')');
}

bool PortManager::excluded(const QString& port) const
{
    return std::find(DSubPort_.begin(), DSubPort_.end(), port) != DSubPort_.end();
}

int PortManager::connectionTest()
{
    return commands_.cmdRdSystemStatus(env_.variant ? env_.variant() : ProtocolVariant::Legacy, true);
}

void PortManager::forgetCurrentPort()
{
    nowPort_ = kNoPort;
    deviceLost_ = false;
}

bool PortManager::portOpenTest(const QString& name)
{
    if (env_.canOpen)
        return env_.canOpen(name);
    SerialPort& port = engine_.serialPort();
    if (port.isOpen())
        port.close();
    clock_.sleepMs(kReopenPauseMs);
    const PortResult r = port.open(name);
    if (!r.ok()) {
        noteInUse(r);
        return false;
    }
    port.close();
    return true;
}

void PortManager::noteInUse(const PortResult& r)
{
    // In use by another program: say by which, once, so the operator can close it.
    if (r.error == PortError::Access && r.text != lastOpenRefusal_) {
        lastOpenRefusal_ = r.text;
        log(r.text, LogMode::FullLine, LogColour::OrangeRed);
    }
}

bool PortManager::portOpen(const QString& name)
{
    SerialPort& port = engine_.serialPort();
    if (port.isOpen())
        port.close();
    const PortResult r = port.open(name);
    if (!r.ok()) {
        noteInUse(r);
        return false;
    }
    engine_.resetLinkStats();
    const QStringList refused = port.refusedSettings();
    if (!refused.isEmpty())
        log(QStringLiteral("The port does not take these line settings: %1 (%2)")
                .arg(refused.join(QStringLiteral(", ")), name),
            LogMode::FullLine, LogColour::Yellow);
    return true;
}

QString PortManager::portInvestigation(std::optional<QString>& pt)
{
    const QStringList ports = ports_.list();
    noteMissingPorts(ports);
    if (updDenied_ && nowPort_ != kNoPort && !ports.contains(nowPort_)) {
        // The refusing device was unplugged: whatever is plugged in next is a new device, found by a
        // fresh search (it may come back under another name) and asked about afresh.
        engine_.serialPort().close();
        nowPort_ = kNoPort;
        deviceLost_ = false;
        updDenied_ = false;
        updDisconn_ = false;
    }
    if (ports.isEmpty())
        return kDetectZero;

    // A port that timed out last time is passed over once, so another port gets its turn.
    QString skip;
    if (lastCheck_ == -12 && nowPort_ != kNoPort) {
        skip = nowPort_;
        nowPort_ = kNoPort;
    } else if (updDenied_) {
        return nowPort_;
    } else if (nowPort_ != kNoPort) {
        if (!ports.contains(nowPort_)) {
            nowPort_ = kNoPort;
        } else if (connectionTest() == -21) {
            deviceLost_ = true;
            return kDisconnected;
        }
    }
    deviceLost_ = false;

    QStringList candidates;
    for (const QString& p : ports) {
        if (!excluded(p) && portOpenTest(p))
            candidates.append(p);
    }

    bool passed = !pt.has_value();
    bool chosen = false;
    for (const QString& c : candidates) {
        if (!passed) {
            passed = c == *pt;
            continue;
        }
        if (!skip.isEmpty() && c == skip)
            continue;
        if (nowPort_ == kNoPort) {
            for (const QString& found : candidates)
                log(withPort(MsgTable::CurrStsStrs, StatusText::PortFound, found), LogMode::FullLine,
                    LogColour::WhiteSmoke);
            nowPort_ = c;
            log(withPort(MsgTable::CurrStsStrs, StatusText::Connecting, c), LogMode::NewLine, LogColour::WhiteSmoke);
            chosen = true;
            break;
        }
        if (c == nowPort_) {
            log(withPort(MsgTable::CurrStsStrs, StatusText::Connecting, c), LogMode::NewLine, LogColour::WhiteSmoke);
            chosen = true;
            break;
        }
    }

    if (!chosen) {
        if (nowPort_ != kNoPort)
            CloseSerialPort();
        pt.reset();
        if (candidates.isEmpty())
            log(text(MsgTable::CurrStsStrs, StatusText::NoPortAvailable), LogMode::FullLine, LogColour::OrangeRed);
    }
    return nowPort_;
}

int PortManager::ResetComPort(std::optional<QString>& pt)
{
    const QString chosen = portInvestigation(pt);
    int r = 0;
    if (chosen == kDetectZero) {
        // Only the port asked for is gone (said once by noteMissingPorts): "no serial port on this
        // computer" would send the operator looking in the wrong place.
        if (missing_.isEmpty())
            log(text(MsgTable::CurrStsStrs, StatusText::NoPortOnComputer), LogMode::FullLine, LogColour::OrangeRed);
        r = kNoPorts;
    } else if (chosen == kDisconnected) {
        log(withPort(MsgTable::CurrStsStrs, StatusText::ConnectionLost, nowPort_), LogMode::FullLine,
            LogColour::OrangeRed);
        r = kDeviceGone;
    } else if (chosen != kNoPort) {
        r = probe(chosen);
        if (r == int(LinkResult::UpdateAgreed) || r == kForeignAnswer || r == int(LinkResult::Echo))
            pt = chosen;
        if (r != int(LinkResult::Echo) && chosen == echoingPort_)
            echoingPort_.clear();
    }
    lastCheck_ = r;
    return r;
}

void PortManager::noteMissingPorts(const QStringList& listed)
{
    // The ports asked for by name, and the port in use: each is said once when it goes away.
    QStringList wanted = ports_.extraPorts();
    if (nowPort_ != kNoPort && !wanted.contains(nowPort_))
        wanted.append(nowPort_);
    QStringList missing;
    for (const QString& p : wanted) {
        if (!listed.contains(p))
            missing.append(p);
    }
    for (const QString& p : missing) {
        if (missing_.contains(p))
            continue;
        const QString what =
            listed.isEmpty()
                ? QStringLiteral("The port %1 is not there (unplugged, removed or misnamed) and there is no other "
                                 "serial port: plug the adapter in again or check the port name; the console looks "
                                 "for it every few seconds.")
                : QStringLiteral("The port %1 is not there (unplugged, removed or misnamed); the other serial ports "
                                 "are tried.");
        log(what.arg(p), LogMode::FullLine, LogColour::OrangeRed);
    }
    missing_ = missing;
}

QString PortManager::answerText() const
{
    const ResponseBuffer& rcv = engine_.rcvCmd();
    const size_t len = std::min(engine_.rcvLen(), rcv.size());
    const auto* begin = reinterpret_cast<const char*>(rcv.data());
    const auto* end = std::find(begin, begin + len, '\0');
    QStringDecoder decode("EUC-JP");
    return decode(QByteArrayView(begin, end - begin));
}

int PortManager::probe(const QString& port)
{
    if (!updDenied_) {
        clock_.sleepMs(kReopenPauseMs);
        if (!portOpen(port))
            return 0;
    }

    QString errText;
    const int r = engine_.SendDbgCmd(kProbeCommand, errText);
    if (r == 1) {
        const uint8_t code = engine_.rcvCmd()[1];
        if (code == 0x80 || code == 0x81) {
            log(withPort(MsgTable::CurrStsStrs, StatusText::Connected, port), LogMode::FullLine, LogColour::WhiteSmoke);
            return 1;
        }
        if (answerText().startsWith(kCommandFailed)) {
            if (updDenied_) {
                // Declined already for this device: not asked again every few seconds. Unplugging it (or
                // the firmware update) clears the refusal.
                return int(LinkResult::UpdateDenied);
            }
            const DialogResult answer = ui_.ShowWarningDialog(text(MsgTable::WarMsgs, WarningText::AskRecoveryUpdate),
                                                              DialogButtons::YesNo, DialogIcon::Warning, true);
            const int result = int(answer == DialogResult::Yes ? LinkResult::UpdateAgreed : LinkResult::UpdateDenied);
            log(withPort(MsgTable::CurrStsStrs, StatusText::LinkRefused, port), LogMode::FullLine, LogColour::OrangeRed);
            if (result == int(LinkResult::UpdateDenied)) {
                updDenied_ = true;
                log(QStringLiteral("The VXB on %1 answers only in its boot loader. The console keeps the port and "
                                   "asks again once the VXB has been unplugged and plugged in again.")
                        .arg(port),
                    LogMode::FullLine, LogColour::OrangeRed);
            }
            // The firmware update takes the port over; the search starts after it once the update is done.
            if (result == int(LinkResult::UpdateAgreed))
                nowPort_ = kNoPort;
            return result;
        }
        // Some other device answered in text (it happened to put an "o" second): not a unit.
        log(withPort(MsgTable::CurrStsStrs, StatusText::LinkRefused, port), LogMode::FullLine, LogColour::OrangeRed);
        engine_.serialPort().close();
        nowPort_ = kNoPort;
        return kForeignAnswer;
    }

    if (r == int(LinkResult::Echo)) {
        // Whatever is sent comes back: a loop-back plug or a wrong cable, no unit. Said once; the port is
        // closed quietly and tried again later, after the other ports.
        if (echoingPort_ != port) {
            echoingPort_ = port;
            log(QStringLiteral("The line on %1 echoes what the console sends: a loop-back plug or a wrong cable "
                               "instead of the cable to the VXB? The port is tried again every few seconds.")
                    .arg(port),
                LogMode::FullLine, LogColour::OrangeRed);
        }
        engine_.serialPort().close();
        nowPort_ = kNoPort;
        return r;
    }
    if (r <= -30 && r >= -32) {
        // A refusing device that is gone: the next search starts afresh (the connection test tells when
        // it is back) instead of sending "guion" into the dead port for ever.
        updDenied_ = false;
        if (!updDisconn_) {
            updDisconn_ = true;
            QString msg = text(MsgTable::portComErrMsgs, PortComText::WriteError) + QStringLiteral(": ") + errText;
            if (engine_.GetMrxMaj() != 0)
                msg.replace(QStringLiteral("VXB"), QStringLiteral("MRX"));
            engine_.ShowErrorMessage(msg, uint8_t(10 - r));
        }
        log(withPort(MsgTable::CurrStsStrs, StatusText::ConnectionLost, port), LogMode::FullLine, LogColour::OrangeRed);
        return r;
    }
    if (r == -9) {
        nowPort_ = kNoPort;
        updDisconn_ = false;
        updDenied_ = false;
        return r;
    }
    if (r == -1) {
        SerialPort& sp = engine_.serialPort();
        if (sp.isOpen()) {
            sp.close();
            engine_.releaseTransaction();
            const auto free = std::find(DSubPort_.begin(), DSubPort_.end(), QString());
            if (free != DSubPort_.end()) {
                *free = port;
                log(withPort(MsgTable::portComErrMsgs, PortComText::PortSetAside, port), LogMode::FullLine,
                    LogColour::WhiteSmoke);
            }
            // The port is closed now, whether or not there was room to set it aside.
            nowPort_ = kNoPort;
        }
        return r;
    }
    return r;
}

void PortManager::CloseSerialPort()
{
    const QString port = nowPort_;
    engine_.serialPort().close();
    const QString msg = text(MsgTable::WarMsgs, WarningText::PortClosed);
    ui_.ShowErrorDialog(msg, port, QStringLiteral("F0") + port);
    log(msg + QStringLiteral(" (") + port + QLatin1Char(')'), LogMode::FullLine, LogColour::WhiteSmoke);
    nowPort_ = kNoPort;
    deviceLost_ = false;
}

void PortManager::closePortOnRequest()
{
    closeEntryEnabled_ = false;
    if (nowPort_ == kNoPort || deviceLost_)
        return;
    // A device that is gone keeps its port open, so the label can turn black again when it comes back.
    if (connectionTest() == -21)
        deviceLost_ = true;
    else
        CloseSerialPort();
}

} // namespace cvm
