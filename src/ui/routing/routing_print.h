#pragma once
// Printing the routing list: only A3 portrait and A4 landscape paper, rows 5 mm apart, the title with
// the file name and its changed mark, the date, the column headings, the rows with their state marks,
// and "page n / total" below. Works on any QPrinter (a PDF file headless).

#include "ui/routing/routing_grid.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QPageLayout;
class QPrinter;

namespace cvm::ui {

struct RoutingPrintInfo {
    QString fileName;     // the loaded configuration file ("" = none)
    bool changed = false; // the configuration has unsaved changes
    QString changedWord;  // "modified"
    QStringList headers;  // ColCount column headings
    QDateTime at;         // the time printed at the top right
};

class RoutingListPrint {
public:
    // Margins in millimetres: left, right, top, bottom.
    static constexpr double kMarginLeft = 10, kMarginRight = 10, kMarginTop = 15, kMarginBottom = 10;
    static constexpr double kRowPitch = 5;

    // A3 portrait or A4 landscape.
    static bool paperAccepted(const QPageLayout& layout);
    // Millimetres from hundredths of an inch (the unit printer drivers report paper sizes in).
    static double hundredthsInchToMm(double v) { return v * 254.0 / 1000.0; }
    static int rowsPerPage(double pageHeightMm);
    static int pageCount(int rows, double pageHeightMm);
    static QStringList defaultHeaders();

    RoutingListPrint(const RoutingGrid& grid, RoutingPrintInfo info) : grid_(grid), info_(std::move(info)) {}
    // Paints the pages the printer's range asks for (all by default). False, nothing painted, when the
    // paper is not accepted.
    bool print(QPrinter& printer) const;
    int pages(const QPrinter& printer) const;

private:
    const RoutingGrid& grid_;
    RoutingPrintInfo info_;
};

} // namespace cvm::ui
