// The receive side of LinkEngine: assembling an answer on the port's thread and publishing it.

#include "link/link_engine.h"
#include "link/receive_assembly.h"

#include <QByteArray>
#include <algorithm>

namespace cvm {

namespace {

// Text commands whose answers are text whatever their first byte.
bool textAnswerKind(const QString& kind)
{
    return kind == QLatin1String("dbg") || kind == QLatin1String("us") || kind == QLatin1String("uh") ||
           kind == QLatin1String("ua") || kind == QLatin1String("up");
}

// How long a text answer must stay silent to count as complete.
int quietMs(const QString& kind)
{
    if (kind == QLatin1String("guion"))
        return 40;
    if (kind == QLatin1String("dbg"))
        return 200;
    return 100;
}

// rcvErr for a failure to learn how many bytes are waiting.
int waitingErrorNo(PortError e)
{
    switch (e) {
    case PortError::Io:
        return 8;
    case PortError::Access:
        return 6;
    default:
        return 7;
    }
}

// rcvErr for a failure to read the waiting bytes.
int readErrorNo(PortError e)
{
    switch (e) {
    case PortError::NullArgument:
        return 1;
    case PortError::InvalidOperation:
        return 2;
    case PortError::OutOfRange:
        return 3;
    case PortError::OtherArgument:
        return 4;
    case PortError::Timeout:
        return 5;
    case PortError::Access:
        return 6;
    default:
        return 8;
    }
}

} // namespace

void LinkEngine::dataReceived()
{
    try {
        receive();
    } catch (...) {
        // Nothing may escape onto the port thread; the sender's wait ends by its time-out.
    }
}

void LinkEngine::receive()
{
    std::array<uint8_t, kMaxResponseBytes> buf{};
    size_t len = 0;
    bool text = false;
    bool started = false;
    unsigned long long generation = 0;
    QString kind;
    qint64 lastByteMs = clock_.nowMs();

    for (;;) {
        QByteArray staleText;
        size_t got = 0;
        int failureNo = 0;
        QString failureText;
        {
            // Checking the transaction and reading happen under one lock with the sender's start of a
            // transaction, so every byte read here is known to belong to `generation` or to an earlier one.
            std::lock_guard lk(m_);
            if (!started || generation != generation_) {
                // A new transaction began: its start discarded the port's input, and what was assembled
                // here so far is just as stale.
                if (len > 0 && (text || textAnswerKind(kind)))
                    staleText = QByteArray(reinterpret_cast<const char*>(buf.data()), qsizetype(len));
                len = 0;
                text = false;
                started = true;
                generation = generation_;
                kind = cmdExeStr_;
            }
            size_t waiting = 0;
            PortResult r = port_.bytesToRead(waiting);
            if (!r.ok()) {
                failureNo = waitingErrorNo(r.error);
                failureText = r.text;
            } else if (waiting > 0 && len < buf.size()) {
                // Never more than the buffer still holds: the rest stays in the port for the next call.
                r = port_.read(buf.data() + len, std::min(waiting, buf.size() - len), got);
                if (!r.ok()) {
                    failureNo = readErrorNo(r.error);
                    failureText = r.text;
                    got = 0;
                } else if (got > 0) {
                    if (len == 0 && buf[0] > 47)
                        text = true;
                    len += got;
                    lastByteMs = clock_.nowMs();
                }
            }
        }
        if (!staleText.isEmpty())
            handOverFirmwareText(reinterpret_cast<const uint8_t*>(staleText.constData()), size_t(staleText.size()));
        if (failureNo != 0) {
            publish(generation, nullptr, 0, failureNo, failureText);
            return;
        }
        if (got > 0)
            continue; // look for more at once
        if (len == 0)
            return; // nothing to assemble; the port calls again when bytes come

        if (text || textAnswerKind(kind)) {
            // Text has no length: it is complete after a quiet time, or when the buffer is full.
            if (len < buf.size()) {
                const qint64 remaining = lastByteMs + quietMs(kind) - clock_.nowMs();
                if (remaining > 0 && port_.waitForData(static_cast<int>(remaining), clock_))
                    continue;
            }
            handOverFirmwareText(buf.data(), len);
            publish(generation, buf.data(), len, 0, QString());
            return;
        }

        const FrameScan scan = scanFrames(buf.data(), len);
        if (scan.status == FrameScan::Complete) {
            publish(generation, buf.data() + scan.start, scan.length, 0, QString());
            return;
        }
        if (scan.status == FrameScan::Incomplete) {
            const qint64 remaining = lastByteMs + kIncompleteGiveUpMs - clock_.nowMs();
            if (remaining > 0 && port_.waitForData(static_cast<int>(remaining), clock_))
                continue;
        }
        // Incomplete for too long, or a frame that cannot fit in the buffer.
        publish(generation, nullptr, 0, 9, QString());
        return;
    }
}

bool LinkEngine::publish(unsigned long long generation, const uint8_t* data, size_t n, int error,
                         const QString& errText)
{
    {
        std::lock_guard lk(m_);
        // Only the transaction this answer was assembled for, and only while it is outstanding.
        if (generation != generation_ || rcvCmplt_.load(std::memory_order_relaxed))
            return false;
        if (error == 0) {
            const size_t len = data == nullptr ? 0 : std::min(n, rcvCmd_.size());
            rcvCmd_.fill(0);
            std::copy_n(data, len, rcvCmd_.begin());
            rcvLen_ = len;
        } else {
            caughtErrStr_ = errText;
        }
        rcvErr_ = error;
        rcvCmplt_.store(true, std::memory_order_release);
    }
    answered_.notify_all();
    return true;
}

void LinkEngine::handOverFirmwareText(const uint8_t* data, size_t n)
{
    if (n == 0 || !ctx_.firmwareText || !ctx_.pollingState || ctx_.pollingState() < 20)
        return;
    const QString s = firmwareDecoder_.decode(QByteArrayView(data, qsizetype(n)));
    ctx_.firmwareText(s);
}

} // namespace cvm
