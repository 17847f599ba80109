#pragma once
// The link's signed result codes (1 = success), named. The numbers are those every operation returns and
// the polling cycle, the dialogs and stored logs rely on, so they are kept; where one number has more than
// one meaning, the names say so. Operations still return int: compare with `int(LinkResult::...)` or
// use isResult().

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
    BadChecksum = -10, // also: a byte count beyond the answer, or a missing unit entry (-10 "none left")
    Busy = -11,        // a transaction is still waiting for its answer
    NoAnswer = -12,    // the answer did not come in time
    // -13 inside one exchange: the write failed; after HandleSendCommand: the unit answered error code 1.
    WriteFailedOrUnitError1 = -13,
    UnitError2 = -14,
    UnitError4 = -15,
    UnitError8 = -16,
    UnitError221 = -17,
    UnitErrorOther = -18,
    UnitError16 = -19,
    // -20: HandleSendCommand gave up; a decoder found an answer that does not fit; a reader refused the
    // answer; the port check found a unit refusing the link (and a firmware update was agreed).
    Refused = -20,
    DeviceGoneQuietly = -21, // the connection test could not clear the port
    DeviceGone = -22,        // the last attempt failed on writing or clearing the port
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
// garbled or came back as the request, rather than the unit refusing (-13..-19) or the port being gone
// (-9, -22). Such a write is read back before anything else is sent.
constexpr bool writeOutcomeUnknown(int rc)
{
    return rc == int(LinkResult::NoAnswer) || rc == int(LinkResult::BadChecksum) || rc == int(LinkResult::Refused) ||
           rc == int(LinkResult::Echo) || rc == int(LinkResult::UnexpectedResponse);
}

// "Ok", "NoAnswer", ...; "result N" for a number that has no name.
QString linkResultName(int code);

} // namespace cvm
