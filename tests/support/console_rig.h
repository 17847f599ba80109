#pragma once
// A real Console on a port (a simulator's pseudo-terminal or link, tcp://...), with its logs, data and
// automatic backups in a temporary folder and the message texts of this build tree; and the loop that
// ticks it as the desktop's timer does. Used by tests and benchmarks, so it needs nothing of GoogleTest.

#include "app/console.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <thread>

namespace cvm::test {

// What the rig starts a console with: only `port` searched (none: no port at all), no optical log, files in
// `folder`.
inline ConsoleConfig rigConsoleConfig(const QString& port, uint8_t mode, const QString& folder)
{
    ConsoleConfig cfg;
    if (!port.isEmpty())
        cfg.extraPorts = {port};
    cfg.systemPorts = false;
    cfg.opticalLog = false;
    cfg.iniMode = mode;
    cfg.resourceFolder = QStringLiteral(CVM_BINARY_DIR);
    cfg.logFolder = folder + QStringLiteral("/logs");
    cfg.dataFolder = folder + QStringLiteral("/data");
    return cfg;
}

class ConsoleOnPort {
public:
    // mode: 0 OFF-LINE, 1 MONITOR, 2 CONTROL. Change config() before start() for anything else.
    ConsoleOnPort(UiPort& ui, const QString& port, uint8_t mode = 1)
        : ui_(ui), config_(rigConsoleConfig(port, mode, dir_.path()))
    {
    }
    ~ConsoleOnPort() { console_.reset(); }

    ConsoleConfig& config() { return config_; }
    // Makes the console and loads its texts; false with the message.
    bool start(QString* error = nullptr)
    {
        console_ = std::make_unique<Console>(ui_, config_);
        return console_->loadTexts(error) == 1;
    }
    Console& console() { return *console_; }
    Console* operator->() { return console_.get(); }
    QString folder() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // Ticks (pausing as the polling state asks, at most `maxPauseMs`) until `done` or `limitMs` passed;
    // whether `done` came true.
    bool tickUntil(const std::function<bool()>& done, int limitMs, int maxPauseMs = 50)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() >= limitMs)
                return false;
            console_->tick();
            if (afterTick)
                afterTick(*console_);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(console_->timerInterval(), maxPauseMs)));
        }
        return true;
    }
    // Until steady polling of the system (the whole system read).
    bool tickUntilSteady(int limitMs = 60000, int maxPauseMs = 50)
    {
        return tickUntil([this] { return console_->steady(); }, limitMs, maxPauseMs);
    }

    // Called after every tick of the loops above (what the desktop's event loop does between its timer's
    // ticks, for instance).
    std::function<void(Console&)> afterTick;

private:
    UiPort& ui_;
    QTemporaryDir dir_;
    ConsoleConfig config_;
    std::unique_ptr<Console> console_;
};

} // namespace cvm::test
