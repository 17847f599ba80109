#pragma once
// The parameter engines of one cvmctl run, built from the console's parts, and the channel look-ups the
// parameter commands share.

#include "app/console.h"
#include "cli/cli_command.h"
#include "link/commands.h"
#include "model/system_model.h"
#include "monitor/status_reader.h"
#include "params/channel_address.h"
#include "params/intercom_params.h"
#include "params/mic_params.h"
#include "params/names.h"
#include "params/status_reader_adapter.h"
#include "params/unit_settings.h"

namespace cvm::cli {

class ParamSession {
public:
    // The console's own parameter engines; the adapter gives the commands the status reader's read-backs.
    explicit ParamSession(Console& c)
        : console(c), adapter(c.status()), intercom(c.intercomParams()), mic(c.micParams()), names(c.names()),
          settings(c.unitSettings())
    {
        // An output channel named on the command line is an explicit request for its source's head amp.
        mic.setMicRemote(true);
    }
    ParamSession(const ParamSession&) = delete;
    ParamSession& operator=(const ParamSession&) = delete;

    // The unit's list position, or -1 with a message.
    int unitIndex(const params::ChannelAddress& a, QTextStream& err) const
    {
        const int idx = params::listIdxOf(console.model(), a.unitId);
        if (idx < 0)
            err << "cvmctl: there is no unit " << a.unitId + 1 << " in the system\n";
        return idx;
    }

    Console& console;
    StatusReaderAdapter adapter;
    IntercomParams& intercom;
    MicParams& mic;
    Names& names;
    UnitSettings& settings;
};

// Names one channel in the model (and the console's name backup, as the editor does); empty when done,
// else why not.
QString nameChannel(Console& console, const params::ChannelAddress& a, const QString& text);

} // namespace cvm::cli
