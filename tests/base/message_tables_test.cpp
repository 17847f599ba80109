/*
 * Checks two lookups that need no resource file: the message tables, which grow on demand and
 * answer a missing entry with an empty text, and the default code page derived from a culture
 * name.
 */
#include "base/culture_choice.h"
#include "base/message_tables.h"

#include <gtest/gtest.h>

using namespace cvm;

TEST(MessageTables, MissingEntriesAreEmptyAndSetGrowsTheTable)
{
    MessageTables t;
    EXPECT_EQ(t.text(MsgTable::portComErrMsgs, 3), QString());
    // Setting index 3 in an empty table gives size 4; entries 0 to 2 exist but are empty.
    t.set(MsgTable::portComErrMsgs, 3, "checksum error");
    EXPECT_EQ(t.size(MsgTable::portComErrMsgs), 4);
    EXPECT_EQ(t.text(MsgTable::portComErrMsgs, 3), "checksum error");
    EXPECT_EQ(t.text(MsgTable::portComErrMsgs, 0), QString());
    EXPECT_EQ(t.text(MsgTable::portComErrMsgs, -1), QString());
    EXPECT_EQ(msgTableName(MsgTable::FirmwareUpdateTexts), "FirmwareUpdateTexts");
}

namespace cvm {
TEST(NameCodePage, JapaneseCultureDefaultsToShiftJis)
{
    EXPECT_EQ(defaultNameCodePage(QStringLiteral("ja-JP")), QStringLiteral("Shift_JIS"));
    // The culture name is matched without regard to case.
    EXPECT_EQ(defaultNameCodePage(QStringLiteral("ja-jp")), QStringLiteral("Shift_JIS"));
    EXPECT_EQ(defaultNameCodePage(QStringLiteral("en-US")), QStringLiteral("windows-1252"));
    EXPECT_EQ(defaultNameCodePage(QString()), QStringLiteral("windows-1252"));
}
} // namespace cvm
