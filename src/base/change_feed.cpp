#include "base/change_feed.h"

#include <algorithm>

namespace cvm {

ChangeFeed::Subscription ChangeFeed::subscribe(Handler handler)
{
    Subscription s;
    s.alive_ = std::make_shared<Handler>(std::move(handler));
    handlers_.push_back(s.alive_);
    return s;
}

void ChangeFeed::publish(const Change& change)
{
    // Iterate over a copy: handlers may subscribe or unsubscribe while we deliver.
    const auto handlers = handlers_;
    for (const auto& weak : handlers) {
        if (auto h = weak.lock())
            (*h)(change);
    }
    std::erase_if(handlers_, [](const std::weak_ptr<Handler>& w) { return w.expired(); });
}

} // namespace cvm
