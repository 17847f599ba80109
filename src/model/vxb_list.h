#pragma once
// A list of units. Copies are deep: a list owns its units, a unit its modules and boxes.

#include "model/vxb_unit.h"

#include <vector>

namespace cvm {

class VxbList {
public:
    std::vector<VxbUnit> units;

    // The Add/Insert results stay valid until the list changes; nullptr when it already holds 16 units.
    // Inserts before the first unit with a greater ID, so that off-line additions keep the list ordered.
    VxbUnit* Insert(const QString& type, uint8_t id);
    VxbUnit* Add(); // type "" and ID 255
    VxbUnit* Add(const VxbUnit& unit);
    VxbUnit* Add(const QString& type, uint8_t id);
    bool Remove(const VxbUnit* unit);
    bool Remove(const QString& type, uint8_t id); // the first unit with both
    void Clear() { units.clear(); }
    std::vector<VxbUnit>& Units() { return units; }
    const std::vector<VxbUnit>& Units() const { return units; }
    uint8_t uNum() const { return static_cast<uint8_t>(units.size()); }
    VxbUnit* unitAt(int idx);
    const VxbUnit* unitAt(int idx) const;
};

} // namespace cvm
