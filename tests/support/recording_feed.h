#pragma once
// Records every change the core publishes, for tests that check what a window would be told.

#include "base/change_feed.h"

#include <algorithm>
#include <vector>

namespace cvm::test {

struct RecordingFeed {
    explicit RecordingFeed(ChangeFeed& feed) : sub(feed.subscribe([this](const Change& c) { changes.push_back(c); })) {}

    std::vector<Change> of(ChangeKind what) const
    {
        std::vector<Change> out;
        std::copy_if(changes.begin(), changes.end(), std::back_inserter(out),
                     [what](const Change& c) { return c.what == what; });
        return out;
    }
    // Changes of `what` with `params` among their parameter bits.
    std::vector<Change> of(ChangeKind what, uint32_t params) const
    {
        std::vector<Change> out;
        for (const Change& c : changes)
            if (c.what == what && c.params != ParamAll && (c.params & params))
                out.push_back(c);
        return out;
    }
    bool has(ChangeKind what) const
    {
        return std::any_of(changes.begin(), changes.end(), [what](const Change& c) { return c.what == what; });
    }
    void clear() { changes.clear(); }

    std::vector<Change> changes;
    ChangeFeed::Subscription sub;
};

} // namespace cvm::test
