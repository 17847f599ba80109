/*
 * Installs Qt's own qtbase texts for a culture's language ("de-DE" loads qtbase_de); the
 * application keeps only a pointer, so the caller's translator must stay alive.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace cvm::ui {

bool installQtTranslations(const QString& culture, QTranslator& translator)
{
    const QString lang = culture.section(QLatin1Char('-'), 0, 0).toLower();
    if (lang.isEmpty() || lang == QLatin1String("en"))
        return false;
    if (!translator.load(QStringLiteral("qtbase_") + lang, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

} // namespace cvm::ui
