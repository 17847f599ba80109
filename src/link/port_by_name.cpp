#include "link/port_by_name.h"

#include "link/system_serial_port.h"
#include "link/tcp_address.h"
#ifndef _WIN32
#include "link/tcp_serial_port.h"
#endif

namespace cvm {

PortByName::PortByName(std::unique_ptr<SerialPort> serial, std::unique_ptr<SerialPort> tcp)
    : serial_(serial ? std::move(serial) : makeSystemSerialPort()), tcp_(std::move(tcp)), active_(serial_.get())
{
#ifndef _WIN32
    if (!tcp_)
        tcp_ = std::make_unique<TcpSerialPort>();
#endif
}

PortByName::~PortByName()
{
    serial_->close();
    if (tcp_)
        tcp_->close();
}

PortResult PortByName::open(const QString& name)
{
    if (active_->isOpen())
        return PortResult::failure(PortError::InvalidOperation, QStringLiteral("The port is already open."));
    if (isTcpPortName(name) && !tcp_)
        // Serial device servers need a socket port of this platform's kind; Windows has none yet.
        return PortResult::failure(PortError::OtherArgument,
                                   QStringLiteral("%1: tcp:// ports are not available in this build.").arg(name));
    active_ = isTcpPortName(name) ? tcp_.get() : serial_.get();
    return active_->open(name);
}

void PortByName::setDataReceivedHandler(DataReceivedHandler h)
{
    // Both keep the handler, so that whichever the next open picks calls it.
    serial_->setDataReceivedHandler(h);
    if (tcp_)
        tcp_->setDataReceivedHandler(std::move(h));
}

} // namespace cvm
