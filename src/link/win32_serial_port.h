#pragma once
// The real serial port on Windows: the Qt-free Win32Comm core behind the SerialPort contract. We drive the
// COM port through the Win32 API rather than QSerialPort for the same reason as on POSIX: the engine reads
// on the port's thread and writes from the user-interface thread, which QSerialPort does not allow.

#include "link/serial_port.h"
#include "link/win32/win32_comm.h"

namespace cvm {

class Win32SerialPort final : public SerialPort {
public:
    Win32SerialPort() = default;
    ~Win32SerialPort() override;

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
    uint64_t inputErrors() const override;
    QStringList refusedSettings() const override;
    void setDataReceivedHandler(DataReceivedHandler h) override;

private:
    win32::Win32Comm comm_;
    QString name_;
};

} // namespace cvm
