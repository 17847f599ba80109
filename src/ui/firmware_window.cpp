#include "ui/firmware_window.h"

#include "firmware/firmware_update.h"
#include "ui/pictures.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace cvm::ui {

namespace {

constexpr int kPictureSize = 14;

QPixmap activityPicture(bool lit)
{
    return Pictures::levelDot(lit ? LedColour::Green : LedColour::White, kPictureSize);
}

} // namespace

FirmwareWindow::FirmwareWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("firmwareWindow"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(520, 400);

    logBox_ = new QPlainTextEdit(this);
    logBox_->setObjectName(QStringLiteral("log"));
    logBox_->setReadOnly(true);
    logBox_->setUndoRedoEnabled(false);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("progress"));
    progressBar_->setRange(0, 100);
    progressBar_->setTextVisible(false);
    progressLabel_ = new QLabel(this);
    progressLabel_->setObjectName(QStringLiteral("progressText"));
    progressLabel_->setMinimumWidth(200);
    activityLight_ = new QLabel(this);
    activityLight_->setObjectName(QStringLiteral("activity"));
    activityLight_->setPixmap(activityPicture(false));
    startButton_ = new QPushButton(this);
    startButton_->setObjectName(QStringLiteral("start"));
    startButton_->setEnabled(false);
    startButton_->setAutoDefault(false);
    cancelButton_ = new QPushButton(this);
    cancelButton_->setObjectName(QStringLiteral("cancel"));
    cancelButton_->setAutoDefault(false);

    auto* progress = new QHBoxLayout;
    progress->addWidget(activityLight_);
    progress->addWidget(progressBar_, 1);
    progress->addWidget(progressLabel_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(startButton_);
    buttons->addWidget(cancelButton_);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(logBox_, 1);
    lay->addLayout(progress);
    lay->addLayout(buttons);

    stepTimer_.setSingleShot(true);
    connect(&stepTimer_, &QTimer::timeout, this, &FirmwareWindow::stepTick);
    connect(startButton_, &QPushButton::clicked, this, [this] {
        if (update_)
            update_->pressStart();
        scheduleTick();
    });
    connect(cancelButton_, &QPushButton::clicked, this, &FirmwareWindow::close);
}

void FirmwareWindow::openFor(QWidget* anchor)
{
    if (!update_)
        return;
    closing_ = false;
    setWindowTitle(update_->title());
    logBox_->setPlainText(QString(update_->logText()).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    progressBar_->setValue(update_->progressValue());
    progressLabel_->setText(update_->progressLabel());
    actionsChanged(update_->actions());
    if (anchor)
        move(anchor->pos() + QPoint(40, 40));
    show();
    raise();
    activateWindow();
    scheduleTick();
}

void FirmwareWindow::scheduleTick()
{
    if (!update_ || !update_->isOpen()) {
        stepTimer_.stop();
        return;
    }
    const int ms = update_->interval();
    if (ms > 0)
        stepTimer_.start(ms);
    else
        stepTimer_.stop();
}

void FirmwareWindow::stepTick()
{
    if (!update_ || !update_->isOpen())
        return;
    update_->tick();
    if (update_->isOpen() && !update_->failed())
        logBox_->verticalScrollBar()->setValue(logBox_->verticalScrollBar()->maximum());
    scheduleTick();
}

void FirmwareWindow::dialogueExtended(const QString& text)
{
    QTextCursor cur = logBox_->textCursor();
    cur.movePosition(QTextCursor::End);
    cur.insertText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    logBox_->setTextCursor(cur);
}

void FirmwareWindow::progressed(int percent, const QString& label)
{
    progressBar_->setValue(percent);
    progressLabel_->setText(label);
}

void FirmwareWindow::actionsChanged(const FirmwareActions& now)
{
    startButton_->setEnabled(now.canStart);
    if (!now.startText.isEmpty())
        startButton_->setText(now.startText);
    cancelButton_->setEnabled(now.canCancel);
}

void FirmwareWindow::stepRan()
{
    blink_ = !blink_;
    activityLight_->setPixmap(activityPicture(blink_));
}

void FirmwareWindow::ended(FirmwareOutcome)
{
    stepTimer_.stop();
    closing_ = true;
    hide();
    Q_EMIT updateEnded();
}

void FirmwareWindow::closeEvent(QCloseEvent* e)
{
    // While the file goes out or the units update themselves, closing would leave them half-programmed.
    if (!closing_ && update_ && update_->isOpen() && !update_->requestClose()) {
        e->ignore();
        return;
    }
    stepTimer_.stop();
    e->accept();
}

void FirmwareWindow::reject()
{
    close();
}

} // namespace cvm::ui
