/*
 * Paints the grid's rows as a ruled table on paper. print checks the paper, works out the page
 * range from rowsPerPage and pageCount, and then draws title, headings, rows, rules and footer
 * page by page. Positions are computed in millimetres and converted by one painter scale, so the
 * layout does not depend on the printer's resolution. The rows come from the grid as last rebuilt;
 * nothing is rebuilt here.
 */
#include "ui/routing/routing_print.h"

#include "ui/routing/row_state_icon.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <array>

namespace cvm::ui {

namespace {

// One width per RtCol entry, in that order. They add up to 268 mm, which fits the 277 mm left
// between the margins, as both accepted papers are 297 mm wide.
constexpr std::array<double, ColCount> kColumnMm{10, 16, 11, 27, 12, 64, 10, 11, 27, 8, 64, 8};
// Painting works in tenths of a millimetre.
constexpr double kUnit = 10.0;

double pageHeightMm(const QPrinter& printer)
{
    // Uses the whole sheet, not the printable area, because rowsPerPage takes the margins off
    // itself.
    return printer.pageLayout().fullRect(QPageLayout::Millimeter).height();
}

} // namespace

bool RoutingListPrint::paperAccepted(const QPageLayout& layout)
{
    const QPageSize::PageSizeId id = layout.pageSize().id();
    return (id == QPageSize::A3 && layout.orientation() == QPageLayout::Portrait) ||
           (id == QPageSize::A4 && layout.orientation() == QPageLayout::Landscape);
}

int RoutingListPrint::rowsPerPage(double pageHeight)
{
    // A4 landscape is 210 mm high: (210 - 22 - 15 - 10) / 5 = 32.6, so 32 rows. A3 portrait with
    // 420 mm gets 74. The result is never below 1, which keeps pageCount from dividing by zero.
    const int n = static_cast<int>((pageHeight - 22 - kMarginTop - kMarginBottom) / kRowPitch);
    return n > 0 ? n : 1;
}

int RoutingListPrint::pageCount(int rows, double pageHeight)
{
    const int per = rowsPerPage(pageHeight);
    // Rounds up: 65 rows at 32 per page make (65 + 31) / 32 = 3 pages. An empty list still gives
    // one page with title and headings.
    return rows <= 0 ? 1 : (rows + per - 1) / per;
}

QStringList RoutingListPrint::defaultHeaders()
{
    return {QStringLiteral("Status"),
            QStringLiteral("Routing\nNo."),
            QStringLiteral("Unit\nID"),
            QStringLiteral("Slot / Box"),
            QStringLiteral(" Ch"),
            QStringLiteral("Input Ch Name"),
            QStringLiteral("Grp\nNo."),
            QStringLiteral("Unit\nID"),
            QStringLiteral("Slot / Box"),
            QStringLiteral("Ch"),
            QStringLiteral("Output Ch Name"),
            QStringLiteral("Sub\nCh")};
}

int RoutingListPrint::pages(const QPrinter& printer) const
{
    return pageCount(static_cast<int>(grid_.rows().size()), pageHeightMm(printer));
}

bool RoutingListPrint::print(QPrinter& printer) const
{
    if (!paperAccepted(printer.pageLayout()))
        return false;
    const QRectF full = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    const int per = rowsPerPage(full.height());
    const int total = pages(printer);
    // 0 means that no range was set. Both ends are cut to the last page, so asking for pages 5 to
    // 9 of 3 prints page 3.
    const int from = printer.fromPage() > 0 ? std::min(printer.fromPage(), total) : 1;
    const int to = printer.toPage() > 0 ? std::min(printer.toPage(), total) : total;
    // Whole-page coordinates: the margins are ours.
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const double pxPerMm = printer.resolution() / 25.4;
    // At 300 dpi a millimetre is about 11.8 pixels, so one painting unit becomes about 1.18.
    p.scale(pxPerMm / kUnit, pxPerMm / kUnit);
    auto mm = [](double v) { return v * kUnit; };
    QFont normal(QStringLiteral("Sans Serif"));
    normal.setPixelSize(int(mm(2.6)));
    QFont bold = normal;
    bold.setBold(true);
    QFont title = bold;
    title.setPixelSize(int(mm(4)));
    QFont small = normal;
    small.setPixelSize(int(mm(2.2)));

    // The heading loop reads one entry per column, so a list of any other length is replaced as a
    // whole.
    QStringList headers = info_.headers.size() == ColCount ? info_.headers : defaultHeaders();
    QString titleText = QStringLiteral("VXB System Routing List");
    if (!info_.fileName.isEmpty())
        titleText += QStringLiteral(": ") + info_.fileName;
    if (info_.changed)
        titleText += QStringLiteral(" (") + info_.changedWord + QStringLiteral(")");
    const double left = kMarginLeft, right = full.width() - kMarginRight;
    const double headTop = kMarginTop + 8, rowsTop = kMarginTop + 17;
    const auto& rows = grid_.rows();

    for (int page = from; page <= to; ++page) {
        // The painter already stands on the first sheet; a new page here as well would put out a
        // blank one.
        if (page != from)
            printer.newPage();
        p.setPen(Qt::black);
        p.setFont(title);
        p.drawText(QRectF(mm(left), mm(kMarginTop), mm(right - left), mm(7)), Qt::AlignLeft | Qt::AlignVCenter,
                   titleText);
        p.setFont(normal);
        p.drawText(QRectF(mm(left), mm(kMarginTop), mm(right - left), mm(7)), Qt::AlignRight | Qt::AlignVCenter,
                   info_.at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        // Column headings.
        p.setFont(small);
        double x = left;
        for (int c = 0; c < ColCount; ++c) {
            p.drawText(QRectF(mm(x + 0.5), mm(headTop), mm(kColumnMm[size_t(c)] - 1), mm(8)),
                       Qt::AlignCenter | Qt::TextWordWrap, headers[c]);
            x += kColumnMm[size_t(c)];
        }
        const double tableRight = x;
        QPen solid(Qt::black);
        solid.setWidthF(mm(0.25));
        QPen dashed(Qt::gray);
        dashed.setWidthF(mm(0.2));
        dashed.setStyle(Qt::DashLine);
        p.setPen(solid);
        p.drawLine(QPointF(mm(left), mm(headTop)), QPointF(mm(tableRight), mm(headTop)));
        p.drawLine(QPointF(mm(left), mm(rowsTop)), QPointF(mm(tableRight), mm(rowsTop)));
        // With 32 rows per page, page 2 starts at index 32 and ends before 64, or earlier at the
        // end of the list.
        const int first = (page - 1) * per;
        const int last = std::min(first + per, static_cast<int>(rows.size()));
        double y = rowsTop;
        for (int i = first; i < last; ++i) {
            const RtGridRow& row = rows[size_t(i)];
            x = left;
            for (int c = 0; c < ColCount; ++c) {
                const double w = kColumnMm[size_t(c)];
                if (c == ColStatus) {
                    // The mark is centred: (10 - 3.6) / 2 = 3.2 mm from the column's edge and 0.7
                    // mm from the top of the 5 mm row.
                    if (row.first)
                        paintRowStateMark(p, QRectF(mm(x + (w - 3.6) / 2), mm(y + 0.7), mm(3.6), mm(3.6)), row.state);
                } else {
                    QFont f = c == ColRtNo ? bold : normal;
                    // Set for each cell, so the slant of a pending group does not carry over to
                    // the cells after it.
                    f.setItalic(c == ColGrp && row.groupItalic);
                    p.setFont(f);
                    p.setPen(Qt::black);
                    const Qt::Alignment a = (c == ColSrcNm || c == ColDsnNm || c == ColSrcSltBx || c == ColDsnSltBx)
                                                ? Qt::AlignLeft | Qt::AlignVCenter
                                                : Qt::AlignCenter;
                    const QRectF cell(mm(x + 0.8), mm(y), mm(w - 1.6), mm(kRowPitch));
                    p.drawText(cell, a,
                               p.fontMetrics().elidedText(row.text[size_t(c)], Qt::ElideRight, int(cell.width())));
                }
                x += w;
            }
            y += kRowPitch;
            // A dashed line between rows of one number, a solid one between numbers.
            const bool nextSame = i + 1 < int(rows.size()) && !rows[size_t(i + 1)].first;
            // The last row of a page gets a solid line even when its number goes on overleaf,
            // which closes the table.
            p.setPen(nextSame && i + 1 < last ? dashed : solid);
            p.drawLine(QPointF(mm(left), mm(y)), QPointF(mm(tableRight), mm(y)));
        }
        p.setPen(solid);
        x = left;
        // One line more than there are columns, for the right edge. y is the bottom of the last
        // row drawn; without rows it equals rowsTop and the lines span the headings alone.
        for (int c = 0; c <= ColCount; ++c) {
            p.drawLine(QPointF(mm(x), mm(headTop)), QPointF(mm(x), mm(y)));
            if (c < ColCount)
                x += kColumnMm[size_t(c)];
        }
        p.setFont(normal);
        // The total counts the whole list, also when just a part of the pages is printed.
        p.drawText(QRectF(mm(left), mm(full.height() - kMarginBottom), mm(right - left), mm(6)), Qt::AlignCenter,
                   QStringLiteral("page %1 / %2").arg(page).arg(total));
    }
    p.end();
    return true;
}

} // namespace cvm::ui
