#pragma once
// What the device tree shows and offers, as pure functions of the model: the node texts, the menu code of
// a clicked node, and from the code which context-menu items are shown. The widget (device_tree.h) only
// draws what these decide, so the rules are tested without a window.

#include <QString>
#include <array>
#include <cstdint>

namespace cvm {
class SystemModel;
class VxbUnit;
struct CcsBox;
} // namespace cvm

namespace cvm::ui {

// A menu code that leaves the menus as they are (on-line, or while a file loads).
inline constexpr uint32_t kNoMenuCode = 65535;

enum class NodeKind { Unit = 0, Slot = 1, Box = 2 };

// Menu-code bits besides the kind in the low bits.
namespace MenuBits {
inline constexpr uint32_t NoMenu = 0x0004;    // an empty slot that takes no module menu
inline constexpr uint32_t BoxesFull = 0x0008; // the unit's box load allows no further box
inline constexpr uint32_t SixteenUnits = 0x0010;
inline constexpr uint32_t Mrx = 0x0020;
inline constexpr uint32_t Vxb16 = 0x8000;
// Box kinds that may still be added: bit 16 << k, k = 0 commentary, 1 remote, 2 audio 4/4, 3 audio 8in,
// 4 audio 8out.
inline constexpr uint32_t addBit(int k)
{
    return 16u << k;
}
inline constexpr uint32_t AllBoxKinds = 0x1F0;
} // namespace MenuBits

// "ID" + (id + 1) + ": " + name
QString unitNodeText(const VxbUnit& unit);
// Slot letter + ": " + display name (+ "(" + channels + ")" for modules other than empty and COMM.); the
// empty last slot of a "VXB-16" and the empty second-to-last slot of a "VXB-64" read "Main".
QString slotNodeText(const VxbUnit& unit, int slot);
// "Box" + id as one upper-case hexadecimal digit + ": " + the box kind of the module's box type.
QString boxNodeText(uint8_t moduleBoxType, const CcsBox& box);

// The unit, slot and box indexes of a node; 255 where the level is missing.
struct TreeNodeRef {
    NodeKind kind = NodeKind::Unit;
    int listIdx = 0;
    int slot = 255;
    int boxIdx = 255; // index in the unit's box list
    // "unit-slot-box" with 255 for missing levels (the selected node's path).
    QString path() const;
};

// The menu code of a node (after the caller has selected it). `offLine`: only then do nodes get menus.
uint32_t nodeMenuCode(const SystemModel& model, bool offLine, const TreeNodeRef& node);

// A slot that never takes a module menu: slots 9 and 10 of an 11-slot unit, slot 5 of a 6-slot unit.
bool isFixedSlot(const VxbUnit& unit, int slot);

// The five box-add items' visibility for a module or box code.
std::array<bool, 5> boxAddItemsShown(uint32_t code);

// The unit menu's items: add VXB-16M, add VXB-64, add MRX-72, copy, remove, change ID.
struct UnitMenuItems {
    std::array<bool, 6> shown{};
};
UnitMenuItems unitMenuItems(const SystemModel& model, bool unitSelected, bool unitKind);

// Unused unit numbers 1..16 in ascending order, unused box ids 0..15 of a unit.
std::array<bool, 16> unusedUnitIds(const SystemModel& model);
std::array<bool, 16> unusedBoxIds(const VxbUnit& unit);

} // namespace cvm::ui
