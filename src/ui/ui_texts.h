#pragma once
// Window titles and the text look-up the windows share. Captions come from the message tables; the English
// text beside each index is what a window shows when its table entry is missing, so that a short resource
// file never leaves a menu without a caption.

#include "base/message_tables.h"

#include <QString>

namespace cvm::ui {

inline const QString kAppName = QStringLiteral(" Corvane MANAGER V2");
inline const QString kShortAppName = QStringLiteral(" Cvm V2");

inline QString warningTitle()
{
    return kAppName + QStringLiteral(" - Warning !");
}
inline QString errorTitle()
{
    return kAppName + QStringLiteral(" - Error !");
}
inline QString informationTitle()
{
    return kAppName + QStringLiteral(" - Information");
}

// The table's text, or `fallback` when the table has no such entry.
inline QString tableText(const MessageTables& texts, MsgTable table, int index, const QString& fallback)
{
    const QString t = texts.text(table, index);
    return t.isEmpty() ? fallback : t;
}

} // namespace cvm::ui
