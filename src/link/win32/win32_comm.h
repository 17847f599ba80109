#pragma once
// A COM port driven through the Win32 API with overlapped I/O: the core of Win32SerialPort, written with
// std types only (no Qt), so that it can be cross-compiled and tested on its own under Wine.
//
// Line settings are fixed: 38400 baud, 8 data bits, odd parity, 1 stop bit, RTS/CTS handshake. The port
// is opened for exclusive use; a port that another program holds fails with CommError::Access ("in use").
//
// Threads: open/close/write/purge come from the sending thread. A receive thread of the port's own waits
// on WaitCommEvent (no polling) and calls the data-received handler while bytes are waiting; bytesWaiting,
// read and waitForData are meant for that handler. A handler call that takes nothing is not repeated until
// more bytes arrive or 100 ms have passed, so a failing read does not spin.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace cvm::win32 {

enum class CommError {
    None,
    NullArgument,
    InvalidOperation, // not open, already open
    OutOfRange,
    OtherArgument, // not a COM port name, not a serial device
    Timeout,       // a write did not leave within the write time-out
    Io,            // the device failed, is gone or does not exist
    Access,        // in use by another program, or not permitted
};

struct CommResult {
    CommError error = CommError::None;
    std::string text; // UTF-8, empty on success

    bool ok() const { return error == CommError::None; }
};

class Win32Comm {
public:
    using Handler = std::function<void()>;

    static constexpr unsigned kBaudRate = 38400;
    static constexpr unsigned kWriteTimeoutMs = 1000;

    Win32Comm();
    ~Win32Comm();
    Win32Comm(const Win32Comm&) = delete;
    Win32Comm& operator=(const Win32Comm&) = delete;

    // `name` is "COMn" (or "\\.\COMn"); nothing else is opened.
    CommResult open(const std::string& name);
    void close();
    bool isOpen() const;
    std::string name() const;

    // All `n` bytes, or Timeout when they have not left within kWriteTimeoutMs.
    CommResult write(const uint8_t* data, size_t n);
    CommResult purgeInput();
    CommResult purgeOutput();

    // Bytes received and not yet read. Line errors (parity, framing, overrun) are cleared and counted.
    CommResult bytesWaiting(size_t& n);
    // At most `max` waiting bytes, without blocking.
    CommResult read(uint8_t* buf, size_t max, size_t& got);
    // Blocks until bytes are waiting (true), `ms` have passed, the port closes or the handler is replaced.
    bool waitForData(int ms);

    // Replacing or clearing the handler waits until a running call has returned (unless called from it).
    void setHandler(Handler h);

    // Reports of parity, framing or overrun errors since the port was opened.
    unsigned long lineErrors() const { return lineErrors_.load(); }
    // Which line settings the device accepted on the last open.
    bool hardwareFlowControl() const { return flowControl_.load(); }
    bool oddParity() const { return parity_.load(); }

private:
    void receiveLoop();
    // Waits for a received character, the wake event or `ms` (-1: no limit); true when bytes are waiting.
    bool waitCommEvent(int ms);
    CommResult lastError(const char* what) const;

    mutable std::mutex m_;
    std::condition_variable stateCv_;
    void* handle_;             // HANDLE; INVALID_HANDLE_VALUE while closed
    void* nameLock_ = nullptr; // the named object that marks the port as ours while it is open
    void* wakeEvent_;          // auto-reset: close or a new handler
    void* commEvent_;          // WaitCommEvent's overlapped event
    void* readEvent_;          // ReadFile's, on the receive thread
    void* writeEvent_;         // WriteFile's, on the sending thread
    std::mutex waitMutex_;     // one WaitCommEvent at a time
    bool open_ = false;
    bool stopping_ = false;
    bool running_ = false;
    unsigned handlerEpoch_ = 0;
    std::atomic<unsigned long long> consumed_{0};
    std::atomic<unsigned long> lineErrors_{0};
    std::atomic<bool> flowControl_{false};
    std::atomic<bool> parity_{false};
    std::string name_;
    Handler handler_;
    std::thread::id threadId_;
    std::thread thread_;
};

} // namespace cvm::win32
