#include "monitor/polling_busy.h"

#include "monitor/console_state.h"

namespace cvm {

bool BusyGate::CheckAndGetBusy(bool take)
{
    if ((s_.mode != 0 && s_.sysSts != 3) || s_.mainBusy2)
        return true;
    if (take) {
        s_.mainBusy2 = true;
        held_ = true;
    }
    return false;
}

void BusyGate::releaseBusy()
{
    held_ = false;
    s_.mainBusy2 = false;
}

void BusyGate::Application_Idle()
{
    if (!held_)
        s_.mainBusy2 = false;
}

} // namespace cvm
