/*
 * Gives a link result code its name as text. The names are spelt exactly like the enumerators, so
 * a name met in some output can be searched for in the code. The switch has a case for every
 * enumerator; a number that matches none drops out of it and is returned with its value, so the
 * caller gets a text for any code.
 */
#include "base/link_result.h"

namespace cvm {

QString linkResultName(int code)
{
    // The enum has a fixed underlying type, so the cast is well defined even for a number that no
    // enumerator has. There is no default case, which lets a compiler that checks switches over
    // enums warn when a new enumerator is not named here.
    switch (LinkResult(code)) {
    case LinkResult::Ok:
        return QStringLiteral("Ok");
    // Closing is 0 and Ok is 1, while the other results are negative; a plain test for non-zero
    // therefore does not tell success from failure.
    case LinkResult::Closing:
        return QStringLiteral("Closing");
    case LinkResult::WriteNullArgument:
        return QStringLiteral("WriteNullArgument");
    case LinkResult::WriteInvalidOperation:
        return QStringLiteral("WriteInvalidOperation");
    case LinkResult::WriteOutOfRange:
        return QStringLiteral("WriteOutOfRange");
    case LinkResult::WriteOtherArgument:
        return QStringLiteral("WriteOtherArgument");
    case LinkResult::WriteTimeout:
        return QStringLiteral("WriteTimeout");
    case LinkResult::WriteIo:
        return QStringLiteral("WriteIo");
    case LinkResult::WriteAccess:
        return QStringLiteral("WriteAccess");
    case LinkResult::ProbeOnClosedPort:
        return QStringLiteral("ProbeOnClosedPort");
    case LinkResult::PortClosed:
        return QStringLiteral("PortClosed");
    case LinkResult::BadChecksum:
        return QStringLiteral("BadChecksum");
    case LinkResult::Busy:
        return QStringLiteral("Busy");
    case LinkResult::NoAnswer:
        return QStringLiteral("NoAnswer");
    // The figure in these names is the unit's own error code, not the result: UnitError1 is -13,
    // UnitError221 is -17.
    case LinkResult::UnitError1:
        return QStringLiteral("UnitError1");
    case LinkResult::UnitError2:
        return QStringLiteral("UnitError2");
    case LinkResult::UnitError4:
        return QStringLiteral("UnitError4");
    case LinkResult::UnitError8:
        return QStringLiteral("UnitError8");
    case LinkResult::UnitError221:
        return QStringLiteral("UnitError221");
    case LinkResult::UnitErrorOther:
        return QStringLiteral("UnitErrorOther");
    case LinkResult::UnitError16:
        return QStringLiteral("UnitError16");
    case LinkResult::GaveUp:
        return QStringLiteral("GaveUp");
    case LinkResult::DeviceGoneQuietly:
        return QStringLiteral("DeviceGoneQuietly");
    case LinkResult::DeviceGone:
        return QStringLiteral("DeviceGone");
    case LinkResult::ReceiveFailed:
        return QStringLiteral("ReceiveFailed");
    case LinkResult::Malformed:
        return QStringLiteral("Malformed");
    case LinkResult::NotInModel:
        return QStringLiteral("NotInModel");
    case LinkResult::AnswerRefused:
        return QStringLiteral("AnswerRefused");
    case LinkResult::UpdateAgreed:
        return QStringLiteral("UpdateAgreed");
    case LinkResult::UpdateDenied:
        return QStringLiteral("UpdateDenied");
    case LinkResult::NoPorts:
        return QStringLiteral("NoPorts");
    case LinkResult::PortDisconnected:
        return QStringLiteral("PortDisconnected");
    case LinkResult::ForeignAnswer:
        return QStringLiteral("ForeignAnswer");
    case LinkResult::ClearFailed:
        return QStringLiteral("ClearFailed");
    case LinkResult::ClearInvalidOperation:
        return QStringLiteral("ClearInvalidOperation");
    case LinkResult::ClearAccess:
        return QStringLiteral("ClearAccess");
    case LinkResult::Echo:
        return QStringLiteral("Echo");
    case LinkResult::UnexpectedResponse:
        return QStringLiteral("UnexpectedResponse");
    case LinkResult::BadSlotCount:
        return QStringLiteral("BadSlotCount");
    }
    // Reached only by a number without an enumerator: -29 gives "result -29".
    return QStringLiteral("result %1").arg(code);
}

} // namespace cvm
