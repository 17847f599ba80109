#pragma once
// "HOST:PORT", "[IPV6]:PORT", ":PORT" or "PORT" as listening addresses are written on command lines.

#include <QString>
#include <optional>

namespace cvm {

struct HostPort {
    QString host; // without brackets; the default when the text names none
    quint16 port = 0;
};

// Nothing, with the reason in `error`, when the text has no such form or the port is past 65535.
std::optional<HostPort> parseHostPort(const QString& text, const QString& defaultHost, QString* error);

} // namespace cvm
