#pragma once
// The version window of the Help menu: the console's version and, on request, a grid of the firmware and
// FPGA versions of every unit, module and box, which can be appended to a CSV file. Modal; it follows the
// change feed: a new read of the system hides the grid (it is refilled on the next request), and the
// details button is enabled only on-line in steady polling.

#include "base/change_feed.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace cvm {
class Console;
}

namespace cvm::ui {

class WidgetUiPort;

class VersionDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHeightWithoutDetails = 329;
    static constexpr int kRowHeight = 16;

    VersionDialog(Console& console, WidgetUiPort& ui, QWidget* parent = nullptr);

    // Refused while an editing action holds the token or, on-line, outside steady polling.
    static bool refusedNow(Console& console);

    void setDetailsEnabled(bool on);
    // The details button: fills the grid when it is stale, then shows or hides it with the save button.
    void toggleDetails();
    // The polling engine read the system anew.
    void hideDetailsCompulsively();
    // The save button: asks for a file and appends the versions; false when refused, cancelled or failed.
    bool saveVersions();
    bool saveVersionsTo(const QString& path);

    QTableWidget* grid() const { return grid_; }
    QPushButton* detailsButton() const { return details_; }
    QPushButton* saveButton() const { return save_; }
    QLabel* versionLabel() const { return version_; }
    bool detailsShown() const;

private:
    void fillGrid();
    void followSteadiness();
    void resizeForDetails();

    Console& c_;
    WidgetUiPort& ui_;
    ChangeFeed::Subscription sub_;
    QLabel* version_ = nullptr;
    QLabel* copyright_ = nullptr;
    QLabel* x64_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* details_ = nullptr;
    QPushButton* save_ = nullptr;
    QTableWidget* grid_ = nullptr;
    bool gridStale_ = true;
};

} // namespace cvm::ui
