/*
 * Gives each polling state its name as text, through a plain switch over the enumerators.
 */
#include "monitor/console_state.h"

namespace cvm {

QString pollStateName(PollState s)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a state is added to PollState.
    switch (s) {
    case PollState::Searching:
        return QStringLiteral("Searching");
    case PollState::CheckingStability:
        return QStringLiteral("CheckingStability");
    case PollState::ReadingSystem:
        return QStringLiteral("ReadingSystem");
    case PollState::Steady:
        return QStringLiteral("Steady");
    case PollState::TakeOverFile:
        return QStringLiteral("TakeOverFile");
    case PollState::TakeOverNames:
        return QStringLiteral("TakeOverNames");
    case PollState::TakeOverBackup:
        return QStringLiteral("TakeOverBackup");
    case PollState::TakeOverBackupNames:
        return QStringLiteral("TakeOverBackupNames");
    case PollState::RecoveryOffered:
        return QStringLiteral("RecoveryOffered");
    case PollState::RecoveryReady:
        return QStringLiteral("RecoveryReady");
    case PollState::Update:
        return QStringLiteral("Update");
    case PollState::UpdateProgress:
        return QStringLiteral("UpdateProgress");
    case PollState::Recovery:
        return QStringLiteral("Recovery");
    case PollState::RecoveryUnitList:
        return QStringLiteral("RecoveryUnitList");
    case PollState::RecoveryUpdate:
        return QStringLiteral("RecoveryUpdate");
    case PollState::RecoveryProgress:
        return QStringLiteral("RecoveryProgress");
    }
    // Reached for a value that is no enumerator, which nextPollState can produce because it just
    // adds one to the number: the successor of RecoveryProgress (25) comes out as "26".
    return QString::number(int(s));
}

} // namespace cvm
