#include "ui/level_meter.h"

#include "monitor/meters_display.h"
#include "ui/pictures.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace cvm::ui {

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent), caption_(new QLabel(this)), menu_(new QMenu(this))
{
    setObjectName(QStringLiteral("stsLvlMeter"));
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(2, 0, 2, 0);
    lay->setSpacing(1);
    caption_->setText(kLvlMeterNotSelected);
    caption_->setMinimumWidth(150);
    lay->addWidget(caption_);
    auto cap = [this](const QString& t) {
        auto* l = new QLabel(t, this);
        l->setStyleSheet(QStringLiteral("color: #606060;"));
        return l;
    };
    lay->addWidget(cap(QStringLiteral("[")));
    images_ = lvlMeterImagesOff();
    for (int i = 0; i < kLvlMeterDots; ++i) {
        auto* d = new QLabel(this);
        d->setFixedSize(kDotSize, kDotSize);
        d->setToolTip(QString::number(i));
        d->setPixmap(Pictures::levelDot(images_[size_t(i)], kDotSize));
        dots_[size_t(i)] = d;
        lay->addWidget(d);
    }
    lay->addWidget(cap(QStringLiteral("]")));
}

void LevelMeter::setImages(const LvlMeterImages& images)
{
    for (int i = 0; i < kLvlMeterDots; ++i)
        if (images[size_t(i)] != images_[size_t(i)])
            dots_[size_t(i)]->setPixmap(Pictures::levelDot(images[size_t(i)], kDotSize));
    images_ = images;
}

void LevelMeter::setCaption(const QString& caption)
{
    caption_->setText(caption);
}

QString LevelMeter::caption() const
{
    return caption_->text();
}

int LevelMeter::litDots() const
{
    int n = 0;
    for (const QString& img : images_)
        if (img != kLvlImgWhite)
            ++n;
    return n;
}

QMenu* LevelMeter::channelMenu()
{
    menu_->clear();
    if (choices_)
        for (const auto& [text, choose] : choices_()) {
            QAction* a = menu_->addAction(text);
            auto fn = choose;
            connect(a, &QAction::triggered, this, [fn] { fn(); });
        }
    return menu_;
}

void LevelMeter::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* m = channelMenu();
    if (!m->isEmpty())
        m->exec(e->globalPos());
}

} // namespace cvm::ui
