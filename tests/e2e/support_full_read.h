#pragma once
// End-to-end rigs for the full read: the console core (engine, catalogue, status reader) against the
// simulated system, over a real pseudo-terminal or the in-memory port pair, and a check of the model
// the read produced against the topology the simulator was built from.

#include "base/change_feed.h"
#include "base/clock.h"
#include "base/message_tables.h"
#include "link/commands.h"
#include "link/link_engine.h"
#include "link/memory_port_pair.h"
#include "link/posix_serial_port.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "monitor/status_reader.h"
#include "sim/in_process.h"
#include "sim/sim_system.h"
#include "support/pty_rig.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <QFile>
#include <memory>

namespace cvm::e2e {

inline QString topologyPath(const char* name)
{
    return QStringLiteral(CVM_SOURCE_DIR "/sim/topologies/") + QString::fromLatin1(name);
}

// The core of a console that reads the system: what the polling cycle gives the status reader.
class ConsoleCore {
public:
    explicit ConsoleCore(SerialPort& port)
    {
        texts.set(MsgTable::CurrStsStrs, 6, QStringLiteral("Channel parameters read"));
        texts.set(MsgTable::CurrStsStrs, 59, QStringLiteral("Ready"));
        state.mode = 1;
        LinkContext ctx;
        ctx.unitCount = [this] { return int(unitCount.load()); };
        ctx.mrxMajor = [this] { return mrxMajor.load(); };
        ctx.pollingState = [] { return 2; };
        ctx.portConnected = [] { return true; };
        engine = std::make_unique<LinkEngine>(port, ui, SystemClock::instance(), texts, ctx);
        commands = std::make_unique<Commands>(*engine);
        reader = std::make_unique<StatusReader>(model, state, *commands, ui, texts, feed);
    }
    int readWholeSystem()
    {
        uint8_t flags = 0;
        const int rc = reader->ReadWholeSystem(flags);
        unitCount = model.vxbs.uNum();
        mrxMajor = model.mrx.SverMaj;
        return rc;
    }

    SystemModel model;
    ConsoleState state;
    test::RecordingUiPort ui;
    MessageTables texts;
    ChangeFeed feed;
    std::atomic<int> unitCount{3};
    std::atomic<uint8_t> mrxMajor{0};
    std::unique_ptr<LinkEngine> engine;
    std::unique_ptr<Commands> commands;
    std::unique_ptr<StatusReader> reader;
};

// The simulated system on a pseudo-terminal, the console core on a POSIX serial port opened on its slave.
class PtyRig {
public:
    explicit PtyRig(sim::SimTopology topology) : pty_(std::move(topology)) {}
    ~PtyRig()
    {
        core.reset(); // detaches the engine from the port first
        port_.close();
        pty_.stop();
    }
    bool start(QString* error)
    {
        if (!pty_.start(error))
            return false;
        const PortResult r = port_.open(pty_.slaveName());
        if (!r.ok()) {
            *error = r.text;
            return false;
        }
        core = std::make_unique<ConsoleCore>(port_);
        return true;
    }
    sim::SimSystem& system() { return pty_.system(); }
    std::unique_ptr<ConsoleCore> core;

private:
    test::SimOnPty pty_;
    PosixSerialPort port_;
};

// The simulated system behind the in-memory port pair (no pseudo-terminal needed for the point).
class MemoryRig {
public:
    explicit MemoryRig(sim::SimTopology topology)
        : sim_(pair_.deviceSide(), std::make_unique<sim::SimSystem>(std::move(topology)))
    {
    }
    ~MemoryRig()
    {
        core.reset();
        sim_.stop();
    }
    bool start(QString* error)
    {
        if (!sim_.start(error))
            return false;
        const PortResult r = pair_.consoleSide().open(QStringLiteral("MEM"));
        if (!r.ok()) {
            *error = r.text;
            return false;
        }
        core = std::make_unique<ConsoleCore>(pair_.consoleSide());
        return true;
    }
    std::unique_ptr<ConsoleCore> core;

private:
    MemoryPortPair pair_;
    sim::InProcessSystem sim_;
};

// The model a full read built, compared with what the simulated units hold.
void expectModelMatchesTopology(const SystemModel& model, const sim::SimTopology& topo);

} // namespace cvm::e2e
