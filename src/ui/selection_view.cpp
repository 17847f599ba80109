/*
 * Builds an HTML summary of the model's current selection and shows it in a text browser.
 * selectionSummary picks the page: no selected unit gives the system page, otherwise the unit's
 * table comes first, followed by the selected box or, if there is none, the selected module.
 * SelectionView keeps a reference to the model, which must outlive it, and takes up changes only
 * when refresh() is called.
 */
#include "ui/selection_view.h"

#include "model/const_data.h"
#include "model/system_model.h"
#include "model/type_text.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace cvm::ui {

namespace {

QString esc(const QString& s)
{
    return s.toHtmlEscaped();
}

// Escapes both cells itself, so callers pass plain text; text escaped beforehand would show its
// entities.
QString row(const QString& a, const QString& b)
{
    return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(esc(a), esc(b));
}

QString rtnoText(int32_t n)
{
    return n > 0 ? QString::number(n) : QStringLiteral("-");
}

} // namespace

QString selectionSummary(const SystemModel& m)
{
    const VxbUnit* u = m.unitById(m.seldUnit);
    if (!u) {
        QString html = QStringLiteral("<h3>System</h3><table>");
        html += row(QStringLiteral("Units"), QString::number(m.vxbs.uNum()));
        if (m.isMrx72System())
            html += row(QStringLiteral("Kind"), QStringLiteral("MRX-72 system"));
        html += QStringLiteral("</table><p>Select a unit, a slot or a box in the device tree.</p>");
        return html;
    }
    QString html = QStringLiteral("<h3>ID%1: %2</h3><table>").arg(int(u->id) + 1).arg(esc(u->name));
    html += row(QStringLiteral("Type"), u->type);
    html +=
        row(QStringLiteral("Firmware"), QStringLiteral("%1.%2.%3").arg(u->sver_maj).arg(u->sver_mid).arg(u->sver_min));
    html += row(QStringLiteral("Slots"), QString::number(u->nos));
    html += row(QStringLiteral("Boxes"), QString::number(u->bNum()));
    html += QStringLiteral("</table>");

    // A box found at seldBoxIdx wins over the slot, and the early return keeps the module table
    // out.
    if (const CcsBox* b = u->box(m.seldBoxIdx)) {
        html += QStringLiteral("<h4>Box %1: %2</h4><table>")
                    .arg(QString::number(b->id, 16).toUpper(), esc(BtId2BtName(b->type, b->chnum, 0)));
        for (int ch = 0; ch < b->BoxChMax(); ++ch)
            html += row(QStringLiteral("Ch %1").arg(ch + 1), b->ReadBoxName(ch));
        html += QStringLiteral("</table>");
        return html;
    }
    if (const Module* mod = u->VxbMod(m.seldSlot)) {
        html += QStringLiteral("<h4>Slot %1: %2</h4><table>")
                    .arg(ConstData::slotLetter(m.seldSlot), esc(ConstData::modStr(mod->type)));
        html += QStringLiteral("<tr><th>Ch</th><th>Name</th><th>Routing No.</th></tr>");
        for (int ch = 0; ch < mod->chnum && ch < 64; ++ch) {
            const QString name = ch < mod->name.size() ? mod->name[ch] : QString();
            // This is the current number from rtno, not the pending one; a channel past the array
            // gets the same dash as one without a number.
            const QString rt = size_t(ch) < mod->rtno.size() ? rtnoText(mod->rtno[size_t(ch)]) : QStringLiteral("-");
            // Name and number go in through one arg call, so a name that contains "%3" stays as
            // typed instead of being taken as a placeholder.
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>").arg(ch + 1).arg(esc(name), rt);
        }
        html += QStringLiteral("</table>");
    }
    return html;
}

SelectionView::SelectionView(const SystemModel& model, QWidget* parent)
    : QWidget(parent), m_(model), view_(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Parameters"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_);
    refresh();
}

void SelectionView::refresh()
{
    const QString html = selectionSummary(m_);
    // Redrawing the same text would reset the operator's scroll position every poll.
    if (html == last_)
        return;
    last_ = html;
    view_->setHtml(html);
}

QString SelectionView::text() const
{
    return view_->toPlainText();
}

} // namespace cvm::ui
