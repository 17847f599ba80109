// The port check on a real pseudo-terminal named as an extra port, the way the simulator offers its
// link: found, probed with "guion" and connected; gone when its path disappears.

#include "base/clock.h"
#include "base/message_tables.h"
#include "link/commands.h"
#include "link/link_engine.h"
#include "link/port_manager.h"
#include "link/posix_serial_port.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace cvm::test {
namespace {

// A unit on the master side that acknowledges every text line with the binary acknowledgement.
class AckingUnit {
public:
    AckingUnit()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            slave_ = QString::fromLocal8Bit(::ptsname(master_));
        thread_ = std::thread([this] { run(); });
    }
    ~AckingUnit()
    {
        stop_ = true;
        thread_.join();
        if (master_ >= 0)
            ::close(master_);
    }
    QString slave() const { return slave_; }
    int lines() const { return lines_.load(); }

private:
    void run()
    {
        while (!stop_ && master_ >= 0) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            uint8_t buf[64];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                continue;
            if (std::find(buf, buf + n, uint8_t(13)) != buf + n) {
                ++lines_;
                const uint8_t ack[] = {0x00, 0x80, 0x80};
                [[maybe_unused]] ssize_t w = ::write(master_, ack, sizeof ack);
            }
        }
    }

    int master_ = -1;
    QString slave_;
    std::atomic<bool> stop_{false};
    std::atomic<int> lines_{0};
    std::thread thread_;
};

TEST(PortManagerPtyTest, PseudoTerminalLinkIsFoundLikeAnyPort)
{
    AckingUnit unit;
    ASSERT_FALSE(unit.slave().isEmpty()) << "no pseudo-terminal";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("cvm-link");
    ASSERT_TRUE(QFile::link(unit.slave(), link));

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
    EXPECT_EQ(unit.lines(), 1);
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
