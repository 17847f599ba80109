#pragma once
// The real serial port on POSIX systems: a tty (or a pseudo-terminal, for the simulator) driven through
// termios, with a port thread of its own that calls the data-received handler when bytes are waiting.
// We use the file descriptor directly rather than QSerialPort: QSerialPort is not thread-safe and needs
// an event loop on the thread that owns it, while the engine reads on the port thread and writes from
// the user-interface thread; termios also lets a pseudo-terminal refuse parity or flow control without
// making the open fail.

#include "link/serial_port.h"

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cvm {

class PosixSerialPort final : public SerialPort {
public:
    static constexpr int kBaudRate = 38400;
    static constexpr int kWriteTimeoutMs = 1000;
    static constexpr int kReadTimeoutMs = 1000; // reads take only waiting bytes, so it never expires

    PosixSerialPort();
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    PortResult open(const QString& name) override;
    void close() override;
    bool isOpen() const override;
    QString name() const override;
    PortResult write(const uint8_t* data, size_t n) override;
    PortResult discardInput() override;
    PortResult discardOutput() override;
    PortResult bytesToRead(size_t& n) override;
    PortResult read(uint8_t* buf, size_t max, size_t& got) override;
    bool waitForData(int ms, Clock& clock) override;
    void setDataReceivedHandler(DataReceivedHandler h) override;

    // Which line settings the device accepted on the last open (a pseudo-terminal may refuse some).
    bool hardwareFlowControl() const { return flowControl_.load(); }
    bool oddParity() const { return parity_.load(); }
    uint64_t inputErrors() const override { return inputErrors_.load(); }
    QStringList refusedSettings() const override;

private:
    void portThreadLoop();
    void wake();
    void drainWake();
    PortResult waitWritten(int fd, int timeoutMs);
    // Opens, locks and configures the device; on success `fd` is ready for use.
    PortResult openDevice(const QString& name, int& fd);
    // A port whose line hung up is opened once more (a re-plugged adapter, a restarted far end);
    // failing that, the hang-up is reported as an I/O error.
    PortResult recoverIfLost();
    // Takes parity marks (0xFF 0x00 x) and doubled 0xFF bytes out of `n` bytes read into `buf`.
    size_t unmarkParity(uint8_t* buf, size_t n);

    mutable std::mutex m_;
    std::condition_variable stateCv_;
    std::atomic<int> fd_{-1};
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    bool open_ = false;
    bool stopping_ = false;
    std::atomic<unsigned long long> consumed_{0}; // bytes read so far: tells a handler call that made progress
    std::atomic<bool> lost_{false};               // the line hung up: stop watching it until it is reopened
    QString name_;
    DataReceivedHandler handler_;
    unsigned handlerEpoch_ = 0;
    bool running_ = false;
    std::thread::id portThreadId_;
    std::thread thread_;
    std::atomic<bool> flowControl_{false};
    std::atomic<bool> parity_{false};
    std::atomic<bool> marksParity_{false}; // PARMRK took: damaged bytes come marked
    std::atomic<uint64_t> inputErrors_{0}; // bytes received with a parity or framing error
    int markState_ = 0;                    // port thread: 0 none, 1 after 0xFF, 2 after 0xFF 0x00
    QStringList refused_;                  // guarded by m_
    int emptyWakes_ = 0;                   // port thread: readable without a byte, in a row
};

} // namespace cvm
