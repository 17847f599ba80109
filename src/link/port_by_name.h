#pragma once
// The port the console opens by name: "tcp://HOST:PORT" goes to a serial device server over TCP, any
// other name to this machine's serial ports. Each open picks the kind anew, so the port list may mix them.

#include "link/serial_port.h"

#include <memory>

namespace cvm {

class PortByName final : public SerialPort {
public:
    // `serial` is this machine's serial port (PosixSerialPort or Win32SerialPort by default); `tcp` the network one.
    explicit PortByName(std::unique_ptr<SerialPort> serial = {}, std::unique_ptr<SerialPort> tcp = {});
    ~PortByName() override;

    PortResult open(const QString& name) override;
    void close() override { active_->close(); }
    bool isOpen() const override { return active_->isOpen(); }
    QString name() const override { return active_->name(); }
    PortResult write(const uint8_t* data, size_t n) override { return active_->write(data, n); }
    PortResult discardInput() override { return active_->discardInput(); }
    PortResult discardOutput() override { return active_->discardOutput(); }
    PortResult bytesToRead(size_t& n) override { return active_->bytesToRead(n); }
    PortResult read(uint8_t* buf, size_t max, size_t& got) override { return active_->read(buf, max, got); }
    bool waitForData(int ms, Clock& clock) override { return active_->waitForData(ms, clock); }
    uint64_t inputErrors() const override { return active_->inputErrors(); }
    QStringList refusedSettings() const override { return active_->refusedSettings(); }
    void setDataReceivedHandler(DataReceivedHandler h) override;

    // The port that served the last open (for line settings and statistics of its own kind).
    SerialPort& active() { return *active_; }

private:
    std::unique_ptr<SerialPort> serial_;
    std::unique_ptr<SerialPort> tcp_;
    SerialPort* active_;
};

} // namespace cvm
