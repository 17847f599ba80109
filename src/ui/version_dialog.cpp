/*
 * Lays out a fixed-size modal window by hand and unfolds a grid of versions below its buttons. The
 * constructor makes the widgets, subscribes to the change feed and then sets the first button
 * state. Clicks on the details button reach toggleDetails, which refills the grid only while
 * gridStale_ is set; feed events reach followSteadiness or hideDetailsCompulsively, which call
 * each other. The grid's hidden flag is the only record of whether details are open, and
 * resizeForDetails derives the window height from it, so that must run after the grid is shown or
 * hidden.
 */
#include "ui/version_dialog.h"

#include "app/console.h"
#include "base/message_tables.h"
#include "model/version_codes.h"
#include "monitor/console_state.h"
#include "ui/ui_texts.h"
#include "ui/warning_box.h"
#include "ui/widget_ui_port.h"
#include "update/update_check.h"
#include "update/version_info.h"

#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QPushButton>
#include <QTableWidget>

namespace cvm::ui {

namespace {

constexpr int kWidth = 1000;
constexpr int kGridTop = 300;
// The buttons are 30 high and end at 284, so they stay clear of the grid that opens at kGridTop.
constexpr int kButtonsTop = 254;
// Column widths of the grid: unit, firmware, main FPGA, external sync, power, then slots and boxes.
constexpr int kFixedWidths[5] = {120, 38, 38, 33, 39};
constexpr int kSlotWidth = 28;
constexpr int kRowHeaderWidth = 10;
constexpr int kGridExtra = 51; // header and frame, as the grid's height rule counts them

// "Firm- ware" becomes two header lines, as the narrow columns need.
QString headerText(const QString& title)
{
    QString t = title;
    // Only the first blank becomes a break, at index 5 in the example above. A title without a
    // blank gives -1 and one with a leading blank gives 0; both stay unchanged.
    const int blank = int(t.indexOf(QLatin1Char(' ')));
    if (blank > 0)
        t[blank] = QLatin1Char('\n');
    return t;
}

} // namespace

VersionDialog::VersionDialog(Console& console, WidgetUiPort& ui, QWidget* parent)
    : QDialog(parent), c_(console), ui_(ui)
{
    setObjectName(QStringLiteral("versionDialog"));
    setWindowTitle(kAppName.trimmed());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // Our own background: a quiet gradient that keeps every text dark on light.
    QPalette pal = palette();
    // The gradient spans the folded height only; when the grid is open, the area below continues
    // in the last colour.
    QLinearGradient g(0, 0, 0, kHeightWithoutDetails);
    g.setColorAt(0, QColor(0xF4, 0xF7, 0xFB));
    g.setColorAt(1, QColor(0xD9, 0xE3, 0xEE));
    pal.setBrush(QPalette::Window, g);
    pal.setColor(QPalette::WindowText, QColor(0x10, 0x20, 0x38));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* title = new QLabel(kAppName.trimmed(), this);
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 2.0);
    tf.setBold(true);
    title->setFont(tf);
    title->setGeometry(32, 36, 600, 48);

    version_ = new QLabel(QStringLiteral("Ver.") + QString::fromLatin1(kConsoleVersionText), this);
    version_->setObjectName(QStringLiteral("versionLabel"));
    QFont vf = version_->font();
    vf.setPointSizeF(vf.pointSizeF() * 1.3);
    version_->setFont(vf);
    version_->setGeometry(34, 96, 200, 28);
    x64_ = new QLabel(QStringLiteral("[ x64 ]"), this);
    x64_->setGeometry(240, 96, 100, 28);
    x64_->hide();
    const MessageTables& t = c_.texts();
    copyright_ = new QLabel(tableText(t, MsgTable::TextOther, 2, QString()), this);
    copyright_->setObjectName(QStringLiteral("copyrightLabel"));
    copyright_->setGeometry(34, 136, 700, 24);

    details_ = new QPushButton(tableText(t, MsgTable::TextOther, 8, QStringLiteral("Details")), this);
    details_->setObjectName(QStringLiteral("detailsButton"));
    save_ = new QPushButton(tableText(t, MsgTable::MenuTexts, 12, QStringLiteral("Save As")), this);
    save_->setObjectName(QStringLiteral("saveButton"));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setDefault(true);
    const int bw = 110, bh = 30;
    // Placed from the right edge with gaps of 10: OK at x = 866, details at 746, save at 626.
    ok_->setGeometry(kWidth - 24 - bw, kButtonsTop, bw, bh);
    details_->setGeometry(kWidth - 24 - 2 * bw - 10, kButtonsTop, bw, bh);
    save_->setGeometry(kWidth - 24 - 3 * bw - 20, kButtonsTop, bw, bh);
    save_->hide();
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(details_, &QPushButton::clicked, this, &VersionDialog::toggleDetails);
    connect(save_, &QPushButton::clicked, this, &VersionDialog::saveVersions);

    const QStringList headers = versionGridHeaders();
    grid_ = new QTableWidget(0, int(headers.size()), this);
    grid_->setObjectName(QStringLiteral("versionGrid"));
    QStringList shown;
    for (const QString& h : headers)
        shown << headerText(h);
    grid_->setHorizontalHeaderLabels(shown);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid_->verticalHeader()->setFixedWidth(kRowHeaderWidth);
    // No scroll bars are needed because fillGrid makes the grid tall enough for its rows; rows
    // added without that resize would be cut off.
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont gf = grid_->font();
    gf.setPointSizeF(gf.pointSizeF() * 0.85);
    grid_->setFont(gf);
    grid_->horizontalHeader()->setFont(gf);
    grid_->horizontalHeader()->setFixedHeight(kGridExtra - 4);
    // The five fixed columns take 268 and each further column 28; with the row header that is 278
    // plus the slot columns and both frame edges.
    int width = kRowHeaderWidth + 2 * grid_->frameWidth();
    for (int col = 0; col < grid_->columnCount(); ++col) {
        const int w = col < 5 ? kFixedWidths[col] : kSlotWidth;
        grid_->setColumnWidth(col, w);
        width += w;
    }
    grid_->setGeometry((kWidth - width) / 2, kGridTop, width, kGridExtra);
    grid_->hide();
    setFixedSize(kWidth, kHeightWithoutDetails);

    // Subscribed only now because the handlers use details_, save_ and grid_, which must exist by
    // then.
    sub_ = c_.feed().subscribe([this](const Change& ch) {
        if (ch.what == ChangeKind::Units)
            hideDetailsCompulsively();
        else if (ch.what == ChangeKind::PollState || ch.what == ChangeKind::Mode || ch.what == ChangeKind::LinkState)
            followSteadiness();
    });
    followSteadiness();
}

// Static, so it can be asked without a dialog. It shares the update check's rule, so a change
// there also changes when details and saving are refused.
bool VersionDialog::refusedNow(Console& console)
{
    return UpdateCheck::refusedNow(console.state());
}

// Leaving steady polling while on-line only disables the button and leaves an open grid in view;
// going off-line closes the grid as well.
void VersionDialog::followSteadiness()
{
    const ConsoleState& s = c_.state();
    const bool onLine = s.opMode() == OpMode::Monitor || s.opMode() == OpMode::Control;
    setDetailsEnabled(onLine && s.steady());
    // The detailsShown test also ends the mutual calls: hideDetailsCompulsively hides the grid
    // before it comes back here, so the second pass stops.
    if (!onLine && detailsShown())
        hideDetailsCompulsively();
}

void VersionDialog::setDetailsEnabled(bool on)
{
    details_->setEnabled(on);
}

// Asks for the explicit hidden flag, not isVisible, which would be false for an opened grid as
// long as the dialog itself is not on screen.
bool VersionDialog::detailsShown() const
{
    return !grid_->isHidden();
}

// Rebuilds all rows from the model and sets the grid's height, which resizeForDetails reads. Three
// rows give 16 x 3 + 51 = 99, and so a window height of 300 + 99 + 24 = 423.
void VersionDialog::fillGrid()
{
    const QVector<VersionRow> rows = versionRows(c_.model());
    grid_->clearContents();
    grid_->setRowCount(int(rows.size()));
    // The row header is a narrow marker only; numbers would not fit in it.
    grid_->setVerticalHeaderLabels(QStringList(int(rows.size()), QString()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = versionGridCells(rows[r]);
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            item->setTextAlignment(col == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            // The table takes ownership of the item; clearContents deletes it on the next fill.
            grid_->setItem(r, col, item);
        }
    }
    grid_->resize(grid_->width(), kRowHeight * int(rows.size()) + kGridExtra);
    gridStale_ = false;
}

void VersionDialog::resizeForDetails()
{
    setFixedSize(kWidth, detailsShown() ? kGridTop + grid_->height() + 24 : kHeightWithoutDetails);
}

// Tests the button state itself because it can also be called directly, not just by a click. A
// refusal blocks closing the grid as well as opening it.
void VersionDialog::toggleDetails()
{
    if (!details_->isEnabled() || refusedNow(c_))
        return;
    // Filling comes before resizing, since the window height depends on the new grid height.
    if (gridStale_)
        fillGrid();
    const bool show = !detailsShown();
    grid_->setVisible(show);
    save_->setVisible(show);
    resizeForDetails();
}

// Hides first, then marks the rows stale and shrinks the window. The button is disabled only for
// the moment: followSteadiness at the end enables it again if the console is on-line and steady.
void VersionDialog::hideDetailsCompulsively()
{
    details_->setEnabled(false);
    grid_->hide();
    save_->hide();
    gridStale_ = true;
    resizeForDetails();
    followSteadiness();
}

bool VersionDialog::saveVersions()
{
    if (refusedNow(c_))
        return false;
    int kind = 0;
    const QString path = ui_.askFileName(
        true, tableText(c_.texts(), MsgTable::VxbStdText, 12, QStringLiteral("CSV files (*.csv)")), QString(), &kind);
    // An empty path means that no file was chosen, so nothing is written and no warning appears.
    if (path.isEmpty())
        return false;
    return saveVersionsTo(path);
}

// Does not ask refusedNow; saveVersions does that before it asks for the file. A failed write
// shows the path and the reason below it, and returns false.
bool VersionDialog::saveVersionsTo(const QString& path)
{
    QString why;
    if (appendVersionsCsv(path, c_.model(), &why))
        return true;
    ui_.showWarning(path + QStringLiteral("\r\n") + why, WarningButtons::Ok, 1, true);
    return false;
}

} // namespace cvm::ui
