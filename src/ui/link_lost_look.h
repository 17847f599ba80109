#pragma once
// How the windows show a lost link: what they hold is what was last read, not what the units hold now.
// The pages are greyed and not editable, the parameter editor says why, the mode indicator loses its
// mode colour. The decisions are here so that tests read them without drawing.

#include <QColor>
#include <QString>

class QWidget;

namespace cvm {
class MessageTables;
}

namespace cvm::ui {

struct LinkLostLook {
    // The veil over stale content: white at this alpha keeps black text above 4.5:1 on white.
    static constexpr int kVeilAlpha = 110;

    // "The link to the units was lost; retrying" and "The values shown are the last ones read.", a line each.
    static QString bannerText(const MessageTables& texts);
    // Its background: the mode's colour, or a neutral grey while lost.
    static QColor modeBackground(const QColor& modeColour, bool lost);
    // Greys a window's content and keeps it from being edited (or gives it back).
    static void apply(QWidget* w, bool lost);
};

} // namespace cvm::ui
