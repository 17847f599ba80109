#pragma once
// The channel address of cvmctl's parameter commands: UNIT.SLOT.CH[/K]. UNIT 1..16; SLOT a letter A..K or
// BX followed by a box ID (0..15, or a..f); CH from 1; K an intercom sub-channel (cross-point 1..8).

#include <QString>
#include <QStringView>

namespace cvm::params {

struct ChannelAddress {
    int unitId = -1; // 0..15
    bool box = false;
    int slot = -1;  // 0..10 (modules)
    int boxId = -1; // 0..15 (boxes)
    int ch = -1;    // 0-based
    int sub = -1;   // 0-based, -1 when not given

    QString text() const; // back in the UNIT.SLOT.CH form
};

// False (with a message) for anything outside the form or its ranges.
bool parseChannelAddress(QStringView text, ChannelAddress& out, QString* error);

} // namespace cvm::params
