#include "ui/level_meter.h"

#include "app/console.h"
#include "model/const_data.h"
#include "model/module.h"
#include "monitor/meters.h"
#include "monitor/meters_display.h"
#include "ui/pictures.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <algorithm>

namespace cvm::ui {

namespace {

// A caption that gives way in a narrow status bar: it asks for its whole text, takes less when it must,
// and then ends in an ellipsis (the tip shows the whole text) instead of running under the dots.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent) : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override
    {
        return QSize(fontMetrics().horizontalAdvance(QStringLiteral("CH…")), QLabel::minimumSizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
        setToolTip(shown == text() ? QString() : text());
        p.drawText(contentsRect(), int(alignment()), shown);
    }
};

} // namespace

std::vector<int> meterChannelsOf(const Module& mod, int madiChannels)
{
    std::vector<int> out;
    const int half = std::clamp(madiChannels, 0, 128) / 2;
    for (int ch = 0; ch < mod.chnum; ++ch)
        if (mod.type != ModType::Madi || ch % 64 < half)
            out.push_back(ch);
    return out;
}

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent), caption_(new ElidedLabel(this)), menu_(new QMenu(this))
{
    setObjectName(QStringLiteral("stsLvlMeter"));
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(2, 0, 2, 0);
    lay->setSpacing(1);
    caption_->setText(kLvlMeterNotSelected);
    lay->addWidget(caption_);
    lay->addSpacing(4);
    auto cap = [this](const QString& t) {
        auto* l = new QLabel(t, this);
        l->setStyleSheet(QStringLiteral("color: #606060;"));
        return l;
    };
    lay->addWidget(cap(QStringLiteral("[")));
    for (int i = 0; i < kMeterDots; ++i) {
        auto* d = new QLabel(this);
        d->setFixedSize(kDotSize, kDotSize);
        d->setToolTip(QString::number(i));
        d->setPixmap(Pictures::levelDot(meterDotColour(i, 0), kDotSize));
        dots_[size_t(i)] = d;
        lay->addWidget(d);
    }
    lay->addWidget(cap(QStringLiteral("]")));
}

void LevelMeter::setValue(int value)
{
    value = std::max(value, 0);
    for (int i = 0; i < kMeterDots; ++i)
        if (const LedColour c = meterDotColour(i, value); c != meterDotColour(i, value_))
            dots_[size_t(i)]->setPixmap(Pictures::levelDot(c, kDotSize));
    value_ = value;
}

void LevelMeter::connectTo(Console& console)
{
    sub_ = console.feed().subscribe([this, &console](const Change& c) {
        if (c.what != ChangeKind::ChannelMeter)
            return;
        const Meters& m = console.meters();
        setValue(m.meterValue());
        setCaption(m.meterCaption());
        if (m.meterVisible() != shownByCore_) {
            shownByCore_ = m.meterVisible();
            setVisible(shownByCore_);
        }
    });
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
    return std::min(value_, kMeterDots);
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
