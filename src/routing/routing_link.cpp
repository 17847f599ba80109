/*
 * Forwards the routing commands to the command layer and hands its result codes back unchanged.
 * The number read does more: OFF-LINE it is answered from the model, and either way the answer
 * lands in one shared buffer. The next read replaces that buffer, so a caller decodes one answer
 * before asking for another.
 */
#include "routing/routing_link.h"

#include "link/commands.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "monitor/status_offline.h"

namespace cvm {

RoutingLink::RoutingLink(Commands& commands, SystemModel& model, ConsoleState& state)
    : cmd_(commands), model_(model), state_(state)
{
}

int RoutingLink::rdRoutingNo(uint8_t unitId, uint8_t slot, uint8_t sub)
{
    // The model stands in for the unit here, so the unit ID must exist in it; an unknown one fails
    // before the buffer is touched.
    if (state_.offLine()) {
        const VxbUnit* u = model_.unitById(unitId);
        if (!u)
            return kRespMalformed;
        return cmdRdRoutingNoOFL(*u, slot, sub, rcv_);
    }
    const int r = sub == 255 ? cmd_.cmdRdRoutingNo(unitId, slot) : cmd_.cmdRdRoutingNo(unitId, slot, sub);
    // After a failed command the buffer still holds an earlier answer, so the result has to be
    // tested before response() is used.
    if (r == 1)
        rcv_ = cmd_.response();
    return r;
}

int RoutingLink::presetLrn(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint16_t number, uint16_t oldNumber)
{
    return cmd_.cmdPresetLrn(unit, slot, ch, option, number, oldNumber);
}

int RoutingLink::setRtGrp(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t group, uint8_t oldGroup)
{
    return cmd_.cmdSetRtGrp(unit, slot, ch, option, group, oldGroup);
}

int RoutingLink::setGrpOnly(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t group, uint8_t oldGroup)
{
    return cmd_.cmdSetGrpOnly(unit, slot, ch, option, group, oldGroup);
}

int RoutingLink::presetGpiNo(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t number, uint8_t oldNumber)
{
    return cmd_.cmdPresetGPI_No(unit, slot, ch, option, number, oldNumber);
}

int RoutingLink::executeRoutings()
{
    return cmd_.cmdExecuteRoutings();
}

int RoutingLink::delAllRoutings(uint8_t option)
{
    return cmd_.cmdDelAllRoutings(option);
}

int RoutingLink::set1stRtNoByGrpRtng(uint8_t firstNumberMinusOne, uint16_t unitBitmap)
{
    return cmd_.cmdSet1stRtNoByGrpRtng(firstNumberMinusOne, unitBitmap);
}

} // namespace cvm
