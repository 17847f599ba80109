#pragma once
// The serial port as the transaction engine sees it. Three implementations: the real port
// (PosixSerialPort), the in-memory pair behind the demo system (MemoryPortPair) and the scripted fake of
// the unit tests (ScriptedPort).
//
// Threads: open/close/write/discard are called from the sending (user-interface) thread. The
// data-received handler runs on the port's own thread, one call at a time, whenever bytes are waiting;
// bytesToRead/read/waitForData are meant for that handler. A handler that returns while bytes are still
// waiting is simply called again, so it may stop at any point without losing input.

#include "base/clock.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace cvm {

// The kinds of failure a port reports; the engine maps each to its result code.
enum class PortError {
    None,
    NullArgument,     // no buffer given
    InvalidOperation, // the port is not open (or already open), or the handle is unusable
    OutOfRange,       // a count or offset outside the buffer
    OtherArgument,    // another bad argument (a name the system does not accept)
    Timeout,          // the write did not finish within the write time-out
    Io,               // the device reported an I/O error (unplugged, line broken)
    Access,           // access denied (the port is in use or not permitted)
};

struct PortResult {
    PortError error = PortError::None;
    QString text; // the port's own description of the failure, empty on success

    bool ok() const { return error == PortError::None; }
    static PortResult success() { return {}; }
    static PortResult failure(PortError e, const QString& t) { return {e, t}; }
};

// A short English description of an error kind, for ports that have no better text.
QString portErrorText(PortError e);

class SerialPort {
public:
    using DataReceivedHandler = std::function<void()>;

    virtual ~SerialPort() = default;

    // Opens the port under `name` with the fixed line settings (38400 baud, odd parity, 8 data bits,
    // 1 stop bit, RTS/CTS, 1000 ms time-outs). Opening an open port fails with InvalidOperation.
    virtual PortResult open(const QString& name) = 0;
    // Closes the port; harmless when it is closed. Must not be called from the data-received handler.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The name given to the last open (kept after close).
    virtual QString name() const = 0;

    // Writes all `n` bytes in one call, within the write time-out.
    virtual PortResult write(const uint8_t* data, size_t n) = 0;
    // Drops bytes received but not yet read, and bytes written but not yet sent.
    virtual PortResult discardInput() = 0;
    virtual PortResult discardOutput() = 0;

    // The number of received bytes waiting to be read.
    virtual PortResult bytesToRead(size_t& n) = 0;
    // Reads at most `max` waiting bytes without blocking; `got` is the number read.
    virtual PortResult read(uint8_t* buf, size_t max, size_t& got) = 0;
    // Blocks until bytes are waiting or `ms` have passed on `clock`; true when bytes are waiting. Returns
    // false early when the port is closed or the line is gone, so callers treat false as "nothing came".
    virtual bool waitForData(int ms, Clock& clock) = 0;

    // Received bytes the port marked as damaged (parity or framing error) since it was opened; a
    // transaction during which this grows is treated as one whose answer failed its checksum.
    virtual uint64_t inputErrors() const { return 0; }
    // The line settings the device refused (read back after opening), e.g. "odd parity"; empty: none.
    virtual QStringList refusedSettings() const { return {}; }

    // The handler called on the port's thread when bytes are waiting. Replacing or clearing it waits
    // until a running call has returned (unless called from that very handler), so the owner of the
    // handler may be destroyed right after clearing it.
    virtual void setDataReceivedHandler(DataReceivedHandler h) = 0;
};

} // namespace cvm
