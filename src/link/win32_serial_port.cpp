/*
 * Puts the Qt-free COM port behind the SerialPort interface. Calls that can fail go to comm_, and
 * their CommResult comes back through toPortResult, which maps the error code and turns the UTF-8
 * text into a QString. Locking, the receive thread and time-outs stay in comm_; the only state
 * kept here is the name given to open().
 */
#include "link/win32_serial_port.h"

namespace cvm {

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a CommError
// added without a mapping. At run time such a value falls through to Io.
PortError toPortError(win32::CommError e)
{
    using win32::CommError;
    switch (e) {
    case CommError::None:
        return PortError::None;
    case CommError::NullArgument:
        return PortError::NullArgument;
    case CommError::InvalidOperation:
        return PortError::InvalidOperation;
    case CommError::OutOfRange:
        return PortError::OutOfRange;
    case CommError::OtherArgument:
        return PortError::OtherArgument;
    case CommError::Timeout:
        return PortError::Timeout;
    case CommError::Io:
        return PortError::Io;
    case CommError::Access:
        return PortError::Access;
    }
    return PortError::Io;
}

PortResult toPortResult(const win32::CommResult& r)
{
    if (r.ok())
        return PortResult::success();
    return PortResult::failure(toPortError(r.error), QString::fromStdString(r.text));
}

} // namespace

Win32SerialPort::~Win32SerialPort()
{
    comm_.close();
}

PortResult Win32SerialPort::open(const QString& name)
{
    // Tested before name_ is assigned, so a refused second open leaves name() reporting the port
    // in use.
    if (comm_.isOpen())
        return PortResult::failure(PortError::InvalidOperation, QStringLiteral("The port is already open."));
    // Stored before the outcome is known: name() gives the last name tried, even after a failed
    // open or a close.
    name_ = name;
    return toPortResult(comm_.open(name.toStdString()));
}

void Win32SerialPort::close()
{
    comm_.close();
}

bool Win32SerialPort::isOpen() const
{
    return comm_.isOpen();
}

QString Win32SerialPort::name() const
{
    return name_;
}

PortResult Win32SerialPort::write(const uint8_t* data, size_t n)
{
    return toPortResult(comm_.write(data, n));
}

PortResult Win32SerialPort::discardInput()
{
    return toPortResult(comm_.purgeInput());
}

PortResult Win32SerialPort::discardOutput()
{
    return toPortResult(comm_.purgeOutput());
}

PortResult Win32SerialPort::bytesToRead(size_t& n)
{
    return toPortResult(comm_.bytesWaiting(n));
}

PortResult Win32SerialPort::read(uint8_t* buf, size_t max, size_t& got)
{
    return toPortResult(comm_.read(buf, max, got));
}

bool Win32SerialPort::waitForData(int ms, Clock& /*clock*/)
{
    // The port's own wait is in real time, as a device's bytes are.
    return comm_.waitForData(ms);
}

uint64_t Win32SerialPort::inputErrors() const
{
    return comm_.lineErrors();
}

QStringList Win32SerialPort::refusedSettings() const
{
    QStringList refused;
    // comm_ keeps the flags of its last open, so a closed port must return an empty list here
    // instead of stale refusals.
    if (!comm_.isOpen())
        return refused;
    if (!comm_.oddParity())
        refused << QStringLiteral("odd parity");
    if (!comm_.hardwareFlowControl())
        refused << QStringLiteral("RTS/CTS handshake");
    return refused;
}

void Win32SerialPort::setDataReceivedHandler(DataReceivedHandler h)
{
    comm_.setHandler(std::move(h));
}

} // namespace cvm
