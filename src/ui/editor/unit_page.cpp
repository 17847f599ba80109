/*
 * Shows one table row of edit widgets per unit and sends the switches to the unit-settings engine
 * when Apply is pressed. The two kinds of edit travel differently: a typed name goes to the names
 * engine at once, while host, lock, format and E2 choices exist only in the widgets until Apply.
 * Rebuilding the table from the model therefore drops switch choices that were not applied.
 * Colours mark where a widget differs from the model.
 */
#include "ui/editor/unit_page.h"

#include "app/console.h"
#include "link/commands.h"
#include "model/system_model.h"
#include "params/names.h"
#include "params/unit_settings.h"
#include "ui/editor/action_bracket.h"
#include "ui/editor/unit_page_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cvm::ui {

namespace {

constexpr int kColumns = UnitPage::ColE2 + 7;

// A check box centred in its cell; the box itself is the cell's only child.
QWidget* centred(QCheckBox* box)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setAlignment(Qt::AlignCenter);
    l->addWidget(box);
    return w;
}

QCheckBox* boxAt(QTableWidget* t, int row, int col)
{
    // The cell holds the wrapper made by centred(), so the box has to be looked up as its child. A
    // cell without a widget gives null, which callers must test.
    QWidget* w = t->cellWidget(row, col);
    return w ? w->findChild<QCheckBox*>() : nullptr;
}

void setPendingLook(QWidget* w, bool differs)
{
    // An empty style sheet gives the widget its normal look back.
    w->setStyleSheet(differs ? QStringLiteral("background-color: #90EE90; font-weight: bold;") : QString());
}

} // namespace

UnitPage::UnitPage(Console& console, std::function<bool()> showE2, QWidget* parent)
    : QWidget(parent), c_(console), showE2_(std::move(showE2))
{
    setObjectName(QStringLiteral("unitPage"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    table_ = new QTableWidget(0, kColumns, this);
    table_->setObjectName(QStringLiteral("unitTable"));
    // Captions are assigned by position, so their order must follow the Col constants, with the E2
    // captions last.
    QStringList heads{QStringLiteral("ID"), QStringLiteral("Unit Name"), QStringLiteral("Host / Slave"),
                      QStringLiteral("Key- Lock"), QStringLiteral("Serial Format")};
    for (const char* e2 : kE2Captions)
        heads << QString::fromLatin1(e2);
    table_->setHorizontalHeaderLabels(heads);
    table_->verticalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    table_->setColumnWidth(ColId, 36);
    table_->setColumnWidth(ColHost, 90);
    table_->setColumnWidth(ColLock, 64);
    table_->setColumnWidth(ColFormat, 120);
    for (int i = 0; i < 7; ++i)
        table_->setColumnWidth(ColE2 + i, 34);
    lay->addWidget(table_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    apply_ = new QPushButton(QStringLiteral("Apply"), this);
    apply_->setObjectName(QStringLiteral("unitApply"));
    row->addWidget(apply_);
    lay->addLayout(row);
    connect(apply_, &QPushButton::clicked, this, &UnitPage::apply);
    fill();
}

void UnitPage::updateUnitStatus()
{
    // The engine call comes first because fill() shows whatever the model holds at that moment.
    c_.unitSettings().updateUnitStatus();
    fill();
}

void UnitPage::fill()
{
    // While this is set, an index change in a host or format list does not count as a choice by
    // the user.
    filling_ = true;
    const SystemModel& m = c_.model();
    const bool onLine = c_.state().mode == 1 || c_.state().mode == 2;
    const int n = m.vxbs.uNum();
    table_->setRowCount(n);
    // The E2 columns are only hidden, and their boxes are still created and set from the model.
    // apply() reads them in either case, so hidden boxes pass on the unit's present mask. An empty
    // showE2_ counts as no.
    const bool e2 = onLine && showE2_ && showE2_();
    for (int i = 0; i < 7; ++i)
        table_->setColumnHidden(ColE2 + i, !e2);
    for (int r = 0; r < n; ++r) {
        const VxbUnit& u = m.vxbs.units[size_t(r)];
        auto* id = new QTableWidgetItem(QString::number(int(u.id) + 1));
        id->setTextAlignment(Qt::AlignCenter);
        id->setFlags(Qt::ItemIsEnabled);
        if (onLine && u.id == m.sysParams.PcConnectedUnit) {
            QFont f = id->font();
            f.setBold(true);
            id->setFont(f);
            id->setText(QStringLiteral("%1 *").arg(int(u.id) + 1));
            id->setToolTip(QStringLiteral("Connected unit"));
        }
        table_->setItem(r, ColId, id);

        auto* name = new QLineEdit(u.nameT);
        name->setObjectName(QStringLiteral("unitName%1").arg(r));
        setPendingLook(name, u.nameT != u.name);
        // No more than a unit holds: 32 bytes in the unit-name code page, cut between characters.
        name->setMaxLength(int(NameCodec::kNameBytes));
        // The handlers keep the row number, not the unit ID, so fill() has to run again whenever
        // the unit list changes. textEdited is emitted for typing but not for setText, so putting
        // the shortened text back does not start this handler again.
        connect(name, &QLineEdit::textEdited, this, [this, r, name](const QString& typed) {
            const QString t = c_.commands().nameCodec().fit(typed);
            if (t != typed)
                name->setText(t);
            c_.names().changeUnitName(r, t);
            const VxbUnit* unit = c_.model().vxbs.unitAt(r);
            setPendingLook(name, unit && unit->nameT != unit->name);
        });
        table_->setCellWidget(r, ColName, name);

        auto* host = new QComboBox;
        host->addItems({QStringLiteral("Host"), QStringLiteral("Slave")});
        // Bit 0 of serial marks the host: 0x41 selects entry 0, Host, and 0x40 selects entry 1,
        // Slave.
        host->setCurrentIndex((u.serial & 1) ? 0 : 1);
        // The colouring also runs during a fill or when Slave is chosen; only a user's choice of
        // Host touches the other rows.
        connect(host, &QComboBox::currentIndexChanged, this, [this, r](int i) {
            if (!filling_ && i == 0)
                hostChosen(r);
            colourSwitches(r);
        });
        table_->setCellWidget(r, ColHost, host);

        auto* lock = new QCheckBox;
        lock->setChecked(u.lock);
        connect(lock, &QCheckBox::toggled, this, [this, r] { colourSwitches(r); });
        table_->setCellWidget(r, ColLock, centred(lock));

        auto* format = new QComboBox;
        format->addItems(unitFormatEntries(u.fver));
        // Off-line the list stands on its "unknown" entry. Both the entries and the position of
        // "unknown" depend on the unit's FPGA version, so an index has a meaning only together
        // with that version.
        const int fi = onLine ? c_.unitSettings().serialFormat(r) : unknownFormatIndex(u.fver);
        format->setCurrentIndex(fi);
        connect(format, &QComboBox::currentIndexChanged, this, [this, r, format](int i) {
            const VxbUnit* unit = c_.model().vxbs.unitAt(r);
            if (filling_ || !unit)
                return;
            // "unknown" puts the unit's own format back.
            if (i == unknownFormatIndex(unit->fver)) {
                // Without the blocker, setting the index here would run this handler a second
                // time. The colouring below then works with the restored format.
                const QSignalBlocker block(format);
                format->setCurrentIndex(c_.unitSettings().serialFormat(r));
            }
            colourSwitches(r);
        });
        table_->setCellWidget(r, ColFormat, format);

        for (int b = 0; b < 7; ++b) {
            auto* e2box = new QCheckBox;
            // The mask is inverted: a set bit means an unticked box, so a mask of 0 ticks all
            // seven.
            e2box->setChecked(!(u.e2mask & kE2Bits[b]));
            connect(e2box, &QCheckBox::toggled, this, [this, r] { colourSwitches(r); });
            table_->setCellWidget(r, ColE2 + b, centred(e2box));
        }
        colourSwitches(r);
    }
    filling_ = false;
    // The widgets are new and start out enabled, so the last known enabling has to be applied to
    // them again.
    setEnabling(enabling_);
}

// Each list changed here runs its own handler, but that handler sees index 1 and does not call
// back, so the pass cannot repeat itself.
void UnitPage::hostChosen(int row)
{
    // One host: every other row becomes a slave.
    for (int r = 0; r < table_->rowCount(); ++r)
        if (r != row)
            if (auto* h = qobject_cast<QComboBox*>(table_->cellWidget(r, ColHost)))
                h->setCurrentIndex(1);
}

// Compares the row's boxes with the model and colours them by the result; an invalid colour
// removes the style. It also decides whether the host list can be used, since that depends on the
// format now chosen in the widget, not on the one in the model. This is why the format handler
// calls it too.
void UnitPage::colourSwitches(int row)
{
    const VxbUnit* u = c_.model().vxbs.unitAt(row);
    if (!u)
        return;
    auto paint = [](QWidget* w, QColor c) {
        w->setStyleSheet(c.isValid() ? QStringLiteral("background-color: %1;").arg(c.name()) : QString());
    };
    if (QCheckBox* lock = boxAt(table_, row, ColLock))
        paint(lock, switchColour(lock->isChecked(), u->lock));
    for (int b = 0; b < 7; ++b)
        if (QCheckBox* e2 = boxAt(table_, row, ColE2 + b))
            paint(e2, switchColour(e2->isChecked(), !(u->e2mask & kE2Bits[b])));
    auto* format = qobject_cast<QComboBox*>(table_->cellWidget(row, ColFormat));
    auto* host = qobject_cast<QComboBox*>(table_->cellWidget(row, ColHost));
    if (format && host)
        host->setEnabled(enabling_.unitSwitches() && hostListEnabled(format->currentIndex(), u->fver));
}

void UnitPage::setEnabling(const EditorEnabling& e)
{
    // Stored before the loop because colourSwitches() reads it, and kept so that fill() can apply
    // it to the next set of widgets.
    enabling_ = e;
    for (int r = 0; r < table_->rowCount(); ++r) {
        if (auto* name = qobject_cast<QLineEdit*>(table_->cellWidget(r, ColName))) {
            name->setReadOnly(!e.nameBoxesWritable());
            if (!e.nameBoxesWritable())
                name->setStyleSheet(QStringLiteral("background-color: #D3D3D3;"));
        }
        if (QCheckBox* lock = boxAt(table_, r, ColLock))
            lock->setEnabled(e.unitSwitches());
        for (int b = 0; b < 7; ++b)
            if (QCheckBox* e2 = boxAt(table_, r, ColE2 + b))
                e2->setEnabled(e.unitSwitches());
        if (QWidget* f = table_->cellWidget(r, ColFormat))
            f->setEnabled(e.formatLists());
        // Sets the host list, which the lines above leave out because its state also depends on
        // the row's format.
        colourSwitches(r);
    }
    apply_->setEnabled(e.editing);
}

void UnitPage::apply()
{
    ActionBracket action(c_, ActionId::UnitApply);
    // If the bracket does not open, nothing is sent and the choices stay in the table.
    if (!action)
        return;
    // One entry per table row, in table order, which is the unit order of the last fill().
    std::vector<UnitSettings::UnitRow> rows;
    for (int r = 0; r < table_->rowCount(); ++r) {
        UnitSettings::UnitRow row;
        if (auto* h = qobject_cast<QComboBox*>(table_->cellWidget(r, ColHost)))
            row.host = h->currentIndex() == 0;
        if (auto* f = qobject_cast<QComboBox*>(table_->cellWidget(r, ColFormat)))
            row.formatIndex = f->currentIndex();
        if (QCheckBox* lock = boxAt(table_, r, ColLock))
            row.lock = lock->isChecked();
        for (int b = 0; b < 7; ++b)
            if (QCheckBox* e2 = boxAt(table_, r, ColE2 + b); e2 && e2->isChecked())
                row.e2Ticked |= kE2Bits[b];
        rows.push_back(row);
    }
    bool unChg = false;
    // The engine reports through unChg whether a unit changed, and that decides the result given
    // to the bracket.
    c_.unitSettings().executeChangeUnitStatus(rows, unChg);
    action.end(unChg ? ActionResult::Changed : ActionResult::Unchanged);
    // Reads the model again, so the widgets and colours show what the engine left there. The
    // signal follows last, when the page is already up to date for its listeners.
    fill();
    Q_EMIT unitsChanged();
}

} // namespace cvm::ui
