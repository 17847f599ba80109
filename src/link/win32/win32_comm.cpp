/*
 * Drives a COM port with overlapped I/O and calls a handler from its own receive thread. open()
 * claims and configures the port, then starts receiveLoop(), which sleeps in waitCommEvent() until
 * bytes arrive; the handler takes them with read() and may wait for more with waitForData(). m_
 * guards the handle, the flags and the handler, but is released around blocking I/O and handler
 * calls. close() and setHandler() signal wakeEvent_ after changing that state, so the thread wakes
 * and reads it afresh. bytesWaiting() also collects line errors, since asking for the status
 * clears them in the driver.
 */
#include "link/win32/win32_comm.h"

#include "link/com_port_name.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

namespace cvm::win32 {

namespace {

// Besides parity and framing errors this includes overruns, where bytes were lost, and a break on
// the line.
constexpr DWORD kLineErrors = CE_FRAME | CE_RXPARITY | CE_OVERRUN | CE_RXOVER | CE_BREAK;
// Limits how often the receive thread retries when the handler reads nothing or the device cannot
// be watched.
constexpr DWORD kStalledHandlerPauseMs = 100;

HANDLE asHandle(void* h)
{
    return static_cast<HANDLE>(h);
}

std::string utf8(const wchar_t* text, int len)
{
    // The first call only measures, the second fills the string. The sizes differ: a single "é" is
    // one wide character but two bytes in UTF-8.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, len, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, len, out.data(), n, nullptr, nullptr);
    return out;
}

std::string systemText(DWORD code)
{
    wchar_t* buf = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // pointer, so it is released with LocalFree. IGNORE_INSERTS is needed because no arguments are
    // passed for placeholders in the message.
    const DWORD len =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string text = len > 0 && buf ? utf8(buf, int(len)) : std::string();
    if (buf)
        LocalFree(buf);
    // System messages usually end in a full stop and a line break. Trimming both and adding one
    // full stop gives "Access is denied." on a single line, and the fallback ends the same way.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "Windows error " + std::to_string(code);
    return text + ".";
}

CommError kindOf(DWORD code)
{
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return CommError::Access;
    case ERROR_INVALID_HANDLE:
        return CommError::InvalidOperation;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
        return CommError::OtherArgument;
    case ERROR_SEM_TIMEOUT:
        return CommError::Timeout;
    default:
        return CommError::Io;
    }
}

CommResult failure(CommError e, std::string text)
{
    return {e, std::move(text)};
}

CommResult closedPort()
{
    return failure(CommError::InvalidOperation, "The port is closed.");
}

long long steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits for an overlapped operation that has been started; false (with GetLastError set) when it failed.
bool finish(HANDLE h, OVERLAPPED& ov, BOOL started, DWORD& transferred)
{
    // The byte count comes from GetOverlappedResult whether the call completed at once or is
    // pending. Waiting until the end also matters because the OVERLAPPED and the buffer belong to
    // the caller and must outlive the operation.
    transferred = 0;
    if (!started && GetLastError() != ERROR_IO_PENDING)
        return false;
    return GetOverlappedResult(h, &ov, &transferred, TRUE) != 0;
}

} // namespace

Win32Comm::Win32Comm()
    : handle_(INVALID_HANDLE_VALUE), wakeEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      commEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), readEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      writeEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

Win32Comm::~Win32Comm()
{
    // The receive thread waits on these events, so it must have ended before they are closed.
    close();
    for (void* e : {wakeEvent_, commEvent_, readEvent_, writeEvent_}) {
        if (e)
            CloseHandle(asHandle(e));
    }
}

CommResult Win32Comm::lastError(const char* what) const
{
    // Read before anything else, because building the text makes further system calls that can
    // replace the code.
    const DWORD code = GetLastError();
    return failure(kindOf(code), std::string(what) + ": " + systemText(code));
}

CommResult Win32Comm::open(const std::string& name)
{
    std::unique_lock lk(m_);
    if (open_)
        return failure(CommError::InvalidOperation, "The port is already open.");
    if (!wakeEvent_ || !commEvent_ || !readEvent_ || !writeEvent_)
        return failure(CommError::Io, "No events for the port's overlapped I/O.");
    const std::optional<std::string> path = comDevicePath(name);
    if (!path)
        return failure(CommError::OtherArgument, "\"" + name + "\" is not a COM port name (COM1 .. COM255).");

    const std::wstring wpath(path->begin(), path->end()); // ASCII only, by comDevicePath
    const std::string inUse = "The port " + name + " is in use by another program.";
    // Windows' serial driver lets one handle at a time open a COM port; Wine does not. A name held for
    // as long as the port is open keeps our own programs (console, cvmctl) from sharing a port there too.
    const std::wstring lockName = L"Local\\CorvaneConsole-" + wpath.substr(4);
    // The mutex is never locked; its mere existence marks the port as taken. If it cannot be
    // created, opening goes on and the exclusive CreateFileW alone guards the port.
    HANDLE lock = CreateMutexW(nullptr, FALSE, lockName.c_str());
    // CreateMutexW succeeds even for an existing name, so only the error code tells the two cases
    // apart, and it must be read before any other call.
    if (lock && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(lock);
        return failure(CommError::Access, inUse);
    }
    // No sharing: a COM port has one user at a time, and a second one fails here.
    HANDLE h = CreateFileW(wpath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Saved before CloseHandle, which may change the last error.
        const DWORD code = GetLastError();
        if (lock)
            CloseHandle(lock);
        if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION)
            return failure(CommError::Access, inUse);
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return failure(CommError::Io, name + " does not exist.");
        return failure(kindOf(code), name + ": " + systemText(code));
    }
    // Until the members take over both handles, each failure after this point has to leave through
    // here, or the port would stay claimed.
    const auto refuse = [h, lock](CommResult r) {
        CloseHandle(h);
        if (lock)
            CloseHandle(lock);
        return r;
    };

    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    // Starts from the driver's current settings, so fields not assigned below keep their values.
    // Failure here also shows that the name opened something other than a serial port.
    if (!GetCommState(h, &dcb))
        return refuse(failure(CommError::OtherArgument, name + " is not a serial port."));
    dcb.BaudRate = kBaudRate;
    dcb.ByteSize = 8;
    dcb.Parity = ODDPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = TRUE;
    // Hardware flow control on both sides: sending pauses while CTS is off, and the driver
    // operates RTS according to the room in its input buffer.
    dcb.fOutxCtsFlow = TRUE;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.XonChar = 0x11; // unused without XON/XOFF, but SetCommState refuses equal XON and XOFF characters
    dcb.XoffChar = 0x13;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE; // line errors are counted, they do not stop reading
    // A pseudo-terminal behind Wine may refuse the handshake or the parity; the link works without them
    // there, as on POSIX. A real COM port takes all of them.
    bool flow = true;
    bool parity = true;
    if (!SetCommState(h, &dcb)) {
        // Keeps the first refusal, so if the reduced settings fail too, the reported error is
        // about the full ones. The fallbacks add up: the handshake goes first, then parity as
        // well, while the baud rate is never relaxed.
        const CommResult refused = lastError(("Setting up " + name).c_str());
        dcb.fOutxCtsFlow = FALSE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        flow = false;
        if (!SetCommState(h, &dcb)) {
            dcb.Parity = NOPARITY;
            dcb.fParity = FALSE;
            parity = false;
            if (!SetCommState(h, &dcb))
                return refuse(refused);
        }
    }

    // Reads return at once with what has arrived; a write has one second to leave.
    COMMTIMEOUTS t{};
    // MAXDWORD here with both read totals at 0 is the combination that makes ReadFile return
    // immediately, even with no bytes.
    t.ReadIntervalTimeout = MAXDWORD;
    t.ReadTotalTimeoutMultiplier = 0;
    t.ReadTotalTimeoutConstant = 0;
    t.WriteTotalTimeoutMultiplier = 0;
    t.WriteTotalTimeoutConstant = kWriteTimeoutMs;
    if (!SetCommTimeouts(h, &t))
        return refuse(lastError(("Setting the time-outs of " + name).c_str()));
    // EV_ERR ends a wait as well, so a line error is noticed even if no byte follows it.
    if (!SetCommMask(h, EV_RXCHAR | EV_ERR))
        return refuse(lastError(("Watching " + name).c_str()));
    // Clears input and error flags from before the opening, so the first read and the error count
    // start fresh.
    PurgeComm(h, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    DWORD errors = 0;
    ClearCommError(h, &errors, nullptr);

    ResetEvent(asHandle(wakeEvent_));
    // From here the members own both handles and close() releases them.
    handle_ = h;
    nameLock_ = lock;
    name_ = name;
    open_ = true;
    stopping_ = false;
    lineErrors_ = 0;
    flowControl_ = flow;
    parity_ = parity;
    // The thread starts while m_ is held, so its first lock waits until threadId_ is set and
    // open() has returned.
    thread_ = std::thread([this] { receiveLoop(); });
    threadId_ = thread_.get_id();
    return {};
}

void Win32Comm::close()
{
    std::thread t;
    {
        std::lock_guard lk(m_);
        if (!open_)
            return;
        open_ = false;
        stopping_ = true;
        // Moved out under the lock and joined outside it, because the receive thread has to take
        // m_ to see the stop.
        t = std::move(thread_);
    }
    SetEvent(asHandle(wakeEvent_));
    if (t.joinable()) {
        if (t.get_id() == std::this_thread::get_id())
            t.detach(); // closed from the handler itself: the loop ends when the handler returns
        else
            t.join();
    }
    std::lock_guard lk(m_);
    // Comes after the join, since the thread may still have a wait pending on this handle. The
    // name is released last, so another instance finds it free only once the port itself is
    // closed.
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(asHandle(handle_));
    handle_ = INVALID_HANDLE_VALUE;
    if (nameLock_)
        CloseHandle(asHandle(nameLock_));
    nameLock_ = nullptr;
    stopping_ = false;
    stateCv_.notify_all();
}

bool Win32Comm::isOpen() const
{
    std::lock_guard lk(m_);
    return open_;
}

std::string Win32Comm::name() const
{
    std::lock_guard lk(m_);
    return name_;
}

CommResult Win32Comm::write(const uint8_t* data, size_t n)
{
    if (data == nullptr && n > 0)
        return failure(CommError::NullArgument, "No data to write.");
    // The length is passed as a DWORD, and a larger one would be cut off silently.
    if (n > MAXDWORD)
        return failure(CommError::OutOfRange, "Too many bytes for one write.");
    HANDLE h;
    {
        std::lock_guard lk(m_);
        if (!open_)
            return closedPort();
        // Only the handle is fetched under the lock; holding m_ through a write of up to a second
        // would block the receive thread.
        h = asHandle(handle_);
    }
    if (n == 0)
        return {};
    OVERLAPPED ov{};
    ov.hEvent = asHandle(writeEvent_);
    DWORD written = 0;
    const BOOL started = WriteFile(h, data, DWORD(n), nullptr, &ov);
    if (!finish(h, ov, started, written))
        return lastError("Writing");
    // When the write time-out expires the operation still completes, only with a smaller count, so
    // a short count is the sign of a time-out.
    if (written < n)
        return failure(CommError::Timeout, "The write timed out.");
    return {};
}

CommResult Win32Comm::purgeInput()
{
    std::lock_guard lk(m_);
    if (!open_)
        return closedPort();
    // Only received bytes are cleared and a read in progress is left alone, while purgeOutput()
    // also aborts pending writes.
    if (!PurgeComm(asHandle(handle_), PURGE_RXCLEAR))
        return lastError("Clearing the input");
    return {};
}

CommResult Win32Comm::purgeOutput()
{
    std::lock_guard lk(m_);
    if (!open_)
        return closedPort();
    if (!PurgeComm(asHandle(handle_), PURGE_TXABORT | PURGE_TXCLEAR))
        return lastError("Clearing the output");
    return {};
}

CommResult Win32Comm::bytesWaiting(size_t& n)
{
    n = 0;
    HANDLE h;
    {
        std::lock_guard lk(m_);
        // Tests the handle and not open_, so the receive thread can still ask during close(),
        // which replaces the handle only after the join.
        if (handle_ == INVALID_HANDLE_VALUE)
            return closedPort();
        h = asHandle(handle_);
    }
    DWORD errors = 0;
    COMSTAT st{};
    // Fetches the queue length and resets the error flags in one call, so each report is counted
    // once.
    if (!ClearCommError(h, &errors, &st))
        return lastError("Reading the port status");
    if (errors & kLineErrors)
        ++lineErrors_; // Windows tells that bytes were damaged, not how many: one a report
    n = st.cbInQue;
    return {};
}

CommResult Win32Comm::read(uint8_t* buf, size_t max, size_t& got)
{
    got = 0;
    if (buf == nullptr && max > 0)
        return failure(CommError::NullArgument, "No buffer to read into.");
    size_t waiting = 0;
    // The count obtained here limits the read: with room for 64 bytes and 10 waiting, 10 are
    // requested.
    if (CommResult r = bytesWaiting(waiting); !r.ok())
        return r;
    if (max == 0 || waiting == 0)
        return {};
    HANDLE h;
    {
        std::lock_guard lk(m_);
        h = asHandle(handle_);
    }
    OVERLAPPED ov{};
    ov.hEvent = asHandle(readEvent_);
    DWORD count = 0;
    const BOOL started = ReadFile(h, buf, DWORD(std::min<size_t>({max, waiting, MAXDWORD})), nullptr, &ov);
    if (!finish(h, ov, started, count))
        return lastError("Reading");
    got = count;
    consumed_ += got;
    return {};
}

bool Win32Comm::waitCommEvent(int ms)
{
    // Windows allows one pending WaitCommEvent per handle, and commEvent_ is shared by the waits,
    // so they must not overlap.
    std::lock_guard wl(waitMutex_);
    HANDLE h;
    {
        std::lock_guard lk(m_);
        if (!open_ || stopping_)
            return false;
        h = asHandle(handle_);
    }
    // A negative time means no limit, which receiveLoop() uses when it has nothing to do but wait.
    const DWORD timeout = ms < 0 ? INFINITE : DWORD(ms);
    OVERLAPPED ov{};
    ov.hEvent = asHandle(commEvent_);
    DWORD mask = 0;
    if (!WaitCommEvent(h, &mask, &ov)) {
        if (GetLastError() != ERROR_IO_PENDING) {
            // The device refuses to be watched (it is gone): pause instead of spinning on the error.
            WaitForSingleObject(asHandle(wakeEvent_), std::min<DWORD>(timeout, kStalledHandlerPauseMs));
            return false;
        }
        size_t n = 0;
        // A byte that came before the wait began may not raise the event: look once more.
        if (!(bytesWaiting(n).ok() && n > 0)) {
            HANDLE events[2] = {asHandle(commEvent_), asHandle(wakeEvent_)};
            // Either event ends the wait: something on the line, or a change made by close() or
            // setHandler().
            WaitForMultipleObjects(2, events, FALSE, timeout);
        }
        DWORD ignored = 0;
        // Asks without blocking whether the wait has completed. If not, it is cancelled and then
        // waited for, because the system would otherwise write into ov and mask after this
        // function had returned.
        if (!GetOverlappedResult(h, &ov, &ignored, FALSE)) {
            CancelIoEx(h, &ov);
            GetOverlappedResult(h, &ov, &ignored, TRUE);
        }
    }
    size_t n = 0;
    // The result rests on the queue and not on the event, so false can also mean a line error or a
    // wake-up before the time was over. Callers must loop.
    return bytesWaiting(n).ok() && n > 0;
}

bool Win32Comm::waitForData(int ms)
{
    unsigned epoch;
    {
        std::lock_guard lk(m_);
        // A handler change raises the epoch, which ends this wait early so that the receive thread
        // can get back to its loop.
        epoch = handlerEpoch_;
    }
    const long long deadline = steadyMs() + std::max(ms, 0);
    for (;;) {
        size_t n = 0;
        if (!bytesWaiting(n).ok())
            return false;
        if (n > 0)
            return true;
        {
            std::lock_guard lk(m_);
            if (!open_ || stopping_ || epoch != handlerEpoch_)
                return false;
        }
        // Worked out again each round: if a 50 ms wait is interrupted after 20 ms without data,
        // the next round waits 30 ms.
        const long long remaining = deadline - steadyMs();
        if (remaining <= 0)
            return false;
        if (waitCommEvent(int(std::min<long long>(remaining, 1 << 30))))
            return true;
    }
}

void Win32Comm::setHandler(Handler h)
{
    std::unique_lock lk(m_);
    handler_ = std::move(h);
    ++handlerEpoch_;
    SetEvent(asHandle(wakeEvent_));
    // A handler calling this on the receive thread must not wait for itself. Other threads wait
    // until running_ is cleared, and the wait gives up m_ meanwhile.
    if (std::this_thread::get_id() != threadId_)
        stateCv_.wait(lk, [this] { return !running_; });
}

void Win32Comm::receiveLoop()
{
    bool lost = false; // the device failed: wait to be closed or given a new handler
    for (;;) {
        Handler h;
        {
            std::lock_guard lk(m_);
            if (stopping_ || !open_)
                return;
            // Copied so that it can be called without m_, which the handler's own calls to read()
            // need.
            h = handler_;
        }
        if (!h || lost) {
            // Without a handler, arriving bytes stay in the driver's queue. After a failure, a
            // wake-up clears lost and gives the device one more try.
            WaitForSingleObject(asHandle(wakeEvent_), INFINITE);
            lost = false;
            continue;
        }
        size_t n = 0;
        const bool statusOk = bytesWaiting(n).ok();
        if (statusOk && n == 0) {
            waitCommEvent(-1);
            continue;
        }
        // Bytes are waiting, or the status read failed: the handler reads and records either.
        const auto consumedBefore = consumed_.load();
        {
            std::lock_guard lk(m_);
            if (stopping_ || !open_)
                return;
            running_ = true;
        }
        try {
            h();
        } catch (...) {
            // A handler must not take the receive thread down with it.
        }
        {
            std::lock_guard lk(m_);
            running_ = false;
            stateCv_.notify_all();
        }
        // After a failed status the loop sleeps until it is woken, since asking again would fail
        // at once. A handler that left all bytes unread is called again after at most 100 ms.
        if (!statusOk)
            lost = true;
        else if (consumed_.load() == consumedBefore)
            WaitForSingleObject(asHandle(wakeEvent_), kStalledHandlerPauseMs);
    }
}

} // namespace cvm::win32
