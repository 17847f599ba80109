#pragma once
// The serial ports the console may try: the system's own ports plus ports named on the command line or in
// the settings (a pseudo-terminal of the simulator is then found like any other port). The named ports
// come first, as given; the system's follow in natural order (COM2 before COM10).

#include <QString>
#include <QStringList>
#include <functional>

namespace cvm {

// True when `a` sorts before `b` with runs of digits compared by value.
bool naturalLess(const QString& a, const QString& b);

// The names the system reports (QSerialPortInfo): "COM3" on Windows, the device path elsewhere.
QStringList systemSerialPortNames();

class PortList {
public:
    using Source = std::function<QStringList()>;

    // `systemPorts` lists the system's ports; empty: QSerialPortInfo.
    explicit PortList(Source systemPorts = {});

    // Ports named by the operator. Outside Windows a name is listed only while the path exists, so a
    // pseudo-terminal that went away counts as unplugged.
    void setExtraPorts(const QStringList& names);
    const QStringList& extraPorts() const { return extra_; }

    // Every port, each name once: the named ports, then the system's, naturally sorted.
    QStringList list() const;

private:
    Source system_;
    QStringList extra_;
};

} // namespace cvm
