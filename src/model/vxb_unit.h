#pragma once
// One unit of the system: its slots (each holding a Module once InitUnitConfig filled it) and the boxes
// attached to its communication interfaces.

#include "model/ccs_box.h"
#include "model/module.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace cvm {

class VxbUnit {
public:
    QString type; // "VXB-16" or "VXB-64"
    uint8_t id = 255;
    QString name, nameT;
    uint8_t nos = 0;
    uint8_t fver = 0;
    uint8_t esver = 0, pwver = 0;
    uint8_t sver_maj = 0, sver_mid = 0, sver_min = 0, sver_der = 0;
    bool lock = false;
    uint8_t serial = 0;
    uint8_t e2mask = 0;
    int32_t fdrthr = 65535; // 65535 = not read
    int32_t monthr = 65535;
    // `nos` entries; an entry is empty until InitUnitConfig fills it.
    std::vector<std::optional<Module>> module;
    std::vector<CcsBox> boxes;

    VxbUnit() = default;
    VxbUnit(const QString& type, uint8_t id);

    // Slot count of a unit model: 6 for "VXB-16", 11 for "VXB-64", 0 for anything else.
    static uint8_t slotsForType(const QString& type);

    // Sets the slot count and a fresh module array with every slot empty. Refused above 11 slots.
    bool SetNos(int count);
    // Replaces the module in `slot` by a fresh one. Refused for a slot outside the unit and for more
    // than 128 channels.
    bool InitUnitConfig(int slot, uint8_t type, uint8_t chnum);
    // The module in a slot; nullptr for an empty slot or one outside the unit.
    Module* VxbMod(int slot);
    const Module* VxbMod(int slot) const;
    // Type code of the module in a slot, 0 when there is none.
    uint8_t modType(int slot) const;

    // Boxes. The pointers returned stay valid until the box list changes; nullptr when the unit already
    // has 16 boxes or the box ID is not 0..15.
    CcsBox* Add(const CcsBox& box);
    CcsBox* Add(uint8_t type, uint8_t id, uint8_t slot, uint8_t pos);
    bool Remove(const CcsBox* box);
    bool Remove(uint8_t type, uint8_t id);
    void Clear();
    std::vector<CcsBox>& Boxes() { return boxes; }
    const std::vector<CcsBox>& Boxes() const { return boxes; }
    uint8_t bNum() const { return static_cast<uint8_t>(boxes.size()); }
    CcsBox* box(int idx);
    const CcsBox* box(int idx) const;
    // Index of the box with that ID, 16 when there is none.
    uint8_t idxOfBox(uint8_t boxId) const;

    // Firmware as one number: major * 100 + middle * 10 + minor (3.2.4 -> 324).
    int32_t firmwareNumber() const { return sver_maj * 100 + sver_mid * 10 + sver_min; }
};

} // namespace cvm
