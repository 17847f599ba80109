#pragma once
// The HA control window without drawing: which units and mic channels it offers (in the order of the
// user presets), the three presets (clamped to what a head amplifier takes), and applying a preset or its
// +48 state alone to the ticked channels inside the editor's busy bracket.

#include "model/gain_rule.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <vector>

namespace cvm {
class Console;
}

namespace cvm::ui::editor {

struct HaUnit {
    int listIdx = -1;
    int unitId = -1;
    QString title;        // "Unit ID " + (id + 1) + ": " + name
    QStringList channels; // channel names, in preset order
};

class HaControlModel {
public:
    static constexpr int kPresets = 3;
    static constexpr int kGainMinDb = gain::kMicMinDb;
    static constexpr int kGainMaxDb = gain::kMicMaxDb;
    static constexpr int kPhantom = 0x100;
    static constexpr int kPad = 0x200;
    static constexpr int kLimiter = 0x400;

    explicit HaControlModel(Console& console) : c_(console) {}

    std::vector<HaUnit> units() const;

    // A preset as stored: gain clamped to 17..72 dB, only the three switch bits kept.
    static int clampPreset(int value);
    static int presetValue(int gainDb, bool phantom, bool pad, bool limiter);
    int preset(int i) const { return presets_[size_t(std::clamp(i, 0, kPresets - 1))]; }
    void setPreset(int i, int value);
    void setPresets(const std::array<int, kPresets>& v);
    const std::array<int, kPresets>& presets() const { return presets_; }

    bool applyEnabled() const;
    bool only48Enabled() const;
    // `ticked[u]` belongs to units()[u]. False when nothing was done (no unit shown, busy, refused mode).
    // `result` is -1 when a unit's change failed (the walk stops there).
    bool apply(int value, const std::vector<std::vector<bool>>& ticked, bool only48, int* result = nullptr);

private:
    Console& c_;
    std::array<int, kPresets> presets_{kGainMinDb, kGainMinDb, kGainMinDb};
};

} // namespace cvm::ui::editor
