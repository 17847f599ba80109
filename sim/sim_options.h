#pragma once
// The command line of cvm-sim, parsed apart from main() so that it can be checked without a process.

#include "sim/pty_server.h"
#include "sim/tcp_server.h"

#include <QString>
#include <QStringList>

namespace sim {

struct SimOptions {
    QString topologyPath; // empty: the built-in demo system
    bool bootloader = false;
    PtyOptions pty;
    // --listen: served over TCP instead of a pseudo-terminal (the line options of `pty` apply).
    bool listen = false;
    TcpOptions tcp;
};

struct SimCommandLine {
    enum Outcome { Run, Help, Error };
    Outcome outcome = Error;
    SimOptions options;
    QString text; // the help text, or the error message
    int exitCode() const { return outcome == Run || outcome == Help ? 0 : 2; }
};

// `args` as QCoreApplication::arguments() gives them (the program name first).
SimCommandLine parseSimCommandLine(const QStringList& args);

} // namespace sim
