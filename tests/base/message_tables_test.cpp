#include "base/message_tables.h"

#include <gtest/gtest.h>

using namespace cvm;

TEST(MessageTables, MissingEntriesAreEmptyAndSetGrowsTheTable)
{
    MessageTables t;
    EXPECT_EQ(t.text(MsgTable::portComErrMsgs, 3), QString());
    t.set(MsgTable::portComErrMsgs, 3, "checksum error");
    EXPECT_EQ(t.size(MsgTable::portComErrMsgs), 4);
    EXPECT_EQ(t.text(MsgTable::portComErrMsgs, 3), "checksum error");
    EXPECT_EQ(t.text(MsgTable::portComErrMsgs, 0), QString());
    EXPECT_EQ(t.text(MsgTable::portComErrMsgs, -1), QString());
    EXPECT_EQ(msgTableName(MsgTable::FirmwareUpdateTexts), "FirmwareUpdateTexts");
}
