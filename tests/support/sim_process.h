#pragma once
// cvm-sim as a program of its own: on a pseudo-terminal behind a link in a temporary folder (`--link`), or
// on a loopback TCP port (`--listen`). The rig waits until the simulator says it is ready and ends it when
// it goes. Used by tests and benchmarks, so it needs nothing of GoogleTest.

#include "support/program_run.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace cvm::test {

class SimProcess {
public:
    SimProcess() : link_(dir_.filePath(QStringLiteral("corvane"))) {}
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // cvm-sim ARGS --link LINK (ARGS: --demo, --topology FILE, --faults ..., --pace, ...). False, with what
    // the simulator printed in `error`, when it did not get ready. Can be started again after stop(); the
    // link stays the same.
    bool start(const QStringList& args, QString* error = nullptr)
    {
        port_ = link_;
        return launch(args + QStringList{QStringLiteral("--link"), link_}, QRegularExpression(), error);
    }
    // cvm-sim ARGS --listen 127.0.0.1:0: port() is then "tcp://127.0.0.1:N".
    bool listen(const QStringList& args, QString* error = nullptr)
    {
        static const QRegularExpression where(QStringLiteral("listen 127\\.0\\.0\\.1:(\\d+)\\n"));
        return launch(args + QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")}, where, error);
    }
    void stop()
    {
        if (p_.state() == QProcess::NotRunning)
            return;
        p_.terminate();
        if (!p_.waitForFinished(5000)) {
            p_.kill();
            p_.waitForFinished();
        }
    }

    // What a console or cvmctl is given as its port.
    QString port() const { return port_; }
    // A folder of the rig's own (beside the link), for logs and files of the run.
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    void setEnvironment(const QProcessEnvironment& env) { p_.setProcessEnvironment(env); }
    QProcess& process() { return p_; }

private:
    bool launch(const QStringList& args, const QRegularExpression& address, QString* error)
    {
        stop();
        p_.start(programPath("cvm-sim"), args);
        QByteArray seen;
        QElapsedTimer t;
        t.start();
        if (p_.waitForStarted(10000)) {
            while (t.elapsed() < 15000 && p_.state() == QProcess::Running) {
                p_.waitForReadyRead(50);
                seen += p_.readAllStandardOutput();
                if (!seen.contains("ready"))
                    continue;
                if (!address.isValid() || address.pattern().isEmpty())
                    return true;
                const QRegularExpressionMatch m = address.match(QString::fromLatin1(seen));
                if (m.hasMatch()) {
                    port_ = QStringLiteral("tcp://127.0.0.1:") + m.captured(1);
                    return true;
                }
            }
        }
        seen += p_.readAllStandardError();
        if (error)
            *error = QStringLiteral("cvm-sim did not get ready: ") + QString::fromLocal8Bit(seen);
        stop();
        return false;
    }

    QTemporaryDir dir_;
    QString link_, port_;
    QProcess p_;
};

} // namespace cvm::test
