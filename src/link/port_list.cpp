#include "link/port_list.h"

#include "link/tcp_address.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <QSerialPortInfo>
#include <algorithm>

namespace cvm {

namespace {

const QCollator& portCollator()
{
    // The C locale's collator ignores numeric mode on ICU builds; a named locale honours it.
    static const QCollator c = [] {
        QCollator k(QLocale(QLocale::English, QLocale::UnitedStates));
        k.setNumericMode(true);
        k.setCaseSensitivity(Qt::CaseInsensitive);
        return k;
    }();
    return c;
}

bool extraPortPresent(const QString& name)
{
    // A serial device server's address is no path; connecting to it is the only test.
    if (isTcpPortName(name))
        return true;
#ifdef Q_OS_WIN
    Q_UNUSED(name);
    return true; // COM names are not paths; opening them is the only test
#else
    return QFileInfo::exists(name);
#endif
}

} // namespace

bool naturalLess(const QString& a, const QString& b)
{
    const int c = portCollator().compare(a, b);
    if (c != 0)
        return c < 0;
    return a < b; // "COM2" and "COM02" collate equal; keep the order strict
}

QStringList systemSerialPortNames()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& p : ports) {
#ifdef Q_OS_WIN
        names.append(p.portName());
#else
        names.append(p.systemLocation());
#endif
    }
    return names;
}

PortList::PortList(Source systemPorts) : system_(std::move(systemPorts))
{
    if (!system_)
        system_ = systemSerialPortNames;
}

void PortList::setExtraPorts(const QStringList& names)
{
    extra_.clear();
    for (const QString& n : names) {
        const QString t = n.trimmed();
        if (!t.isEmpty() && !extra_.contains(t))
            extra_.append(t);
    }
}

QStringList PortList::list() const
{
    QStringList system = system_();
    system.removeAll(QString());
    std::sort(system.begin(), system.end(), naturalLess);
    // The ports the operator named come first, in the order given: each try of a wrong port costs
    // seconds, and a named port is the likely one.
    QStringList all;
    for (const QString& e : extra_) {
        if (!e.isEmpty() && extraPortPresent(e))
            all.append(e);
    }
    all.append(system);
    all.removeDuplicates();
    return all;
}

} // namespace cvm
