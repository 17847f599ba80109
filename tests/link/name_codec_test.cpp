/*
 * Checks how names turn into code-page bytes and back. Encoding puts a question mark for what the
 * code page lacks and stops at 32 bytes, between characters; encodeName fills the rest of its
 * 32-byte array with zeros, and decoding ends at the first zero or the given length. A short name
 * thus ends at its zero, while one that fills the array has none and relies on the length. An
 * unknown code page leaves a working windows-1252 codec that reports itself invalid. Each test
 * builds its own codecs, so their order does not matter.
 */
#include "link/name_codec.h"

#include <gtest/gtest.h>

using namespace cvm;

namespace {

QByteArray bytes(std::initializer_list<uint8_t> b)
{
    QByteArray a;
    // Each value is appended as a single char, so zeros and bytes from 0x80 up arrive unchanged.
    for (uint8_t c : b)
        a.append(static_cast<char>(c));
    return a;
}

} // namespace

TEST(NameCodec, Windows1252IsTheDefaultAndRoundTrips)
{
    const NameCodec codec;
    EXPECT_TRUE(codec.isValid());
    EXPECT_EQ(codec.codePage(), "windows-1252");
    const QString name = QString::fromUtf8("Caf\u00e9 \u20ac");
    EXPECT_EQ(codec.encode(name), bytes({0x43, 0x61, 0x66, 0xE9, 0x20, 0x80}));
    EXPECT_EQ(codec.decode(bytes({0x43, 0x61, 0x66, 0xE9, 0x20, 0x80})), name);
}

TEST(NameCodec, CharactersTheCodePageLacksBecomeQuestionMarks)
{
    const NameCodec codec;
    // One mark per character, a surrogate pair included.
    EXPECT_EQ(codec.encode(QString::fromUtf8("A\u65e5\U0001F600B")), QByteArray("A??B"));
}

TEST(NameCodec, CutNeverSplitsAMultiByteCharacter)
{
    const NameCodec utf8(QStringLiteral("UTF-8"));
    ASSERT_TRUE(utf8.isValid());
    // 30 bytes + a 4-byte character: the character is left out whole.
    const QString name = QString(30, QLatin1Char('x')) + QString::fromUtf8("\U0001F600");
    // The whole name would need 34 bytes, so 30 come back, not 32 with half a character at the
    // end.
    EXPECT_EQ(utf8.encode(name), QByteArray(30, 'x'));
    // 28 + 4 = 32 fits exactly.
    EXPECT_EQ(utf8.encode(QString(28, QLatin1Char('x')) + QString::fromUtf8("\U0001F600")).size(), 32);

    const NameCodec eucJp(QStringLiteral("EUC-JP"));
    ASSERT_TRUE(eucJp.isValid());
    // 17 two-byte characters are 34 bytes: 16 of them are kept.
    const std::array<uint8_t, 32> wire = eucJp.encodeName(QString(17, QChar(0x65E5)));
    for (size_t i = 0; i < 32; i += 2) {
        EXPECT_EQ(wire[i], 0xC6) << i;
        EXPECT_EQ(wire[i + 1], 0xFC) << i;
    }
    // All 32 bytes are in use here, so the length ends the decoding, not a zero.
    EXPECT_EQ(eucJp.decode(wire.data(), wire.size()), QString(16, QChar(0x65E5)));
}

TEST(NameCodec, EncodedNameIsZeroFilled)
{
    const std::array<uint8_t, 32> wire = NameCodec().encodeName("ab");
    EXPECT_EQ(wire[0], 'a');
    EXPECT_EQ(wire[1], 'b');
    for (size_t i = 2; i < wire.size(); ++i)
        EXPECT_EQ(wire[i], 0) << i;
    EXPECT_EQ(NameCodec().encodeName(QString()), (std::array<uint8_t, 32>{}));
}

TEST(NameCodec, DecodingEndsAtTheFirstZeroOrTheGivenLength)
{
    const NameCodec codec;
    const uint8_t raw[] = {'A', 'B', 0, 'C', 'D'};
    // The zero at index 2 hides C and D although the length covers all 5 bytes.
    EXPECT_EQ(codec.decode(raw, sizeof raw), "AB");
    EXPECT_EQ(codec.decode(raw, 1), "A");
    EXPECT_EQ(codec.decode(nullptr, 5), QString());
    EXPECT_EQ(codec.decode(QByteArray()), QString());
}

TEST(NameCodec, UnknownCodePageFallsBackToWindows1252)
{
    const NameCodec codec(QStringLiteral("no-such-code-page"));
    // The failure shows here and nowhere else: encoding still works, so a caller who must know has
    // to ask.
    EXPECT_FALSE(codec.isValid());
    EXPECT_EQ(codec.codePage(), "windows-1252");
    EXPECT_EQ(codec.encode(QString::fromUtf8("\u00e9")), bytes({0xE9}));
}

// The code page is a setting: the names cvmctl --encoding takes all reach the same bytes, and what the
// code page lacks becomes "?" (windows-1252 has no Japanese, CP932 no "ü").
TEST(NameCodec, TheCodePageDecidesTheBytesOfAName)
{
    const QString name = QString::fromUtf8("B\u00fchne \u65e5\u672c");
    const struct {
        const char* codePage;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cp932", {'B', '?', 'h', 'n', 'e', ' ', 0x93, 0xFA, 0x96, 0x7B}},
        {"shift_jis", {'B', '?', 'h', 'n', 'e', ' ', 0x93, 0xFA, 0x96, 0x7B}},
        {"windows-1252", {'B', 0xFC, 'h', 'n', 'e', ' ', '?', '?'}},
    };
    for (const auto& c : cases) {
        const NameCodec codec{QString::fromLatin1(c.codePage)};
        ASSERT_TRUE(codec.isValid()) << c.codePage;
        // The two Japanese characters take 4 bytes in CP932 and one mark each in windows-1252: 10
        // bytes against 8 for the same name.
        EXPECT_EQ(codec.encode(name),
                  QByteArray(reinterpret_cast<const char*>(c.bytes.data()), qsizetype(c.bytes.size())))
            << c.codePage;
    }
    const NameCodec cp932(QStringLiteral("cp932"));
    const QByteArray raw = cp932.encode(QString::fromUtf8("\u65e5\u672c"));
    EXPECT_EQ(cp932.decode(raw), QString::fromUtf8("\u65e5\u672c"));
    // fit(): the text a unit keeps, cut between characters.
    EXPECT_EQ(cp932.fit(QString(20, QChar(0x65E5))), QString(16, QChar(0x65E5)));
    EXPECT_EQ(cp932.fit(QStringLiteral("short")), QStringLiteral("short"));
}
