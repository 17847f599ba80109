/*
 * Builds the bracketed pieces that callers join into one routing log line, and hands the finished
 * line to the user interface.
 */
#include "routing/routing_text.h"
#include "base/log_line.h"

#include "base/message_tables.h"
#include "base/ui_port.h"
#include "model/const_data.h"
#include "model/type_text.h"

namespace cvm {

QString unitItem(int unitId)
{
    // Unit IDs count from 0 inside the program and from 1 on screen, so ID 0 reads "[ Unit Id: 1
    // ]".
    return InSqar(QStringLiteral("Unit Id: ") + QString::number(unitId + 1));
}

QString slotItem(int slot)
{
    return InSqar(QStringLiteral("Slot: ") + ConstData::slotLetter(slot));
}

QString boxItem(int boxId)
{
    return InSqar(QStringLiteral("Box: ") + BoxIdStr(boxId));
}

QString noItem(const MessageTables& texts, int32_t n)
{
    return InSqar(QStringLiteral("No: ") + (n == 0 ? texts.text(MsgTable::VxbStdText, 3) : QString::number(n)));
}

void logLine(UiPort& ui, const QString& text, const QString& colour)
{
    ui.AddStatusComment(text, LogMode::FullLine, colour);
}

} // namespace cvm
