#pragma once
// Where the update check looks: the download server's base address and the program codes of the unit
// firmware files. Kept in the settings key "Update" beside the console's other settings. No address is
// built in: until one is set the check only says how to set it.

#include <QString>
#include <QStringList>
#include <QUrl>

class QSettings;

namespace cvm {

struct UpdateSettings {
    QString server;                                   // "server": https://host[:port][/path]
    QString mrxProgramCode = QStringLiteral("MRX72"); // "fwcode_mrx": systems with an MRX-72
    QString programCode = QStringLiteral("VXB16");    // "fwcode1": other systems
    QString programCode2 = QStringLiteral("VXB64");   // "fwcode2": tried when nothing is found under fwcode1

    static UpdateSettings load(QSettings& store);
    // Writes the server address only (the codes are edited in the settings store itself).
    static void saveServer(QSettings& store, const QString& server);
};

inline constexpr const char* kUpdateSettingsGroup = "Update";
inline constexpr const char* kUpdateServerKey = "server";

// How an operator sets the address (English; printed by cvmctl, shown by the console).
QString howToSetUpdateServer();

// The base address as a URL; "" on success, otherwise why it is refused (empty, not HTTPS, malformed).
QString checkServerAddress(const QString& address, QUrl* url);

// base + dir + the file name, percent-encoded, so that a name with blanks or "/" stays one path segment.
QUrl serverFileUrl(const QUrl& base, const QString& dir, const QString& fileName);

inline constexpr const char* kVersionFileDir = "/products/belmar/vxbsoftware/ver_nums/";
inline constexpr const char* kDownloadDir = "/products/belmar/vxbsoftware/";

} // namespace cvm
