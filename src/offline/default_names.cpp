/*
 * Composes the default channel names and stores them in the model. The two name functions only
 * build text from the unit name, the slot or box id and the entry; the setters call them and write
 * one result to both the current and the pending name. The unit name is read at the time of the
 * call, so names already stored do not follow a later rename.
 */
#include "offline/default_names.h"

#include "model/checked.h"
#include "model/const_data.h"
#include "model/vxb_unit.h"

namespace cvm {

QString defaultModuleChName(const QString& unitName, int slot, const Module& mod, int entry)
{
    if (entry < 0 || entry >= mod.name.size())
        return QString();
    const QString prefix = unitName + QLatin1Char(' ') + ConstData::slotLetter(slot);
    // The first half of the entries are inputs, the second half outputs: with chnum 8, entry 5
    // gives 5 % 4 + 1, so "ch-out2". Requiring chnum of 2 or more keeps half from being zero in
    // the modulo.
    if (mod.ioType() == IoClass::Both && mod.chnum >= 2) {
        const int half = mod.chnum / 2;
        if (entry < half)
            return prefix + QStringLiteral(": ch-in") + QString::number(entry + 1);
        return prefix + QStringLiteral(": ch-out") + QString::number(entry % half + 1);
    }
    return prefix + QStringLiteral(": ch-") + QString::number(entry + 1);
}

QString defaultBoxChName(const QString& unitName, const CcsBox& box, int ch)
{
    if (ch < 0 || ch >= box.BoxChMax())
        return QString();
    const QString prefix =
        unitName + QStringLiteral(": Box ") + QString::number(box.id, 16).toUpper() + QStringLiteral(": ch-");
    // Entries 0 and 1 are the microphones, so numbering starts at entry 2, which is "ch-1".
    if (box.type == BoxType::Commentary || box.type == BoxType::Remote) {
        if (ch < 2)
            return box.type == BoxType::Remote ? QString()
                                               : prefix + QLatin1Char('M') + QLatin1Char(ch == 0 ? 'a' : 'b');
        return prefix + QString::number(ch - 1);
    }
    return prefix + QString::number(ch + 1);
}

void setDefaultModuleName(const VxbUnit& unit, int slot, Module& mod, int entry)
{
    if (entry < 0 || entry >= mod.name.size() || entry >= mod.nameT.size())
        return;
    const QString n = defaultModuleChName(unit.name, slot, mod, entry);
    mod.name[entry] = n;
    mod.nameT[entry] = n;
}

void setDefaultModuleNames(const VxbUnit& unit, int slot, Module& mod)
{
    for (int e = 0; e < mod.name.size(); ++e)
        setDefaultModuleName(unit, slot, mod, e);
}

void setDefaultBoxNames(const VxbUnit& unit, CcsBox& box)
{
    // Runs over the whole array, so entries beyond the box's channels become empty.
    for (int ch = 0; ch < CcsBox::kChannels; ++ch) {
        const QString n = defaultBoxChName(unit.name, box, ch);
        box.name[static_cast<size_t>(ch)] = n;
        box.nameT[static_cast<size_t>(ch)] = n;
    }
}

} // namespace cvm
