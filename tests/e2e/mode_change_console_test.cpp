// What a change of mode does to the model, with the console on-line against the simulated system over a
// real pseudo-terminal: group members without a routing number are reported on entering CONTROL and at
// the end of a full read in CONTROL; going OFF-LINE drops every pending value that was not sent.

#include "app/console.h"
#include "model/system_model.h"
#include "monitor/polling_cycle.h"
#include "sim/topology.h"
#include "support/console_rig.h"
#include "support/pty_rig.h"
#include "support/recording_ui_port.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace cvm::test {
namespace {

// The small system, with the first two microphones in group 1 and the first of them without a number.
sim::SimTopology groupWithoutNumber(const QTemporaryDir& dir)
{
    QFile small(QStringLiteral(CVM_SOURCE_DIR "/sim/topologies/small.json"));
    if (!small.open(QIODevice::ReadOnly))
        return {};
    QByteArray json = small.readAll();
    json.replace(R"("routing": [1, 2, 3, 4],
          "groups": [0, 0, 0, 0],)",
                 R"("routing": [0, 2, 3, 4],
          "groups": [1, 1, 0, 0],)");
    const QString path = dir.filePath("groups.json");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(json);
    f.close();
    QString error;
    return sim::loadTopologyJson(path, &error).value_or(sim::SimTopology{});
}

class ModeChangeOnLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sim::SimTopology topology = groupWithoutNumber(dir);
        ASSERT_EQ(topology.units.size(), 1u) << "the topology text changed";
        pty = std::make_unique<SimOnPty>(std::move(topology));
        QString error;
        ASSERT_TRUE(pty->start(&error)) << error.toStdString();
        rig = std::make_unique<ConsoleOnPort>(ui, pty->slaveName());
        ASSERT_TRUE(rig->start(&error)) << error.toStdString();
        console = &rig->console();
    }
    void TearDown() override
    {
        rig.reset();
        pty.reset();
    }
    void tickUntilSteady() { ASSERT_TRUE(rig->tickUntilSteady()); }
    int membersWithoutNumberQuestions() const
    {
        const QString head = console->texts().text(MsgTable::WarMsgs, 15);
        int n = 0;
        for (const WarningCall& w : ui.warnings)
            n += w.message.startsWith(head) ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    RecordingUiPort ui;
    std::unique_ptr<SimOnPty> pty;
    std::unique_ptr<ConsoleOnPort> rig;
    Console* console = nullptr;
};

TEST_F(ModeChangeOnLine, GroupMembersWithoutNumberAreReportedInControlMode)
{
    tickUntilSteady();
    EXPECT_EQ(membersWithoutNumberQuestions(), 0) << "MONITOR mode does not check";

    // Entering CONTROL from MONITOR checks at once; "No" keeps the members.
    ui.answers.push_back(DialogResult::No);
    ASSERT_TRUE(console->requestMode(2));
    ASSERT_EQ(membersWithoutNumberQuestions(), 1);
    const WarningCall& w = ui.warnings.back();
    EXPECT_TRUE(w.message.contains("L(Grp): 1 ")) << w.message.toStdString();
    EXPECT_EQ(w.buttons, DialogButtons::YesNo);

    // A full read in CONTROL ends with the same check.
    ui.answers.push_back(DialogResult::No);
    console->polling().InitStaticData(true, PollState::ReadingSystem);
    tickUntilSteady();
    EXPECT_EQ(membersWithoutNumberQuestions(), 2);
}

TEST_F(ModeChangeOnLine, GoingOffLineDropsThePendingValues)
{
    tickUntilSteady();
    SystemModel& m = console->model();
    ASSERT_FALSE(m.vxbs.units.empty());
    VxbUnit& u = m.vxbs.units[0];
    Module* mic = u.VxbMod(0);
    ASSERT_TRUE(mic && !mic->rtno.empty() && !mic->gain_bxi.empty());
    // Edits made but never sent.
    mic->rtnoT[1] = mic->rtno[1] + 40;
    mic->gain_bxiT[0] = uint8_t(mic->gain_bxi[0] + 3);
    mic->nameT[0] = QStringLiteral("not sent");
    u.nameT = QStringLiteral("not sent either");

    ASSERT_TRUE(console->requestMode(0));
    ASSERT_EQ(console->state().mode, 0);
    EXPECT_EQ(mic->rtnoT, mic->rtno);
    EXPECT_EQ(mic->gain_bxiT, mic->gain_bxi);
    EXPECT_EQ(mic->nameT, mic->name);
    EXPECT_EQ(u.nameT, u.name);
}

} // namespace
} // namespace cvm::test
