#pragma once
// How a routing, group or GPI list is rebuilt from the model: only emptied; the routing list into the
// snapshot kept for a comparison; the group list made anew; the numbers read from the units first.

namespace cvm {

struct RoutingListRebuild {
    bool onlyClear = false;
    bool intoSnapshot = false;
};
struct GroupListRebuild {
    bool create = false;
    bool reread = false;
};
struct GpiListRebuild {
    bool onlyClear = false;
    bool reread = false;
};

} // namespace cvm
