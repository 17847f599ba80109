// The port check on a real pseudo-terminal named as an extra port, the way the simulator offers its
// link: found, probed with "guion" and connected; gone when its path disappears.

#include "base/clock.h"
#include "base/message_tables.h"
#include "link/commands.h"
#include "link/link_engine.h"
#include "link/port_manager.h"
#include "link/posix_serial_port.h"
#include "support/pty_unit.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace cvm::test {
namespace {

// The port check of a console whose only port is `name` (no system ports), on a real serial port.
struct PortCheckOnPty {
    explicit PortCheckOnPty(const QString& name)
    {
        PortEnvironment env;
        env.systemPorts = [] { return QStringList(); };
        pm = std::make_unique<PortManager>(engine, commands, ui, SystemClock::instance(), texts, env);
        pm->portList().setExtraPorts({name});
    }
    int check() { return pm->ResetComPort(pt); }

    MessageTables texts;
    RecordingUiPort ui;
    PosixSerialPort port;
    LinkEngine engine{port, ui, SystemClock::instance(), texts};
    Commands commands{engine};
    std::unique_ptr<PortManager> pm;
    std::optional<QString> pt;
};

TEST(PortManagerPtyTest, PseudoTerminalLinkIsFoundLikeAnyPort)
{
    // A unit that acknowledges every text line (the probe) with the binary acknowledgement.
    PtyUnit unit;
    ASSERT_FALSE(unit.slavePath().isEmpty()) << "no pseudo-terminal";
    unit.start([](const PtyUnit::Bytes& request) -> std::vector<PtyUnit::Bytes> {
        if (request.empty() || request.back() != 13)
            return {};
        return {{0x00, 0x80, 0x80}};
    });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("cvm-link");
    ASSERT_TRUE(QFile::link(unit.slavePath(), link));

    PortCheckOnPty rig(link);
    rig.texts.set(MsgTable::CurrStsStrs, 2, "Connected");
    rig.texts.set(MsgTable::CurrStsStrs, 58, "No serial port");
    RecordingUiPort& ui = rig.ui;
    PosixSerialPort& port = rig.port;
    EXPECT_EQ(rig.check(), 1);
    EXPECT_EQ(rig.pm->nowPort(), link);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(unit.requests(), 1);
    ASSERT_FALSE(ui.log.isEmpty());
    EXPECT_EQ(ui.log.back().text, "Connected (" + link + ")");

    // The simulator went away with its link: the port is no longer listed. Only the port asked for is
    // gone, so that is what is said (once), not that the computer has no serial port.
    port.close();
    ASSERT_TRUE(QFile::remove(link));
    ui.log.clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.check(), PortManager::kNoPorts);
    ASSERT_EQ(ui.log.size(), 1);
    EXPECT_TRUE(ui.log[0].text.startsWith("The port " + link + " is not there")) << ui.log[0].text.toStdString();
    EXPECT_TRUE(ui.log[0].text.contains("there is no other serial port"));
    EXPECT_EQ(ui.log[0].colour, "OrangeRed");
}

TEST(PortManagerPtyTest, AnEchoingLineIsSaidOnceWithoutDialogs)
{
    // A loop-back plug: whatever is sent comes back.
    PtyUnit line;
    ASSERT_FALSE(line.slavePath().isEmpty()) << "no pseudo-terminal";
    line.start([](const PtyUnit::Bytes& request) { return std::vector<PtyUnit::Bytes>{request}; });
    PortCheckOnPty rig(line.slavePath());
    rig.texts.set(MsgTable::WarMsgs, 1, "The serial port was closed.");
    const RecordingUiPort& ui = rig.ui;
    std::vector<int> results;
    for (int i = 0; i < 4; ++i)
        results.push_back(rig.check());
    EXPECT_EQ(results, (std::vector<int>{-98, 0, -98, 0}));
    EXPECT_GT(line.requests(), 0);
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
    EXPECT_TRUE(ui.warnings.isEmpty());
    int echoLines = 0;
    for (const LogLine& l : ui.log)
        echoLines += l.text.contains("echoes what the console sends") ? 1 : 0;
    EXPECT_EQ(echoLines, 1);
    EXPECT_FALSE(rig.port.isOpen());
}

} // namespace
} // namespace cvm::test
