// The update check against an HTTPS server that exists only for the test.

#include "base/message_tables.h"
#include "monitor/console_state.h"
#include "support/recording_ui_port.h"
#include "update/tls_test_server.h"
#include "update/update_check.h"
#include "update/version_fixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace cvm {
namespace {

// Three Motorola S-records. Each line ends in a checksum byte over the bytes before it, which is
// what the damaged-file test relies on.
const QByteArray kFirmware = "S00F000068656C6C6F202020202000003C\r\n"
                             "S11F00007C0802A6900100049421FFF07C6C1B787C8C23783C6000003863000026\r\n"
                             "S9030000FC\r\n";
const QByteArray kFirmwareDir = "/products/belmar/vxbsoftware/";
const QByteArray kVersionPath = "/products/belmar/vxbsoftware/ver_nums/latest_ver_nums.txt";

// Sockets and event loops in Qt need an application object, and a process may have just one, so an
// existing one is kept. The arguments are static because QCoreApplication refers to them for as
// long as it lives.
void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_update";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// The certificates are made once for the whole suite, since that starts openssl three times.
// Server, folder, model and recorded dialogs are new for each test, so no request or warning
// carries over from one test to the next.
class UpdateCheckTest : public ::testing::Test {
protected:
    // A failure is only stored here; SetUp asserts on it, so each test reports the openssl message
    // instead of running without certificates.
    static void SetUpTestSuite()
    {
        ensureApp();
        certs_ = new test::TestCertificates;
        if (!certs_->make())
            certsError_ = certs_->error;
    }
    static void TearDownTestSuite()
    {
        delete certs_;
        certs_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(certsError_.isEmpty()) << certsError_.toStdString();
        server_ = std::make_unique<test::TlsTestServer>(*certs_);
        ASSERT_TRUE(server_->listening());
        // Message number i gets the text "Wi", so an expected string such as "W43" tells which
        // message was shown without depending on its wording.
        for (int i = 0; i < 60; ++i)
            texts_.set(MsgTable::WarMsgs, i, QStringLiteral("W%1").arg(i));
        // This mode with steady polling is the state in which a check is allowed and firmware can
        // be handed over; the tests for off line and refused checks change it.
        state_.mode = 1;
        state_.sysSts = PollState::Steady;
        // The address is known only now, because the port is picked when the server starts
        // listening.
        settings_.server = server_->base();
        env_.exeFolder = folder_.filePath(QStringLiteral("exe"));
        // Handing over just records the path, so a test can tell whether it happened and with
        // which file.
        env_.handOverFirmware = [this](const QString& path) { handedOver_ << path; };
        // The single unit has firmware 3.3.0, which compares as 330 with the first line of the
        // version file.
        test::addUnit(model_, QStringLiteral("VXB-16"), 0, QStringLiteral("A"), 3, 3, 0);
    }

    // Runs one check with the dialog answers scripted in order. With trusted false the client gets
    // no authority at all, so the test server's certificate cannot be verified. The recorded
    // warnings stay in ui_ between calls, which is why a test clears them before it looks at a
    // further check.
    UpdateCheckResult check(std::deque<DialogResult> answers, bool trusted = true)
    {
        ui_.answers = std::move(answers);
        HttpsClient client(trusted ? QList<QSslCertificate>{certs_->authority} : QList<QSslCertificate>{}, 10000);
        UpdateCheck c(model_, state_, texts_, ui_, client, settings_, env_);
        return c.checkForUpdates();
    }
    QStringList shown() const
    {
        QStringList out;
        for (const auto& w : ui_.warnings)
            out << w.message;
        return out;
    }
    // Hidden files are listed too, so a leftover partial download would show up. A folder that
    // does not exist gives an empty list.
    QStringList exeFiles() const { return QDir(env_.exeFolder).entryList(QDir::Files | QDir::Hidden); }
    // Counts each request for a .mot file, including those answered with 404, and so shows how
    // many names were tried.
    int firmwareRequests() const
    {
        int n = 0;
        for (const QByteArray& p : server_->requests)
            n += p.endsWith(".mot");
        return n;
    }

    static inline test::TestCertificates* certs_ = nullptr;
    static inline QString certsError_;
    std::unique_ptr<test::TlsTestServer> server_;
    QTemporaryDir folder_;
    SystemModel model_;
    ConsoleState state_;
    MessageTables texts_;
    test::RecordingUiPort ui_;
    UpdateSettings settings_;
    UpdateCheckEnvironment env_;
    QStringList handedOver_;
};

TEST_F(UpdateCheckTest, ANewerConsoleIsDownloadedAndNotStarted)
{
    // The third line is the console's version: 247 is newer than the running 246. The first line
    // equals the unit's 330, so no firmware is due.
    server_->put(kVersionPath, "V330\nV105\nV247");
    // A client may send the parentheses as they are or as %28 and %29. The server compares paths
    // literally, so the file is offered under both spellings.
    server_->put(kFirmwareDir + "CvmV2%20Setup%20EN%20(x64).msi", "installer bytes");
    server_->put(kFirmwareDir + "CvmV2%20Setup%20EN%20%28x64%29.msi", "installer bytes");
    const UpdateCheckResult r = check({DialogResult::Yes});
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_TRUE(r.consoleNewer);
    // A fatal assertion, because the lines below index the warnings.
    ASSERT_GE(ui_.warnings.size(), 3);
    EXPECT_EQ(ui_.warnings[0].message, QStringLiteral("W44"));
    EXPECT_EQ(ui_.warnings[0].buttons, DialogButtons::YesNo);
    const QString folder = QDir::toNativeSeparators(QDir(env_.exeFolder).absolutePath());
    EXPECT_EQ(ui_.warnings[1].message,
              QStringLiteral("W45W46\r[W41: ") + folder + QStringLiteral("]\r[W42: CvmV2 Setup EN (x64).msi]"));
    EXPECT_EQ(ui_.warnings[2].message, QStringLiteral("W47")); // the one unit has 3.30
    ASSERT_EQ(ui_.log.size(), 1);
    EXPECT_EQ(ui_.log[0].text,
              QStringLiteral("W45 [W41: ") + folder + QStringLiteral("][W42: CvmV2 Setup EN (x64).msi]"));
    // Only the complete file is there, under its own name.
    EXPECT_EQ(exeFiles(), QStringList{QStringLiteral("CvmV2 Setup EN (x64).msi")});
    QFile f(r.installerPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("installer bytes"));
    // The comparison stops before the parentheses, whose encoding is left open.
    EXPECT_TRUE(server_->requests.back().startsWith(kFirmwareDir + "CvmV2%20Setup%20EN%20"));
}

// The first argument decides on "EN", which is missing for ja-JP and present for the other
// cultures tried; the second decides on "(x64)", which is missing when it is true.
TEST(InstallerName, CultureAndWindowsKind)
{
    EXPECT_EQ(installerName(QStringLiteral("ja-JP"), true), QStringLiteral("CvmV2 Setup.msi"));
    EXPECT_EQ(installerName(QStringLiteral("en-US"), true), QStringLiteral("CvmV2 Setup EN.msi"));
    EXPECT_EQ(installerName(QStringLiteral("ja-JP"), false), QStringLiteral("CvmV2 Setup (x64).msi"));
    EXPECT_EQ(installerName(QStringLiteral("de-DE"), false), QStringLiteral("CvmV2 Setup EN (x64).msi"));
}

// Both numbers equal the installed ones, so the two up-to-date messages appear and the version
// file is the only thing requested.
TEST_F(UpdateCheckTest, AnUpToDateConsoleAndUnits)
{
    server_->put(kVersionPath, "V330\nV105\nV246");
    const UpdateCheckResult r = check({});
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("W43"), QStringLiteral("W47")}));
    EXPECT_EQ(server_->requests, QList<QByteArray>{kVersionPath});
}

TEST_F(UpdateCheckTest, UnitsBehindGetTheNewestFirmwareLetterHandedOver)
{
    // The unit from SetUp is replaced by three: one at 3.2.0, which is 320 and below 330, and two
    // that are current. That gives the count of 1 in unitsBehind.
    model_.vxbs.Clear();
    test::addUnit(model_, QStringLiteral("VXB-16"), 0, QStringLiteral("A"), 3, 2, 0);
    test::addUnit(model_, QStringLiteral("VXB-16"), 1, QStringLiteral("B"), 3, 3, 0);
    test::addUnit(model_, QStringLiteral("VXB-64"), 2, QStringLiteral("C"), 3, 3, 0);
    server_->put(kVersionPath, "V330\nV105\nV246");
    // Both C and A are on the server, so the test shows that the search runs from Z downwards and
    // stops at the first hit.
    server_->put(kFirmwareDir + "VXB16C.mot", kFirmware);
    server_->put(kFirmwareDir + "VXB16A.mot", kFirmware);
    // The answers go to the console message, the firmware offer and the final question, in that
    // order; the last Yes is what causes the handover.
    const UpdateCheckResult r = check({DialogResult::Ok, DialogResult::Yes, DialogResult::Yes});
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.unitsBehind, 1);
    const QStringList s = shown();
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[1], QStringLiteral("W48 [ W56: 1 ] W50"));
    EXPECT_TRUE(s[2].endsWith(QStringLiteral("]\r\rW54\r\nW49"))) << s[2].toStdString();
    EXPECT_TRUE(s[2].contains(QStringLiteral("[W42: VXB16C.mot]")));
    // Z down to C, and no further.
    EXPECT_EQ(firmwareRequests(), 24);
    EXPECT_EQ(server_->requests.back(), kFirmwareDir + "VXB16C.mot");
    ASSERT_EQ(handedOver_.size(), 1);
    EXPECT_EQ(handedOver_[0], r.firmwarePath);
    EXPECT_EQ(exeFiles(), QStringList{QStringLiteral("VXB16C.mot")});
}

TEST_F(UpdateCheckTest, AnMrxSystemComparesTheMrxVersionWithTheALine)
{
    model_.mrx.SverMaj = 1;
    model_.mrx.SverMid = 0;
    model_.mrx.SverMin = 4;
    // The first line is 100, far below the unit's own 330, so a comparison with it would find
    // nothing to update. Only 1.0.4, which is 104, against the 105 of the second line makes
    // firmware due.
    server_->put(kVersionPath, "V100\nV105\nV246");
    server_->put(kFirmwareDir + "MRX72B.mot", kFirmware);
    const UpdateCheckResult r = check({DialogResult::Ok, DialogResult::Yes, DialogResult::No});
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const QStringList s = shown();
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[1], QStringLiteral("W39W50"));
    EXPECT_TRUE(s[2].endsWith(QStringLiteral("]\r\rW54"))) << s[2].toStdString(); // one unit: no W49
    EXPECT_EQ(server_->requests.back(), kFirmwareDir + "MRX72B.mot");
    EXPECT_TRUE(handedOver_.isEmpty()); // answered No

    // Up to date against A = 104, though the unit's own 3.30 is older than F.
    ui_.warnings.clear();
    server_->put(kVersionPath, "V999\nV104\nV246");
    check({});
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("W43"), QStringLiteral("W40")}));
}

TEST_F(UpdateCheckTest, MissingLettersFallBackToTheSecondCodeAndItsDashName)
{
    // The unit becomes 3.1.0, or 310 against 330, so firmware is due.
    model_.unitById(0)->sver_mid = 1;
    server_->put(kVersionPath, "V330\nV105\nV246");
    server_->put(kFirmwareDir + "VXB64-.mot", kFirmware);
    const UpdateCheckResult r = check({DialogResult::Ok, DialogResult::Yes, DialogResult::No});
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // 26 letters for VXB16, 26 for VXB64 and then the one dash name make 53.
    EXPECT_EQ(firmwareRequests(), 53);
    EXPECT_EQ(exeFiles(), QStringList{QStringLiteral("VXB64-.mot")});

    // Nothing under any name: the last attempt's error, and nothing in the folder.
    ui_.warnings.clear();
    // The file from the first run is removed so that the empty folder at the end says something
    // about the second run.
    QFile::remove(r.firmwarePath);
    server_->put(kFirmwareDir + "VXB64-.mot", "gone", 404);
    const UpdateCheckResult none = check({DialogResult::Ok, DialogResult::Yes});
    EXPECT_FALSE(none.error.isEmpty());
    EXPECT_TRUE(none.firmwarePath.isEmpty());
    EXPECT_TRUE(shown().back().startsWith(QStringLiteral("W55")));
    EXPECT_TRUE(exeFiles().isEmpty());
}

TEST_F(UpdateCheckTest, ADamagedFirmwareFileIsNeitherKeptNorHandedOver)
{
    model_.unitById(0)->sver_mid = 1;
    server_->put(kVersionPath, "V330\nV105\nV246");
    QByteArray damaged = kFirmware;
    // Swaps one character within the first record for another hex digit. The line still has the
    // right form and length, so it takes the checksum to notice the change.
    damaged[20] = damaged[20] == 'A' ? 'B' : 'A';
    server_->put(kFirmwareDir + "VXB16Z.mot", damaged);
    const UpdateCheckResult r = check({DialogResult::Ok, DialogResult::Yes, DialogResult::Yes});
    EXPECT_TRUE(r.error.contains(QStringLiteral("damaged"))) << r.error.toStdString();
    // Z is the first letter tried and it is found, so a damaged file ends the search instead of
    // moving it on to Y.
    EXPECT_EQ(firmwareRequests(), 1);
    EXPECT_TRUE(handedOver_.isEmpty());
    EXPECT_TRUE(exeFiles().isEmpty());
}

TEST_F(UpdateCheckTest, ABrokenVersionFileIsReportedNeverUpToDate)
{
    // The first sample is shorter than the 14 bytes needed; the second is long enough but has the
    // wrong form.
    for (const QByteArray& broken : {QByteArray("V33\nV105"), QByteArray("<html>Not the file</html>")}) {
        ui_.warnings.clear();
        server_->put(kVersionPath, broken);
        const UpdateCheckResult r = check({});
        EXPECT_FALSE(r.error.isEmpty());
        // Exactly one warning means that no up-to-date message follows the error.
        ASSERT_EQ(ui_.warnings.size(), 1) << broken.constData();
        EXPECT_TRUE(ui_.warnings[0].message.startsWith(QStringLiteral("W55")) &&
                    ui_.warnings[0].message.contains(QStringLiteral("version file")))
            << ui_.warnings[0].message.toStdString();
    }
    // No version file at all.
    server_->put(kVersionPath, "", 404);
    ui_.warnings.clear();
    EXPECT_FALSE(check({}).error.isEmpty());
    EXPECT_EQ(ui_.warnings.size(), 1);
}

TEST_F(UpdateCheckTest, PlainHttpAndUntrustedServersAreRefused)
{
    server_->put(kVersionPath, "V330\nV105\nV246");
    // This address fails on its scheme, so the message is about plain HTTP and not about a failed
    // connection, and the test server sees no request.
    settings_.server = QStringLiteral("http://127.0.0.1:1");
    UpdateCheckResult r = check({});
    EXPECT_TRUE(r.noServer);
    EXPECT_TRUE(r.error.contains(QStringLiteral("plain HTTP")));
    EXPECT_TRUE(server_->requests.isEmpty());

    // An empty address is reported in the same way, with an error that names the option for
    // setting it.
    settings_.server.clear();
    r = check({});
    EXPECT_TRUE(r.noServer);
    EXPECT_TRUE(r.error.contains(QStringLiteral("--server")));

    // A certificate no trusted authority signed.
    settings_.server = server_->base();
    ui_.warnings.clear();
    // Here the address is accepted, so the failure comes from the TLS handshake: the client trusts
    // no authority. No version file is read and latest.console stays 0.
    r = check({}, false);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.latest.console, 0);
    ASSERT_EQ(ui_.warnings.size(), 1);
    EXPECT_TRUE(ui_.warnings[0].message.startsWith(QStringLiteral("W55")));
}

TEST_F(UpdateCheckTest, OffLineOffersTheFirmwareAndOnlyReportsIt)
{
    // The unit is already at 330, yet firmware is offered: off line, the offer does not depend on
    // a unit being behind.
    state_.mode = 0;
    state_.sysSts = PollState::TakeOverFile;
    server_->put(kVersionPath, "V330\nV105\nV246");
    // Z is missing, so the search has to go on to Y.
    server_->put(kFirmwareDir + "VXB16Y.mot", kFirmware);
    const UpdateCheckResult r = check({DialogResult::Ok, DialogResult::Yes});
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const QStringList s = shown();
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[1], QStringLiteral("W51W50"));
    EXPECT_TRUE(s[2].startsWith(QStringLiteral("W52W53\r[W41: ")));
    // The last message names the folder of the file, and nothing is handed over even though the
    // offer was accepted.
    EXPECT_TRUE(handedOver_.isEmpty());
}

// Each of the two conditions is enough on its own. The refusal comes before any message or
// request, so both records stay empty.
TEST_F(UpdateCheckTest, RefusedWhileEditingOrOutsideSteadyPolling)
{
    state_.editToken = true;
    EXPECT_TRUE(check({}).refused);
    // Cleared so that the second refusal can come from the polling state alone.
    state_.editToken = false;
    state_.sysSts = PollState::ReadingSystem;
    EXPECT_TRUE(check({}).refused);
    EXPECT_TRUE(ui_.warnings.isEmpty());
    EXPECT_TRUE(server_->requests.isEmpty());
}

} // namespace
} // namespace cvm
