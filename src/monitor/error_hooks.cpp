#include "monitor/error_hooks.h"

#include "link/commands.h"
#include "link/commands_builders.h"
#include "link/link_engine.h"
#include "link/responses.h"
#include "link/responses_common.h"
#include "model/system_model.h"
#include "monitor/console_state.h"

#include <algorithm>

namespace cvm {

ErrorReporterHooks errorReporterLinkHooks(Commands& commands, LinkEngine& engine, const SystemModel& model)
{
    ErrorReporterHooks h;
    // Sent through the engine rather than cmdRdErrSts, which drops a short answer as Malformed: an entry
    // the unit sent short has left its queue, so it is handed on with the bytes it has
    // (the reporter shows the missing ones as "?") instead of vanishing.
    h.readErrSts = [&engine](QByteArray& entry, int& remaining) {
        entry.clear();
        remaining = 0;
        Frame frame = buildRdErrSts();
        const int res = engine.HandleSendCommand(frame, Commands::kRetries);
        if (res != 1)
            return res;
        const ResponseBuffer& resp = engine.rcvCmd();
        ErrorStatus status;
        const int rc = decodeErrorStatus(resp, status);
        remaining = status.pending;
        if (rc == kRespOk) {
            for (uint8_t b : status.entry())
                entry.append(static_cast<char>(b));
            return 1;
        }
        if (rc == kRespMismatch)
            return rc;
        // Byte 2 the pending count, byte 3 the code, then the detail bytes, up to the checksum at DBC + 2.
        const size_t end = std::min<size_t>(size_t(resp[0]) + 2, resp.size());
        for (size_t i = 3; i < end && entry.size() < 5; ++i)
            entry.append(static_cast<char>(resp[i]));
        return 1;
    };
    h.sendErrorControl = [&commands](ProtocolVariant variant, quint8 unit, quint8 slotOrBox) {
        return variant == ProtocolVariant::Legacy ? commands.cmdErrorControl()
                                                  : commands.cmdErrorControl(variant, unit, slotOrBox);
    };
    // A unit that is not in the list counts as old firmware.
    h.firmwareOf = [&model](int uid) { return static_cast<int>(model.FirmwareVersion(255, uid)); };
    h.isMrx = [&model] { return model.isMrx72System(); };
    h.abortHangingTransaction = [&engine] { engine.releaseTransaction(); };
    return h;
}

ErrorReporterHooks errorReporterHooks(Commands& commands, LinkEngine& engine, const SystemModel& model,
                                      ConsoleState& state)
{
    ErrorReporterHooks h = errorReporterLinkHooks(commands, engine, model);
    h.protocolVariant = [&state] { return state.fV; };
    h.setErrorDialogBlocks = [&state](bool on) { state.errorDialogBlocks = on; };
    return h;
}

} // namespace cvm
