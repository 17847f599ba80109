#pragma once
// The channel addresses of the command-line tool: UNIT.SLOT.CH[/k] with the unit number 1..16, the slot
// letter A..K or BX + box ID (0..15, or a..f) for a box, the channel number from 1 (a box's own channel
// numbering: commentary/remote microphones 1 and 2, intercom channels from 3) and /k (1..8) for listen
// input k of an intercom port or box intercom channel. Parsed and checked against the model before
// anything is sent.

#include <QString>
#include <cstdint>

namespace cvm {

class SystemModel;

struct ChannelAddress {
    int unitId = -1;
    int slotOrBox = -1; // slot 0..10, or 20 + box ID
    int ch = -1;        // module channel (intercom: port) or box channel index
    int listen = 0;     // 0, or the listen input 1..8
    bool isBox() const { return slotOrBox >= 20; }
};

// Syntax only; false with a message.
bool parseChannelAddress(const QString& text, ChannelAddress& out, QString* error);
// Syntax and existence in the model (unit, module or box, channel, listen input of an intercom channel).
bool resolveChannelAddress(const SystemModel& model, const QString& text, ChannelAddress& out, QString* error);
// The address in the same notation.
QString channelAddressText(int unitId, int slotOrBox, int ch, int listen);

} // namespace cvm
