#pragma once
// The bracketed items of the routing log lines ("[ Unit Id: 1 ]", "[ Slot: C ]", "[ No: 12 ]"); the lines
// are written in the log's colours (base/log_line.h).

#include <QString>

namespace cvm {

class MessageTables;
class UiPort;

QString unitItem(int unitId);
QString slotItem(int slot);
QString boxItem(int boxId);
// "[ No: n ]", the word for "none" (VxbStdText[3]) for 0.
QString noItem(const MessageTables& texts, int32_t n);
// A complete time-stamped line of the status and messages log.
void logLine(UiPort& ui, const QString& text, const QString& colour);

} // namespace cvm
