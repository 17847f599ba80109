#pragma once
// What the "Appearance" page writes on the unit and box pictures: how many labels each slot or box uses
// for the chosen parameter, and each label's text and on/off look. Pure: reads the model, draws nothing.

#include <QString>
#include <cstdint>

namespace cvm {
struct CcsBox;
struct Module;
class VxbUnit;
} // namespace cvm

namespace cvm::ui {

// The parameter the labels show (values kept as the display state numbers them).
enum class DispParam : uint8_t { RoutingNo = 1, Group = 2, Phantom = 3, Pad = 4, Limiter = 5, Gain = 6, Src = 7 };

inline constexpr int kMaxPictureLabels = 72;

struct ParamLabel {
    bool on = false; // the "on" picture; off: the dimmed one
    QString text;
};

// Slots shown on the unit picture (5 on a VXB-16, 9 on other units) and label positions per slot (4 or 8).
int pictureSlots(const VxbUnit& unit);
int labelsPerSlot(const VxbUnit& unit);

// Labels a module uses for the parameter (never more than the slot's label positions).
int moduleLabelCount(DispParam p, const Module& mod, int positions);
ParamLabel moduleLabel(DispParam p, const Module& mod, int i);

// Labels a box uses, and their texts.
int boxLabelCount(DispParam p, const CcsBox& box);
ParamLabel boxLabel(DispParam p, const CcsBox& box, int i);

// The slot under x on a unit picture `width` pixels wide showing `slots` slots; -1 outside.
int slotAtX(int x, int width, int slots);

// The caption of the unit picture: "MRX-72" for a VXB-64 of an MRX-72 system, else the unit's type.
QString unitPictureCaption(const VxbUnit& unit, bool mrx72System);

} // namespace cvm::ui
