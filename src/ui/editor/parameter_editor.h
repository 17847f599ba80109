#pragma once
// The parameter editor: the docked window at the top right of the main window. A splitter divides the
// upper pages ("Appearance", "System", "Optic & Temp.", "Unit") from the lower ones ("Topology",
// "I/O Module", "Box"). It follows the device tree's selection, listens to the change feed for what to
// redraw, and tells the core which pages are showing (Console::setWatch).

#include "base/change_feed.h"

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QSplitter;
class QTabWidget;

namespace cvm {
class Console;
}

namespace cvm::ui {

class AppearancePage;
class OpticsPage;
class OpticTrendChart;
class SystemPage;
class TopologyPage;
class UnitPage;
struct ConsoleSettings;

// The editor's pages.
enum class EditorUpperTab { None, Appearance, System, OpticTemp, Unit };
enum class EditorLowerTab { None, Topology, Module, Box };

class ParameterEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultSplitter = 263;

    // `settings` (the topology places, the display preferences) belongs to the main window and outlives
    // the editor.
    ParameterEditor(Console& console, ConsoleSettings& settings, QWidget* parent = nullptr);
    ~ParameterEditor() override;

    EditorUpperTab upperTab() const;
    EditorLowerTab lowerTab() const;
    void showUpperTab(EditorUpperTab tab);
    void showLowerTab(EditorLowerTab tab);

    // The splitter's position: the upper pages' height. A value outside the window is refused (false).
    int splitterPosition() const;
    bool setSplitterPosition(int pos);

    // The device tree's selection changed: the module and box pages show the new one.
    void selectionChanged();
    // Redraws the page that shows (after a change the feed did not carry).
    void refresh();
    // The enabling rules of the pages for the mode (on every mode change, and when another window locks
    // the editor: `locked`).
    void applyEnabling(uint8_t mode, bool locked = false);

    // "Copy unit/boxes picture": the picture of the Appearance page; null without a selected unit.
    QPixmap unitPicture() const;
    // Copies it to the clipboard; false when there is nothing to copy.
    bool copyUnitPicture();
    // The Tools menu's picture entry may be used: Appearance is showing and units exist.
    bool copyPictureEnabled() const;

    QSplitter* splitter() const { return splitter_; }
    QTabWidget* upperTabs() const { return upper_; }
    QTabWidget* lowerTabs() const { return lower_; }
    AppearancePage* appearancePage() const { return appearance_; }
    SystemPage* systemPage() const { return system_; }
    OpticsPage* opticsPage() const { return optics_; }
    UnitPage* unitPage() const { return unit_; }
    TopologyPage* topologyPage() const { return topology_; }
    QWidget* modulePage() const { return module_; }
    QWidget* boxPage() const { return box_; }

Q_SIGNALS:
    // A slot, box or unit was chosen on a picture: the device tree selects it.
    void selectSlotInTree(int unitId, int slot);
    void selectBoxInTree(int unitId, int boxIdx);
    void selectUnitInTree(int unitId);
    // The upper or lower tab changed (menus that depend on it follow).
    void tabsChanged();
    // Something other windows show changed through an editor action.
    void systemChanged();

private:
    void onChange(const Change& c);
    void upperTabChanged();
    void lowerTabChanged();
    void updateWatch();
    // Page reads that talk to the units run only when the console may use the link now.
    bool mayRead() const;
    void showStrip();
    // While the link is lost the pages show what was last read: greyed, not editable, with a banner.
    void applyLinkState();

    Console& c_;
    ConsoleSettings& settings_;
    QSplitter* splitter_;
    QTabWidget* upper_;
    QTabWidget* lower_;
    AppearancePage* appearance_;
    SystemPage* system_;
    OpticsPage* optics_;
    OpticTrendChart* trend_;
    UnitPage* unit_;
    TopologyPage* topology_;
    QWidget* module_ = nullptr;
    QWidget* box_ = nullptr;
    std::function<void(int, int)> showModule_;
    std::function<void(int, int)> showBox_;
    QLabel* linkBanner_;
    ChangeFeed::Subscription sub_;
    uint8_t mode_ = 3;
};

} // namespace cvm::ui
