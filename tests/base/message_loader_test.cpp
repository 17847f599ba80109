// Loading the tables from files on disk: the prefixes, the gap rule, the culture fallback, the missing
// file message and the checks on culture names and file sizes.

#include "base/message_loader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace cvm;

namespace {

// Googletest builds a new fixture for each test, so every test starts with an empty temporary
// folder and empty tables. The folder and the files in it are deleted when the fixture goes.
class LoaderFolder : public ::testing::Test {
protected:
    // Writes the bytes as given, replacing a file of that name. QFile creates no folders, so a
    // name with a subfolder needs that folder made first. A failing ASSERT here only leaves this
    // helper: the test is marked as failed but runs on.
    void write(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
    }
    QString folder() const { return dir.path(); }

    QTemporaryDir dir;
    MessageTables tables;
};

// Enough menu captions for the load to count as complete.
QByteArray menuTexts()
{
    QByteArray b;
    // Gives MT00 to MT40, 41 lines. The padding turns 7 into "07", because the keys carry two
    // digits. The last line ends with a newline too, so a test can append further keys directly.
    for (int i = 0; i <= 40; ++i)
        b += "MT" + QByteArray::number(i).rightJustified(2, '0') + "=menu " + QByteArray::number(i) + "\n";
    return b;
}

} // namespace

// Gives each table one entry that names its own prefix. Two swapped prefixes would leave the sizes
// right, but the text would differ: "EM00=text of EM" has to arrive as entry 0 of ErrMsgs.
TEST_F(LoaderFolder, EachPrefixFillsItsTable)
{
    // Written out by hand: the prefix of each table, in loading order.
    const std::pair<const char*, MsgTable> prefixes[] = {
        {"EM", MsgTable::ErrMsgs},
        {"ES", MsgTable::ErrMsgs2},
        {"SM", MsgTable::ErrMsgs3},
        {"S2", MsgTable::ErrMsgs4},
        {"PC", MsgTable::portComErrMsgs},
        {"CE", MsgTable::VxbCommErrMsgs},
        {"MT", MsgTable::MenuTexts},
        {"ST", MsgTable::VxbStdText},
        {"F2", MsgTable::DeviceTreeTexts},
        {"F3", MsgTable::EditorTexts},
        {"F5", MsgTable::ErrorDialogTexts},
        {"F7", MsgTable::RoutingListTexts},
        {"F8", MsgTable::KeywordTexts},
        {"TX", MsgTable::TextOther},
        {"CS", MsgTable::CurrStsStrs},
        {"WM", MsgTable::WarMsgs},
        {"W7", MsgTable::RoutingListWarnings},
        {"LW", MsgTable::LCF_StsWarMsg},
        {"LE", MsgTable::LCF_ErrMsg},
        {"FU", MsgTable::FirmwareUpdateTexts},
    };
    QByteArray file;
    // The menu prefix is left out because menuTexts() already supplies MT00, and without its 41
    // captions the load would not count as complete.
    for (const auto& [prefix, table] : prefixes)
        if (table != MsgTable::MenuTexts)
            file += QByteArray(prefix) + "00=text of " + prefix + "\n";
    write("cvmstrs.resources", file + menuTexts());

    const MessageLoadResult r = MessageLoader::load(folder(), QString(), tables);
    EXPECT_EQ(r.status, kMsgLoadOk);
    for (const auto& [prefix, table] : prefixes) {
        EXPECT_EQ(msgTablePrefix(table), QLatin1String(prefix));
        if (table != MsgTable::MenuTexts) {
            EXPECT_EQ(tables.size(table), 1) << prefix;
            EXPECT_EQ(tables.text(table, 0), QStringLiteral("text of ") + QLatin1String(prefix));
        }
    }
    EXPECT_EQ(tables.size(MsgTable::MenuTexts), 41);
}

// The loader counts up from 00 and ends the table at the first absent key. CS07 is absent, so CS00
// to CS06 make seven entries and CS08 is dropped. WM01 without WM00 leaves that table empty.
TEST_F(LoaderFolder, ATableStopsAtItsFirstMissingKey)
{
    write("cvmstrs.resources", menuTexts() +
                                   "CS00=a\nCS01=b\nCS02=c\nCS03=d\nCS04=e\nCS05=f\nCS06=g\nCS08=after the gap\n"
                                   "WM01=no index 0\n");
    const MessageLoadResult r = MessageLoader::load(folder(), QString(), tables);
    EXPECT_EQ(r.status, kMsgLoadOk);
    EXPECT_EQ(tables.size(MsgTable::CurrStsStrs), 7);
    EXPECT_EQ(tables.text(MsgTable::CurrStsStrs, 6), QStringLiteral("g"));
    EXPECT_EQ(tables.text(MsgTable::CurrStsStrs, 8), QString());
    EXPECT_EQ(tables.size(MsgTable::WarMsgs), 0);
}

// The fallback works key by key, not file by file. CS00 is in all three files and the culture
// wins; CS01 comes from the language file, CS02 from the neutral one, and CS03 exists only in the
// culture file.
TEST_F(LoaderFolder, EachKeyFallsBackFromCultureToLanguageToNeutral)
{
    write("cvmstrs.ja-JP.resources", "CS00=culture\nCS03=culture 3\n");
    write("cvmstrs.ja.resources", "CS00=language\nCS01=language\n");
    write("cvmstrs.resources", menuTexts() + "CS00=neutral\nCS01=neutral\nCS02=neutral\n");

    const MessageLoadResult r = MessageLoader::load(folder(), QStringLiteral("ja-JP"), tables);
    EXPECT_EQ(r.status, kMsgLoadOk);
    EXPECT_EQ(tables.size(MsgTable::CurrStsStrs), 4); // the gap at 1 and 2 in the culture file is filled below it
    EXPECT_EQ(tables.text(MsgTable::CurrStsStrs, 0), QStringLiteral("culture"));
    EXPECT_EQ(tables.text(MsgTable::CurrStsStrs, 1), QStringLiteral("language"));
    EXPECT_EQ(tables.text(MsgTable::CurrStsStrs, 2), QStringLiteral("neutral"));
    EXPECT_EQ(tables.text(MsgTable::CurrStsStrs, 3), QStringLiteral("culture 3"));
    // The files are listed from the most specific to the neutral one, the same order in which a
    // key is looked up.
    ASSERT_EQ(r.files.size(), 3);
    EXPECT_TRUE(r.files[0].endsWith("cvmstrs.ja-JP.resources"));
    EXPECT_TRUE(r.files[2].endsWith("cvmstrs.resources"));
}

// Neither a fr-FR nor a fr file exists. That is no error: the status stays OK and the list holds
// just the one file that was found.
TEST_F(LoaderFolder, ACultureWithoutItsOwnFileUsesTheNeutralTexts)
{
    write("cvmstrs.resources", menuTexts() + "CS00=neutral\n");
    const MessageLoadResult r = MessageLoader::load(folder(), QStringLiteral("fr-FR"), tables);
    EXPECT_EQ(r.status, kMsgLoadOk);
    EXPECT_EQ(tables.text(MsgTable::CurrStsStrs, 0), QStringLiteral("neutral"));
    EXPECT_EQ(r.files.size(), 1);
}

TEST_F(LoaderFolder, NoFileGivesTheFixedMessageAndEmptyTables)
{
    // An entry from before the load shows that a failed load still clears the tables, so texts of
    // an earlier language cannot linger.
    tables.set(MsgTable::CurrStsStrs, 0, QStringLiteral("left over"));
    const QString fixed = QStringLiteral("There is no resources file to display the messages.");

    MessageLoadResult r = MessageLoader::load(folder(), QStringLiteral("en-US"), tables);
    EXPECT_EQ(r.status, kMsgLoadNoResourceFile);
    EXPECT_EQ(r.message, fixed);
    EXPECT_EQ(tables.size(MsgTable::CurrStsStrs), 0);

    // A folder that does not exist is treated like one without resource files: same status, same
    // message.
    r = MessageLoader::load(dir.filePath("no-such-folder"), QStringLiteral("en-US"), tables);
    EXPECT_EQ(r.status, kMsgLoadNoResourceFile);
    EXPECT_EQ(r.message, fixed);
}

// One caption is far below what a complete load needs, so the caller gets the same message as for
// a missing file. The status tells the two cases apart, and the texts that were read stay usable.
TEST_F(LoaderFolder, TooFewMenuCaptionsGiveTheFixedMessageButKeepTheTexts)
{
    write("cvmstrs.en-US.resources", "MT00=Key Lock\nCS00=status\n");
    const MessageLoadResult r = MessageLoader::load(folder(), QStringLiteral("en-US"), tables);
    EXPECT_EQ(r.status, kMsgLoadIncomplete);
    EXPECT_EQ(r.message, MessageLoader::noResourceMessage());
    EXPECT_EQ(tables.text(MsgTable::CurrStsStrs, 0), QStringLiteral("status"));
}

TEST_F(LoaderFolder, WarningsNameTheFileAndLine)
{
    write("cvmstrs.en-US.resources", menuTexts() + "oops\n");
    const MessageLoadResult r = MessageLoader::load(folder(), QStringLiteral("en-US"), tables);
    EXPECT_EQ(r.status, kMsgLoadOk);
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].file.endsWith("cvmstrs.en-US.resources"));
    EXPECT_EQ(r.warnings[0].line, 42);
}

TEST_F(LoaderFolder, ACultureNameThatIsNotOneNeverBecomesAPath)
{
    // "../x" would otherwise name the file "cvmstrs.../x.resources", inside a folder of our choosing.
    ASSERT_TRUE(QDir(folder()).mkdir("cvmstrs..."));
    // Pasting "../x" between "cvmstrs." and ".resources" gives exactly this path. The file is
    // really there, so a loader that used the name unchecked would return "from outside" instead
    // of "neutral".
    write("cvmstrs.../x.resources", menuTexts() + "CS00=from outside\n");
    write("cvmstrs.resources", menuTexts() + "CS00=neutral\n");

    // Besides the path separators, this covers an underscore, a space, and a hyphen at the start,
    // at the end or doubled. A refused name does not stop the load: the neutral texts are used and
    // a warning is added.
    for (const char* bad : {"../x", "a/b", "en-US/../../x", "en_US", "-en", "en-", "a--b", "ja JP"}) {
        EXPECT_FALSE(MessageLoader::isValidCultureName(QString::fromLatin1(bad))) << bad;
        const MessageLoadResult r = MessageLoader::load(folder(), QString::fromLatin1(bad), tables);
        EXPECT_EQ(tables.text(MsgTable::CurrStsStrs, 0), QStringLiteral("neutral")) << bad;
        EXPECT_FALSE(r.warnings.isEmpty()) << bad;
    }
    for (const char* good : {"en-US", "ja-JP", "ja", "zh-Hant-TW"})
        EXPECT_TRUE(MessageLoader::isValidCultureName(QString::fromLatin1(good))) << good;
    // Each step drops the last part after a hyphen. The empty name at the end stands for the
    // neutral file.
    EXPECT_EQ(MessageLoader::fallbackChain(QStringLiteral("zh-Hant-TW")),
              (QStringList{"zh-Hant-TW", "zh-Hant", "zh", QString()}));
}

TEST_F(LoaderFolder, AnOversizedFileIsNotRead)
{
    write("cvmstrs.resources", menuTexts() + "CS00=neutral\n");
    {
        // The inner block closes the file before the load opens it by name, so the written text
        // and the new size are on disk by then.
        QFile f(dir.filePath("cvmstrs.en-US.resources"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CS00=huge\n");
        // Growing the file to one byte over the limit avoids writing that much data. Its first
        // line is a valid key of the preferred culture, so "huge" would win over "neutral" if the
        // file were read at all.
        ASSERT_TRUE(f.resize(MessageLoader::kMaxFileBytes + 1));
    }
    const MessageLoadResult r = MessageLoader::load(folder(), QStringLiteral("en-US"), tables);
    EXPECT_EQ(r.status, kMsgLoadOk);
    EXPECT_EQ(tables.text(MsgTable::CurrStsStrs, 0), QStringLiteral("neutral"));
    ASSERT_FALSE(r.warnings.isEmpty());
    EXPECT_TRUE(r.warnings[0].reason.contains("larger than"));
}

namespace cvm {
namespace {

// A program run from its build folder finds "rsrc" beside it; an installed one in <prefix>/bin finds
// <prefix>/share/corvane-console/rsrc.
TEST(MessageLoaderFolder, BesideTheProgramOrInTheInstalledShareFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir r(root.path());
    // Three layouts: "build" has the folder beside the program, "usr/bin" has it only under the
    // share folder next to bin, and "bare" has neither.
    ASSERT_TRUE(r.mkpath(QStringLiteral("build/rsrc")));
    ASSERT_TRUE(r.mkpath(QStringLiteral("usr/bin")));
    ASSERT_TRUE(r.mkpath(QStringLiteral("usr/share/corvane-console/rsrc")));
    ASSERT_TRUE(r.mkpath(QStringLiteral("bare")));

    EXPECT_EQ(MessageLoader::defaultFolderFor(r.filePath(QStringLiteral("build"))),
              r.filePath(QStringLiteral("build/rsrc")));
    // The paths are compared as text, so the result must not contain a leftover ".." step such as
    // usr/bin/../share.
    EXPECT_EQ(MessageLoader::defaultFolderFor(r.filePath(QStringLiteral("usr/bin"))),
              r.filePath(QStringLiteral("usr/share/corvane-console/rsrc")));
    // Neither: the folder beside the program, so that the message about the missing files names it.
    EXPECT_EQ(MessageLoader::defaultFolderFor(r.filePath(QStringLiteral("bare"))),
              r.filePath(QStringLiteral("bare/rsrc")));
}

} // namespace
} // namespace cvm
