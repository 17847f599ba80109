#pragma once
// The error reporter's hooks that come from the link, the model and the shared polling state. The console
// adds the clip-channel option (device tree and level meter).

#include "monitor/error_reporter.h"

namespace cvm {

class Commands;
struct ConsoleState;
class LinkEngine;
class SystemModel;

ErrorReporterHooks errorReporterLinkHooks(Commands& commands, LinkEngine& engine, const SystemModel& model);
// The same plus the protocol variant `fV` and the `errorDialogBlocks` flag from the polling state.
ErrorReporterHooks errorReporterHooks(Commands& commands, LinkEngine& engine, const SystemModel& model,
                                      ConsoleState& state);

} // namespace cvm
