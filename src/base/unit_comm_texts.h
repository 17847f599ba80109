#pragma once
// Named entries of the VxbCommErrMsgs table (resource prefix "CE"): what a unit reported, and the advice
// that follows it.

namespace cvm::UnitCommText {

enum : int {
    UnitReported = 0,    // "The VXB reported an error"
    InvalidResponse = 1, // the head of the text for attempts given up
    NotSupported = 2,    // unit error code 1
    OutOfRange = 3,      // unit error code 2
    NoSuchTarget = 4,    // unit error code 4
    UnitBusy = 5,        // unit error code 8
    RoutingFailed = 6,   // unit error code 221
    UnknownCode = 7,     // any other unit error code
    CheckCable = 8,      // the advice tail
    Configuring = 9,     // unit error code 16
    CheckCableMrx = 10,  // the advice tail with an MRX-72 in the system
    LinkLost = 11,       // "The link to the units was lost; retrying" (the port failed, not a unit)
    ValuesAreOld = 12,   // "The values shown are the last ones read."
};

} // namespace cvm::UnitCommText
