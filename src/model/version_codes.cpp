/*
 * Turns a unit's firmware, module and box versions into one flat array of byte codes, and turns a
 * single code into the text shown for it; the two steps share only the code values, so a special
 * value changed in one must change in the other.
 */
#include "model/version_codes.h"

#include "model/const_data.h"
#include "model/vxb_unit.h"

namespace cvm {

VersionCodes versionCodesOf(const VxbUnit& unit)
{
    VersionCodes codes{};
    codes[0] = unit.fver;
    codes[1] = unit.esver;
    codes[2] = unit.pwver;
    for (int s = 0; s < kVersionSlots; ++s) {
        const Module* m = unit.VxbMod(s);
        codes[size_t(kVersionFirstSlot + s)] = s >= unit.nos ? kVersionNoSlot : (m ? m->ver : 0);
    }
    for (int b = 0; b < kMaxBoxesPerUnit; ++b) {
        // idxOfBox answers 16 for an ID the unit lacks, box() makes that nullptr, and the code
        // becomes 255.
        const CcsBox* box = unit.box(unit.idxOfBox(static_cast<uint8_t>(b)));
        codes[size_t(kVersionFirstBox + b)] = !box ? kVersionNone
                                              : box->rev_real == kVersionNone
                                                  ? 0
                                                  : static_cast<uint8_t>(box->rev_real + 16);
    }
    return codes;
}

QString versionText(uint8_t code)
{
    switch (code) {
    case kVersionNone:
        return QString();
    case kVersionNoSlot:
        return QStringLiteral("xx");
    case 16:
        return QStringLiteral("-");
    case 0:
        return QStringLiteral("?");
    default:
        break;
    }
    // Code 19 reads index 2; the test keeps codes 1..15 from giving a negative index.
    const QString letter = code > 16 ? ConstData::text(ConstData::ASCII_ABC, code - 17) : QString();
    return letter.isEmpty() ? QStringLiteral("?") : letter;
}

} // namespace cvm
