#pragma once
// cvmctl as a user runs it: each run a fresh process, the per-user folders inside a folder of the test,
// optionally against a port (`--port PORT`, and `--mode control` for the changing commands).

#include "support/program_run.h"

#include <QTemporaryDir>

namespace cvm::test {

class CvmctlRig {
public:
    // The per-user folders go to a temporary folder of the rig's own.
    CvmctlRig() : env_(isolatedEnvironment(own_.path())), home_(own_.path()) {}
    // ... or below `home` (a test's folder that holds its files too).
    explicit CvmctlRig(const QString& home) : env_(isolatedEnvironment(home)), home_(home) {}

    // cvmctl ARGS as given.
    ProgramRun run(const QStringList& args) const
    {
        return runProgram(programPath("cvmctl"), args, env_, timeoutMs, serveEvents);
    }
    // cvmctl --port PORT ARGS (PORT: the rig's `port`).
    ProgramRun onPort(const QStringList& args) const { return run(QStringList{QStringLiteral("--port"), port} + args); }
    // cvmctl --port PORT --mode control ARGS.
    ProgramRun control(const QStringList& args) const
    {
        return onPort(QStringList{QStringLiteral("--mode"), QStringLiteral("control")} + args);
    }

    QString home() const { return home_; }
    QProcessEnvironment& environment() { return env_; }

    QString port;             // the system's port: a cvm-sim link, tcp://... or a device
    int timeoutMs = 120000;   // a run that takes longer is killed (exitCode -1)
    bool serveEvents = false; // keep this thread's event loop running during a run

private:
    QTemporaryDir own_;
    QProcessEnvironment env_;
    QString home_;
};

} // namespace cvm::test
