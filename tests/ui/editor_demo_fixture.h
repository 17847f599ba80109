#pragma once
// A console on the in-process simulated demo system, read and in steady polling, for the editor page
// tests. One per test suite: the full read takes a few seconds.

#include "app/console.h"
#include "monitor/polling_cycle.h"
#include "sim/demo_link.h"
#include "support/recording_ui_port.h"
#include "ui_test_env.h"

#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace cvm::test {

class DemoConsole {
public:
    explicit DemoConsole(uint8_t mode, const std::function<void(ConsoleConfig&)>& adjust = {})
    {
        uiApp();
        QString why;
        if (!demo.start(QString(), &why))
            return;
        ConsoleConfig cfg;
        cfg.iniMode = mode;
        cfg.opticalLog = false;
        cfg.port = &demo.port();
        cfg.fixedPorts = {QString::fromLatin1(sim::DemoLink::kPortName)};
        cfg.systemPorts = false;
        cfg.resourceFolder = QStringLiteral(CVM_SOURCE_DIR);
        cfg.logFolder = dir.filePath(QStringLiteral("logs"));
        cfg.dataFolder = dir.filePath(QStringLiteral("data"));
        if (adjust)
            adjust(cfg);
        console = std::make_unique<Console>(ui, cfg);
        QString message;
        console->loadTexts(&message);
        console->tick();
    }
    ~DemoConsole()
    {
        console.reset();
        demo.stop();
    }
    // Ticks (with the pauses the polling cycle asks for) until steady polling.
    bool steady(int ms = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (!console->steady() && t.elapsed() < ms) {
            console->tick();
            // Editing actions take the busy token; the polling cycle gives an unheld one back when idle.
            console->polling().busyGate().Application_Idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(console->timerInterval(), 50)));
        }
        return console->steady();
    }
    int unitIdx(int unitId) const
    {
        const SystemModel& m = console->model();
        for (int i = 0; i < int(m.vxbs.uNum()); ++i)
            if (m.vxbs.units[size_t(i)].id == unitId)
                return i;
        return -1;
    }
    const sim::SimUnit* simUnit(sim::SimTopology& snap, int unitId) { return snap.unitById(unitId); }

    QTemporaryDir dir;
    RecordingUiPort ui;
    sim::DemoLink demo;
    std::unique_ptr<Console> console;
};

} // namespace cvm::test
