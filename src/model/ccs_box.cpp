/*
 * Holds the names, switch states and channel counts of one box. Names come in pairs, pending in
 * nameT and current in name, and RenameBox moves them from one to the other. Channel counts are
 * decoded from chnum on each call, so they follow a later change of that byte.
 */
#include "model/ccs_box.h"

#include "model/const_data.h"
#include "model/module_views.h"

#include <algorithm>

namespace cvm {

CcsBox::CcsBox()
{
    // Until addressing fills these arrays, hasVirtualAddress() is false for the box.
    vslt.fill(kUnset);
    vch.fill(kUnset);
}

CcsBox::CcsBox(uint8_t type_, uint8_t id_, uint8_t slot, uint8_t pos) : CcsBox()
{
    type = type_;
    id = id_;
    comm_slt = slot;
    bcch = pos;
}

int32_t CcsBox::RenameBox(int ch, QString& newName, int mode)
{
    if (ch < 0 || ch >= kChannels) {
        // Later successful calls do not clear this text, so rely on the result of -1 to detect a
        // failure.
        caughtErrStr = QStringLiteral("RenameBox: channel %1 is outside the box").arg(ch);
        return -1;
    }
    const auto i = static_cast<size_t>(ch);
    switch (mode) {
    case 0:
        nameT[i] = newName;
        return 0;
    case 1:
        nameT[i] = newName;
        name[i] = newName;
        return 0;
    case 2:
        // Nothing is pending: newName is left untouched, so the caller may use it only after a
        // result of 1.
        if (nameT[i] == name[i])
            return 0;
        name[i] = nameT[i];
        newName = name[i];
        return 1;
    default:
        return 0;
    }
}

uint8_t CcsBox::BoxChMax() const
{
    int n = 0;
    if (type == BoxType::Commentary || type == BoxType::Remote)
        n = BoxChannels(chnum).intercomChannels() + 2;
    else if (type >= BoxType::Audio44)
        n = BoxChannels(chnum).inputs() + BoxChannels(chnum).outputs();
    // Two nibbles can add up to 15 + 15 = 30, while the arrays hold 10 entries. Types matched by
    // neither branch give 0.
    return static_cast<uint8_t>(std::min(n, kChannels));
}

QString CcsBox::ReadBoxName(int ch) const
{
    if (ch < 0 || ch >= kChannels)
        return QString();
    return name[static_cast<size_t>(ch)];
}

void CcsBox::SetBoxStatus(CcsBox& box, uint8_t monBm, uint8_t talkBm, uint8_t cutFdr)
{
    box.monsw_bm = monBm;
    box.taksw_bm = talkBm;
    box.cutsw_fdr = cutFdr;
}

void CcsBox::GetBoxStatus(const CcsBox& box, uint8_t& monBm, uint8_t& talkBm, uint8_t& cutFdr)
{
    monBm = box.monsw_bm;
    talkBm = box.taksw_bm;
    cutFdr = box.cutsw_fdr;
}

uint8_t CcsBox::intercomChannels() const
{
    return static_cast<uint8_t>(BoxChannels(chnum).intercomChannels());
}

bool CcsBox::hasSecondMic() const
{
    return type == BoxType::Commentary && rev != 0;
}

} // namespace cvm
