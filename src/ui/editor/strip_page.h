#pragma once
// The common page of the I/O Module and Box tabs: a header, the channel rows laid out from the strip
// model, module-wide buttons, the copy check box and Apply. It holds widgets only; every value is read
// from the model through StripModel each time it is shown, and refreshed from the change feed.

#include "base/change_feed.h"
#include "ui/editor/copy_buffer.h"
#include "ui/editor/editor_actions.h"
#include "ui/editor/strip_model.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace cvm {
class Console;
}

namespace cvm::ui::editor {

class StripPage : public QWidget {
    Q_OBJECT
public:
    StripPage(Console& console, bool boxPage, QWidget* parent);
    ~StripPage() override;

    // Slot 0..10 of a module, or 20 + box ID of a box. Reads its parameters and numbers (when the
    // console may talk to the units now) and rebuilds the rows.
    void showChannelStrip(int unitListIdx, int slotOrBox);
    // The page is (not) the visible lower tab: the core reads its meters only while it is watched.
    // Showing and hiding the page does this itself.
    void setWatched(bool on);

    StripModel& model() { return model_; }
    // "Copy Crosspoint Gain too" (the preference; on by default).
    void setCopyCrossPointGain(bool on) { copyCpg_ = on; }
    bool copyEnabled() const;
    bool pasteEnabled() const;
    bool copy();
    int paste();
    static CopyBuffer& copyBuffer();

    // --- for tests and the frame
    QLineEdit* editOf(const Cell& cell) const;
    QPushButton* buttonOf(const Cell& cell) const;
    QPushButton* stepButton(const Cell& cell, bool up) const;
    QPushButton* applyButton() const { return apply_; }
    QCheckBox* copyCheckBox() const { return copyNames_; }
    QString headerText() const;
    QStringList captions() const { return layout_.captions; }
    const StripLayout& currentLayout() const { return layout_; }
    // Background colour name a box shows now.
    QString colourOf(const Cell& cell) const;
    void refresh();

Q_SIGNALS:
    void copyPasteStateChanged();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    struct Slot {
        Cell cell;
        QWidget* widget = nullptr;
        QPushButton* up = nullptr;
        QPushButton* down = nullptr;
        bool copied = false;
    };
    void rebuild();
    void addMadiBlockButtons(QGridLayout* grid);
    QWidget* rowLabel(const Row& r);
    QWidget* makeCell(const Cell& cell, Slot& s);
    // `keepText`: the box is being typed in; only its colour follows.
    void refreshSlot(Slot& s, bool keepText = false);
    void onFeed(const Change& change);
    void readSelected();
    void runAndRefresh(const std::function<void()>& f);

    Console& c_;
    bool boxPage_;
    EditorActions actions_;
    StripModel model_;
    StripLayout layout_;
    std::vector<Slot> slots_;
    QLabel* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* rowsHost_ = nullptr;
    QHBoxLayout* wideRow_ = nullptr;
    QCheckBox* copyNames_ = nullptr;
    QPushButton* apply_ = nullptr;
    QLineEdit* typing_ = nullptr; // the box whose edit is being stored
    bool copyCpg_ = true;
    bool watched_ = false;
    ChangeFeed::Subscription sub_;
};

} // namespace cvm::ui::editor
