// cvmctl versions and update-check as a user runs them, against the in-process demo system and a
// throw-away HTTPS server.

#include "support/cvmctl_rig.h"
#include "update/tls_test_server.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A small but complete S-record file: a header, one data record and the end record. Both firmware
// names on the test server get this same content.
const QByteArray kFirmware = "S00F000068656C6C6F202020202000003C\r\n"
                             "S11F00007C0802A6900100049421FFF07C6C1B787C8C23783C6000003863000026\r\n"
                             "S9030000FC\r\n";

// Qt allows one application object per process, so an instance that already exists is used.
// Otherwise the static one is created at the first call and lives until the process ends.
void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps references to argc and argv, so both must live as long as the
    // application; plain locals would be gone after the return.
    static int argc = 1;
    static char name[] = "test_e2e";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

struct CliRun {
    int exitCode = -1;
    QString out, err;
};

// Runs cvmctl while this thread's event loop keeps serving (the test's HTTPS server lives on it).
CliRun runServing(const QStringList& args, const QString& home)
{
    cvm::test::CvmctlRig cli(home);
    // The HTTPS server answers from this thread's event loop. A plain blocking wait for cvmctl
    // would keep the server from replying to the very request cvmctl is waiting on.
    cli.serveEvents = true;
    const cvm::test::ProgramRun p = cli.run(args);
    return {p.exitCode, QString::fromUtf8(p.out), QString::fromUtf8(p.err)};
}

TEST(CvmctlVersions, TheDemoSystemsVersionsAsJsonAndAppendedCsv)
{
    ensureApp();
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("v.csv"));
    const CliRun r = runServing({"--demo", "versions", "--json", "--csv", csv}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(o["console"].toString(), QStringLiteral("2.4.6"));
    const QJsonArray units = o["units"].toArray();
    // Fatal, because the next lines index the first unit.
    ASSERT_GT(units.size(), 0);
    EXPECT_FALSE(units[0].toObject()["firmware"].toString().isEmpty());
    EXPECT_FALSE(units[0].toObject()["slots"].toObject().isEmpty());
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("CvmV2,2.4.6\r\nUnit,Firm Ware,Main FPGA,Ext Sync,Power,Slot A,"));
    // The leading line end ties the match to the start of a row, so a row beginning "11: " is not
    // counted. One match means that unit 1 was written exactly once.
    EXPECT_EQ(bytes.count("\r\n1: "), 1);
}

TEST(CvmctlUpdateCheck, DownloadsTheNewerFirmwareFromAnHttpsServer)
{
    ensureApp();
    cvm::test::TestCertificates certs;
    ASSERT_TRUE(certs.make()) << certs.error.toStdString();
    cvm::test::TlsTestServer server(certs);
    ASSERT_TRUE(server.listening());
    // Has to be in place before cvmctl runs, since the version list and the program files are
    // requested during that run.
    server.put("/products/belmar/vxbsoftware/ver_nums/latest_ver_nums.txt", "V999\nV999\nV246");
    server.put("/products/belmar/vxbsoftware/VXB16Q.mot", kFirmware);
    server.put("/products/belmar/vxbsoftware/MRX72Q.mot", kFirmware);
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("downloads"));
    const QString ca = certs.dir.filePath(QStringLiteral("ca.pem"));

    CliRun r = runServing(
        {"--demo", "update-check", "--server", server.base(), "--ca-file", ca, "--folder", folder, "--download"},
        home.path());
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("firmware: "))) << r.out.toStdString();
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // The server offers two program files, yet one run may leave only one in the folder. The check
    // is fatal because files[0] is read next.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("Q.mot")));

    // Without the authority the server's certificate is not trusted; without --download nothing is fetched.
    r = runServing({"--demo", "update-check", "--server", server.base(), "--folder", folder}, home.path());
    EXPECT_EQ(r.exitCode, 1);
    r = runServing({"update-check", "--server", QStringLiteral("http://127.0.0.1:9")}, home.path());
    EXPECT_EQ(r.exitCode, 1);
    // The text is checked as well as the exit code: it shows that the address was turned down for
    // its scheme and not because nothing answered on that port.
    EXPECT_TRUE(r.err.contains(QStringLiteral("plain HTTP"))) << r.err.toStdString();
    r = runServing({"update-check"}, home.path());
    EXPECT_EQ(r.exitCode, 1);
    // The message has to name the missing option, so a failure with exit code 1 for some other
    // reason does not pass.
    EXPECT_TRUE(r.err.contains(QStringLiteral("--server"))) << r.err.toStdString();
}

} // namespace
