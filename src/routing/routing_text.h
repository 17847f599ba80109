#pragma once
// The bracketed items of the routing log lines ("[ Unit Id: 1 ]", "[ Slot: C ]", "[ No: 12 ]") and the
// colours they are logged in.

#include <QString>

namespace cvm {

class MessageTables;
class UiPort;

namespace rtcol {
inline const QString kNormal = QStringLiteral("WhiteSmoke");
inline const QString kNormal2 = QStringLiteral("Whitesmoke");
inline const QString kRefused = QStringLiteral("Yellow");
inline const QString kFailed = QStringLiteral("OrangeRed");
inline const QString kAssigned = QStringLiteral("SkyBlue");
} // namespace rtcol

QString unitItem(int unitId);
QString slotItem(int slot);
QString boxItem(int boxId);
// "[ No: n ]", the word for "none" (VxbStdText[3]) for 0.
QString noItem(const MessageTables& texts, int32_t n);
// A complete time-stamped line of the status and messages log.
void logLine(UiPort& ui, const QString& text, const QString& colour);

} // namespace cvm
