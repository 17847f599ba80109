/*
 * Grants and clears the edit token kept in the shared console state; held_ tells a token taken
 * through the gate from one set directly.
 */
#include "monitor/polling_busy.h"

#include "monitor/console_state.h"

namespace cvm {

bool BusyGate::CheckAndGetBusy(bool take)
{
    if ((s_.mode != 0 && s_.sysSts != PollState::Steady) || s_.editToken)
        return true;
    if (take) {
        s_.editToken = true;
        held_ = true;
    }
    return false;
}

void BusyGate::releaseBusy()
{
    held_ = false;
    s_.editToken = false;
}

void BusyGate::Application_Idle()
{
    if (!held_)
        s_.editToken = false;
}

} // namespace cvm
