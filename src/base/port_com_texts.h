#pragma once
// Named entries of the portComErrMsgs table (resource prefix "PC"): the link's own failure texts.

namespace cvm::PortComText {

enum : int {
    WriteError = 0,    // "Serial port write error"
    NotOpenInTest = 1, // the connection test found the port closed (logged quietly)
    NotOpen = 2,       // "The serial port is not open"
    ChecksumError = 3, // a response with a wrong checksum
    StillWaiting = 4,  // another command is still waiting for its response
    NoResponse = 5,    // no response in time
    ReceiveError = 6,  // "Serial port receive error"
    ClearFailed = 7,   // the port's buffers could not be cleared
    PortSetAside = 8,  // the port does not send (handshake time-out) and was set aside
};

} // namespace cvm::PortComText
