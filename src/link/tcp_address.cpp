#include "link/tcp_address.h"

namespace cvm {

namespace {

// Lets each failing check return in one statement; a caller that passed no error pointer just gets
// the empty optional.
std::optional<TcpAddress> refuse(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// A host name or address: letters, digits and the punctuation of names and addresses only, so that the
// text cannot become anything but an address in the resolver.
bool plausibleHost(const QString& h, bool bracketed)
{
    if (h.isEmpty() || h.size() > 253)
        return false;
    for (const QChar c : h) {
        // Colon and percent pass only for a bracketed host, as in fe80::1%eth0. Letters are ASCII
        // only, so an accented host name is refused.
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                        c == u'-' || c == u'_' || (bracketed && (c == u':' || c == u'%'));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QString TcpAddress::toString() const
{
    // A colon in the host marks an IPv6 address, which gets back the brackets that parsing
    // removed.
    const QString h = host.contains(u':') ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1%2:%3").arg(QLatin1String(kTcpPortPrefix), h).arg(port);
}

bool isTcpPortName(const QString& name)
{
    return name.startsWith(QLatin1String(kTcpPortPrefix), Qt::CaseInsensitive);
}

std::optional<TcpAddress> parseTcpAddress(const QString& name, QString* error)
{
    if (!isTcpPortName(name))
        return refuse(error, QStringLiteral("\"%1\" does not start with tcp://").arg(name));
    // sizeof counts the terminating zero: 7 - 1 = 6 characters are skipped.
    QString rest = name.mid(int(sizeof kTcpPortPrefix) - 1);
    if (rest.endsWith(u'/'))
        rest.chop(1);
    TcpAddress a;
    QString portText;
    bool bracketed = false;
    if (rest.startsWith(u'[')) {
        const int close = rest.indexOf(u']');
        // The size test comes before at(), which must not be asked for an index past the end. For
        // "[::1]:4001", close is 4, the host is the 3 characters from index 1 and the port starts
        // at index 6.
        if (close < 0 || close + 1 >= rest.size() || rest.at(close + 1) != u':')
            return refuse(error, QStringLiteral("\"%1\": an IPv6 address is written [ADDRESS]:PORT").arg(name));
        a.host = rest.mid(1, close - 1);
        portText = rest.mid(close + 2);
        bracketed = true;
    } else {
        // The last colon splits, so an unbracketed "::1:4001" yields the host "::1", which
        // plausibleHost() then refuses.
        const int colon = rest.lastIndexOf(u':');
        if (colon < 0)
            return refuse(error, QStringLiteral("\"%1\" has no port: write tcp://HOST:PORT").arg(name));
        a.host = rest.left(colon);
        portText = rest.mid(colon + 1);
    }
    if (!plausibleHost(a.host, bracketed))
        return refuse(error, QStringLiteral("\"%1\" is not a host name or address").arg(a.host));
    bool ok = false;
    const uint p = portText.toUInt(&ok);
    // The range is tested on the wide value, because 65536 would become 0 once narrowed to
    // quint16.
    if (!ok || p == 0 || p > 65535)
        return refuse(error, QStringLiteral("\"%1\" is not a TCP port (1 to 65535)").arg(portText));
    a.port = quint16(p);
    return a;
}

} // namespace cvm
