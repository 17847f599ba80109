/*
 * Lists the cultures that have a resource file in a folder and picks the one to load.
 * chooseCultureInFolder() scans the folder through availableCultures() and hands the list to
 * chooseCulture(), which tries the stored or the system's culture and falls back on
 * defaultCulture(). The look-ups go through findAvailable(), so names match without regard to case
 * and the result keeps the spelling of the file. Nothing is kept between calls.
 */
#include "base/culture_choice.h"

#include "base/message_loader.h"

#include <QDir>
#include <QLocale>
#include <algorithm>

namespace cvm {

namespace {

const QString kPrefix = QStringLiteral("cvmstrs.");
const QString kSuffix = QStringLiteral(".resources");

// The entry of `available` equal to `name` without regard to case, or "".
QString findAvailable(const QStringList& available, const QString& name)
{
    for (const QString& a : available)
        if (a.compare(name, Qt::CaseInsensitive) == 0)
            return a;
    return QString();
}

} // namespace

QStringList availableCultures(const QString& folder, bool* folderFound)
{
    const QDir dir(folder);
    // QDir takes an empty path for the current directory, so an empty folder name has to be
    // refused before exists() is asked.
    const bool found = !folder.isEmpty() && dir.exists();
    if (folderFound)
        *folderFound = found;
    QStringList cultures;
    if (!found)
        return cultures;
    const QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& n : names) {
        // Longer than prefix + suffix: "cvmstrs.resources" itself is the neutral file, not a culture.
        if (n.size() <= kPrefix.size() + kSuffix.size() || !n.startsWith(kPrefix, Qt::CaseInsensitive) ||
            !n.endsWith(kSuffix, Qt::CaseInsensitive))
            continue;
        const QString c = n.mid(kPrefix.size(), n.size() - kPrefix.size() - kSuffix.size());
        // Where file names are case-sensitive, two files may differ in case alone; the first one
        // in directory order is kept.
        if (MessageLoader::isValidCultureName(c) && findAvailable(cultures, c).isEmpty())
            cultures.append(c);
    }
    std::sort(cultures.begin(), cultures.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return cultures;
}

QString defaultCulture(const QStringList& available)
{
    const QString en = findAvailable(available, QStringLiteral("en-US"));
    if (!en.isEmpty())
        return en;
    return available.isEmpty() ? QString() : available.first();
}

CultureChoice chooseCulture(const QStringList& available, const QString& stored, const QString& systemUi)
{
    CultureChoice choice;
    choice.available = available;
    choice.folderFound = true;
    const QString wanted = (stored.isEmpty() || stored.compare(systemUi, Qt::CaseInsensitive) == 0) ? systemUi : stored;
    choice.culture = findAvailable(available, wanted);
    // With de-DE wanted and files for en-US and ja-JP, en-US is taken. With no culture files the
    // result stays empty and no switch is asked for.
    if (choice.culture.isEmpty())
        choice.culture = defaultCulture(available);
    choice.switchUiCulture = !choice.culture.isEmpty() && choice.culture.compare(systemUi, Qt::CaseInsensitive) != 0;
    return choice;
}

CultureChoice chooseCultureInFolder(const QString& folder, const QString& stored, const QString& systemUi)
{
    bool found = false;
    const QStringList available = availableCultures(folder, &found);
    if (!found) {
        // folderFound and switchUiCulture keep their false defaults and the list stays empty.
        CultureChoice choice;
        choice.culture = MessageLoader::isValidCultureName(systemUi) ? systemUi : QString();
        return choice;
    }
    return chooseCulture(available, stored, systemUi);
}

QString systemUiCultureName()
{
    const QStringList langs = QLocale::system().uiLanguages();
    QString name = langs.isEmpty() ? QLocale::system().name() : langs.first();
    // QLocale::name() writes ja_JP, while the resource files are named with a dash.
    name.replace(u'_', u'-');
    return MessageLoader::isValidCultureName(name) ? name : QString();
}

QString defaultNameCodePage(const QString& culture)
{
    return culture.compare(QLatin1String("ja-JP"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Shift_JIS")
                                                                             : QStringLiteral("windows-1252");
}

} // namespace cvm
