#include "ui/status_window.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

namespace cvm::ui {

namespace {

double channel(double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

QColor namedColour(const QString& name)
{
    // "Whitesmoke" and "WhiteSmoke" are both in use; QColor's names ignore case.
    const QString n = name.trimmed().toLower();
    if (n.isEmpty() || !QColor::isValidColorName(n))
        return QColor(0xF5, 0xF5, 0xF5);
    return QColor::fromString(n);
}

// The log uses full-width forms for its progress dots; a font without them would show empty boxes, so
// such characters are shown as their ASCII equivalents.
QString displayable(const QString& text, const QFontMetrics& fm)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E && !fm.inFontUcs4(u))
            c = QChar(char16_t(u - 0xFEE0));
    }
    return out;
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableColour(const QString& name, const QColor& background)
{
    const QColor base = namedColour(name);
    // Mixing with white (on a dark background) or black (on a light one) keeps the hue recognisable:
    // OrangeRed stays orange-red, Crimson stays red.
    const int target = luminance(background) < 0.5 ? 255 : 0;
    QColor c = base;
    for (int step = 1; step <= 20 && contrastRatio(c, background) < 4.5; ++step) {
        const double t = step / 20.0;
        c = QColor(int(base.red() + (target - base.red()) * t), int(base.green() + (target - base.green()) * t),
                   int(base.blue() + (target - base.blue()) * t));
    }
    return c;
}

StatusWindow::StatusWindow(QWidget* parent) : QWidget(parent), view_(new QTextEdit(this))
{
    setWindowTitle(QStringLiteral("Status & Messages"));
    setObjectName(QStringLiteral("statusLog"));
    view_->setReadOnly(true);
    view_->setUndoRedoEnabled(false);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->setLineWrapMode(QTextEdit::WidgetWidth);
    QPalette pal = view_->palette();
    pal.setColor(QPalette::Base, kStatusBackground);
    pal.setColor(QPalette::Text, readableColour(QStringLiteral("WhiteSmoke")));
    view_->setPalette(pal);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_);
}

void StatusWindow::appendText(const QString& text, const QString& colourName)
{
    QTextCursor cur(view_->document());
    cur.movePosition(QTextCursor::End);
    QTextCharFormat fmt;
    fmt.setForeground(readableColour(colourName));
    // The document's first block exists already: the first line needs no break of its own.
    QString rest = displayable(text, view_->fontMetrics());
    rest.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QStringList parts = rest.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            cur.insertBlock();
        if (!parts[i].isEmpty())
            cur.insertText(parts[i], fmt);
    }
    view_->setTextCursor(cur);
    view_->ensureCursorVisible();
    if (QScrollBar* sb = view_->verticalScrollBar())
        sb->setValue(sb->maximum());
}

QString StatusWindow::plainText() const
{
    return view_->toPlainText();
}

} // namespace cvm::ui
