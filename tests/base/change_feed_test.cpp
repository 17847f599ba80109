/*
 * Checks how ChangeFeed delivers changes to its subscribers and how a Change matches a unit and
 * slot. A subscription lasts as long as its Subscription object holds it, so the tests end
 * delivery by resetting that object, once from inside the running handler.
 */
#include "base/change_feed.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace cvm {
namespace {

TEST(ChangeFeed, DeliversInOrderAndEndsWithTheSubscription)
{
    ChangeFeed feed;
    std::vector<ChangeKind> seen;
    std::optional<ChangeFeed::Subscription> sub = feed.subscribe([&](const Change& c) { seen.push_back(c.what); });
    feed.publish(ChangeKind::Units);
    feed.publish(Change::of(ChangeKind::ModuleParams, 1, 3));
    sub.reset();
    feed.publish(ChangeKind::Routing);
    EXPECT_EQ(seen, (std::vector<ChangeKind>{ChangeKind::Units, ChangeKind::ModuleParams}));
}

TEST(ChangeFeed, HandlerMayUnsubscribeAndSubscribeWhileDelivering)
{
    ChangeFeed feed;
    int first = 0, late = 0;
    ChangeFeed::Subscription a, b;
    a = feed.subscribe([&](const Change&) {
        ++first;
        // The handler ends its own subscription and then still uses its captures, so the feed must
        // keep the callable alive until it returns. The second publish then reaches only b,
        // leaving both counters at 1.
        a.reset();
        b = feed.subscribe([&](const Change&) { ++late; });
    });
    feed.publish(ChangeKind::Mode); // the late subscriber does not see the change that made it
    feed.publish(ChangeKind::Mode);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(late, 1);
}

TEST(ChangeFeed, TouchesMatchesUnitAndSlotWithWildcards)
{
    const Change c = Change::of(ChangeKind::ModuleParams, 2, 5);
    EXPECT_TRUE(c.touches(2, 5));
    EXPECT_TRUE(c.touches(2, -1));
    EXPECT_FALSE(c.touches(2, 4));
    EXPECT_FALSE(c.touches(1, 5));
    // A change made without a unit or slot touches any pair.
    EXPECT_TRUE(Change::of(ChangeKind::Units).touches(7, 3));
    EXPECT_TRUE(c.channels.all());
}

} // namespace
} // namespace cvm
