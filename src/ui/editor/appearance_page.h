#pragma once
// The "Appearance" page: the selected unit's picture with one label per channel position showing the
// chosen parameter, and, when a communication interface is selected, the row of its boxes with their
// labels and switch states. Clicking a slot or a box selects it.

#include "ui/editor/appearance_model.h"

#include <QPixmap>
#include <QWidget>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QWidget;

namespace cvm {
class Console;
}

namespace cvm::ui {

class UnitPicture;
class BoxPicture;

class AppearancePage : public QWidget {
    Q_OBJECT
public:
    explicit AppearancePage(Console& console, QWidget* parent = nullptr);

    DispParam dispParam() const { return disp_; }
    void setDispParam(DispParam p);
    // Redraws the pictures from the model.
    void refresh();
    // Reads the shown values from the units again (routing and group numbers rebuild the lists).
    void readShownValues();
    // The picture "Copy unit/boxes picture" puts on the clipboard: the selected box's row of boxes when a
    // box is selected, else the unit; null without a selected unit.
    QPixmap picture() const;

    // The parameter buttons and the read button; shown only while this page is the upper tab.
    QWidget* buttonBar() const { return buttons_; }
    QAbstractButton* paramButton(DispParam p) const;
    UnitPicture* unitPicture() const { return unit_; }
    BoxPicture* boxPicture() const { return boxes_; }

Q_SIGNALS:
    void slotClicked(int unitId, int slot);
    void boxClicked(int unitId, int boxIdx);

private:
    Console& c_;
    DispParam disp_ = DispParam::RoutingNo;
    QWidget* buttons_;
    QButtonGroup* group_;
    UnitPicture* unit_;
    BoxPicture* boxes_;
};

// The unit picture: slots side by side, each with its column of labels.
class UnitPicture : public QWidget {
    Q_OBJECT
public:
    UnitPicture(Console& console, const AppearancePage& page);
    QSize sizeHint() const override;
    // Size of the picture for the selected unit (635 x 187 for a VXB-64, 558 x 182 for other units).
    static QSize pictureSize(const QString& unitType);
    // The label under a point: slot and position; false elsewhere.
    bool labelAt(QPoint p, int& slot, int& pos) const;
    QRect slotsArea() const;

Q_SIGNALS:
    void slotClicked(int slot);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    QRect labelRect(int slot, int pos) const;
    Console& c_;
    const AppearancePage& page_;
};

// The boxes of the selected communication interface, in display order.
class BoxPicture : public QWidget {
    Q_OBJECT
public:
    BoxPicture(Console& console, const AppearancePage& page);
    QSize sizeHint() const override;
    // Width of one box on the picture and the picture's height, by box type.
    static QSize boxCell(uint8_t boxType);
    // The boxes shown (indices into the unit's box list), in display order.
    std::vector<int> shownBoxes() const;

Q_SIGNALS:
    void boxClicked(int boxIdx);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    Console& c_;
    const AppearancePage& page_;
};

} // namespace cvm::ui
