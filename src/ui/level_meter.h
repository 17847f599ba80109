#pragma once
// The status bar's level meter of the selected channel: a caption, a left cap, twenty dots and a right
// cap. It shows a value 0..20 and colours its own dots (level_colours.h); connected to a console it follows
// the chosen channel's meter on the change feed. A right click on the caption offers the channels of the
// selected module for the meter.

#include "base/change_feed.h"
#include "ui/level_colours.h"

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QLabel;
class QMenu;

namespace cvm {
class Console;
struct Module;
} // namespace cvm

namespace cvm::ui {

// The channels of a module that can be put on the meter: every channel, for a MADI module the inputs and
// outputs in use at the rate (`madiChannels` 128 or 64: inputs from 0, outputs from 64).
std::vector<int> meterChannelsOf(const Module& mod, int madiChannels);

class LevelMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDotSize = 9;

    explicit LevelMeter(QWidget* parent = nullptr);

    // Lights dots 0..value - 1 (values past 20 light them all).
    void setValue(int value);
    int value() const { return value_; }
    void setCaption(const QString& caption);
    QString caption() const;
    // Dots lit (not white).
    int litDots() const;
    // Follows the console's meter: value and caption at every change of it, and the visibility whenever
    // the core shows or hides the meter (the mode enabling of the main window shows and hides it too).
    void connectTo(Console& console);

    // Fills the channel menu when it is asked for: (text, choose-function) pairs.
    using ChannelChoices = std::function<QList<QPair<QString, std::function<void()>>>()>;
    void setChannelChoices(ChannelChoices f) { choices_ = std::move(f); }
    // The menu a right click on the meter shows, filled from the choices.
    QMenu* channelMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QLabel* caption_;
    std::array<QLabel*, kMeterDots> dots_{};
    int value_ = 0;
    bool shownByCore_ = false;
    ChangeFeed::Subscription sub_;
    ChannelChoices choices_;
    QMenu* menu_;
};

} // namespace cvm::ui
