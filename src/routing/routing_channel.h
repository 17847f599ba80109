#pragma once
// One routable channel of the model, module or box, with the fields the routing engines read and write:
// its own number (the talk source of an intercom channel), its listen inputs, its group byte and its
// link address. Built only for channels that exist, so the engines never index past the model's arrays.

#include "model/system_model.h"

#include <QString>
#include <cstdint>

namespace cvm {

struct RtChannel {
    VxbUnit* unit = nullptr;
    Module* mod = nullptr;
    CcsBox* box = nullptr;
    uint8_t slotOrBox = 255; // slot 0..10, or 20 + box ID
    int ch = -1;             // module channel (intercom: port), or the box's own channel index

    bool valid() const { return unit && (mod || box); }
    bool isBox() const { return box != nullptr; }
    // An intercom port of a module, or an intercom channel (2..) of a commentary or remote box.
    bool isIntercom() const;
    // A commentary-box intercom channel without a talk source (listen only).
    bool listenOnly() const;
    // The channel's own number (an input's number, an intercom talk source); nullptr for an output.
    int32_t* own(bool pending) const;
    // Listen input k (1..8) of an intercom channel; nullptr otherwise.
    int32_t* listen(int k, bool pending) const;
    // The group byte of an input; nullptr where the channel has none.
    uint8_t* group(bool pending) const;
    // The member encoding of the channel (box microphones + 200, box intercom channels - 2).
    uint8_t memberCh() const;
    // Slot and channel bytes of command 0x19 for this channel; false when it has no link address.
    bool linkAddress(uint8_t& slot, uint8_t& chByte) const;
    uint8_t boxType() const { return box ? box->type : 0; }
};

// The input channel (or intercom port / box channel) at (unit ID, slot or 20 + box ID, channel); an
// invalid reference when there is no such channel.
RtChannel findRtChannel(SystemModel& model, int unitId, int slotOrBox, int ch);
// The channel of a group member (decoding the member channel code).
RtChannel memberChannel(SystemModel& model, const GrpMem& m);

// Inputs of a module that carry routing sources and group numbers: class 1 all channels, class 3 the
// first half (MADI: the first NumOfMADI_Ch / 2), intercom modules their ports.
int moduleInputCount(const Module& m, bool fs96);
// A MADI channel that does not exist at 96 kHz (32..63 and 96..127).
bool madiChannelMissing(const Module& m, bool fs96, int ch);
// Input channels of a box in group and source order: audio inputs; commentary/remote microphone 0,
// microphone 1 with a revision, intercom channels 2...
int boxIntercomEnd(const CcsBox& b);
bool isBoxInputCh(const CcsBox& b, int ch);

} // namespace cvm
