#pragma once
// Choosing the culture whose message texts the console loads, from the resource files that exist.

#include <QString>
#include <QStringList>

namespace cvm {

struct CultureChoice {
    QString culture;              // the culture to load; "" = the neutral texts only
    QStringList available;        // cultures that have a resource file, sorted
    bool folderFound = false;     // the resource folder exists
    bool switchUiCulture = false; // the chosen culture differs from the system's user-interface culture
};

// The cultures that have a "cvmstrs.<culture>.resources" file in `folder`, sorted by name; empty when the
// folder does not exist (`folderFound` tells the two cases apart).
QStringList availableCultures(const QString& folder, bool* folderFound = nullptr);

// "en-US" when it is available, otherwise the first available culture, otherwise "".
QString defaultCulture(const QStringList& available);

// The culture to use: the stored one, or the system's when none is stored or the stored one is the
// system's; a culture without resource file gives way to the default. Names compare without regard to
// case; the result is spelt as its file spells it.
CultureChoice chooseCulture(const QStringList& available, const QString& stored, const QString& systemUi);

// The same over a folder. Without the folder nothing is chosen: the system's culture stays and the tables
// stay empty.
CultureChoice chooseCultureInFolder(const QString& folder, const QString& stored, const QString& systemUi);

// The system's user-interface culture in the resource files' form ("ja-JP").
QString systemUiCultureName();

// The code page of unit names when none is set: Shift_JIS (CP932) for the ja-JP culture, the system's
// ANSI code page of that culture, and windows-1252 for every other.
QString defaultNameCodePage(const QString& culture);

} // namespace cvm
