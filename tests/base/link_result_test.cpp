#include "base/link_result.h"

#include <gtest/gtest.h>

#include <set>

namespace cvm {
namespace {

// The names sit on the numbers the operations have always returned; the meanings that once shared -13,
// -20, -21, -30, -31 and -99 have numbers of their own, none of them taken by another name.
TEST(LinkResult, NamesKeepTheirNumbersAndEveryMeaningHasItsOwn)
{
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {1, "Ok"},
        {0, "Closing"},
        {-8, "ProbeOnClosedPort"},
        {-9, "PortClosed"},
        {-10, "BadChecksum"},
        {-12, "NoAnswer"},
        {-13, "UnitError1"},
        {-19, "UnitError16"},
        {-20, "GaveUp"},
        {-21, "DeviceGoneQuietly"},
        {-22, "DeviceGone"},
        {-23, "ReceiveFailed"},
        {-24, "Malformed"},
        {-25, "NotInModel"},
        {-26, "AnswerRefused"},
        {-27, "UpdateAgreed"},
        {-28, "UpdateDenied"},
        {-30, "ClearFailed"},
        {-31, "ClearInvalidOperation"},
        {-32, "ClearAccess"},
        {-33, "NoPorts"},
        {-34, "PortDisconnected"},
        {-35, "ForeignAnswer"},
        {-98, "Echo"},
        {-99, "UnexpectedResponse"},
        {-100, "BadSlotCount"},
        {-29, "result -29"},
        {7, "result 7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linkResultName(c.code), QString::fromLatin1(c.name)) << c.code;
    EXPECT_TRUE(isResult(-12, LinkResult::NoAnswer));

    // No two names on one number: every number from -100 to 1 has at most one name.
    std::set<QString> names;
    for (int code = -100; code <= 1; ++code) {
        const QString name = linkResultName(code);
        if (!name.startsWith(QLatin1String("result "))) {
            EXPECT_TRUE(names.insert(name).second) << name.toStdString();
        }
    }
}

} // namespace
} // namespace cvm
