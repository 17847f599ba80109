// The texts of the update dialogue and the unit list of "monunits".

#include "firmware/firmware_texts.h"
#include "model/system_model.h"

#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::FirmwareTexts;

namespace {

// Checks the text side of the update: the unit list built from the model, the answers a unit is
// expected to give, the positions in them that mark progress, and the reading of what a unit sends
// back. The unit text ties these together: two digits for each unit, counted from one, with the
// connected unit in front. Expected answers and progress points are both derived from it.
TEST(FirmwareTexts, UnitTextPutsTheConnectedUnitFirst)
{
    SystemModel m;
    for (uint8_t id : {0, 1, 2})
        m.vxbs.Add("VXB-64", id);
    m.RebuildIdxOfUid();
    // Ids count from zero and the text from one, so id 2 leads as 03 and the others follow in
    // model order.
    m.sysParams.PcConnectedUnit = 2;
    EXPECT_EQ(unitText(m), "030102");
    m.sysParams.PcConnectedUnit = 0;
    EXPECT_EQ(unitText(m), "010203");
    EXPECT_EQ(unitText(SystemModel()), "");
    EXPECT_EQ(shown("03"), "3");
    EXPECT_EQ(shown("12"), "12");
}

TEST(FirmwareTexts, ExpectedAnswers)
{
    EXPECT_EQ(updateAnswer(true, "01"), "ua\r\nstart to update rom.\r\n\r\nError code : OK\r\n");
    EXPECT_EQ(updateAnswer(false, "01"), "up\r\nstart to update fpga.\r\nprogramming was completed.\r\n");
    EXPECT_EQ(updateAnswer(true, "030102"),
              "ua\r\nmy unit id is 03, and\r\nfollowing units also will be updated:\r\n01,02\r\n"
              "unit 01 received update file completely.\r\nunit 02 received update file completely.\r\n"
              "start to update rom.\r\n\r\nError code : OK\r\n");
    EXPECT_EQ(announceAnswer(false), "uh\r\nplease send intel-hex format file.\r\n");
    EXPECT_EQ(loadedAnswer(false), "\r\nloading file was completed.\r\nplease type 'up'[Ent] for updating.\r\n");
}

TEST(FirmwareTexts, ProgressPoints)
{
    const ProgressPlan one = progressPlan(true, "01");
    ASSERT_EQ(one.points.size(), 1u);
    EXPECT_EQ(one.startPos, 4);
    // 4 is the echoed command with its line end, 22 the rom line with its own.
    EXPECT_EQ(one.points[0].length, 4 + 22);
    EXPECT_EQ(one.points[0].message, 9);

    const ProgressPlan three = progressPlan(true, "030102");
    const int header =
        int(QString("ua\r\nmy unit id is 03, and\r\nfollowing units also will be updated:\r\n01,02\r\n").size());
    const int line = int(QString("unit 01 received update file completely.\r\n").size());
    ASSERT_EQ(three.points.size(), 3u);
    EXPECT_EQ(three.startPos, header);
    EXPECT_EQ(three.points[0].length, header + line);
    EXPECT_EQ(three.points[0].unit, "01");
    EXPECT_EQ(three.points[1].length, header + 2 * line);
    // The last point shares its position with the one before it and differs in its message.
    EXPECT_EQ(three.points[2].length, header + 2 * line);
    EXPECT_EQ(three.points[2].message, 11);
}

// The echo must be rc, both numbers must agree, and the closing line end must be complete.
TEST(FirmwareTexts, RcAnswer)
{
    EXPECT_TRUE(rcAnswerAccepted("rc\r\n1234 1234\r\n"));
    EXPECT_FALSE(rcAnswerAccepted("rc\r\n1234 1235\r\n"));
    EXPECT_FALSE(rcAnswerAccepted("rx\r\n1234 1234\r\n"));
    EXPECT_FALSE(rcAnswerAccepted("rc\r\n1234 1234\r"));
}

// Numbers from 1 to 16 are taken; a repeated unit, as in 3:3 2, voids the whole list.
TEST(FirmwareTexts, UnitListOfMonunits)
{
    struct Case {
        const char* answer;
        std::optional<QString> list;
    };
    const Case cases[] = {
        {"monunits\r\n3:1 2\r\n", QString("030102")},
        {"monunits\r\n12:3 14\r\n", QString("120314")},
        {"monunits\r\n3\r\n", QString("03")},
        {"monunits\r\n12\r\n", QString("12")},
        {"monunits\r\n16:1\r\n", QString("1601")},
        {"monunits\r\n", std::nullopt},
        {"monunits\r\nx\r\n", std::nullopt},
        {"monunits\r\n0\r\n", std::nullopt},
        {"monunits\r\n17:1\r\n", std::nullopt},
        {"monunits\r\n3:3 2\r\n", std::nullopt},
        {"monunits\r\n3:1 a\r\n", std::nullopt},
        {"monunits\r\nunits 1 and 2\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unitListFromMonunits(QString::fromLatin1(c.answer)), c.list) << c.answer;
}

} // namespace
