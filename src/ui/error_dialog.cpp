#include "ui/error_dialog.h"

#include "monitor/error_reporter.h"
#include "ui/pictures.h"
#include "ui/ui_texts.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QTimer>

namespace cvm::ui {

namespace {
constexpr int kIconSize = 40;
constexpr int kMargin = 12;
constexpr int kLabelLeft = kMargin + kIconSize + kMargin;
constexpr int kLabelWidth = ErrorDialog::kWidth - kLabelLeft - kMargin;
} // namespace

ErrorDialog::ErrorDialog(const ErrorDialogSpec& spec, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      tag_(spec.tag), icon_(new QLabel(this)), label_(new QLabel(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)), option_(new QPushButton(spec.optionText, this))
{
    setObjectName(QStringLiteral("errorDialog"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    const bool error = spec.kind == ErrorDialogKind::Error;
    setWindowTitle(error ? errorTitle() : warningTitle());
    icon_->setPixmap(error ? Pictures::errorIcon(kIconSize) : Pictures::warningIcon(kIconSize));
    icon_->setGeometry(kMargin, kMargin, kIconSize, kIconSize);

    QString text = spec.text.isEmpty() ? spec.mainText + QStringLiteral("\r\n\r\n") + spec.supplement : spec.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    label_->setText(text);
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int lineH = QFontMetrics(label_->font()).lineSpacing();
    const int labelH = labelLines() * lineH;
    label_->setGeometry(kLabelLeft, kMargin, kLabelWidth, labelH);

    const int h = labelH + 75;
    setFixedSize(kWidth, h);
    const int btnY = h - kMargin - 28;
    if (spec.optionVisible) {
        option_->setGeometry(kMargin, btnY, kOptionWidth, 28);
        ok_->setGeometry(kWidth - kMargin - 100, btnY, 100, 28);
    } else {
        option_->hide();
        ok_->setGeometry((kWidth - 100) / 2, btnY, 100, 28);
    }
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { finish(ErrorDialogEnd::Ok); });
    connect(option_, &QPushButton::clicked, this, [this] { finish(ErrorDialogEnd::Option); });

    move(spec.position);
    // Moves before the dialog has settled on screen are the window system placing it.
    QTimer::singleShot(0, this, [this] { placing_ = false; });
}

int ErrorDialog::labelLines() const
{
    const QFontMetrics fm(label_->font());
    const int half = fm.lineSpacing() / 2;
    const int width = kLabelWidth - half;
    QString text = label_->text();
    return ErrorReporter::dialogLabelLines(text, [&fm, width](const QString& line) {
        const QRect r = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, line);
        return std::max(1, (r.height() + fm.lineSpacing() - 1) / fm.lineSpacing());
    });
}

void ErrorDialog::setTopMost(bool on)
{
    // Changing the window flags of a shown dialog would hide it (and end a modal one); the flag stays and
    // message boxes are raised above it instead. Coming back on brings the dialog to the front.
    topMost_ = on;
    if (on && isVisible())
        raise();
}

void ErrorDialog::optionResult(int result)
{
    if (result == 1)
        option_->setEnabled(false);
}

void ErrorDialog::closeSilently()
{
    reported_ = true;
    done(QDialog::Rejected);
    hide();
}

void ErrorDialog::finish(ErrorDialogEnd how)
{
    if (!reported_) {
        reported_ = true;
        Q_EMIT ended(tag_, how);
    }
    done(how == ErrorDialogEnd::Ok ? QDialog::Accepted : QDialog::Rejected);
    hide();
}

void ErrorDialog::moveEvent(QMoveEvent* e)
{
    QDialog::moveEvent(e);
    if (!placing_ && isVisible())
        Q_EMIT movedByHand(pos());
}

void ErrorDialog::closeEvent(QCloseEvent* e)
{
    if (!reported_) {
        reported_ = true;
        Q_EMIT ended(tag_, ErrorDialogEnd::Other);
    }
    QDialog::closeEvent(e);
}

void ErrorDialog::reject()
{
    if (!reported_) {
        reported_ = true;
        Q_EMIT ended(tag_, ErrorDialogEnd::Other);
    }
    QDialog::reject();
}

} // namespace cvm::ui
