#pragma once
// Qt's own texts (the buttons of message boxes and dialogs) in the console's culture: the translation
// files that come with Qt (Debian: qt6-translations-l10n) for the culture's language.

#include <QString>

class QTranslator;

namespace cvm::ui {

// Loads Qt's translation for `culture` ("ja-JP" -> "qtbase_ja") into `translator` and installs it on
// the application; false (and nothing installed) for English or when Qt has no such file.
bool installQtTranslations(const QString& culture, QTranslator& translator);

} // namespace cvm::ui
