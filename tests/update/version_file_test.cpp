/*
 * Checks the parts of the update that need no network: reading the version file, judging a server
 * address and building a file's URL. The functions are called directly with literal input.
 * Rejected input must come with an error text, because that text is what tells the caller about
 * the failure.
 */
#include "update/update_settings.h"
#include "update/version_file.h"

#include <gtest/gtest.h>

namespace cvm {
namespace {

// The form is three groups of V and three digits with a line feed between them: 4 + 1 + 4 + 1 + 4
// = 14 bytes. "V330" gives 330.
TEST(VersionFile, TheFourteenByteForm)
{
    struct Case {
        const char* name;
        QByteArray data;
        bool ok;
        // The expected numbers of the first, second and third line. They are 0 in each case that
        // fails, so no partly read version gets out.
        int f, a, g;
    };
    // Bytes after the fourteenth are ignored. With CR LF the fifth byte is a carriage return where
    // the line feed belongs, so that file is refused.
    const Case cases[] = {
        {"newer console", QByteArray("V330\nV105\nV247"), true, 330, 105, 247},
        {"only 14 bytes count", QByteArray("V330\nV105\nV246\nV999 and more"), true, 330, 105, 246},
        {"too short", QByteArray("V330\nV105\nV24"), false, 0, 0, 0},
        {"empty", QByteArray(), false, 0, 0, 0},
        {"CR LF lines", QByteArray("V330\r\nV105\r\nV246"), false, 0, 0, 0},
        {"not a digit", QByteArray("V3x0\nV105\nV246"), false, 0, 0, 0},
        {"no V", QByteArray("v330\nV105\nV246"), false, 0, 0, 0},
        {"an HTML page", QByteArray("<html><body>moved</body></html>"), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const LatestVersions v = parseVersionFile(c.data);
        EXPECT_EQ(v.ok, c.ok) << c.name;
        // The error text is empty exactly when parsing succeeded.
        EXPECT_EQ(v.ok, v.error.isEmpty()) << c.name;
        EXPECT_EQ(v.unitFirmware, c.f) << c.name;
        EXPECT_EQ(v.mrxFirmware, c.a) << c.name;
        EXPECT_EQ(v.console, c.g) << c.name;
    }
}

TEST(UpdateServerAddress, OnlyHttpsIsUsed)
{
    QUrl u;
    EXPECT_TRUE(checkServerAddress(QStringLiteral("https://downloads.example.com/base/"), &u).isEmpty());
    EXPECT_EQ(u.host(), QStringLiteral("downloads.example.com"));
    // The URL pointer may be null when just the verdict is wanted.
    EXPECT_TRUE(checkServerAddress(QString(), nullptr).contains(QStringLiteral("--server")));
    EXPECT_TRUE(checkServerAddress(QStringLiteral("http://downloads.example.com"), nullptr)
                    .contains(QStringLiteral("plain HTTP")));
    // In order: another scheme, no scheme, no host, a user name with password, and a query.
    for (const char* bad :
         {"ftp://example.com", "example.com", "https://", "https://u:pw@example.com", "https://example.com/?x=1"})
        EXPECT_FALSE(checkServerAddress(QString::fromLatin1(bad), nullptr).isEmpty()) << bad;
}

TEST(UpdateServerAddress, FileNamesAreOnePercentEncodedSegment)
{
    const QUrl base(QStringLiteral("https://example.com:8443/mirror/"));
    EXPECT_EQ(
        serverFileUrl(base, QStringLiteral("/products/belmar/vxbsoftware/"), QStringLiteral("CvmV2 Setup EN (x64).msi"))
            .toString(QUrl::FullyEncoded),
        QStringLiteral(
            "https://example.com:8443/mirror/products/belmar/vxbsoftware/CvmV2%20Setup%20EN%20%28x64%29.msi"));
    // The slash in the name becomes %2F, so "../x" stays one segment below /d/ and does not climb
    // out of it; ? and # are encoded too and start no query or fragment.
    EXPECT_EQ(serverFileUrl(base, QStringLiteral("/d/"), QStringLiteral("../x?y#z")).toString(QUrl::FullyEncoded),
              QStringLiteral("https://example.com:8443/mirror/d/..%2Fx%3Fy%23z"));
}

} // namespace
} // namespace cvm
