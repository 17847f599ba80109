// The Win32 COM port against the simulated system, run under Wine: `win32_port_exchange COMn`, where COMn
// leads to cvm-sim's pseudo-terminal (a dosdevices link). It opens the port as the console does, makes a
// few exchanges of the real protocol through the receive thread, and checks names, exclusive use, waits,
// purging and closing. Exit status 0 when every check passed.

#include "link/com_port_name.h"
#include "link/frame.h"
#include "link/win32/win32_comm.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using cvm::win32::CommError;
using cvm::win32::CommResult;
using cvm::win32::Win32Comm;

namespace {

// Counted by check, which runs on the main thread only, so a plain int is enough. The exit status
// depends on it.
int failures = 0;

// Records a failure and goes on, so one run reports every check it reaches. The flush keeps the
// lines visible if a later step hangs.
void check(bool ok, const std::string& what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    std::string s;
    // Two digits, a space and the terminating zero.
    char b[4];
    for (const uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    return s;
}

// Sealing comes last because the checksum covers the code and data put in before it.
cvm::Frame sealed(uint8_t code, std::initializer_list<uint8_t> data = {})
{
    cvm::Frame f = cvm::makeFrame(code, data);
    cvm::sealFrame(f);
    return f;
}

// Collects bytes on the port's receive thread until one whole frame (DBC + 3 bytes) has arrived.
class FrameReceiver {
public:
    // The handler captures this object, so the port must outlive the receiver, and the receiver
    // must stay where it is while registered.
    explicit FrameReceiver(Win32Comm& port) : port_(port)
    {
        port_.setHandler([this] { onData(); });
    }
    // Takes the handler out before the mutex and buffer it uses are destroyed.
    ~FrameReceiver() { port_.setHandler(nullptr); }

    void clear()
    {
        // The receive thread may be appending at this moment, so each access to bytes_ takes the
        // lock.
        std::lock_guard lk(m_);
        bytes_.clear();
    }

    // The first whole frame within `ms`, or what came (possibly nothing).
    std::vector<uint8_t> frame(int ms)
    {
        std::unique_lock lk(m_);
        // The predicate covers a frame that arrived before the wait began, as well as spurious
        // wakeups. After a timeout the partial bytes are returned, so callers must check the
        // length.
        cv_.wait_for(lk, std::chrono::milliseconds(ms), [this] { return complete(); });
        return bytes_;
    }

private:
    // Call with m_ held. The first byte counts the data, and three more bytes belong to the frame:
    // a system status that starts with 09 is complete at 9 + 3 = 12 bytes.
    bool complete() const { return !bytes_.empty() && bytes_.size() >= size_t(bytes_[0]) + 3; }

    // Runs on the port's receive thread. The read happens outside the lock, which is held just for
    // appending. A failed read adds nothing, and the waiting side then runs into its timeout.
    void onData()
    {
        uint8_t buf[120];
        size_t got = 0;
        if (!port_.read(buf, sizeof buf, got).ok())
            return;
        std::lock_guard lk(m_);
        bytes_.insert(bytes_.end(), buf, buf + got);
        if (complete())
            cv_.notify_all();
    }

    Win32Comm& port_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<uint8_t> bytes_;
};

// Requires exactly one frame: extra bytes fail just as missing ones do. The size is tested first
// so that f[0] and back() exist.
bool checksumOk(const std::vector<uint8_t>& f)
{
    return f.size() >= 3 && f.size() == size_t(f[0]) + 3 && cvm::frameChecksum(f.data(), f[0]) == f.back();
}

// Clears the buffer before writing, so that the rest of an earlier answer is not taken for this
// one. A failed write is counted here and gives an empty result, which the callers' length checks
// then reject as well.
std::vector<uint8_t> exchange(Win32Comm& port, FrameReceiver& rx, const cvm::Frame& request)
{
    rx.clear();
    const CommResult w = port.write(request.data(), request.size());
    if (!w.ok()) {
        check(false, "write " + hex(request) + ": " + w.text);
        return {};
    }
    return rx.frame(3000);
}

// The refused names cover numbers outside the range, a leading zero, a missing number, paths,
// other devices and stray characters at the end. The port must also still be closed after each
// refusal.
void checkNames(const std::string& comName)
{
    for (const char* bad : {"COM0", "COM256", "COM01", "COM", "..\\COM1", "C:\\Windows\\win.ini", "\\\\.\\pipe\\cvm",
                            "NUL", "COM1:", "COM1 ", "/dev/ttyS0", ""}) {
        Win32Comm port;
        const CommResult r = port.open(bad);
        check(r.error == CommError::OtherArgument && !port.isOpen(),
              std::string("refuses the name \"") + bad + "\": " + r.text);
    }
    check(cvm::comDevicePath(comName).has_value(), comName + " is a COM port name");
}

void checkExchanges(Win32Comm& port)
{
    // Lives until this function returns, which takes the handler off again; checkWaitAndPurge
    // depends on that.
    FrameReceiver rx(port);

    const std::vector<uint8_t> status = exchange(port, rx, sealed(0x02));
    check(status.size() == 12 && status[1] == 0x82 && checksumOk(status),
          "system status 00 02 02 answers 09 82 ... with its checksum: " + hex(status));
    // Bytes 3 and 4 together are the bit mask of the connected units. Without a unit the lock
    // checks below would prove nothing.
    const bool anyUnit = status.size() == 12 && (status[3] | status[4]) != 0;
    check(anyUnit, "the system status names the connected units");

    // A write and its read-back: the key lock of every unit, then off again.
    const std::vector<uint8_t> lock = exchange(port, rx, sealed(0x06, {1, 0xFF, 0xFF}));
    check(lock.size() >= 3 && lock[1] == 0x80 && checksumOk(lock), "key lock on is acknowledged: " + hex(lock));
    // Bytes 9 and 10 hold the lock mask in the same layout as the unit mask, so with every unit
    // locked the two must be equal.
    const std::vector<uint8_t> locked = exchange(port, rx, sealed(0x02));
    check(locked.size() == 12 && (locked[9] | locked[10]) != 0 && locked[9] == status[3] && locked[10] == status[4],
          "the read-back shows every unit locked: " + hex(locked));
    const std::vector<uint8_t> unlock = exchange(port, rx, sealed(0x06, {0, 0xFF, 0xFF}));
    check(unlock.size() >= 3 && unlock[1] == 0x80, "key lock off is acknowledged: " + hex(unlock));

    const std::vector<uint8_t> unit = exchange(port, rx, sealed(0x03, {0}));
    check(unit.size() >= 3 && unit[1] == 0x83 && checksumOk(unit), "unit configuration of unit 0: " + hex(unit));

    cvm::Frame bad = sealed(0x02);
    // Inverting all bits of the last byte gives a checksum that is sure to be wrong, while the
    // frame keeps its length.
    bad.back() ^= 0xFF;
    const std::vector<uint8_t> refused = exchange(port, rx, bad);
    check(refused.size() >= 3 && refused[1] == 0x81 && checksumOk(refused),
          "a wrong checksum is answered with an error frame: " + hex(refused));
}

// Needs a port without a handler; with one, the receive thread would take the bytes that this
// function waits for.
void checkWaitAndPurge(Win32Comm& port)
{
    const cvm::Frame status = sealed(0x02);

    // Without a handler the bytes wait for whoever reads them.
    auto t0 = std::chrono::steady_clock::now();
    check(!port.waitForData(200), "waitForData gives up when nothing comes");
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    // The limit is 150 rather than 200 ms to leave room for coarse timers.
    check(waited.count() >= 150, "and only after its time: " + std::to_string(waited.count()) + " ms");

    check(port.write(status.data(), status.size()).ok(), "write without a handler");
    check(port.waitForData(3000), "waitForData wakes when the answer comes");
    std::vector<uint8_t> got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The answer may come in pieces, so reading goes on until all 12 bytes are there, an error
    // occurs or three seconds have passed.
    while (got.size() < 12 && std::chrono::steady_clock::now() < until) {
        uint8_t buf[120];
        size_t n = 0;
        if (!port.read(buf, sizeof buf, n).ok())
            break;
        got.insert(got.end(), buf, buf + n);
        if (got.size() < 12)
            port.waitForData(500);
    }
    check(got.size() == 12 && got[1] == 0x82, "read takes the answer: " + hex(got));

    check(port.write(status.data(), status.size()).ok(), "write again");
    port.waitForData(3000);
    // waitForData returns with the first bytes. The pause lets the rest of the answer arrive,
    // since bytes that came after the purge would be counted as still waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    check(port.purgeInput().ok(), "purge the input");
    // Starts at a value other than zero, so the check cannot pass if bytesWaiting leaves it unset.
    size_t waiting = 99;
    const bool statusOk = port.bytesWaiting(waiting).ok();
    check(statusOk && waiting == 0, "nothing waits after the purge: " + std::to_string(waiting));
    check(port.purgeOutput().ok(), "purge the output");
}

} // namespace

// Exit status 2 means wrong usage and 1 a failed check. The order of the steps matters: names are
// tested before the port is open, and closing and reopening come after the exchanges.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: win32_port_exchange COMn\n");
        return 2;
    }
    const std::string name = argv[1];
    checkNames(name);

    Win32Comm port;
    const CommResult opened = port.open(name);
    check(opened.ok(), "open " + name + (opened.ok() ? "" : ": " + opened.text));
    // The remaining checks all need an open port, so there is no point in going on.
    if (!opened.ok())
        return 1;
    std::printf("     line settings taken: %s, %s\n", port.oddParity() ? "odd parity" : "no parity",
                port.hardwareFlowControl() ? "RTS/CTS" : "no handshake");
    // Opening the same object twice is a usage error, while a second object on the same port,
    // tried next, gets an access error.
    check(port.open(name).error == CommError::InvalidOperation, "opening an open port fails");

    {
        // The block ends the second object's life before the exchanges begin.
        Win32Comm other;
        const CommResult r = other.open(name);
        check(r.error == CommError::Access && r.text.find("in use") != std::string::npos,
              "a second user of " + name + " is refused: " + r.text);
    }

    checkExchanges(port);
    checkWaitAndPurge(port);

    port.close();
    check(!port.isOpen(), "closed");
    const cvm::Frame f = sealed(0x02);
    check(port.write(f.data(), f.size()).error == CommError::InvalidOperation, "writing to a closed port fails");
    const CommResult again = port.open(name);
    check(again.ok(), "reopen " + name + (again.ok() ? "" : ": " + again.text));
    std::printf("     line settings taken: %s, %s\n", port.oddParity() ? "odd parity" : "no parity",
                port.hardwareFlowControl() ? "RTS/CTS" : "no handshake");
    if (again.ok()) {
        // The inner block removes the handler before the port is closed below.
        FrameReceiver rx(port);
        const std::vector<uint8_t> status = exchange(port, rx, f);
        check(status.size() == 12 && status[1] == 0x82, "an exchange after reopening: " + hex(status));
    }
    port.close();

    std::printf("%s: %d failure(s)\n", failures ? "FAILED" : "PASSED", failures);
    return failures ? 1 : 0;
}
