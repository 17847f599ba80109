#pragma once
// The transaction engine: every binary command and every text command to the units goes through it.
// It completes and checksums the frame, clears the port, writes, assembles the answer on the port's
// thread, classifies it, retries, maps every failure to a result code and reports failures in the
// status log and an error dialog.
//
// Threads: every operation except dataReceived runs on the sending (user-interface) thread,
// one at a time. dataReceived runs on the port's thread and publishes an answer by filling
// rcvCmd/rcvErr and then setting rcvCmplt (release store; the sender loads it with acquire). Each
// transaction has a generation number: the receive side publishes only into the transaction it started
// assembling for, so a late answer to a timed-out request can never complete the next one.

#include "base/clock.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "link/command_channel.h"
#include "link/link_stats.h"
#include "link/serial_port.h"

#include <QString>
#include <QStringDecoder>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace cvm {

// What the engine needs to know about the rest of the console.
struct LinkContext {
    // Number of units in the unit list (wait factors). Sending thread.
    std::function<int()> unitCount;
    // MRX-72 major version (`mrx.SverMaj`); non-zero: the system contains an MRX-72. Sending thread.
    std::function<uint8_t()> mrxMajor;
    // The polling state number. Called on the PORT thread, so it must be safe there (an atomic).
    std::function<int()> pollingState;
    // Whether a port is connected (the port label is not "----" and not lost). Sending thread.
    std::function<bool()> portConnected;
    // Text received while the polling state is 20 or more (firmware update). Called on the PORT
    // thread: the receiver must post it to the user-interface thread and return at once.
    std::function<void(const QString&)> firmwareText;
};

class LinkEngine final : public CommandChannel {
public:
    // Resends of one exchange after an unexpected response code (-99), and of a text command.
    static constexpr int kMaxResends = 3;
    // An incomplete binary answer is given up after this long without a new byte.
    static constexpr int kIncompleteGiveUpMs = 500;
    // The pause between two attempts of HandleSendCommand.
    static constexpr int kRetryPauseMs = 1000;
    // A read whose answer was lost is sent again this many times before the failure counts. Writes are
    // not: a write whose answer was lost may have been carried out.
    static constexpr int kReadResends = 2;

    LinkEngine(SerialPort& port, UiPort& ui, Clock& clock, const MessageTables& texts, LinkContext context = {});
    ~LinkEngine() override;
    LinkEngine(const LinkEngine&) = delete;
    LinkEngine& operator=(const LinkEngine&) = delete;

    // --- binary commands
    // Sends `frame` (checksum byte still 0) with up to `retry` attempts, reports failures.
    int HandleSendCommand(Frame& frame, uint8_t retry) override;
    const ResponseBuffer& rcvCmd() const override { return rcvCmd_; }
    // One exchange with its own resends (echoed request, unexpected response code).
    int SendVxbCmd(Frame& frame, QString& errText);
    // Writes `count` bytes of `frame` in one call: 1, or -1 .. -7 by the kind of port error.
    int WriteToSerialPort(SerialPort& port, const Frame& frame, size_t count, QString& errText);
    int WriteToSerialPort(SerialPort& port, const uint8_t* data, size_t count, QString& errText);
    // Discards both port buffers and zeroes rcvCmd[0..2]: 1, or -30 / -31 / -32.
    int ClearSysCommBuff(QString& errText);
    // Waits for the outstanding transaction and classifies its answer.
    int ReceiveResCmd();
    // The data-received handler (port thread).
    void dataReceived();

    // --- text commands ("guion", "dbg", "rc", "us", "uh", "ua", "up", ...); they report nothing
    int SendDbgCmd(const QString& text, QString& errText);
    // Writes the text in EUC-JP plus CR byte by byte with the pause the command needs: 1, or -1 .. -4.
    int PortWrStr(const QString& text, QString& errText);

    // --- messages
    QString CommunicationErrMsg(bool unitReported, int code) const;
    // The port failed while sending: "the link to the units was lost; retrying" and the advice.
    QString linkLostMsg() const;
    void ShowErrorMessage(const QString& text, uint8_t dialogNo);
    uint8_t GetMrxMaj() const;

    // --- transaction state
    SerialPort& serialPort() { return port_; }
    bool rcvCmplt() const { return rcvCmplt_.load(std::memory_order_acquire); }
    // Marks the transaction state idle (the OK button of the "transaction outstanding" dialog, the
    // firmware update window): a hanging transaction no longer blocks later ones, and its answer, should
    // it still come, is dropped.
    void releaseTransaction();
    int rcvErr() const;
    QString caughtErrStr() const;
    uint8_t cmdExe() const;
    uint8_t cmdExeDBC() const;
    QString cmdExeStr() const;
    // The number of bytes of the last answer in rcvCmd (the rest is zero).
    size_t rcvLen() const;
    // Fills rcvCmd without the link (the off-line readers answer in the on-line layouts).
    void storeRcvCmd(const uint8_t* data, size_t n);

    // The commands whose answer is a data response (code + 0x80) rather than a plain acknowledgement.
    static bool isDataResponseCommand(uint8_t code);
    // The commands that change nothing on the unit, so sending one again is harmless. The error-status
    // read takes the entry it reports off the unit's queue, so it is not one of them.
    static bool isReadCommand(uint8_t code);

    // --- statistics since the port was opened (sending thread)
    const LinkStats& linkStats() const { return stats_; }
    void resetLinkStats() { stats_ = LinkStats{}; }

private:
    void beginTransaction(uint8_t code, uint8_t dbc, const QString& kind);
    void endTransaction();
    int waitFactor() const;
    int classifyLocked() const;
    int checksumCheckLocked() const;
    int unitCountClamped() const;
    // Whether the last answer begins with the request's own bytes (the line echoes).
    bool answerRepeats(const QByteArray& request) const;

    void receive();
    bool publish(unsigned long long generation, const uint8_t* data, size_t n, int error, const QString& errText);
    void handOverFirmwareText(const uint8_t* data, size_t n);

    SerialPort& port_;
    UiPort& ui_;
    Clock& clock_;
    const MessageTables& texts_;
    LinkContext ctx_;

    mutable std::mutex m_;
    std::condition_variable answered_;
    std::atomic<bool> rcvCmplt_{true};
    unsigned long long generation_ = 0;
    ResponseBuffer rcvCmd_{};
    size_t rcvLen_ = 0;
    int rcvErr_ = 0;
    bool released_ = false; // released by hand while outstanding: no answer
    QString caughtErrStr_;
    uint8_t cmdExe_ = 0;
    uint8_t cmdExeDBC_ = 0;
    QString cmdExeStr_;

    LinkStats stats_;

    QStringDecoder firmwareDecoder_; // port thread only; keeps a character split across chunks whole
};

} // namespace cvm
