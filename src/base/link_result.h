#pragma once
// The link's signed result codes (1 = success), named. The numbers are those every operation returns and
// the polling cycle, the dialogs and stored logs rely on, so they are kept. Each number means one thing:
// where the link's own codes are final results (-13 a unit's error code 1, -20 the attempts given up) the
// other meanings they once carried have numbers of their own (-23 ... -35). Operations still return int:
// compare with `int(LinkResult::...)` or use isResult().

#include <QString>
#include <cstdint>

namespace cvm {

enum class LinkResult : int32_t {
    Ok = 1,
    Closing = 0, // the console cannot work with this system and is closing (readers)
    // Writing to the port (the serial port's own errors).
    WriteNullArgument = -1,
    WriteInvalidOperation = -2,
    WriteOutOfRange = -3,
    WriteOtherArgument = -4, // also: a frame shorter than its byte count
    WriteTimeout = -5,
    WriteIo = -6,
    WriteAccess = -7,
    ProbeOnClosedPort = -8, // the connection test found the port closed
    PortClosed = -9,
    BadChecksum = -10, // also: a byte count beyond the answer, or a register echo that does not match
    Busy = -11,        // a transaction is still waiting for its answer
    NoAnswer = -12,    // the answer did not come in time
    // The unit answered 0x81 with its error code (the final result of HandleSendCommand).
    UnitError1 = -13,
    UnitError2 = -14,
    UnitError4 = -15,
    UnitError8 = -16,
    UnitError221 = -17,
    UnitErrorOther = -18,
    UnitError16 = -19,
    GaveUp = -20,            // HandleSendCommand: every attempt failed (other causes than those below)
    DeviceGoneQuietly = -21, // the connection test could not clear the port
    DeviceGone = -22,        // the last attempt failed on writing or clearing the port
    ReceiveFailed = -23,     // the port failed while an answer came in (inside one exchange; retried)
    Malformed = -24,         // a decoder: the answer is shorter than, or other than, its layout
    NotInModel = -25,        // the unit, slot, box or channel asked for is not in the model
    AnswerRefused = -26,     // a reader: the unit's answer contradicts the model (the system changed)
    UpdateAgreed = -27,      // the port check: a unit refused the link, the operator agreed to update it
    UpdateDenied = -28,      // the port check: a unit refused the link, the operator declined the update
    NoPorts = -33,           // the port check found no port at all
    PortDisconnected = -34,  // the port check found the port in use gone
    ForeignAnswer = -35,     // the port check: some other device answered on the port
    ClearFailed = -30,
    ClearInvalidOperation = -31,
    ClearAccess = -32,
    Echo = -98,               // the request came back instead of an answer (no unit on the line)
    UnexpectedResponse = -99, // a response code other than the one asked for
    BadSlotCount = -100,      // a unit reported neither 6 nor 11 slots
};

constexpr bool isResult(int code, LinkResult r)
{
    return code == int(r);
}

// Whether a write whose exchange failed this way may still have been carried out: its answer was lost,
// garbled or came back as the request, rather than the unit refusing (-13..-19), the port being gone
// (-9, -22) or the address not being in the model (nothing was sent). Such a write is read back before
// anything else is sent.
constexpr bool writeOutcomeUnknown(int rc)
{
    switch (LinkResult(rc)) {
    case LinkResult::NoAnswer:
    case LinkResult::BadChecksum:
    case LinkResult::GaveUp:
    case LinkResult::Malformed:
    case LinkResult::AnswerRefused:
    case LinkResult::Echo:
    case LinkResult::UnexpectedResponse:
        return true;
    default:
        return false;
    }
}

// "Ok", "NoAnswer", ...; "result N" for a number that has no name.
QString linkResultName(int code);

} // namespace cvm
