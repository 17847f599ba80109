#include "ui/link_lost_look.h"

#include "base/message_tables.h"
#include "base/unit_comm_texts.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace cvm::ui {

QString LinkLostLook::bannerText(const MessageTables& texts)
{
    return texts.text(MsgTable::VxbCommErrMsgs, UnitCommText::LinkLost) + QLatin1Char('\n') +
           texts.text(MsgTable::VxbCommErrMsgs, UnitCommText::ValuesAreOld);
}

QColor LinkLostLook::modeBackground(const QColor& modeColour, bool lost)
{
    return lost ? QColor(0xB0, 0xB0, 0xB0) : modeColour;
}

namespace {

// A veil over a window's content: the last values stay legible behind it, but look (and are) out of reach.
class StaleVeil final : public QWidget {
public:
    explicit StaleVeil(QWidget* target) : QWidget(target)
    {
        setObjectName(QStringLiteral("staleVeil"));
        target->installEventFilter(this);
        setGeometry(target->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == parent() && e->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 255, LinkLostLook::kVeilAlpha));
    }
};

} // namespace

void LinkLostLook::apply(QWidget* w, bool lost)
{
    if (!w)
        return;
    w->setEnabled(!lost);
    auto* veil = w->findChild<StaleVeil*>(QStringLiteral("staleVeil"), Qt::FindDirectChildrenOnly);
    if (lost && !veil) {
        veil = new StaleVeil(w);
        veil->show();
        veil->raise();
    } else if (!lost && veil) {
        delete veil;
    }
}

} // namespace cvm::ui
