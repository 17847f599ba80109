#pragma once
// The commands the routing engines send, behind a header of their own: link/commands.h cannot share a
// translation unit with model/const_data.h (both declare the unit, slot and channel limits), and every
// routing engine needs the type tables. OFF-LINE the routing-number read is answered from the model in
// the on-line layout, so the readers decode one kind of answer.

#include "link/frame.h"

#include <cstdint>

namespace cvm {

class Commands;
class SystemModel;
struct ConsoleState;

class RoutingLink {
public:
    RoutingLink(Commands& commands, SystemModel& model, ConsoleState& state);

    // Command 0x2D (two data bytes when `sub` is 255); OFF-LINE the emulated answer. The answer is in
    // response() after a result of 1.
    int rdRoutingNo(uint8_t unitId, uint8_t slot, uint8_t sub);
    const ResponseBuffer& response() const { return rcv_; }

    int presetLrn(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint16_t number, uint16_t oldNumber);
    int setRtGrp(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t group, uint8_t oldGroup);
    int setGrpOnly(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t group, uint8_t oldGroup);
    int presetGpiNo(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t number, uint8_t oldNumber);
    int executeRoutings();
    int delAllRoutings(uint8_t option);
    int set1stRtNoByGrpRtng(uint8_t firstNumberMinusOne, uint16_t unitBitmap);

private:
    Commands& cmd_;
    SystemModel& model_;
    ConsoleState& state_;
    ResponseBuffer rcv_{};
};

// A routing number as the 16-bit field of command 0x19: number - 1, "none" (0) as 0xFFFF.
inline uint16_t wireRtNo(int32_t n)
{
    return n <= 0 ? uint16_t(0xFFFF) : static_cast<uint16_t>(n - 1);
}
// A GPI number as the byte of command 0x18: number - 1, "none" (0) as 0xFF.
inline uint8_t wireGpiNo(int32_t n)
{
    return n <= 0 ? uint8_t(0xFF) : static_cast<uint8_t>((n - 1) & 0xFF);
}

} // namespace cvm
