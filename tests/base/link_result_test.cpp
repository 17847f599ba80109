#include "base/link_result.h"

#include <gtest/gtest.h>

namespace cvm {
namespace {

// The names sit on the numbers the operations have always returned.
TEST(LinkResult, NamesKeepTheirNumbers)
{
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {1, "Ok"},     {-9, "PortClosed"},          {-12, "NoAnswer"},      {-20, "Refused"},    {-22, "DeviceGone"},
        {-98, "Echo"}, {-99, "UnexpectedResponse"}, {-100, "BadSlotCount"}, {-23, "result -23"}, {7, "result 7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linkResultName(c.code), QString::fromLatin1(c.name)) << c.code;
    EXPECT_TRUE(isResult(-12, LinkResult::NoAnswer));
}

} // namespace
} // namespace cvm
