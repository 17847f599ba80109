/*
 * Runs one request at a time over the serial port and turns its outcome into a result code and an
 * operator message. HandleSendCommand makes the attempts through SendVxbCmd, which empties the
 * buffers, opens a transaction, writes the frame and waits in ReceiveResCmd for an answer to
 * classify; SendDbgCmd takes the same path for text commands. The transaction state and the answer
 * buffer are shared with the receiving side under m_, and answered_ wakes the waiting sender. A
 * result of 1 means success and negative values mean failure.
 */
#include "link/link_engine.h"
#include "base/link_result.h"
#include "base/log_line.h"
#include "base/port_com_texts.h"
#include "base/status_texts.h"
#include "base/unit_comm_texts.h"

#include <QList>
#include <QPair>
#include <QStringEncoder>
#include <QStringList>
#include <algorithm>

namespace cvm {

namespace {

// The failures of the attempts of one command, each told once: the same failure again only counts.
class AttemptLines {
public:
    void add(const QString& line)
    {
        // Only the last line is compared, so the order of events survives: A, A, B, A is kept as A
        // (2 times), B, A.
        if (!lines_.isEmpty() && lines_.last().first == line) {
            ++lines_.last().second;
            return;
        }
        lines_.append({line, 1});
    }
    QString text() const
    {
        QStringList out;
        for (const auto& [line, count] : lines_)
            out << (count > 1 ? line + QStringLiteral(" (%1 times)").arg(count) : line);
        return out.join(QStringLiteral("\r\n"));
    }

private:
    QList<QPair<QString, int>> lines_;
};

const QString kBinaryKind = QStringLiteral("lbc");

// A text command as it goes on the line: EUC-JP, ended by CR.
QByteArray textCommandBytes(const QString& text)
{
    QStringEncoder encoder("EUC-JP");
    // Where Qt offers no EUC-JP converter the text goes out as Latin-1, which gives the same bytes
    // for plain ASCII commands.
    QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
    bytes.append('\r');
    return bytes;
}

// A pause after every byte of a text command: the units read text slowly.
int textBytePauseMs(const QString& text)
{
    if (text == QLatin1String("guion"))
        return 20;
    if (text == QLatin1String("dbg"))
        return 100;
    return 50;
}

int writeErrorCode(PortError e)
{
    switch (e) {
    case PortError::NullArgument:
        return int(LinkResult::WriteNullArgument);
    case PortError::InvalidOperation:
        return int(LinkResult::WriteInvalidOperation);
    case PortError::OutOfRange:
        return int(LinkResult::WriteOutOfRange);
    case PortError::OtherArgument:
        return int(LinkResult::WriteOtherArgument);
    case PortError::Timeout:
        return int(LinkResult::WriteTimeout);
    case PortError::Io:
        return int(LinkResult::WriteIo);
    case PortError::Access:
        return int(LinkResult::WriteAccess);
    case PortError::None:
        // No error leaves the switch and shares the success value 1 below.
        break;
    }
    return 1;
}

int clearErrorCode(PortError e)
{
    switch (e) {
    case PortError::None:
        return 1;
    case PortError::InvalidOperation:
        return int(LinkResult::ClearInvalidOperation);
    case PortError::Access:
        return int(LinkResult::ClearAccess);
    default:
        // Errors without a clear code of their own are folded into one general failure.
        return int(LinkResult::ClearFailed);
    }
}

// Text commands number their write failures on their own scale (-1 time-out ... -4 anything else).
int textWriteErrorCode(PortError e)
{
    // These numbers overlap the receive errors, so SendDbgCmd returns them straight after the
    // write, before its receive mapping can see them.
    switch (e) {
    case PortError::None:
        return 1;
    case PortError::Timeout:
        return -1;
    case PortError::Io:
        return -2;
    case PortError::Access:
        return -3;
    default:
        return -4;
    }
}

} // namespace

LinkEngine::LinkEngine(SerialPort& port, UiPort& ui, Clock& clock, const MessageTables& texts, LinkContext context)
    : port_(port), ui_(ui), clock_(clock), texts_(texts), ctx_(std::move(context)), firmwareDecoder_("EUC-JP")
{
    // The handler captures `this`, so the engine must stay at one address until the destructor
    // removes the handler.
    port_.setDataReceivedHandler([this] { dataReceived(); });
}

LinkEngine::~LinkEngine()
{
    // Waits for a running handler call, so none can reach the engine after this.
    port_.setDataReceivedHandler(nullptr);
}

// Tells which requests are answered with data under their own code plus 0x80, such as 0x02 with
// 0x82; other commands expect a plain 0x80. A new data command must be listed here, or
// classifyLocked rejects its answer as -99.
bool LinkEngine::isDataResponseCommand(uint8_t code)
{
    switch (code) {
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x07:
    case 0x09:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x0F:
    case 0x1B:
    case 0x1F:
    case 0x23:
    case 0x2D:
    case 0x30:
    case 0x33:
        return true;
    default:
        return false;
    }
}

bool LinkEngine::isReadCommand(uint8_t code)
{
    // 0x05 brings data but is left out, so HandleSendCommand neither resends it after a lost
    // answer nor counts it as a failed read.
    return code != 0x05 && isDataResponseCommand(code);
}

// ---------------------------------------------------------------------------------------------------
// Transaction state

void LinkEngine::beginTransaction(uint8_t code, uint8_t dbc, const QString& kind)
{
    std::lock_guard lk(m_);
    // The number changes when a transaction starts, ends or times out, so no two transactions
    // share it.
    ++generation_;
    rcvErr_ = 0;
    released_ = false;
    cmdExe_ = code;
    cmdExeDBC_ = dbc;
    cmdExeStr_ = kind;
    // Stored last: from here on the exchange is open, and the send functions refuse another one.
    rcvCmplt_.store(false, std::memory_order_release);
}

void LinkEngine::endTransaction()
{
    {
        std::lock_guard lk(m_);
        ++generation_;
        rcvCmplt_.store(true, std::memory_order_release);
    }
    // Notified after the lock is gone, so the woken sender can take m_ at once.
    answered_.notify_all();
}

// Frees a waiting sender without an answer: ReceiveResCmd sees released_ and reports NoAnswer
// instead of classifying the buffer. When nothing is open the flag stays clear.
void LinkEngine::releaseTransaction()
{
    {
        std::lock_guard lk(m_);
        // A sender still waiting must not take the empty buffer for an answer.
        if (!rcvCmplt_.load(std::memory_order_relaxed))
            released_ = true;
    }
    // Must stay outside the block above, because endTransaction locks m_ itself.
    endTransaction();
}

int LinkEngine::rcvErr() const
{
    std::lock_guard lk(m_);
    return rcvErr_;
}

QString LinkEngine::caughtErrStr() const
{
    std::lock_guard lk(m_);
    return caughtErrStr_;
}

uint8_t LinkEngine::cmdExe() const
{
    std::lock_guard lk(m_);
    return cmdExe_;
}

uint8_t LinkEngine::cmdExeDBC() const
{
    std::lock_guard lk(m_);
    return cmdExeDBC_;
}

QString LinkEngine::cmdExeStr() const
{
    std::lock_guard lk(m_);
    return cmdExeStr_;
}

size_t LinkEngine::rcvLen() const
{
    std::lock_guard lk(m_);
    return rcvLen_;
}

void LinkEngine::storeRcvCmd(const uint8_t* data, size_t n)
{
    std::lock_guard lk(m_);
    // Null data counts as an empty answer, and anything longer than the buffer is cut.
    const size_t len = data == nullptr ? 0 : std::min(n, rcvCmd_.size());
    // Cleared in full first, so a short answer is not followed by bytes of an earlier one.
    rcvCmd_.fill(0);
    std::copy_n(data, len, rcvCmd_.begin());
    rcvLen_ = len;
}

uint8_t LinkEngine::GetMrxMaj() const
{
    return ctx_.mrxMajor ? ctx_.mrxMajor() : 0;
}

int LinkEngine::unitCountClamped() const
{
    const int n = ctx_.unitCount ? ctx_.unitCount() : 0;
    // Without a callback the count is 0, which gives binary commands the shortest wait.
    return std::clamp(n, 0, 16);
}

// ---------------------------------------------------------------------------------------------------
// Port access

int LinkEngine::WriteToSerialPort(SerialPort& port, const Frame& frame, size_t count, QString& errText)
{
    if (count > frame.size()) {
        errText = QStringLiteral("The byte count exceeds the frame.");
        return int(LinkResult::WriteOtherArgument);
    }
    return WriteToSerialPort(port, frame.data(), count, errText);
}

int LinkEngine::WriteToSerialPort(SerialPort& port, const uint8_t* data, size_t count, QString& errText)
{
    // A null pointer is refused only when there are bytes to write; with a count of 0 it goes on
    // to the port.
    if (data == nullptr && count > 0) {
        errText = portErrorText(PortError::NullArgument);
        return int(LinkResult::WriteNullArgument);
    }
    const PortResult r = port.write(data, count);
    if (r.ok())
        return 1;
    errText = r.text;
    return writeErrorCode(r.error);
}

int LinkEngine::ClearSysCommBuff(QString& errText)
{
    // The output is discarded only if discarding the input worked, and the first failure is the
    // one reported.
    PortResult r = port_.discardInput();
    if (r.ok())
        r = port_.discardOutput();
    if (!r.ok()) {
        errText = r.text;
        return clearErrorCode(r.error);
    }
    std::lock_guard lk(m_);
    // classifyLocked and HandleSendCommand judge an answer by these first bytes, so zeroing them
    // keeps the previous answer from being read as the new one.
    rcvCmd_[0] = rcvCmd_[1] = rcvCmd_[2] = 0;
    rcvLen_ = 0;
    return 1;
}

int LinkEngine::PortWrStr(const QString& text, QString& errText)
{
    const QByteArray bytes = textCommandBytes(text);
    const int pause = textBytePauseMs(text);
    // The bytes go out singly on the calling thread. A failure part way leaves the start of the
    // command already sent.
    for (char c : bytes) {
        const uint8_t b = static_cast<uint8_t>(c);
        const PortResult r = port_.write(&b, 1);
        if (!r.ok()) {
            errText = r.text;
            return textWriteErrorCode(r.error);
        }
        // The closing CR is followed by a pause too: "guion" is six bytes at 20 ms, so 120 ms of
        // pauses in all.
        clock_.sleepMs(pause);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Exchanges

int LinkEngine::SendVxbCmd(Frame& frame, QString& errText)
{
    // Exchanges are not queued: while one is open, another call gets Busy at once.
    if (!rcvCmplt_.load(std::memory_order_acquire))
        return int(LinkResult::Busy);
    // A frame shorter than its byte count says cannot be checksummed or written.
    if (frame.size() < 3 || frame.size() < size_t(frame[0]) + 3) {
        errText = QStringLiteral("The frame is shorter than its data byte count.");
        return int(LinkResult::WriteOtherArgument);
    }
    const uint8_t dbc = frame[0];
    // Sealed in the caller's frame, once for all resends: 01 02 AA 00 gets AD as its last byte.
    frame[size_t(dbc) + 2] = frameChecksum(frame.data(), dbc);

    // Echoes and unexpected answers have separate limits; each resend goes through the whole loop
    // again, port check and buffer clearing included.
    int echoes = 0;
    int resends = 0;
    for (;;) {
        if (!port_.isOpen())
            return int(LinkResult::PortClosed);
        int r = ClearSysCommBuff(errText);
        if (r < 0)
            return r;
        // Read after the clearing and before the write, so the later comparison covers this
        // attempt only.
        const uint64_t inputErrorsBefore = port_.inputErrors();
        // Opened before the write, because the answer may arrive while the write call is still
        // returning.
        beginTransaction(frame[1], dbc, kBinaryKind);
        // Only the length given by the byte count is written, even if the vector holds more.
        r = WriteToSerialPort(port_, frame, size_t(dbc) + 3, errText);
        if (r != 1) {
            // Leave the state idle: one failed write must not make every later exchange -11.
            endTransaction();
            return r;
        }
        ++stats_.exchanges;
        r = ReceiveResCmd();
        // A time-out keeps its -12 despite bad bytes, since HandleSendCommand looks for that code
        // to resend a lost read. Other outcomes, success included, become -10.
        if (port_.inputErrors() != inputErrorsBefore && r != -12) {
            // A byte with a parity or framing error: its value is not to be trusted, whatever the sum says.
            ++stats_.parityErrors;
            r = -10;
        }
        if (r == int(LinkResult::NoAnswer))
            ++stats_.timeouts;
        else if (r == int(LinkResult::BadChecksum))
            ++stats_.checksumErrors;
        // One echo is forgiven with a resend; a second one with no unexpected answer in between
        // ends the exchange.
        if (r == int(LinkResult::Echo)) {
            ++stats_.echoes;
            if (++echoes >= 2)
                return int(LinkResult::Echo);
            ++stats_.resends;
            continue;
        }
        // An unexpected answer restarts the echo count, but its own count is never reset, so the
        // loop is bound to end.
        if (r == int(LinkResult::UnexpectedResponse)) {
            echoes = 0;
            if (++resends > kMaxResends)
                return int(LinkResult::UnexpectedResponse);
            ++stats_.resends;
            continue;
        }
        // These are receive errors. Folding them into one code keeps them apart from write
        // failures, which use -1 to -7 and have already returned above.
        if (r >= -8 && r <= -1) {
            errText = caughtErrStr();
            return int(LinkResult::ReceiveFailed);
        }
        return r;
    }
}

int LinkEngine::SendDbgCmd(const QString& text, QString& errText)
{
    if (!rcvCmplt_.load(std::memory_order_acquire))
        return int(LinkResult::Busy);
    int resends = 0;
    for (;;) {
        if (!port_.isOpen())
            return int(LinkResult::PortClosed);
        int r = ClearSysCommBuff(errText);
        if (r < 0)
            return r;
        // The command text itself serves as the kind; waitFactor and classifyLocked compare it to
        // choose the wait and the accepted answer.
        beginTransaction(0, 0, text);
        r = PortWrStr(text, errText);
        if (r <= 0) {
            endTransaction();
            return r;
        }
        ++stats_.exchanges;
        r = ReceiveResCmd();
        if (r == int(LinkResult::NoAnswer))
            ++stats_.timeouts;
        // An echoed "guion" has 'u' as its second byte, which classifyLocked turns down as
        // unexpected, so the echo has to be caught before the general resend below.
        if (r == int(LinkResult::UnexpectedResponse) && text == QLatin1String("guion") &&
            answerRepeats(textCommandBytes(text))) {
            // The link check came back as it was sent: the line echoes (a loop-back plug, a wrong cable).
            // Sending it again would only bring it back again. (Units repeat other commands in their
            // answers, so only this one is judged.)
            ++stats_.echoes;
            return int(LinkResult::Echo);
        }
        if (r == int(LinkResult::UnexpectedResponse)) {
            if (++resends > kMaxResends)
                return int(LinkResult::UnexpectedResponse);
            ++stats_.resends;
            continue;
        }
        if (r >= -8 && r <= -1) {
            errText = caughtErrStr();
            return int(LinkResult::ReceiveFailed);
        }
        return r;
    }
}

bool LinkEngine::answerRepeats(const QByteArray& request) const
{
    // The closing CR may still have been on its way when the answer was taken as complete.
    const QByteArray sent = request.endsWith('\r') ? request.chopped(1) : request;
    std::lock_guard lk(m_);
    if (sent.isEmpty() || rcvLen_ < size_t(sent.size()))
        return false;
    // Only the beginning is compared, so an answer that goes on after the repeated text counts as
    // well.
    return std::equal(sent.begin(), sent.end(), reinterpret_cast<const char*>(rcvCmd_.data()));
}

// Gives the wait for an answer in seconds. With 12 units, 0x10 gets 12, 0x17 and 0x19 get 10 and
// other binary commands 2; with up to two units every binary command gets 2. Text commands always
// get 5.
int LinkEngine::waitFactor() const
{
    // The kind and code are written only by this (sending) thread, so they are read here without the lock.
    if (cmdExeStr_ != kBinaryKind)
        return 5;
    const int units = unitCountClamped();
    if (units <= 2)
        return 2;
    switch (cmdExe_) {
    case 0x10:
        return units;
    case 0x19:
        return 10;
    case 0x17:
        return std::min(units, 10);
    default:
        return 2;
    }
}

int LinkEngine::ReceiveResCmd()
{
    // The wait factor asks the console (unit count) and must not do so under the lock.
    const qint64 waitMs = qint64(waitFactor()) * 1000;
    std::unique_lock lk(m_);
    // The deadline is fixed once, so waking early does not lengthen the total wait.
    const qint64 deadline = clock_.nowMs() + waitMs;
    // The flag is tested before the first wait, so an answer that came in during the write is
    // taken at once.
    while (!rcvCmplt_.load(std::memory_order_acquire)) {
        const qint64 remaining = deadline - clock_.nowMs();
        if (remaining <= 0) {
            // The transaction ends here; an answer that still comes belongs to nobody.
            ++generation_;
            // Set directly instead of through endTransaction, which would lock m_ while it is held
            // here.
            rcvCmplt_.store(true, std::memory_order_release);
            return int(LinkResult::NoAnswer);
        }
        clock_.waitFor(answered_, lk, static_cast<int>(remaining));
    }
    // Tested before the errors and the buffer, because a released transaction has no answer to
    // judge.
    if (released_) {
        released_ = false;
        return int(LinkResult::NoAnswer);
    }
    // Receive error 9 stands for an echo; the others are negated, so 3 becomes -3.
    if (rcvErr_ == 9)
        return int(LinkResult::Echo);
    if (rcvErr_ != 0)
        return -rcvErr_;
    return classifyLocked();
}

// Judges the stored answer against the request; the caller must hold m_. It returns 1 for a
// fitting answer, -99 for one that belongs to something else, and separate codes for an echo or a
// wrong checksum.
int LinkEngine::classifyLocked() const
{
    uint8_t code = cmdExe_;
    if (cmdExeStr_ != kBinaryKind) {
        if (cmdExeStr_ == QLatin1String("guion")) {
            // This byte marks the text answer to the probe, which is accepted without a checksum.
            if (rcvCmd_[1] == 0x6F)
                return 1;
            code = 0; // a binary answer to the probe: only 0x80 or 0x81 will do
        } else if (cmdExeStr_ == QLatin1String("dbg")) {
            return (rcvCmd_[0] == 13 && rcvCmd_[1] == 10) ? 1 : -99;
        } else {
            // Other text commands have no fixed answer form, so whatever arrived counts as
            // success.
            return 1;
        }
    }
    const uint8_t answer = rcvCmd_[1];
    // An error report from a unit fits every binary request. With a correct checksum it counts as
    // a completed exchange, and HandleSendCommand reads the error byte later.
    if (answer == 0x81)
        return checksumCheckLocked();
    if (isDataResponseCommand(code)) {
        if (answer == code)
            return int(LinkResult::Echo); // the request came back instead of an answer
        // For request 0x02 only 0x82 passes this far; its checksum then decides.
        return answer == uint8_t(code + 0x80) ? checksumCheckLocked() : -99;
    }
    return answer == 0x80 ? checksumCheckLocked() : -99;
}

int LinkEngine::checksumCheckLocked() const
{
    const size_t dbc = rcvCmd_[0];
    // A byte count that puts the checksum outside the buffer cannot be a valid frame.
    if (dbc + 2 >= rcvCmd_.size())
        return int(LinkResult::BadChecksum);
    return rcvCmd_[dbc + 2] == frameChecksum(rcvCmd_.data(), dbc) ? 1 : -10;
}

// ---------------------------------------------------------------------------------------------------
// Attempts, result mapping, messages

int LinkEngine::HandleSendCommand(Frame& frame, uint8_t retry)
{
    // A frame too short to hold a code gets 0 here and is then refused by SendVxbCmd.
    const uint8_t code = frame.size() > 1 ? frame[1] : 0;
    // A single attempt is a deliberate probe (the connection test): it is not resent either.
    const bool resendable = retry > 1 && isReadCommand(code);
    AttemptLines attempts;
    int result = 0;
    int lostAnswers = 0;
    // There is no condition because the limit is tested at the end of the body: even a retry of 0
    // makes one attempt.
    for (int k = 0;; ++k) {
        QString err;
        result = SendVxbCmd(frame, err);
        // An echo leaves without adding a line and is later neither counted as a failed read nor
        // shown.
        if (result == 1 || result == int(LinkResult::Echo))
            break;
        if (result == int(LinkResult::NoAnswer) && resendable && lostAnswers < kReadResends) {
            // The wait was the pause already; the failure is told once, with its count, if it stays.
            ++lostAnswers;
            ++stats_.resends;
            // Cancels the loop's increment, so resends after a lost answer do not use up the
            // caller's attempts.
            --k;
            continue;
        }
        // The single 0x02 request is the connection test. A closed port gets its own code there,
        // whose text ShowErrorMessage logs quietly.
        if (code == 0x02 && retry == 1 && result == int(LinkResult::PortClosed))
            result = int(LinkResult::ProbeOnClosedPort);
        QString line = CommunicationErrMsg(false, result) + err;
        // Two resends after lost answers are told as "sent 3 times", the first sending included.
        if (result == int(LinkResult::NoAnswer) && lostAnswers > 0)
            line += QStringLiteral(" (sent %1 times)").arg(lostAnswers + 1);
        attempts.add(line);
        // These end the command whatever attempts remain: the lost answer has had its resends, and
        // a closed port would only refuse again.
        if (result == int(LinkResult::NoAnswer) || result == int(LinkResult::PortClosed) ||
            result == int(LinkResult::ProbeOnClosedPort))
            break;
        if (k + 1 >= retry)
            break;
        ++stats_.resends;
        clock_.sleepMs(kRetryPauseMs);
    }
    // Counted once per command, not once per attempt.
    if (result != 1 && result != -98 && isReadCommand(code))
        ++stats_.failedReads;

    QString message;
    // No answer (-12) and the two closed-port results (-9, -8) keep their code and their text. The
    // remaining failures are reduced below to DeviceGone or GaveUp.
    if (result != 1 && result != -98 && result != -12 && result != -9 && result != -8) {
        const bool clearFailed = result >= -32 && result <= -30;
        // The port is there but the device behind it is gone: the connection test reports it quietly.
        if (retry == 1 && clearFailed)
            return int(LinkResult::DeviceGoneQuietly);
        // Must be worked out before the next line overwrites the result it looks at.
        const bool writeFailed = result >= -7 && result <= -1;
        result = int((writeFailed || clearFailed) ? LinkResult::DeviceGone : LinkResult::GaveUp);
        // The port itself failed: the units said nothing, the line is gone and the console looks for it.
        message = attempts.text() + QStringLiteral("\r\n") +
                  (result == int(LinkResult::DeviceGone) ? linkLostMsg()
                                                         : CommunicationErrMsg(true, int(LinkResult::GaveUp)));
    } else {
        message = attempts.text();
    }
    // Taken from the reduced result: no answer, -12, becomes dialog number 22.
    uint8_t dialogNo = result < 0 ? static_cast<uint8_t>(10 - result) : 0;

    // The exchange worked but the unit refused the request; its error code is the first data byte.
    // The result turns from success into an error here.
    if (result == 1 && rcvCmd_[1] == 0x81) {
        const int c = rcvCmd_[2];
        if (!message.isEmpty())
            message += QLatin1Char(' ');
        message += CommunicationErrMsg(true, c);
        switch (c) {
        case 1:
            result = int(LinkResult::UnitError1);
            break;
        case 2:
            result = int(LinkResult::UnitError2);
            break;
        case 4:
            result = int(LinkResult::UnitError4);
            break;
        case 8:
            result = int(LinkResult::UnitError8);
            break;
        case 16:
            result = int(LinkResult::UnitError16);
            break;
        case 221:
            result = int(LinkResult::UnitError221);
            break;
        default:
            result = int(LinkResult::UnitErrorOther);
            break;
        }
        // Codes 1, 2, 4 and 8 keep their own number, 16 and 221 map to 30 and 31, and the rest
        // share 10.
        dialogNo = (c == 1 || c == 2 || c == 4 || c == 8) ? uint8_t(c) : c == 16 ? 30 : c == 221 ? 31 : 10;
    }

    // A command that succeeded on a later attempt shows nothing, although the message still holds
    // its failed attempts.
    if (result < 0 && result != -98) {
        if (GetMrxMaj() != 0)
            message.replace(QLatin1String("VXB"), QLatin1String("MRX"));
        ShowErrorMessage(message, dialogNo);
    }
    return result;
}

QString LinkEngine::linkLostMsg() const
{
    return texts_.text(MsgTable::VxbCommErrMsgs, UnitCommText::LinkLost) +
           (GetMrxMaj() != 0
                ? texts_.text(MsgTable::VxbCommErrMsgs, UnitCommText::CheckCableMrx)
                : QStringLiteral("\r\n") + texts_.text(MsgTable::VxbCommErrMsgs, UnitCommText::CheckCable));
}

// Two scales share this function: with unitReported false, `code` is a link result, otherwise it
// is the error byte of a unit or GaveUp.
QString LinkEngine::CommunicationErrMsg(bool unitReported, int code) const
{
    auto port = [this](int i) { return texts_.text(MsgTable::portComErrMsgs, i); };
    auto vxb = [this](int i) { return texts_.text(MsgTable::VxbCommErrMsgs, i); };
    const QString colon = QStringLiteral(": ");
    if (!unitReported) {
        if (code >= -7 && code <= -1)
            return port(PortComText::WriteError) + colon;
        // The five texts must stay in this order in the table: -10 picks the one two places after
        // NotOpenInTest.
        if (code >= -12 && code <= -8) // -8 .. -12: NotOpenInTest .. NoResponse
            return port(PortComText::NotOpenInTest + (-8 - code));
        if (code == int(LinkResult::ReceiveFailed))
            return port(PortComText::ReceiveError) + colon;
        if (code >= -32 && code <= -30)
            return port(PortComText::ClearFailed) + colon;
        if (code == int(LinkResult::UnexpectedResponse))
            return vxb(UnitCommText::InvalidResponse); // an answer came, but not to this request
        return QStringLiteral("unknown error");
    }
    QString s = vxb(UnitCommText::UnitReported) + colon;
    switch (code) {
    // Negative, so it cannot be mistaken for a unit's error byte.
    case int(LinkResult::GaveUp):
        s += vxb(UnitCommText::InvalidResponse) + QStringLiteral(" -> ") +
             texts_.text(MsgTable::CurrStsStrs, StatusText::ConnectionLost);
        break;
    case 1:
        s += vxb(UnitCommText::NotSupported);
        break;
    case 2:
        s += vxb(UnitCommText::OutOfRange);
        break;
    case 4:
        s += vxb(UnitCommText::NoSuchTarget);
        break;
    case 8:
        s += vxb(UnitCommText::UnitBusy);
        break;
    case 221:
        s += vxb(UnitCommText::RoutingFailed);
        break;
    case 16:
        // Returns early, so a unit that is still configuring brings no advice to check the cable.
        return s + vxb(UnitCommText::Configuring);
    default:
        s += vxb(UnitCommText::UnknownCode);
        break;
    }
    return s + (GetMrxMaj() != 0 ? vxb(UnitCommText::CheckCableMrx)
                                 : QStringLiteral("\r\n") + vxb(UnitCommText::CheckCable));
}

void LinkEngine::ShowErrorMessage(const QString& text, uint8_t dialogNo)
{
    const QString closedPort = texts_.text(MsgTable::portComErrMsgs, PortComText::NotOpen);
    const bool connected = ctx_.portConnected ? ctx_.portConnected() : false;
    // The comparison is with the whole text, so a message with a further line or a repeat count is
    // not quiet.
    const bool quiet =
        text == texts_.text(MsgTable::portComErrMsgs, PortComText::NotOpenInTest) || (!connected && text == closedPort);

    QString line = text;
    const QString advice = texts_.text(MsgTable::VxbCommErrMsgs, UnitCommText::CheckCable);
    // With an empty advice text the first removal would strip every line break from the log line.
    if (!advice.isEmpty()) {
        // The form with its line break goes first; otherwise an empty line would stay behind.
        line.remove(QStringLiteral("\r\n") + advice);
        line.remove(advice);
    }
    ui_.AddStatusComment(line, LogMode::FullLine, quiet ? LogColour::WhiteSmoke : LogColour::OrangeRed);
    // A closed port never opens a dialog, even while the console counts as connected; it is then
    // only logged, in the error colour. Number 22 reaches the dialog as "S22".
    if (!quiet && text != closedPort)
        ui_.ShowErrorDialog(text, QString(), QStringLiteral("S") + QString::number(dialogNo));
}

} // namespace cvm
