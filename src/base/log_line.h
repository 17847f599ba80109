#pragma once
// The status and messages log's vocabulary, for every layer that writes to it: how UiPort::AddStatusComment
// writes a text (its mode bits) and the colour names of its lines. The names are the system's own; the
// desktop window and cvmctl turn each into a colour of their own.

#include <QString>

namespace cvm {

struct LogMode {
    static constexpr int Continue = 0x00; // appended to the line that is open
    static constexpr int EndLine = 0x01;  // ends the line with a carriage return
    static constexpr int NewLine = 0x10;  // starts a new time-stamped line, left open
    static constexpr int FullLine = 0x11; // a complete time-stamped line (the usual one)
    static constexpr int Tab = 0x20;      // starts with a tab
};

struct LogColour {
    static inline const QString WhiteSmoke = QStringLiteral("WhiteSmoke"); // ordinary events
    static inline const QString Yellow = QStringLiteral("Yellow");         // refused edits and warnings
    static inline const QString OrangeRed = QStringLiteral("OrangeRed");   // failures
    static inline const QString Lightgreen = QStringLiteral("Lightgreen"); // the end of an action
    static inline const QString SkyBlue = QStringLiteral("SkyBlue");       // routing numbers assigned for you
};

} // namespace cvm
