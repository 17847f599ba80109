// The resource file parser: entries, escapes, comments and the warnings for lines it cannot use.

#include "base/message_loader.h"

#include <gtest/gtest.h>

using namespace cvm;

namespace {

// The fixed file name is the one hasWarning expects in each warning. QByteArray(text) ends at the
// first zero byte, so a case cannot contain one.
ParsedResource parseText(const char* text)
{
    return MessageLoader::parse(QByteArray(text), QStringLiteral("t.resources"));
}

bool hasWarning(const ParsedResource& p, int line, const char* reasonPart)
{
    // Line and file must match exactly, but the reason only in part, so a message can be reworded
    // around the tested words.
    for (const auto& w : p.warnings)
        if (w.line == line && w.file == QStringLiteral("t.resources") && w.reason.contains(QLatin1String(reasonPart)))
            return true;
    return false;
}

} // namespace

TEST(MessageLoaderParse, ResolvesEscapesAndKeepsTheTextAsWritten)
{
    struct Case {
        const char* line;
        QString expected;
    };
    // Backslashes are doubled for C++, so the parser sees half of them. In CS03 it sees two
    // backslashes and an "n": the pair must be taken as one backslash first, leaving a plain "n".
    // Replacing line feed escapes in a separate earlier pass would break this case.
    const Case cases[] = {
        {"CS00=plain", QStringLiteral("plain")},
        {"CS01=a\\rb\\nc\\td", QStringLiteral("a\rb\nc\td")},
        {"CS02=back\\\\slash", QStringLiteral("back\\slash")},
        {"CS03=\\\\n is not a line feed", QStringLiteral("\\n is not a line feed")},
        {"CS04= leading and trailing blanks ", QStringLiteral(" leading and trailing blanks ")},
        {"CS05=a=b=c", QStringLiteral("a=b=c")},
        {"CS06=", QString()},
        {"  CS07  =x", QStringLiteral("x")},
        {"CS08=# not a comment", QStringLiteral("# not a comment")},
        {"CS09=\xE4\xB8\x8A\xE6\x9B\xB8\xE3\x81\x8D", QStringLiteral("上書き")},
    };
    for (const Case& c : cases) {
        const ParsedResource p = parseText(c.line);
        // Trimming and taking four characters finds the key of "  CS07  =x" too. Blanks around a
        // key are dropped, while CS04 shows that blanks in the text are kept.
        const QString key = QString::fromLatin1(c.line).trimmed().left(4);
        // value() returns an empty string for a missing key, so without this check CS06, whose
        // text is empty, would pass even if its line had been lost.
        ASSERT_TRUE(p.entries.contains(key)) << c.line;
        EXPECT_EQ(p.entries.value(key), c.expected) << c.line;
        EXPECT_TRUE(p.warnings.isEmpty()) << c.line;
    }
}

TEST(MessageLoaderParse, BadEscapesAreKeptAsWrittenAndReported)
{
    // A bad escape costs only a warning: the entry stays, with the backslash in its text.
    // Malformed lines, by contrast, lose their entry.
    const ParsedResource p = parseText("CS00=a\\qb\nCS01=ends with \\");
    EXPECT_EQ(p.entries.value("CS00"), QStringLiteral("a\\qb"));
    EXPECT_EQ(p.entries.value("CS01"), QStringLiteral("ends with \\"));
    EXPECT_TRUE(hasWarning(p, 1, "unknown escape"));
    EXPECT_TRUE(hasWarning(p, 2, "backslash ends"));
}

TEST(MessageLoaderParse, CommentsBlankLinesByteOrderMarkAndCrLfAreHandled)
{
    // The byte order mark stands directly before "#". If it were not removed first, the line would
    // not be seen as a comment and would raise a warning.
    const ParsedResource p =
        parseText("\xEF\xBB\xBF# comment\r\n\r\n   \r\n  # indented comment\r\nCS00=first\r\nCS01=second");
    EXPECT_EQ(p.entries.size(), 2);
    EXPECT_EQ(p.entries.value("CS00"), QStringLiteral("first")); // no '\r' left at the end
    EXPECT_EQ(p.entries.value("CS01"), QStringLiteral("second"));
    EXPECT_TRUE(p.warnings.isEmpty());
}

TEST(MessageLoaderParse, MalformedLinesAreReportedWithTheirLineAndSkipped)
{
    // Line numbers count comments and blank lines, so the warning points at the line an editor shows.
    const ParsedResource p = parseText("# header\n"
                                       "CS00=good\n"
                                       "no equals sign\n"
                                       "=no key\n"
                                       "CS7=short key\n"
                                       "CSX1=letters in the index\n"
                                       "ZZ01=unknown prefix\n"
                                       "CS100=three digits\n"
                                       "CS02=bad \xC3\x28 utf-8\n"
                                       "\n"
                                       "CS03=good again\n");
    EXPECT_EQ(p.entries.size(), 2);
    EXPECT_EQ(p.entries.value("CS03"), QStringLiteral("good again"));
    EXPECT_FALSE(p.entries.contains("CS02"));
    EXPECT_TRUE(hasWarning(p, 3, "no '='"));
    EXPECT_TRUE(hasWarning(p, 4, "no key"));
    EXPECT_TRUE(hasWarning(p, 5, "two digits"));
    EXPECT_TRUE(hasWarning(p, 6, "two digits"));
    EXPECT_TRUE(hasWarning(p, 7, "names no table"));
    EXPECT_TRUE(hasWarning(p, 8, "two digits"));
    // 0xC3 opens a two-byte character, but 0x28 cannot continue it, so the whole entry is dropped
    // rather than stored with a replacement character.
    EXPECT_TRUE(hasWarning(p, 9, "UTF-8"));
    EXPECT_EQ(p.warnings.size(), 7);
    // Warnings are kept in line order, and their text form is file, line and reason separated by
    // colons.
    EXPECT_EQ(p.warnings.first().toString(), QStringLiteral("t.resources:3: the line has no '=' between key and text"));
}

TEST(MessageLoaderParse, AByteSequenceCutAtTheLineEndIsReportedOnThatLineOnly)
{
    // The first line ends inside a three-byte character; the next line must still be read whole.
    const ParsedResource p = parseText("CS00=cut \xE4\xB8\nCS01=\xE4\xB8\x8A");
    // The first line holds two of the three bytes of a character. A decoder that carried them over
    // into the next line would spoil CS01 as well.
    EXPECT_FALSE(p.entries.contains("CS00"));
    EXPECT_EQ(p.entries.value("CS01"), QStringLiteral("上"));
    EXPECT_TRUE(hasWarning(p, 1, "UTF-8"));
}

TEST(MessageLoaderParse, ARepeatedKeyTakesTheLaterTextAndIsReported)
{
    const ParsedResource p = parseText("WM05=old\nWM06=x\nWM05=new");
    EXPECT_EQ(p.entries.value("WM05"), QStringLiteral("new"));
    EXPECT_TRUE(hasWarning(p, 3, "line 1"));
}

TEST(MessageLoaderParse, AFileOfGarbageGivesABoundedListOfWarnings)
{
    QByteArray junk;
    for (int i = 0; i < 5000; ++i)
        junk += "garbage\n";
    const ParsedResource p = MessageLoader::parse(junk, QStringLiteral("junk"));
    EXPECT_TRUE(p.entries.isEmpty());
    // Each of the 5000 lines is bad, yet the list must stop growing. The limits are loose on
    // purpose of the test: any count from 101 to 201 passes.
    EXPECT_LE(p.warnings.size(), 201);
    EXPECT_GT(p.warnings.size(), 100);
}

TEST(MessageLoaderParse, KeysNameTheTableByItsPrefixAndTwoDigits)
{
    EXPECT_EQ(MessageLoader::resourceKey(MsgTable::CurrStsStrs, 7), QStringLiteral("CS07"));
    // The prefix cannot be derived from the table's name: ErrMsgs4 uses "S2", followed by index
    // 99. Two digits allow 0 to 99, so 100 and -1 give an empty key instead of a malformed one.
    EXPECT_EQ(MessageLoader::resourceKey(MsgTable::ErrMsgs4, 99), QStringLiteral("S299"));
    EXPECT_EQ(MessageLoader::resourceKey(MsgTable::WarMsgs, 100), QString());
    EXPECT_EQ(MessageLoader::resourceKey(MsgTable::WarMsgs, -1), QString());
}
