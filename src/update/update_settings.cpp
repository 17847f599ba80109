/*
 * Reads the update server address and the firmware program codes from the settings store, judges
 * the address and builds download URLs from it. Loading only trims the address; checkServerAddress
 * decides whether it can be used and hands out the parsed URL that serverFileUrl can then extend.
 * Refusals come back as full sentences for the operator, and an empty string means success.
 */
#include "update/update_settings.h"

#include <QSettings>

namespace cvm {

namespace {

QString codeOr(QSettings& s, const char* key, const QString& fallback)
{
    // " vxb16 " is read as "VXB16". A value with one forbidden character, such as "VXB/16", is
    // dropped whole for the fallback instead of being cleaned up.
    const QString v = s.value(QLatin1String(key)).toString().trimmed().toUpper();
    // A code is part of a file name: letters, digits, "-" and "_" only.
    for (QChar c : v)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return fallback;
    return v.isEmpty() ? fallback : v;
}

} // namespace

UpdateSettings UpdateSettings::load(QSettings& store)
{
    UpdateSettings u;
    store.beginGroup(QLatin1String(kUpdateSettingsGroup));
    u.server = store.value(QLatin1String(kUpdateServerKey)).toString().trimmed();
    // The member still holds its default from the struct at this point, so it serves as its own
    // fallback.
    u.mrxProgramCode = codeOr(store, "fwcode_mrx", u.mrxProgramCode);
    u.programCode = codeOr(store, "fwcode1", u.programCode);
    u.programCode2 = codeOr(store, "fwcode2", u.programCode2);
    store.endGroup();
    return u;
}

void UpdateSettings::saveServer(QSettings& store, const QString& server)
{
    store.beginGroup(QLatin1String(kUpdateSettingsGroup));
    store.setValue(QLatin1String(kUpdateServerKey), server.trimmed());
    store.endGroup();
}

QString howToSetUpdateServer()
{
    return QStringLiteral("No update server is set. Set its address (https://...) in the Preferences menu "
                          "(Update Server...), with cvmctl update-check --server URL, or as the setting "
                          "Update/server of the console's settings (HKCU\\Software\\Belmara\\CvmV2\\Update, "
                          "value \"server\").");
}

QString checkServerAddress(const QString& address, QUrl* url)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return howToSetUpdateServer();
    const QUrl u(a, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return QStringLiteral("The update server address \"%1\" is not a valid URL.").arg(a);
    if (u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("The update server address \"%1\" uses plain HTTP. Downloads are made over HTTPS "
                              "only: use an https:// address.")
            .arg(a);
    if (u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("The update server address \"%1\" is not an https:// address.").arg(a);
    // serverFileUrl copies the base and replaces only its path, so a query or fragment accepted
    // here would be carried into each file's URL.
    if (u.hasQuery() || u.hasFragment() || !u.userInfo().isEmpty())
        return QStringLiteral("The update server address \"%1\" may hold neither a user, a query nor a fragment.")
            .arg(a);
    if (url)
        *url = u;
    return QString();
}

QUrl serverFileUrl(const QUrl& base, const QString& dir, const QString& fileName)
{
    // The path stays percent-encoded throughout, so a "/" in the file name remains "%2F". Trailing
    // slashes go because dir brings its own: "/a/" and "/x/" give "/a/x/name".
    QString path = base.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path += dir + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    QUrl u = base;
    u.setPath(path, QUrl::StrictMode);
    return u;
}

} // namespace cvm
