#pragma once
// The common part of the in-memory ports (MemoryPortPair, ScriptedPort): a receive buffer filled by the
// far end and a port thread of its own that calls the data-received handler while bytes are waiting.
// Writing is left to the concrete port.

#include "link/serial_port.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace cvm {

// The operations a subclass may fail on purpose (the scripted fake does).
enum class PortOp { Open, Write, DiscardInput, DiscardOutput, BytesToRead, Read };

class BufferedPort : public SerialPort {
public:
    BufferedPort();
    ~BufferedPort() override;
    BufferedPort(const BufferedPort&) = delete;
    BufferedPort& operator=(const BufferedPort&) = delete;

    PortResult open(const QString& name) override;
    void close() override;
    bool isOpen() const override;
    QString name() const override;
    PortResult discardInput() override;
    PortResult discardOutput() override;
    PortResult bytesToRead(size_t& n) override;
    PortResult read(uint8_t* buf, size_t max, size_t& got) override;
    bool waitForData(int ms, Clock& clock) override;
    void setDataReceivedHandler(DataReceivedHandler h) override;

protected:
    // Bytes from the far end; dropped while the port is closed. Call without holding m_.
    void arrive(const uint8_t* data, size_t n);
    // The same with m_ held.
    void arriveLocked(const uint8_t* data, size_t n);

    // With m_ held: a planned failure of `op`, or success. Default: never fails.
    virtual PortResult injected(PortOp /*op*/) { return PortResult::success(); }
    // With m_ held, from waitForData when no byte is waiting: a subclass may let more bytes arrive (then
    // returns true) or block on dataCv_. Default: nothing more comes now.
    virtual bool onStarved(std::unique_lock<std::mutex>& /*lock*/) { return false; }

    // With m_ held: true when the handler has nothing left to do with the bytes that arrived (it has
    // returned and consumed them, or there is no handler, or the port is closed).
    bool handlerIdleLocked() const;
    bool handlerRunningLocked() const { return running_; }

    // Stops the port thread; every concrete port calls it first in its destructor, so that no handler
    // call can reach a half-destroyed object. Idempotent.
    void stopPortThread();

    mutable std::mutex m_;
    std::condition_variable dataCv_;  // bytes arrived, the port closed, the handler changed
    std::condition_variable stateCv_; // the port thread's state changed
    std::deque<uint8_t> input_;
    bool open_ = false;
    bool stopping_ = false;
    unsigned handlerEpoch_ = 0; // bumped by every handler change: waits of a replaced handler end

private:
    void portThreadLoop();

    QString name_;
    DataReceivedHandler handler_;
    bool running_ = false; // a handler call is in progress
    bool stalled_ = false; // the last call consumed nothing: wait for new bytes before calling again
    unsigned long long arrivals_ = 0;
    unsigned long long consumed_ = 0;
    std::thread::id portThreadId_;
    std::thread thread_;
};

} // namespace cvm
