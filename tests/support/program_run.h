#pragma once
// Runs one of our programs as a user does (cvmctl, cvm-sim --help, ...) and collects what it said. Used by
// tests and benchmarks alike, so it needs nothing of GoogleTest.

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace cvm::test {

// A program of this build tree (cvmctl, cvm-sim, cvm-console).
inline QString programPath(const char* name)
{
    return QStringLiteral(CVM_BINARY_DIR "/") + QString::fromLatin1(name);
}

struct ProgramRun {
    int exitCode = -1; // -1: it crashed, did not start or did not end in time
    bool timedOut = false;
    QByteArray out, err;
};

// The environment with the per-user folders (settings, data, automatic backups) inside `home`, so that a
// test never reads or writes the user's own.
inline QProcessEnvironment isolatedEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    return env;
}

// Runs `program` to its end (killed after `timeoutMs`). With `serveEvents` this thread's event loop keeps
// running meanwhile, for servers of the test that live on it (it needs a QCoreApplication).
inline ProgramRun runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                             int timeoutMs, bool serveEvents = false)
{
    QProcess p;
    p.setProcessEnvironment(env);
    ProgramRun r;
    p.start(program, args);
    bool ended = false;
    if (serveEvents && QCoreApplication::instance()) {
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (p.state() != QProcess::NotRunning)
            loop.exec();
        ended = p.state() == QProcess::NotRunning;
    } else {
        ended = p.waitForFinished(timeoutMs);
    }
    if (!ended) {
        p.kill();
        p.waitForFinished();
        r.timedOut = true;
        r.err = "timed out";
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit && p.error() != QProcess::FailedToStart ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace cvm::test
