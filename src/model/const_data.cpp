/*
 * Checks an index before it reads a fixed table.
 */
#include "model/const_data.h"

namespace cvm {

uint8_t ConstData::ioType(int type)
{
    if (type < 0 || type >= ModType::Count)
        return IoClass::NoAudio;
    return IOTYPE_TBL[static_cast<size_t>(type)];
}

std::optional<ModuleChoice> ConstData::menuModule(int menuItem)
{
    // Item 33 gives {0, 0}, still a choice, unlike the nullopt outside 15..33.
    const int i = menuItem - kFirstMenuItem;
    if (i < 0 || static_cast<size_t>(i) >= CNTXT2MID_TBL.size())
        return std::nullopt;
    return CNTXT2MID_TBL[static_cast<size_t>(i)];
}

} // namespace cvm
