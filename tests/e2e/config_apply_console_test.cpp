// Applying a configuration file through the console itself: the demo system is read over a real
// pseudo-terminal and saved, changed through the console's engines, and the file's load in CONTROL mode
// gives the simulated units back exactly what they held. OFF-LINE, a loaded file (and a loaded backup)
// becomes the live model on the next polling step, and saving it again reproduces the file.

#include "app/config_targets.h"
#include "app/console.h"
#include "config_file/backups.h"
#include "config_file/config_files.h"
#include "config_file/csv_cells.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "params/intercom_params.h"
#include "params/mic_params.h"
#include "params/names.h"
#include "routing/routing_edits.h"
#include "support/console_rig.h"
#include "support/pty_rig.h"
#include "support/recording_ui_port.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace cvm::test {
namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Everything after the first line (the time stamp of the save).
QByteArray withoutStamp(const QByteArray& file)
{
    const qsizetype eol = file.indexOf("\r\n");
    return eol < 0 ? QByteArray() : file.mid(eol + 2);
}

// The status log as the window receives it.
bool logHas(const RecordingUiPort& ui, const QString& part)
{
    for (const LogLine& l : ui.statusTexts)
        if (l.text.contains(part))
            return true;
    return false;
}

// The demo system on a pseudo-terminal, a CONTROL-mode console on its slave, read until steady.
class ApplyOnLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(pty.start(&error)) << error.toStdString();
        rig = std::make_unique<ConsoleOnPort>(ui, pty.slaveName(), 2);
        ASSERT_TRUE(rig->start(&error)) << error.toStdString();
        console = &rig->console();
        ASSERT_TRUE(rig->tickUntilSteady());
    }
    void TearDown() override { rig.reset(); }

    QTemporaryDir dir;
    SimOnPty pty;
    sim::SimSystem& system = pty.system();
    RecordingUiPort ui;
    std::unique_ptr<ConsoleOnPort> rig;
    Console* console = nullptr;
};

TEST_F(ApplyOnLine, LoadingTheSavedFileGivesTheUnitsBackWhatTheyHeld)
{
    const QString file = dir.filePath(QStringLiteral("demo.csv"));
    ASSERT_EQ(console->configFiles().saveAs(file, 4), 1);
    const sim::SimTopology saved = system.snapshot();

    // Changes of five sections, made the way an operator makes them.
    SystemModel& m = console->model();
    VxbUnit* stage = m.unitById(0);
    ASSERT_NE(stage, nullptr);
    stage->nameT = QStringLiteral("Changed");
    bool chg = false;
    ASSERT_EQ(console->names().ExecuteChangeUnitName(1u << params::listIdxOf(m, 0), chg), 1);
    ASSERT_EQ(console->micParams().ContMicParamMod(8, 0, 0, 1), 1);         // phantom of A ch 2
    ASSERT_EQ(console->intercomParams().ExecuteChgMADI_Params(0, 7, 1), 1); // LEGACY of H
    bool out = false;
    ASSERT_EQ(console->intercomParams().ReverseGpi(0, 8, 3, out), 1); // direction of I ch 4
    stage->VxbMod(1)->rtnoT[7] = 50;                                  // B ch 8: number 50
    ASSERT_EQ(console->routingEdits().ExecuteWholeRoutings(false), 1);
    const sim::SimTopology changed = system.snapshot();
    ASSERT_EQ(changed.unitById(0)->name, QStringLiteral("Changed"));
    ASSERT_NE(changed.unitById(0)->slots[1].rtno[7], saved.unitById(0)->slots[1].rtno[7]);
    ASSERT_NE(changed.unitById(0)->slots[8].gpiOutput, saved.unitById(0)->slots[8].gpiOutput);

    // The editing actions' end marks the configuration changed; asked whether to save it first, the
    // operator says No. The keyword selection offers every section but the names; the file is applied.
    console->configFiles().set_changed = true;
    ui.answers.push_back(DialogResult::No);
    const int r = console->configFiles().OpenCsvFile(false, file, false);
    ASSERT_EQ(r, LoadResult::Loaded) << console->configFiles().loadErrorText(r).toStdString();
    EXPECT_EQ(console->configTargets().sections(), Section::All & ~Section::NRN);
    EXPECT_EQ(console->configFiles().filename, file);
    EXPECT_FALSE(console->configFiles().set_changed);

    // The units hold again exactly what they held when the file was saved.
    const sim::SimTopology after = system.snapshot();
    ASSERT_EQ(after.units.size(), saved.units.size());
    for (size_t i = 0; i < saved.units.size(); ++i) {
        const sim::SimUnit& a = after.units[i];
        const sim::SimUnit& s = saved.units[i];
        EXPECT_EQ(a.name, s.name) << "unit " << int(s.id);
        for (size_t k = 0; k < s.slots.size(); ++k)
            EXPECT_TRUE(a.slots[k] == s.slots[k]) << "unit " << int(s.id) << " slot " << k;
        ASSERT_EQ(a.boxes.size(), s.boxes.size());
        for (size_t b = 0; b < s.boxes.size(); ++b) {
            sim::SimBox held = s.boxes[b];
            // A remote box's microphone has no routing number the console reads, so none a file holds:
            // deleting the routings before the file's are sent clears it.
            if (held.type == sim::box::Remote)
                held.rtno[0] = held.rtno[1] = 0;
            EXPECT_TRUE(a.boxes[b] == held) << "unit " << int(s.id) << " box " << int(held.id);
        }
    }
    EXPECT_TRUE(after.system == saved.system);

    // And what the console read back saves to the same file.
    const QString again = dir.filePath(QStringLiteral("again.csv"));
    ASSERT_EQ(console->configFiles().saveAs(again, 4), 1);
    EXPECT_EQ(withoutStamp(readFile(again)), withoutStamp(readFile(file)));
}

TEST_F(ApplyOnLine, AFileWithAnErrorChangesNothingOnTheUnits)
{
    const QString file = dir.filePath(QStringLiteral("demo.csv"));
    ASSERT_EQ(console->configFiles().saveAs(file, 4), 1);
    const sim::SimTopology before = system.snapshot();

    // Another unit name in CFG, then a routing row naming unit 17 further down.
    QByteArray bytes = readFile(file);
    bytes.replace("\r\n,1,VXB-64,Stage\r\n", "\r\n,1,VXB-64,Other\r\n");
    const qsizetype art = bytes.indexOf("\r\nART\r\n");
    ASSERT_GE(art, 0);
    const qsizetype row = bytes.indexOf("\r\n,", art + 7);
    ASSERT_GE(row, 0);
    bytes.insert(row + 2, ",200,17,a,1\r\n");
    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const int r = console->configFiles().OpenCsvFile(false, bad, false);
    EXPECT_GE(r, 256) << "a row error with its line";
    EXPECT_TRUE(system.snapshot() == before) << "nothing was sent, not even the routings' deletion";
    EXPECT_NE(console->configFiles().filename, bad);
}

TEST_F(ApplyOnLine, NamesTakenFromRoutingNumbersLastThroughTheNextFullRead)
{
    SystemModel& model = console->model();
    // The first input channel with a number of its own.
    int unitId = -1, slot = -1, ch = -1;
    int32_t number = 0;
    for (const VxbUnit& u : model.vxbs.units)
        for (int s = 0; s < u.nos && number == 0; ++s)
            if (const Module* m = u.VxbMod(s); m && m->ioType() == IoClass::Input)
                for (int c = 0; c < m->chnum && c < int(m->rtno.size()) && number == 0; ++c)
                    if (m->rtno[size_t(c)] > 0) {
                        unitId = u.id, slot = s, ch = c;
                        number = m->rtno[size_t(c)];
                    }
    ASSERT_GT(number, 0) << "the demo system routes an input";
    model.rtlst.byNumber(number)->name = QStringLiteral("Lectern");
    console->configTargets().SetRtNoName2Channel();
    ASSERT_EQ(model.unitById(uint8_t(unitId))->VxbMod(slot)->name[ch], "Lectern");
    // The name step of a full read builds every channel name from the backup.
    ASSERT_EQ(console->names().RdUnitNameAndSetChNames(255), 1);
    EXPECT_EQ(model.unitById(uint8_t(unitId))->VxbMod(slot)->name[ch], "Lectern");
}

TEST_F(ApplyOnLine, RoutingAloneKeepsTheGpiNumbersOfTheUnits)
{
    const QString file = dir.filePath(QStringLiteral("demo.csv"));
    ASSERT_EQ(console->configFiles().saveAs(file, 4), 1);
    const sim::SimTopology before = system.snapshot();
    ASSERT_NE(before.unitById(0)->slots[8].rtno[0], 0) << "the demo's GPI module carries numbers";

    console->configTargets().setSections(Section::ART);
    const int r = console->configFiles().LoadCsvFile(file, false, LoadRequest{Section::ART});
    ASSERT_EQ(r, LoadResult::Loaded) << console->configFiles().loadErrorText(r).toStdString();
    const sim::SimTopology after = system.snapshot();
    for (const sim::SimUnit& u : before.units) {
        for (size_t s = 0; s < u.slots.size(); ++s) {
            if (u.slots[s].type == sim::mod::Gpi) {
                EXPECT_EQ(after.unitById(u.id)->slots[s].rtno, u.slots[s].rtno) << "unit " << int(u.id);
            }
        }
    }
    for (size_t i = 0; i < before.units.size(); ++i)
        for (size_t s = 0; s < before.units[i].slots.size(); ++s)
            EXPECT_EQ(after.units[i].slots[s].rtno, before.units[i].slots[s].rtno)
                << "unit " << int(before.units[i].id) << " slot " << s;
}

// OFF-LINE: the load fills the temporary model; the next polling step (state 10, for a backup 12) makes
// it the live one. The file comes from the on-line console; a second console without a port loads it.
// The step after the routings' deletion fails on the units (their execute command is refused once): the
// load stops, and the units get back the routing they had before it, not the file's and not none.
TEST_F(ApplyOnLine, ALoadFailingAfterTheDeleteEndsWithTheOldRoutingOnTheUnits)
{
    const QString file = dir.filePath(QStringLiteral("demo.csv"));
    ASSERT_EQ(console->configFiles().saveAs(file, 4), 1);
    VxbUnit* stage = console->model().unitById(0);
    ASSERT_NE(stage, nullptr);
    stage->VxbMod(1)->rtnoT[7] = 50; // B ch 8 joins number 50: the routing before the load
    ASSERT_EQ(console->routingEdits().ExecuteWholeRoutings(false), 1);
    const sim::SimTopology before = system.snapshot();
    ASSERT_EQ(before.unitById(0)->slots[1].rtno[7], 50);

    system.setAimedFault(sim::AimedFault{0x17, 0, false, 2}); // the load's own execute of the file's routing
    console->configFiles().set_changed = true;
    ui.answers.push_back(DialogResult::No); // not saved first
    const int r = console->configFiles().OpenCsvFile(false, file, false);
    EXPECT_EQ(r, LoadResult::ApplyFailed) << console->configFiles().loadErrorText(r).toStdString();
    EXPECT_TRUE(system.aimedFaultStruck());
    EXPECT_TRUE(logHas(ui, console->texts().text(MsgTable::CurrStsStrs, 72)));

    const sim::SimTopology after = system.snapshot();
    ASSERT_EQ(after.units.size(), before.units.size());
    for (size_t i = 0; i < before.units.size(); ++i) {
        const sim::SimUnit& a = after.units[i];
        const sim::SimUnit& b = before.units[i];
        for (size_t k = 0; k < b.slots.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "unit " << int(b.id) << " slot " << k);
            EXPECT_EQ(a.slots[k].rtno, b.slots[k].rtno);
            EXPECT_EQ(a.slots[k].groups, b.slots[k].groups);
            EXPECT_EQ(a.slots[k].intcmRtno, b.slots[k].intcmRtno);
        }
        ASSERT_EQ(a.boxes.size(), b.boxes.size());
        for (size_t x = 0; x < b.boxes.size(); ++x) {
            if (b.boxes[x].type == sim::box::Remote)
                continue; // its microphone's number is not one the console reads (see above)
            EXPECT_EQ(a.boxes[x].rtno, b.boxes[x].rtno) << "unit " << int(b.id) << " box " << int(b.boxes[x].id);
        }
    }
}

TEST_F(ApplyOnLine, OffLineTheNextPollingStepTakesTheLoadedFileOver)
{
    const QString file = dir.filePath(QStringLiteral("demo.csv"));
    ASSERT_EQ(console->configFiles().saveAs(file, 4), 1);
    const sim::SimTopology live = system.snapshot();

    RecordingUiPort offUi;
    ConsoleOnPort offRig(offUi, QString(), 0);
    ASSERT_TRUE(offRig.start());
    Console& off = offRig.console();
    off.tick(); // the first tick enters OFF-LINE
    ASSERT_TRUE(off.state().offLine());
    ASSERT_EQ(off.model().vxbs.uNum(), 0);

    ASSERT_EQ(off.configFiles().OpenCsvFile(false, file, false), LoadResult::Loaded);
    EXPECT_EQ(off.state().sysSts, PollState::TakeOverFile);
    EXPECT_EQ(off.model().vxbs.uNum(), 0) << "the live model changes only on the polling step";
    off.tick();
    EXPECT_EQ(off.state().sysSts, PollState::Searching);
    ASSERT_EQ(off.model().vxbs.uNum(), live.units.size());
    for (const sim::SimUnit& u : live.units) {
        const VxbUnit* v = off.model().unitById(u.id);
        ASSERT_NE(v, nullptr) << int(u.id);
        EXPECT_EQ(v->name, u.name);
        for (int s = 0; s < u.slotCount(); ++s) {
            const Module* mod = v->VxbMod(s);
            EXPECT_EQ(mod ? mod->type : 0, u.slots[size_t(s)].type) << "unit " << int(u.id) << " slot " << s;
        }
        EXPECT_EQ(v->bNum(), u.boxes.size()) << int(u.id);
    }
    EXPECT_EQ(off.model().rtlst.byNumber(1)->Src(), ChAddr(0, 0, 0)) << "the routing list is rebuilt";
    EXPECT_EQ(off.configFiles().filename, file);
    EXPECT_TRUE(logHas(offUi, QStringLiteral("[ ") + file + QStringLiteral(" ]")));

    // Saved again OFF-LINE, the file is the same.
    const QString again = offRig.filePath(QStringLiteral("again.csv"));
    ASSERT_EQ(off.configFiles().saveAs(again, 4), 1);
    EXPECT_EQ(withoutStamp(readFile(again)), withoutStamp(readFile(file)));

    // A backup: the state it replaces is backed up first into the injected data folder, and the loaded
    // backup never stays the current file.
    const QString backup = offRig.filePath(QStringLiteral("data/csv/backup200101_120000.csv"));
    ASSERT_TRUE(QDir().mkpath(offRig.filePath(QStringLiteral("data/csv"))));
    ASSERT_TRUE(QFile::copy(file, backup));
    ASSERT_EQ(off.configFiles().OpenCsvFile(false, backup, true), LoadResult::Loaded);
    EXPECT_EQ(off.state().sysSts, PollState::TakeOverBackup);
    off.tick();
    EXPECT_EQ(off.state().sysSts, PollState::Searching);
    EXPECT_TRUE(off.configFiles().filename.isEmpty());
    EXPECT_FALSE(off.configFiles().set_changed);
    EXPECT_EQ(off.model().vxbs.uNum(), live.units.size());
    EXPECT_TRUE(logHas(offUi, QStringLiteral("[ backup200101_120000.csv ]")));
    const QStringList backups = off.backups().list();
    ASSERT_EQ(backups.size(), 2) << backups.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(backups[0].startsWith(offRig.filePath(QStringLiteral("data/csv/backup"))));
}

} // namespace
} // namespace cvm::test
