#pragma once
// "tcp://HOST:PORT": a serial line reached through a serial device server in raw-socket mode (the server
// sets the line to 38400 8O1 itself). HOST is a name, an IPv4 address or an IPv6 address in brackets.

#include <QString>
#include <optional>

namespace cvm {

struct TcpAddress {
    QString host; // without brackets
    quint16 port = 0;
    QString toString() const; // back to "tcp://HOST:PORT"
};

inline constexpr char kTcpPortPrefix[] = "tcp://";

bool isTcpPortName(const QString& name);
// The address in `name`, or nothing with the reason in `error`.
std::optional<TcpAddress> parseTcpAddress(const QString& name, QString* error = nullptr);

} // namespace cvm
