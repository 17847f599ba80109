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

namespace cvm::test {
namespace {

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

    MessageTables texts;
    texts.set(MsgTable::CurrStsStrs, 2, "Connected");
    texts.set(MsgTable::CurrStsStrs, 58, "No serial port");
    RecordingUiPort ui;
    PosixSerialPort port;
    LinkEngine engine(port, ui, SystemClock::instance(), texts);
    Commands commands(engine);
    PortEnvironment env;
    env.systemPorts = [] { return QStringList(); };
    PortManager pm(engine, commands, ui, SystemClock::instance(), texts, env);
    pm.portList().setExtraPorts({link});

    std::optional<QString> pt;
    EXPECT_EQ(pm.ResetComPort(pt), 1);
    EXPECT_EQ(pm.nowPort(), link);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(unit.requests(), 1);
    ASSERT_FALSE(ui.log.isEmpty());
    EXPECT_EQ(ui.log.back().text, "Connected (" + link + ")");

    // The simulator went away with its link: the port is no longer listed.
    port.close();
    ASSERT_TRUE(QFile::remove(link));
    EXPECT_EQ(pm.ResetComPort(pt), PortManager::kNoPorts);
    EXPECT_EQ(ui.log.back().text, "No serial port");
}

} // namespace
} // namespace cvm::test
