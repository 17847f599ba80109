/*
 * Turns a port error kind into a fixed English sentence, so that ports without a text of their own
 * still report something readable.
 */
#include "link/serial_port.h"

namespace cvm {

QString portErrorText(PortError e)
{
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added later; a value outside the enum reaches the empty string below.
    switch (e) {
    case PortError::None:
        return QString();
    case PortError::NullArgument:
        return QStringLiteral("Buffer cannot be null.");
    case PortError::InvalidOperation:
        return QStringLiteral("The port is closed.");
    case PortError::OutOfRange:
        return QStringLiteral("The count is out of range.");
    case PortError::OtherArgument:
        return QStringLiteral("The argument is invalid.");
    case PortError::Timeout:
        return QStringLiteral("The operation has timed out.");
    case PortError::Io:
        return QStringLiteral("An I/O error occurred on the port.");
    case PortError::Access:
        return QStringLiteral("Access to the port is denied.");
    }
    return QString();
}

} // namespace cvm
