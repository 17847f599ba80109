/*
 * Calculates the level table, once on first use, and builds the slot and channel texts that go
 * with the meter.
 */
#include "monitor/meters_display.h"

#include "model/const_data.h"

#include <cmath>

namespace cvm {

LevelTable makeLvlTbl()
{
    LevelTable t{};
    // Entry 0 is set by hand, since the formula would put it 0.8 dB above full scale.
    t[0] = 32768;
    // Entry 1 lies 0.2 dB down, 32022.1 rounded to 32022; entry 21 lies 20.2 dB down and becomes
    // 3202.
    for (int k = 1; k < kLvlTblSize; ++k)
        t[static_cast<size_t>(k)] = static_cast<int32_t>(std::floor(32768.0 * std::pow(10.0, (0.8 - k) / 20.0)));
    return t;
}

const LevelTable& LvlTbl()
{
    static const LevelTable table = makeLvlTbl();
    return table;
}

QString meterSlotLetter(int slot)
{
    const QString letter = ConstData::slotLetter(slot);
    return letter.isEmpty() ? QString::number(slot) : letter;
}

QString lvlMeterCaption(uint8_t unitId, uint8_t slot, uint8_t ch, uint8_t moduleType)
{
    QString chText;
    // Channels 4 and 5 form the third pair and read "3R" and "3T".
    if (moduleType == ModType::Intcm4W)
        chText = QString::number(ch / 2 + 1) + ((ch % 2) ? QStringLiteral("T") : QStringLiteral("R"));
    else if (moduleType == ModType::IntcmSngl || moduleType == ModType::Intcm2W)
        chText = QString::number(ch + 1) + QStringLiteral("R");
    else
        chText = QString::number(ch + 1);
    return QStringLiteral("Unit%1: Slot%2: CH%3").arg(unitId + 1).arg(meterSlotLetter(slot), chText);
}

} // namespace cvm
