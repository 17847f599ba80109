// Port discovery and the port check: candidates, the start-after port, the probe's answers, lost devices,
// ports set aside, releasing the port by hand.

#include "base/link_result.h"
#include "engine_fixture.h"
#include "link/commands.h"
#include "link/port_manager.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <set>

namespace cvm::test {
namespace {

Bytes textBytes(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

// A system-status answer (0x82) with flags 0 and unit 0 present: the connection test passes.
const Bytes kStatusOk = {0x03, 0x82, 0x00, 0x01, 0x00, 0x86};

class PortManagerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        for (int i = 0; i <= 58; ++i)
            texts.set(MsgTable::CurrStsStrs, i, QStringLiteral("CS%1").arg(i));
        texts.set(MsgTable::CurrStsStrs, 9, QStringLiteral("Device disconnected"));
        texts.set(MsgTable::WarMsgs, 0, QStringLiteral("WM0"));
        texts.set(MsgTable::WarMsgs, 1, QStringLiteral("The serial port was closed."));
        for (int i = 2; i <= 14; ++i)
            texts.set(MsgTable::WarMsgs, i, QStringLiteral("WM%1").arg(i));
        makeManager();
    }

    void makeManager()
    {
        pm.reset();
        commands = std::make_unique<Commands>(*engine);
        PortEnvironment env;
        env.systemPorts = [this] { return systemPorts; };
        env.canOpen = [this](const QString& name) { return !unopenable.count(name); };
        pm = std::make_unique<PortManager>(*engine, *commands, ui, clock, texts, env);
    }

    void answerProbe(const Bytes& answer) { port.add({{answer}, true, false}); }
    int check() { return pm->ResetComPort(pt); }
    QString cs(int i, const QString& p) const { return texts.text(MsgTable::CurrStsStrs, i) + " (" + p + ")"; }
    QStringList logTexts() const
    {
        QStringList l;
        for (const LogLine& x : ui.log)
            l.append(x.text);
        return l;
    }
    bool logged(const QString& text, const QString& colour) const
    {
        for (const LogLine& x : ui.log) {
            if (x.text == text && x.colour == colour)
                return true;
        }
        return false;
    }

    QStringList systemPorts;
    std::set<QString> unopenable;
    std::optional<QString> pt;
    std::unique_ptr<Commands> commands;
    std::unique_ptr<PortManager> pm;
};

TEST_F(PortManagerTest, SetAsideAndUnopenablePortsAreNoCandidates)
{
    systemPorts = {"COM4", "COM1", "COM3"};
    unopenable = {"COM3"};

    // COM1 comes first; its handshake never lets a byte out, so it is set aside for the rest of the run.
    port.failNext(PortOp::Write, PortError::Timeout);
    EXPECT_EQ(check(), -1);
    EXPECT_EQ(pm->DSubPort()[0], "COM1");
    EXPECT_EQ(pm->nowPort(), "----");
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(engine->rcvCmplt());
    EXPECT_TRUE(logged(texts.text(MsgTable::portComErrMsgs, 8) + " (COM1)", "WhiteSmoke"));

    ui.log.clear();
    answerProbe(kAck);
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(pm->nowPort(), "COM4");
    EXPECT_EQ(port.name(), "COM4");
    EXPECT_TRUE(pm->COM_ConnectSts());
    // Only COM4 is reported as found; the choice starts a line that the "connected" line follows.
    EXPECT_EQ(logTexts(), (QStringList{cs(0, "COM4"), cs(1, "COM4"), cs(2, "COM4")}));
    EXPECT_EQ(ui.log[1].mode, 16);
    EXPECT_EQ(ui.log[2].mode, 17);
    EXPECT_EQ(port.written(), textBytes("guion\r"));
}

TEST_F(PortManagerTest, TextAnswersMoveTheSearchOnAndItWrapsAfterTheLastCandidate)
{
    systemPorts = {"COM3", "COM4"};

    answerProbe(textBytes("boot ok\r\n")); // some other device: its second character happens to be "o"
    EXPECT_EQ(check(), PortManager::kForeignAnswer);
    EXPECT_EQ(pt, "COM3");
    EXPECT_EQ(pm->nowPort(), "----");
    EXPECT_FALSE(port.isOpen()) << "a port with a stranger behind it is not kept open";
    EXPECT_TRUE(logged(cs(3, "COM3"), "OrangeRed"));

    ui.answers.push_back(DialogResult::Yes);
    answerProbe(textBytes("command failed\r\n"));
    EXPECT_EQ(check(), int(LinkResult::UpdateAgreed));
    EXPECT_EQ(port.name(), "COM4");
    EXPECT_TRUE(port.isOpen()) << "the firmware update needs the port";
    EXPECT_EQ(pt, "COM4");
    EXPECT_EQ(pm->nowPort(), "----");

    // COM4 is the last candidate: nothing is chosen and the start-after port is forgotten.
    const size_t written = port.written().size();
    EXPECT_EQ(check(), 0);
    EXPECT_FALSE(pt.has_value());
    EXPECT_EQ(port.written().size(), written);

    answerProbe(kAck);
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(pm->nowPort(), "COM3");
}

TEST_F(PortManagerTest, ProbeAnswers)
{
    struct Case {
        const char* name;
        Bytes answer;
        DialogResult question;
        int result;
        bool connected;
        bool denied;
    };
    const Case cases[] = {
        {"ack", kAck, DialogResult::None, 1, true, false},
        {"error frame", unitError(5), DialogResult::None, 1, true, false},
        {"refused, update", textBytes("command failed\r\n"), DialogResult::Yes, int(LinkResult::UpdateAgreed), false,
         false},
        {"refused, no update", textBytes("command failed\r\n"), DialogResult::No, int(LinkResult::UpdateDenied), true,
         true},
        {"refused, box closed", textBytes("command failed\r\n"), DialogResult::None, int(LinkResult::UpdateDenied),
         true, true},
        {"cut short", textBytes("command fa"), DialogResult::None, PortManager::kForeignAnswer, false, false},
        {"no line end", textBytes("command failed"), DialogResult::None, PortManager::kForeignAnswer, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        systemPorts = {"COM7"};
        pt.reset();
        ui.log.clear();
        ui.warnings.clear();
        makeManager(); // no current port, nothing denied
        if (c.question != DialogResult::None)
            ui.answers.push_back(c.question);
        answerProbe(c.answer);
        EXPECT_EQ(check(), c.result);
        EXPECT_EQ(pm->COM_ConnectSts(), c.connected);
        EXPECT_EQ(pm->updDenied(), c.denied);
        const bool asked = c.result == int(LinkResult::UpdateAgreed) || c.result == int(LinkResult::UpdateDenied);
        ASSERT_EQ(ui.warnings.size(), asked ? 1 : 0);
        if (asked) {
            EXPECT_EQ(ui.warnings[0].message, texts.text(MsgTable::WarMsgs, 14));
            EXPECT_EQ(ui.warnings[0].buttons, DialogButtons::YesNo);
            EXPECT_TRUE(ui.warnings[0].wait);
        }
        if (c.result == 1) {
            EXPECT_TRUE(logged(cs(2, "COM7"), "WhiteSmoke"));
        }
        else
            EXPECT_TRUE(logged(cs(3, "COM7"), "OrangeRed"));
    }
}

TEST_F(PortManagerTest, DeclinedUpdateAsksAgainOnTheSamePortUntilThePortCloses)
{
    systemPorts = {"COM3", "COM4"};
    ui.answers.push_back(DialogResult::No);
    answerProbe(textBytes("command failed\r\n"));
    EXPECT_EQ(check(), int(LinkResult::UpdateDenied));
    ASSERT_TRUE(pm->updDenied());

    // The same port, still open, is probed again (no search, no reopening) but not asked again: the
    // refusal holds until the device goes away.
    const int linesAfterNo = int(ui.log.size());
    for (int i = 0; i < 3; ++i) {
        answerProbe(textBytes("command failed\r\n"));
        EXPECT_EQ(check(), int(LinkResult::UpdateDenied));
    }
    EXPECT_EQ(ui.warnings.size(), 1);
    EXPECT_EQ(int(ui.log.size()), linesAfterNo) << "the notice is given once";
    EXPECT_EQ(port.name(), "COM3");

    port.setOpenState(false);
    EXPECT_EQ(check(), -9);
    EXPECT_FALSE(pm->updDenied());
    EXPECT_EQ(pm->nowPort(), "----");

    answerProbe(kAck);
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(pm->nowPort(), "COM3");
}

TEST_F(PortManagerTest, ARefusingDeviceReplugged)
{
    struct Case {
        const char* name;
        QStringList whilePulled; // the ports listed while the device is out
        bool clearFails;         // the open port's buffers can no longer be cleared
        QString replugged;       // the name it comes back under
    };
    const Case cases[] = {
        {"name gone, back as another", {}, false, "COM4"},
        {"name gone, back as the same", {}, false, "COM3"},
        {"name kept, port dead", {"COM3"}, true, "COM3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        systemPorts = {"COM3"};
        pt.reset();
        ui.warnings.clear();
        makeManager();
        ui.answers.push_back(DialogResult::No);
        answerProbe(textBytes("command failed\r\n"));
        ASSERT_EQ(check(), int(LinkResult::UpdateDenied));
        ASSERT_TRUE(pm->updDenied());

        systemPorts = c.whilePulled;
        if (c.clearFails)
            port.failNext(PortOp::DiscardInput, PortError::Io);
        check();
        EXPECT_FALSE(pm->updDenied()) << "the refusal belonged to the device that went away";

        // Back, now with firmware that speaks the link: found by a fresh search and connected.
        systemPorts = {c.replugged};
        if (pm->nowPort() != PortManager::kNoPort)
            port.reply(kStatusOk); // the connection test of the port still current
        answerProbe(kAck);
        EXPECT_EQ(check(), 1);
        EXPECT_EQ(pm->nowPort(), c.replugged);
        EXPECT_EQ(ui.warnings.size(), 1);
    }
}

TEST_F(PortManagerTest, AnEchoingLineIsToldOnceAndClosesQuietly)
{
    systemPorts = {"COM3"};
    // A loop-back plug: "guion" comes back as it was sent. Every other check passes over the port.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (port.repliesLeft() == 0)
            answerProbe(textBytes("guion\r"));
        const int r = check();
        EXPECT_TRUE(r == int(LinkResult::Echo) || r == 0) << r;
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(pm->nowPort(), "----");
    }
    EXPECT_TRUE(ui.errorDialogs.isEmpty()) << "no \"The serial port was closed.\" dialogs";
    EXPECT_TRUE(ui.warnings.isEmpty());
    QStringList echoLines;
    for (const LogLine& l : ui.log) {
        if (l.text.contains("echoes"))
            echoLines << l.text;
    }
    ASSERT_EQ(echoLines.size(), 1);
    EXPECT_TRUE(echoLines[0].startsWith("The line on COM3 echoes what the console sends"));
    EXPECT_EQ(engine->linkStats().echoes, 1u) << "an echoed text is not sent again";

    // The cable is put right: connected.
    ASSERT_EQ(port.repliesLeft(), 0u);
    EXPECT_EQ(check(), 0); // the turn on which the search passes over COM3
    answerProbe(kAck);
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(pm->nowPort(), "COM3");
}

TEST_F(PortManagerTest, APortAskedForThatIsGoneIsNamed)
{
    // The other ports are still there: they are tried, and the operator is told which one is missing.
    pm->portList().setExtraPorts({"/nonexistent/cvm-link"});
    systemPorts = {"COM5"};
    for (int i = 0; i < 2; ++i) {
        answerProbe(kAck);
        check();
    }
    EXPECT_EQ(pm->nowPort(), "COM5");
    EXPECT_EQ(logTexts().count("The port /nonexistent/cvm-link is not there (unplugged, removed or misnamed); the "
                               "other serial ports are tried."),
              1);
    EXPECT_FALSE(logTexts().contains(texts.text(MsgTable::CurrStsStrs, 58)));

    // No port at all and none asked for: that is what is said, every time.
    makeManager();
    systemPorts = {};
    ui.log.clear();
    check();
    EXPECT_TRUE(logTexts().contains(texts.text(MsgTable::CurrStsStrs, 58))) << logTexts().join("|").toStdString();
}

TEST_F(PortManagerTest, LostDeviceIsReportedAtEveryCheckAndRecovers)
{
    systemPorts = {"COM3"};
    answerProbe(kAck);
    ASSERT_EQ(check(), 1);

    // The device behind COM3 is gone: clearing the buffers fails, the single-attempt test says -21.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ui.log.clear();
        port.failNext(PortOp::DiscardInput, PortError::Io);
        EXPECT_EQ(check(), PortManager::kDeviceGone);
        EXPECT_TRUE(pm->deviceLost());
        EXPECT_FALSE(pm->COM_ConnectSts());
        EXPECT_EQ(pm->nowPort(), "COM3");
        EXPECT_EQ(logTexts(), QStringList{cs(9, "COM3")});
        EXPECT_EQ(ui.log[0].colour, "OrangeRed");
    }
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
    EXPECT_TRUE(ui.openedDialogs.isEmpty());

    port.reply(kStatusOk);
    answerProbe(kAck);
    EXPECT_EQ(check(), 1);
    EXPECT_FALSE(pm->deviceLost());
    EXPECT_TRUE(pm->COM_ConnectSts());
}

TEST_F(PortManagerTest, BufferClearFailureOnTheProbeIsReportedOnce)
{
    systemPorts = {"COM3", "COM4"};
    for (const QString& p : {QString("COM3"), QString("COM4")}) {
        SCOPED_TRACE(p.toStdString());
        if (p == "COM4")
            pm->setLastCheckResult(-12); // move on to COM4 without a connection test of COM3
        port.failNext(PortOp::DiscardInput, PortError::Access, "Access denied here");
        EXPECT_EQ(check(), -32);
        EXPECT_EQ(pm->nowPort(), p);
        EXPECT_TRUE(logged(cs(9, p), "OrangeRed"));
    }
    EXPECT_TRUE(pm->updDisconn());
    // One dialog, with a tag of its own for the code, and its text logged once.
    ASSERT_EQ(ui.errorDialogs.size(), 1);
    EXPECT_EQ(ui.errorDialogs[0].tag, "S42");
    const QString msg = texts.text(MsgTable::portComErrMsgs, 0) + ": Access denied here";
    EXPECT_EQ(logTexts().count(msg), 1);
}

TEST_F(PortManagerTest, TimedOutPortIsSkippedOnce)
{
    systemPorts = {"COM3", "COM4"};
    port.add({{}, true, false});
    EXPECT_EQ(check(), -12);
    EXPECT_EQ(pm->nowPort(), "COM3");

    answerProbe(kAck);
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(pm->nowPort(), "COM4");
}

TEST_F(PortManagerTest, SetAsideListHoldsThreePorts)
{
    systemPorts = {"COM1", "COM2", "COM3", "COM4"};
    for (int i = 0; i < 4; ++i) {
        port.failNext(PortOp::Write, PortError::Timeout);
        EXPECT_EQ(check(), -1);
    }
    EXPECT_EQ(pm->DSubPort(), (std::array<QString, 3>{"COM1", "COM2", "COM3"}));
    EXPECT_FALSE(logged(texts.text(MsgTable::portComErrMsgs, 8) + " (COM4)", "WhiteSmoke"));
    EXPECT_EQ(pm->nowPort(), "----");

    answerProbe(kAck);
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(pm->nowPort(), "COM4");
}

TEST_F(PortManagerTest, NoPortsAndNoCandidates)
{
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(check(), PortManager::kNoPorts);
        ASSERT_EQ(ui.log.size(), i + 1);
        EXPECT_EQ(ui.log[i].text, texts.text(MsgTable::CurrStsStrs, 58));
        EXPECT_EQ(ui.log[i].colour, "OrangeRed");
    }

    ui.log.clear();
    systemPorts = {"COM1"};
    unopenable = {"COM1"};
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(logTexts(), QStringList{texts.text(MsgTable::CurrStsStrs, 5)});
}

TEST_F(PortManagerTest, ReleasingThePortByHand)
{
    systemPorts = {"COM3"};
    answerProbe(kAck);
    ASSERT_EQ(check(), 1);
    pm->setClosePortEntryEnabled(true);

    // A device that is gone keeps its port.
    port.failNext(PortOp::DiscardInput, PortError::Io);
    pm->closePortOnRequest();
    EXPECT_FALSE(pm->closePortEntryEnabled());
    EXPECT_TRUE(pm->deviceLost());
    EXPECT_TRUE(port.isOpen());

    // The device is back: the next check finds it, and the release closes the port.
    port.reply(kStatusOk);
    answerProbe(kAck);
    ASSERT_EQ(check(), 1);
    port.reply(kStatusOk);
    ui.log.clear();
    pm->closePortOnRequest();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(pm->nowPort(), "----");
    ASSERT_EQ(ui.errorDialogs.size(), 1);
    EXPECT_EQ(ui.errorDialogs[0].text, "The serial port was closed.");
    EXPECT_EQ(ui.errorDialogs[0].supplement, "COM3");
    EXPECT_EQ(ui.errorDialogs[0].tag, "F0COM3");
    EXPECT_TRUE(logged("The serial port was closed. (COM3)", "WhiteSmoke"));
}

TEST_F(PortManagerTest, CurrentPortThatVanishedFromTheListIsDropped)
{
    systemPorts = {"COM3", "COM5"};
    answerProbe(kAck);
    ASSERT_EQ(check(), 1);
    systemPorts = {"COM5"};
    answerProbe(kAck);
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(pm->nowPort(), "COM5");
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
}

TEST(PortListTest, NaturalOrderAndExtraPorts)
{
    PortList list([] { return QStringList{"COM10", "COM2", "COM1", "/dev/ttyS10", "/dev/ttyS2", "COM2"}; });
    EXPECT_EQ(list.list(), (QStringList{"/dev/ttyS2", "/dev/ttyS10", "COM1", "COM2", "COM10"}));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pty = dir.filePath("pty0");
    QFile f(pty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    list.setExtraPorts({pty, dir.filePath("gone"), " ", pty});
    const QStringList l = list.list();
    EXPECT_EQ(l.count(pty), 1);
    EXPECT_FALSE(l.contains(dir.filePath("gone"))) << "a path that does not exist is not a port";
    EXPECT_EQ(l.size(), 6);
    // The port the operator named is tried before the machine's own.
    EXPECT_EQ(l.front(), pty);
    EXPECT_EQ(l.mid(1), (QStringList{"/dev/ttyS2", "/dev/ttyS10", "COM1", "COM2", "COM10"}));
}

} // namespace
} // namespace cvm::test
