/*
 * Splits a listening address into host and port, testing for brackets first because the colons of
 * an IPv6 address would mislead the split at the last colon.
 */
#include "base/host_port.h"

namespace cvm {

std::optional<HostPort> parseHostPort(const QString& text, const QString& defaultHost, QString* error)
{
    HostPort hp{defaultHost, 0};
    QString portText = text;
    if (text.startsWith(u'[')) {
        const int close = text.indexOf(QLatin1String("]:"));
        if (close < 0) {
            if (error)
                *error = QStringLiteral("\"%1\": an IPv6 address is written [ADDRESS]:PORT").arg(text);
            return std::nullopt;
        }
        // In "[::1]:80" close is 4: the host is the 3 characters from index 1 and the port text
        // starts at 6.
        hp.host = text.mid(1, close - 1);
        portText = text.mid(close + 2);
    } else if (const int colon = text.lastIndexOf(u':'); colon >= 0) {
        // ":80" keeps the default host.
        if (colon > 0)
            hp.host = text.left(colon);
        portText = text.mid(colon + 1);
    }
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    if (!ok || port > 65535) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a TCP port (0 to 65535)").arg(portText);
        return std::nullopt;
    }
    hp.port = quint16(port);
    return hp;
}

} // namespace cvm
