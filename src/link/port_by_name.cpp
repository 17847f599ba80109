#include "link/port_by_name.h"

#include "link/system_serial_port.h"
#include "link/tcp_address.h"
#include "link/tcp_serial_port.h"

namespace cvm {

PortByName::PortByName(std::unique_ptr<SerialPort> serial, std::unique_ptr<SerialPort> tcp)
    : serial_(serial ? std::move(serial) : makeSystemSerialPort()),
      tcp_(tcp ? std::move(tcp) : std::make_unique<TcpSerialPort>()), active_(serial_.get())
{
}

PortByName::~PortByName()
{
    serial_->close();
    tcp_->close();
}

PortResult PortByName::open(const QString& name)
{
    if (active_->isOpen())
        return PortResult::failure(PortError::InvalidOperation, QStringLiteral("The port is already open."));
    active_ = isTcpPortName(name) ? tcp_.get() : serial_.get();
    return active_->open(name);
}

void PortByName::setDataReceivedHandler(DataReceivedHandler h)
{
    // Both keep the handler, so that whichever the next open picks calls it.
    serial_->setDataReceivedHandler(h);
    tcp_->setDataReceivedHandler(std::move(h));
}

} // namespace cvm
