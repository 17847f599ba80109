// Choosing the culture from the resource files that exist and the stored and system cultures.

#include "base/culture_choice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace cvm;

TEST(CultureChoice, ChoosesStoredOrSystemCultureAndFallsBackToTheDefault)
{
    struct Case {
        QStringList available;
        const char* stored;
        const char* system;
        const char* expected;
        bool switchUi;
    };
    const Case cases[] = {
        // Only English files and a Japanese system: the console runs in English.
        {{"en-US"}, "", "ja-JP", "en-US", true},
        {{"en-US", "ja-JP"}, "", "ja-JP", "ja-JP", false},
        {{"en-US", "ja-JP"}, "ja-JP", "ja-JP", "ja-JP", false},
        {{"en-US", "ja-JP"}, "ja-JP", "en-US", "ja-JP", true},
        {{"en-US", "ja-JP"}, "en-US", "ja-JP", "en-US", true},
        // A stored culture that is no longer available gives way to en-US, or to the first one.
        {{"en-US", "ja-JP"}, "fr-FR", "ja-JP", "en-US", true},
        {{"de-DE", "fr-FR"}, "it-IT", "ja-JP", "de-DE", true},
        {{"de-DE", "fr-FR"}, "", "fr-FR", "fr-FR", false},
        // Names compare without regard to case; the file's spelling is kept.
        {{"en-US", "ja-JP"}, "JA-jp", "en-US", "ja-JP", true},
        // No culture file at all: only the neutral texts.
        {{}, "ja-JP", "ja-JP", "", false},
    };
    for (const Case& c : cases) {
        const CultureChoice ch =
            chooseCulture(c.available, QString::fromLatin1(c.stored), QString::fromLatin1(c.system));
        EXPECT_EQ(ch.culture, QString::fromLatin1(c.expected)) << c.stored << " / " << c.system;
        EXPECT_EQ(ch.switchUiCulture, c.switchUi) << c.stored << " / " << c.system;
    }
}

TEST(CultureChoice, ListsTheCulturesThatHaveAFile)
{
    QTemporaryDir dir;
    for (const char* name :
         {"cvmstrs.resources", "cvmstrs.ja-JP.resources", "cvmstrs.en-US.resources", "cvmstrs..resources",
          "cvmstrs.x.resources", "cvmstrs.a b.resources", "cvmstrs.de-DE.txt", "other.resources"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("cvmstrs.fr-FR.resources")); // a folder is not a file

    bool found = false;
    EXPECT_EQ(availableCultures(dir.path(), &found), (QStringList{"en-US", "ja-JP", "x"}));
    EXPECT_TRUE(found);

    const CultureChoice ch = chooseCultureInFolder(dir.path(), QString(), QStringLiteral("ko-KR"));
    EXPECT_TRUE(ch.folderFound);
    EXPECT_EQ(ch.culture, QStringLiteral("en-US"));
}

TEST(CultureChoice, WithoutTheFolderNothingIsChanged)
{
    QTemporaryDir dir;
    bool found = true;
    EXPECT_TRUE(availableCultures(dir.filePath("rsrc"), &found).isEmpty());
    EXPECT_FALSE(found);

    const CultureChoice ch =
        chooseCultureInFolder(dir.filePath("rsrc"), QStringLiteral("en-US"), QStringLiteral("ja-JP"));
    EXPECT_FALSE(ch.folderFound);
    EXPECT_EQ(ch.culture, QStringLiteral("ja-JP"));
    EXPECT_FALSE(ch.switchUiCulture);
}
