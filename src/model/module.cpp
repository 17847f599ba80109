/*
 * Sizes a slot's arrays from its module type and channel count, and sorts types into classes for
 * callers. The constructor itself calls isIntercom(), so type must be set before its body runs.
 * Each current array and its pending copy get equal lengths.
 */
#include "model/module.h"

#include "model/const_data.h"

namespace cvm {

Module::Module(uint8_t type_, uint8_t chnum_) : type(type_), chnum(type_ == ModType::CommIf ? 4 : chnum_)
{
    const int n = chnum;
    // A 4-wire module has two names per channel: chnum 2 gives four names but two rtno entries.
    const int names = type == ModType::Intcm4W ? 2 * n : n;
    for (int i = 0; i < names; ++i) {
        name.append(QString());
        nameT.append(QString());
    }
    rtno.assign(n, 0);
    rtnoT.assign(n, 0);
    peak.assign(n, 0);

    int groups = 0;
    switch (type) {
    case ModType::CommIf:
        // One entry per virtual slot, so nine although chnum is 4.
        groups = kVirtualSlots;
        break;
    case ModType::MicIn:
    case ModType::LineIn:
    case ModType::Aes3In:
    case ModType::IntcmSngl:
    case ModType::Intcm2W:
    case ModType::Intcm4W:
    case ModType::Gpi:
        groups = n;
        break;
    case ModType::Aes3Bid:
    case ModType::Madi:
        // One entry per channel pair: 128 MADI channels give 64, and an odd count rounds down.
        groups = n / 2;
        break;
    default:
        break;
    }
    grp_exslt_dir.assign(groups, 0);
    grp_exslt_dirT.assign(groups, 0);

    if (isIntercom()) {
        intcmRtno.assign(kIntercomEntries, 0);
        intcmRtnoT.assign(kIntercomEntries, 0);
        intcmGain.assign(kIntercomEntries, 0);
        intcmGainT.assign(kIntercomEntries, 0);
    }
    if (type == ModType::MicIn) {
        gain_bxi.assign(n, 0);
        gain_bxiT.assign(n, 0);
    } else if (type == ModType::CommIf) {
        // Box IDs per position; a fresh interface has every position empty, not box 0 four times.
        gain_bxi.assign(kBoxPositions, kUnset);
        gain_bxiT.assign(kBoxPositions, kUnset);
        bxodr.assign(kBoxPositions, kUnset);
    }
}

uint8_t Module::ioType() const
{
    return ConstData::ioType(type);
}

bool Module::isIntercom() const
{
    return type == ModType::IntcmSngl || type == ModType::Intcm2W || type == ModType::Intcm4W;
}

bool Module::isCommIf() const
{
    return type == ModType::CommIf;
}

bool Module::isOldIntercom() const
{
    // A fresh module has ver 0, so an intercom counts as old until its version is filled in.
    if (type == ModType::IntcmSngl)
        return ver < 19;
    if (type == ModType::Intcm2W || type == ModType::Intcm4W)
        return ver < 17;
    return false;
}

} // namespace cvm
