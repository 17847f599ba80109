#pragma once
// The choices of the routing-number reads and of the list rebuilds, named at each call.

namespace cvm {

// How one slot's or box's routing numbers are read into the model.
struct RtNoRead {
    bool groupPending = false; // the group numbers read become the pending ones too
    bool manual = false;       // asked by the operator: edits made in the routing list's edit mode stay pending
    bool inApplying = false;   // an apply's read-back: a pending number the apply did not send stays pending
};
// How the whole system's routing numbers and groups are read (every read takes the groups as pending).
struct RtNoReadAll {
    bool inApplying = false; // as in RtNoRead
    bool onlyGpi = false;    // GPI modules and the boxes' GPI numbers only
    bool log = false;        // say so in the log when done
};

// How a routing, group or GPI list is rebuilt from the model: only emptied; the routing list into the
// snapshot kept for a comparison; the group list made anew; the numbers read from the units first.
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
