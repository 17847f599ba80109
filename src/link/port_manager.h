#pragma once
// Port discovery and link management. While on-line and not connected, the polling cycle runs the port
// check every 3 s: pick a serial port, open it and ask with the text command "guion" whether a unit
// answers in the binary protocol. The same check notices a unit that refuses the binary protocol (a
// firmware update is offered), ports whose writes never get out (set aside for the rest of the run) and a
// device that was unplugged behind a port that still exists (the port is kept but marked lost).
//
// Threads: user-interface thread only, like every command.

#include "base/clock.h"
#include "base/link_result.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "link/port_list.h"
#include "link/protocol_variant.h"
#include "link/serial_port.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace cvm {

class Commands;
class LinkEngine;

// What the port manager is given besides the link: where the port names come from, how to find out
// whether a port opens, and the protocol variant of the connection test.
struct PortEnvironment {
    // The system's serial ports; empty: QSerialPortInfo.
    PortList::Source systemPorts;
    // Whether a port can be opened; empty: open it on the link's port and close it again.
    std::function<bool(const QString&)> canOpen;
    // The protocol variant `fV` for the connection test (command 0x02); empty: Legacy.
    std::function<ProtocolVariant()> variant;
};

class PortManager {
public:
    static inline const QString kNoPort = QStringLiteral("----");
    static inline const QString kDetectZero = QStringLiteral("detect_zero");
    static inline const QString kDisconnected = QStringLiteral("disconnected");
    // The port check's own codes: no serial port at all; the device behind the current port is gone.
    static constexpr int kNoPorts = int(LinkResult::NoPorts);
    static constexpr int kDeviceGone = int(LinkResult::PortDisconnected);
    // A text answer to "guion" that is neither binary nor "command failed": not a unit we can talk to.
    static constexpr int kForeignAnswer = int(LinkResult::ForeignAnswer);
    // Pauses before opening a port, so a port just closed is free again.
    static constexpr int kReopenPauseMs = 100;

    PortManager(LinkEngine& engine, Commands& commands, UiPort& ui, Clock& clock, const MessageTables& texts,
                PortEnvironment env = {});
    PortManager(const PortManager&) = delete;
    PortManager& operator=(const PortManager&) = delete;

    // --- the port check (polling state 0) and its parts
    // Start-after port `pt` in/out. 1: a unit answered in the binary protocol on the current port.
    int ResetComPort(std::optional<QString>& pt);
    // The same with the start-after port kept here (what the polling cycle uses).
    int ResetComPort() { return ResetComPort(pt_); }
    const std::optional<QString>& startAfterPort() const { return pt_; }
    // The port to try: a name, "----", "detect_zero" or "disconnected".
    QString portInvestigation(std::optional<QString>& pt);
    bool portOpenTest(const QString& name);
    bool portOpen(const QString& name);
    void CloseSerialPort();
    // The tool menu's port-release entry.
    void closePortOnRequest();
    bool COM_ConnectSts() const { return nowPort_ != kNoPort && !deviceLost_; }

    // --- state
    const QString& nowPort() const { return nowPort_; }
    // The port exists but the device behind it is gone (the port label shows it in "Firebrick").
    bool deviceLost() const { return deviceLost_; }
    bool updDenied() const { return updDenied_; }
    // The firmware update window clears it (the operator may be asked again).
    void setUpdDenied(bool on) { updDenied_ = on; }
    bool updDisconn() const { return updDisconn_; }
    const std::array<QString, 3>& DSubPort() const { return DSubPort_; }
    // The result of the last port check; a time-out (-12) makes the next search skip that port.
    int lastCheckResult() const { return lastCheck_; }
    void setLastCheckResult(int r) { lastCheck_ = r; }
    // After a firmware update the port is searched again from scratch.
    void forgetCurrentPort();

    // The port-release entry of the tool menu (enabled only OFF-LINE after the console had been on-line).
    bool closePortEntryEnabled() const { return closeEntryEnabled_; }
    void setClosePortEntryEnabled(bool on) { closeEntryEnabled_ = on; }

    PortList& portList() { return ports_; }

private:
    int probe(const QString& port);
    void noteInUse(const PortResult& r);
    int connectionTest();
    // The answer to "guion" as text: the received bytes up to the first zero byte, EUC-JP.
    QString answerText() const;
    void noteMissingPorts(const QStringList& listed);
    bool excluded(const QString& port) const;
    void log(const QString& text, int mode, const QString& colour);
    QString text(MsgTable t, int index) const { return texts_.text(t, index); }
    QString withPort(MsgTable t, int index, const QString& port) const;

    LinkEngine& engine_;
    Commands& commands_;
    UiPort& ui_;
    Clock& clock_;
    const MessageTables& texts_;
    PortEnvironment env_;
    PortList ports_;

    std::optional<QString> pt_;
    QString nowPort_ = kNoPort;
    bool deviceLost_ = false;
    bool updDenied_ = false;
    bool updDisconn_ = false;
    std::array<QString, 3> DSubPort_{};
    int lastCheck_ = 0;
    bool closeEntryEnabled_ = false;
    QString lastOpenRefusal_;
    QString echoingPort_; // the port whose line echoes, already said
    QStringList missing_; // ports asked for that are not there, already said
};

} // namespace cvm
