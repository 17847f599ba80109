#pragma once
// The status bar's level meter of the selected channel: a caption, a left cap, twenty dots and a right
// cap. The core decides which dots are lit (Meters::meterImages); the widget draws them. A right click on
// the caption offers the channels of the selected module for the meter.

#include "monitor/meter_hooks.h"

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QLabel;
class QMenu;

namespace cvm {
struct Module;
}

namespace cvm::ui {

// The channels of a module that can be put on the meter: every channel, for a MADI module the inputs and
// outputs in use at the rate (`madiChannels` 128 or 64: inputs from 0, outputs from 64).
std::vector<int> meterChannelsOf(const Module& mod, int madiChannels);

class LevelMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDotSize = 9;

    explicit LevelMeter(QWidget* parent = nullptr);

    void setImages(const LvlMeterImages& images);
    void setCaption(const QString& caption);
    const LvlMeterImages& images() const { return images_; }
    QString caption() const;
    // Dots lit (not white).
    int litDots() const;

    // Fills the channel menu when it is asked for: (text, choose-function) pairs.
    using ChannelChoices = std::function<QList<QPair<QString, std::function<void()>>>()>;
    void setChannelChoices(ChannelChoices f) { choices_ = std::move(f); }
    // The menu a right click on the meter shows, filled from the choices.
    QMenu* channelMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QLabel* caption_;
    std::array<QLabel*, kLvlMeterDots> dots_{};
    LvlMeterImages images_;
    ChannelChoices choices_;
    QMenu* menu_;
};

} // namespace cvm::ui
