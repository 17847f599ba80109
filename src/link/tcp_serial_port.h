#pragma once
// A serial line behind a serial device server: a raw TCP connection ("tcp://HOST:PORT"), whose bytes are
// the unit's line bytes. The server sets the line itself, so there are no line settings here. Nagle is
// off (every request leaves at once) and keep-alive is on; a connection the far end closes is a lost
// line, as an unplugged adapter is, and the polling cycle's recovery opens it again.
//
// Threads and contract as PosixSerialPort: a port thread of its own calls the data-received handler
// while bytes are waiting; everything else is called from the sending thread.

#include "link/serial_port.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cvm {

class TcpSerialPort final : public SerialPort {
public:
    static constexpr int kConnectTimeoutMs = 3000;
    static constexpr int kWriteTimeoutMs = 1000;

    TcpSerialPort();
    ~TcpSerialPort() override;
    TcpSerialPort(const TcpSerialPort&) = delete;
    TcpSerialPort& operator=(const TcpSerialPort&) = delete;

    PortResult open(const QString& name) override;
    void close() override;
    bool isOpen() const override;
    QString name() const override;
    PortResult write(const uint8_t* data, size_t n) override;
    // Drops what has arrived; what was written is already on its way and cannot be called back.
    PortResult discardInput() override;
    PortResult discardOutput() override;
    PortResult bytesToRead(size_t& n) override;
    PortResult read(uint8_t* buf, size_t max, size_t& got) override;
    bool waitForData(int ms, Clock& clock) override;
    void setDataReceivedHandler(DataReceivedHandler h) override;

private:
    enum class Peek { Data, Nothing, Closed };
    Peek peek() const;
    void portThreadLoop();
    void runHandler(const DataReceivedHandler& h);
    void wake();
    void drainWake();

    mutable std::mutex m_;
    std::condition_variable stateCv_;
    std::atomic<int> fd_{-1};
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    bool open_ = false;
    bool stopping_ = false;
    std::atomic<unsigned long long> consumed_{0};
    std::atomic<bool> lost_{false}; // the far end closed the connection
    QString name_;
    DataReceivedHandler handler_;
    unsigned handlerEpoch_ = 0;
    bool running_ = false;
    std::thread::id portThreadId_;
    std::thread thread_;
};

} // namespace cvm
