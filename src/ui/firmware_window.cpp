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
    setObjectName(QStringLiteral("Form9"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(520, 400);

    txtFirm_ = new QPlainTextEdit(this);
    txtFirm_->setObjectName(QStringLiteral("txtFirm"));
    txtFirm_->setReadOnly(true);
    txtFirm_->setUndoRedoEnabled(false);
    barFirm_ = new QProgressBar(this);
    barFirm_->setObjectName(QStringLiteral("barFirm"));
    barFirm_->setRange(0, 100);
    barFirm_->setTextVisible(false);
    lblFirm_ = new QLabel(this);
    lblFirm_->setObjectName(QStringLiteral("lblFirm"));
    lblFirm_->setMinimumWidth(200);
    picFirm_ = new QLabel(this);
    picFirm_->setObjectName(QStringLiteral("picFirm"));
    picFirm_->setPixmap(activityPicture(false));
    btnFirmSta_ = new QPushButton(this);
    btnFirmSta_->setObjectName(QStringLiteral("btnFirmSta"));
    btnFirmSta_->setEnabled(false);
    btnFirmSta_->setAutoDefault(false);
    btnFirmCc_ = new QPushButton(this);
    btnFirmCc_->setObjectName(QStringLiteral("btnFirmCc"));
    btnFirmCc_->setAutoDefault(false);

    auto* progress = new QHBoxLayout;
    progress->addWidget(picFirm_);
    progress->addWidget(barFirm_, 1);
    progress->addWidget(lblFirm_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnFirmSta_);
    buttons->addWidget(btnFirmCc_);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(txtFirm_, 1);
    lay->addLayout(progress);
    lay->addLayout(buttons);

    timFirm_.setSingleShot(true);
    connect(&timFirm_, &QTimer::timeout, this, &FirmwareWindow::timFirm_Tick);
    connect(btnFirmSta_, &QPushButton::clicked, this, [this] {
        if (update_)
            update_->pressStart();
        scheduleTick();
    });
    connect(btnFirmCc_, &QPushButton::clicked, this, &FirmwareWindow::close);
}

void FirmwareWindow::openFor(QWidget* anchor)
{
    if (!update_)
        return;
    closing_ = false;
    setWindowTitle(update_->title());
    txtFirm_->setPlainText(QString(update_->logText()).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    barFirm_->setValue(update_->progressValue());
    lblFirm_->setText(update_->progressLabel());
    buttonsChanged(update_->startEnabled(), update_->startText(), update_->cancelEnabled());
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
        timFirm_.stop();
        return;
    }
    const int ms = update_->interval();
    if (ms > 0)
        timFirm_.start(ms);
    else
        timFirm_.stop();
}

void FirmwareWindow::timFirm_Tick()
{
    if (!update_ || !update_->isOpen())
        return;
    update_->tick();
    if (update_->isOpen() && !update_->failed())
        txtFirm_->verticalScrollBar()->setValue(txtFirm_->verticalScrollBar()->maximum());
    scheduleTick();
}

QString FirmwareWindow::chooseFile(const QString& filter)
{
    return chooser_ ? chooser_(filter) : QString();
}

void FirmwareWindow::textAppended(const QString& text)
{
    QTextCursor cur = txtFirm_->textCursor();
    cur.movePosition(QTextCursor::End);
    cur.insertText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    txtFirm_->setTextCursor(cur);
}

void FirmwareWindow::progressChanged(int value, const QString& label)
{
    barFirm_->setValue(value);
    lblFirm_->setText(label);
}

void FirmwareWindow::buttonsChanged(bool startEnabled, const QString& startText, bool cancelEnabled)
{
    btnFirmSta_->setEnabled(startEnabled);
    if (!startText.isEmpty())
        btnFirmSta_->setText(startText);
    btnFirmCc_->setEnabled(cancelEnabled);
}

void FirmwareWindow::activity()
{
    blink_ = !blink_;
    picFirm_->setPixmap(activityPicture(blink_));
}

void FirmwareWindow::redrawWindow()
{
    repaint();
}

void FirmwareWindow::refreshMainWindows()
{
    if (QWidget* p = parentWidget())
        p->update();
}

void FirmwareWindow::closeWindow()
{
    timFirm_.stop();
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
    timFirm_.stop();
    e->accept();
}

void FirmwareWindow::reject()
{
    close();
}

} // namespace cvm::ui
