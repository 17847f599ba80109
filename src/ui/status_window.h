#pragma once
// The status and messages window: a read-only rich-text log on a MidnightBlue background. The core keeps
// the log itself (StatusLog) and hands each appended text with its colour name; the window shows it.
// Colour names are those of the log lines ("WhiteSmoke", "OrangeRed", "Lightgreen", ...); each is shown
// in a shade of itself that stays readable on the dark background.

#include <QColor>
#include <QString>
#include <QWidget>

class QTextEdit;

namespace cvm::ui {

inline const QColor kStatusBackground(0x19, 0x19, 0x70); // MidnightBlue

// WCAG contrast ratio of two colours (1 .. 21).
double contrastRatio(const QColor& a, const QColor& b);
// The named colour (case-insensitive; unknown names give WhiteSmoke), moved towards white on a dark
// background (towards black on a light one) until it reaches a contrast of at least 4.5 against it.
QColor readableColour(const QString& name, const QColor& background = kStatusBackground);

class StatusWindow : public QWidget {
    Q_OBJECT
public:
    explicit StatusWindow(QWidget* parent = nullptr);

    // Appends a text as the log produced it: a carriage return ends a line.
    void appendText(const QString& text, const QString& colourName);
    QString plainText() const;
    QTextEdit* view() const { return view_; }

private:
    QTextEdit* view_;
};

} // namespace cvm::ui
