#pragma once
// The update against the simulated system on a real pseudo-terminal: the transaction engine on a POSIX
// serial port, the polling cycle (with steps that only succeed) for the hand-off, and the update object
// fed by the engine's text hand-over from the port thread. Times are shortened: the window ticks every
// 100 ms and the simulated units report faster, so that a whole update takes seconds.

#include "base/clock.h"
#include "base/message_tables.h"
#include "firmware/firmware_update.h"
#include "link/link_engine.h"
#include "link/posix_serial_port.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "monitor/mode_system.h"
#include "monitor/polling_cycle.h"
#include "monitor/polling_steps.h"
#include "sim/sim_system.h"
#include "support/pty_rig.h"
#include "support/recording_ui_port.h"
#include "support/s_records.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace cvm::e2e {

// A system of VXB-64 units with these IDs, the first one connected.
inline sim::SimTopology unitsTopology(std::initializer_list<uint8_t> ids)
{
    sim::SimTopology t;
    for (uint8_t id : ids) {
        sim::SimUnit u;
        u.id = id;
        u.name = QStringLiteral("Unit %1").arg(id + 1);
        t.units.push_back(u);
    }
    t.system.connectedUnit = *ids.begin();
    sim::normaliseTopology(t);
    return t;
}

class SteadySteps final : public PollingSteps {
public:
    int portCheck() override { return 1; }
    bool portOpen() const override { return true; }
    int readStatusFlags(uint8_t& f) override { return f = 0, 1; }
    int readErrorEntry(std::vector<uint8_t>&) override { return -10; }
    void reportErrorEntry(const std::vector<uint8_t>&) override {}
    int fullRead(uint8_t& f) override { return f = 0, 1; }
    int levelMeters() override { return 1; }
    int boxSwitches() override { return 1; }
    int selectedParams() override { return 1; }
    int optics(bool) override { return 1; }
    int systemStatus(uint8_t& f) override { return f = 0, 1; }
    int readErrorDetails(int& e, bool& r) override { return e = 255, r = false, 1; }
    int readPresence(uint16_t& p) override { return p = 0, 1; }
    void forgetPort() override { ++forgotten; }
    int forgotten = 0;
};

// Counts what reaches the link, so a test can tell that nothing was sent.
class CountingLink final : public FirmwareLink {
public:
    explicit CountingLink(FirmwareLink& inner) : inner_(inner) {}
    int sendText(const QString& t, QString& e) override
    {
        texts << t;
        return inner_.sendText(t, e);
    }
    int writeBlock(const uint8_t* d, size_t n, QString& e) override
    {
        bytes += qsizetype(n);
        return inner_.writeBlock(d, n, e);
    }
    void releaseTransaction() override { inner_.releaseTransaction(); }
    QStringList texts;
    qsizetype bytes = 0;

private:
    FirmwareLink& inner_;
};

class FirmwareRig {
public:
    explicit FirmwareRig(sim::SimTopology topology) : pty_(std::move(topology)), system(pty_.system())
    {
        system.setUpdateTiming({150, 100, 200, 100});
        for (int i = 0; i <= 22; ++i)
            texts.set(MsgTable::FirmwareUpdateTexts, i, QStringLiteral("FU%1").arg(i));
        texts.set(MsgTable::CurrStsStrs, 50, QStringLiteral("VXB firmware update finished"));
        state.mode = 1;
        state.sysSts = PollState::Steady;
        state.online4the1stTime = false;
        model.vxbs.Clear();
        for (const auto& u : system.snapshot().units)
            model.vxbs.Add(u.type, u.id);
        model.RebuildIdxOfUid();
        model.sysParams.PcConnectedUnit = system.snapshot().system.connectedUnit;
    }
    ~FirmwareRig()
    {
        update.reset();
        engine.reset(); // detaches from the port first
        port.close();
        stopServer();
    }
    void stopServer() { pty_.stop(); }

    bool start(QString* error)
    {
        if (!pty_.start(error))
            return false;
        const PortResult r = port.open(pty_.slaveName());
        if (!r.ok()) {
            *error = r.text;
            return false;
        }
        LinkContext ctx;
        ctx.unitCount = [this] { return int(model.vxbs.uNum()); };
        ctx.mrxMajor = [] { return uint8_t(0); };
        ctx.pollingState = [this] { return mirror.load(); };
        ctx.portConnected = [] { return true; };
        ctx.firmwareText = [this](const QString& s) { inbox.post(s); };
        engine = std::make_unique<LinkEngine>(port, ui, SystemClock::instance(), texts, ctx);
        engineLink = std::make_unique<EngineFirmwareLink>(*engine);
        link = std::make_unique<CountingLink>(*engineLink);
        polling = std::make_unique<PollingCycle>(state, ui, texts, steps, modeSystem);
        FirmwareEnvironment env;
        env.restartPollingTimer = [this] { polling->restartTimer(); };
        env.pollingStateChanged = [this](int s) { mirror.store(s); };
        FirmwareConfig cfg;
        cfg.tickMs = 100;
        cfg.sendIntervalMs = 5;
        cfg.pointStallTicks = 30;
        cfg.stallTicks = 30; // 3 s: a loaded test machine must not look like a stalled unit
        cfg.answerTimeoutTicks = 50;
        update = std::make_unique<FirmwareUpdate>(state, model, *link, ui, texts, SystemClock::instance(), inbox,
                                                  observer, env, cfg);
        return true;
    }

    // Drives the polling cycle (every 100 ms while its timer runs) and the update window until the
    // window closes or `limitMs` passed; finishes the update with Start when it is done. `during` runs
    // before every window tick.
    void run(int limitMs, const std::function<void()>& during = {})
    {
        QElapsedTimer t;
        t.start();
        qint64 nextPoll = 0, nextTick = 0;
        while (t.elapsed() < limitMs && update->isOpen()) {
            const qint64 now = t.elapsed();
            if (polling->timerEnabled() && now >= nextPoll) {
                polling->tick();
                mirror.store(int(state.sysSts));
                nextPoll = now + 100;
            }
            if (now >= nextTick) {
                if (during)
                    during();
                update->tick();
                if (update->fudSts() == 11)
                    update->pressStart();
                nextTick = now + std::max(update->interval(), 1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The polling cycle's next tick takes the port back.
        polling->tick();
        mirror.store(int(state.sysSts));
    }

    QString writeSRecords(const QString& name, int records) { return writeFile(name, test::sRecordImage(records)); }
    QString writeFile(const QString& name, const QByteArray& data)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
        return path;
    }

private:
    test::SimOnPty pty_;

public:
    sim::SimSystem& system;
    QTemporaryDir dir;
    ConsoleState state;
    SystemModel model;
    test::RecordingUiPort ui;
    MessageTables texts;
    FirmwareTextInbox inbox;
    FirmwareObserver observer;
    SteadySteps steps;
    ModeSystem modeSystem;
    std::atomic<int> mirror{3};
    PosixSerialPort port;
    std::unique_ptr<LinkEngine> engine;
    std::unique_ptr<EngineFirmwareLink> engineLink;
    std::unique_ptr<CountingLink> link;
    std::unique_ptr<PollingCycle> polling;
    std::unique_ptr<FirmwareUpdate> update;
};

} // namespace cvm::e2e
