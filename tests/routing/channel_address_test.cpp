// The command-line channel addresses: syntax, and existence in the model before anything is sent.

#include "model/const_data.h"
#include "routing/channel_address.h"
#include "routing_fixture.h"

namespace cvm::test {
namespace {

// Follows a typed channel address through its two stages. Parsing needs no model and turns the
// text into zero-based numbers; resolving also requires the unit, the module or box, the channel
// and the listen input to exist. The small system here has unit ID 1, which is typed as 2, because
// typed numbers start at one.
class ChannelAddressTest : public RoutingTest {
protected:
    void SetUp() override
    {
        unit(1);
        mod(1, 2, ModType::MicIn, 4);
        mod(1, 4, ModType::Intcm2W, 2);
        // 0x44 stands for four inputs and four outputs, so channel 8 of the box is accepted below
        // and 9 refused.
        box(1, BoxType::Audio44, 3, 0x44);
    }
};

TEST_F(ChannelAddressTest, ParsesUnitSlotOrBoxChannelAndListenInput)
{
    struct Case {
        const char* text;
        // Boxes follow the slots as 20 plus the box ID, so BX3 is 23. The listen input stays
        // one-based, since 0 means none.
        int unit, slotOrBox, ch, listen;
    } good[] = {{"2.C.1", 1, 2, 0, 0},   {"2.c.4", 1, 2, 3, 0},        {"2.BX3.2", 1, 23, 1, 0},
                {"2.E.2/4", 1, 4, 1, 4}, {"16.K.128", 15, 10, 127, 0}, {"1.bxf.1", 0, 35, 0, 0}};
    for (const Case& c : good) {
        ChannelAddress a;
        ASSERT_TRUE(parseChannelAddress(c.text, a, nullptr)) << c.text;
        EXPECT_EQ(std::vector<int>({a.unitId, a.slotOrBox, a.ch, a.listen}),
                  std::vector<int>({c.unit, c.slotOrBox, c.ch, c.listen}))
            << c.text;
        // The round trip normalises case and writes box IDs in decimal, hence BX15 for bxf.
        EXPECT_EQ(channelAddressText(a.unitId, a.slotOrBox, a.ch, a.listen).toUpper(),
                  QString(c.text).toUpper().replace("BXF", "BX15"));
    }
    for (const char* bad : {"", "2.C", "0.A.1", "17.A.1", "2.L.1", "2.C.0", "2.BX16.1", "2.E.1/9", "2.E.1/0", "a.B.1",
                            "2.C.1.", " 2 .C.1"}) {
        ChannelAddress a;
        QString error;
        EXPECT_FALSE(parseChannelAddress(bad, a, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

TEST_F(ChannelAddressTest, RefusesWhatTheSystemDoesNotHave)
{
    ChannelAddress a;
    QString error;
    EXPECT_TRUE(resolveChannelAddress(model, "2.C.4", a, &error)) << error.toStdString();
    EXPECT_TRUE(resolveChannelAddress(model, "2.E.2/8", a, &error)) << error.toStdString();
    EXPECT_TRUE(resolveChannelAddress(model, "2.BX3.8", a, &error)) << error.toStdString();
    // The listen input in 2.C.1/2 is refused because slot C holds a mic module, not an intercom.
    for (const char* missing : {"3.C.1", "2.A.1", "2.C.5", "2.E.3", "2.C.1/2", "2.BX4.1", "2.BX3.9"}) {
        EXPECT_FALSE(resolveChannelAddress(model, missing, a, &error)) << missing;
        EXPECT_TRUE(error.startsWith(missing)) << error.toStdString();
    }
}

} // namespace
} // namespace cvm::test
