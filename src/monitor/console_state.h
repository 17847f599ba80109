#pragma once
// The operating mode, the polling state and the flags that every part of the monitoring engine shares.
// The console owns one instance for the whole run; readers and the polling cycle get a reference.

#include "link/protocol_variant.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace cvm {

enum class OpMode : uint8_t { OffLine = 0, Monitor = 1, Control = 2, NoMode = 3 };

// The polling cycle's state. The numbers are kept: ranges of them mean something (10..13 take over a
// loaded file, 20 and above belong to the firmware update) and the update steps them on by one.
enum class PollState : uint8_t {
    Searching = 0,         // find a port and check the link
    CheckingStability = 1, // wait until the system reports itself stable
    ReadingSystem = 2,     // read the whole system into the model
    Steady = 3,            // the steady rotation of level, switch, parameter, optics and error reads
    TakeOverFile = 10,     // OFF-LINE: a loaded configuration file becomes the live model
    TakeOverNames = 11,    // OFF-LINE: a loaded routing-name file
    TakeOverBackup = 12,   // OFF-LINE: a loaded backup
    TakeOverBackupNames = 13,
    RecoveryOffered = 15,  // a unit refused the link; the update window is opening to recover it
    RecoveryReady = 16,    // the update window may take the port for a recovery
    Update = 20,           // the update window owns the port
    UpdateProgress = 21,   // the units report the update's progress as text
    Recovery = 22,         // recovering a unit left in its boot loader
    RecoveryUnitList = 23, // the recovered unit lists the units as text
    RecoveryUpdate = 24,
    RecoveryProgress = 25,
};

// "Searching", "Steady", ...; the number for a value outside the list.
QString pollStateName(PollState s);
inline bool isFileTakeOver(PollState s)
{
    return s >= PollState::TakeOverFile && s <= PollState::TakeOverBackupNames;
}
inline bool isFirmwareState(PollState s)
{
    return s >= PollState::Update;
}
// The next state of the firmware update's own sequence (20 -> 21, 22 -> 23 -> 24 -> 25).
inline PollState nextPollState(PollState s)
{
    return PollState(uint8_t(s) + 1);
}

// How the firmware update window hands the port to the polling cycle and back.
enum class FirmwareHandOff : uint8_t {
    None = 0,        // the cycle owns the port
    Start = 1,       // the window wants the port: the cycle moves to its firmware states and stops
    Finished = 2,    // the window is done: the cycle searches the port again
    SearchAgain = 3, // the window gave up: the cycle searches the port again at once
};

struct ConsoleState {
    uint8_t mode = uint8_t(OpMode::NoMode); // an OpMode; no mode until the first tick
    uint8_t last_mode = uint8_t(OpMode::NoMode);
    uint8_t ini_mode = 1;
    PollState sysSts = PollState::Searching;
    uint8_t tickCnt = 0;
    uint8_t stabilityCnt = 0;
    bool stepRunning = false;
    bool editToken = false;
    bool errorDialogBlocks = false;
    FirmwareHandOff firmUp = FirmwareHandOff::None;
    // The update that handed the port back with Finished had failed (its failure is logged already).
    bool firmUpFailed = false;
    // The update that handed the port back was of the main FPGA program rather than the firmware.
    bool firmUpFpga = false;
    int32_t lastSearchResult = 0;
    bool firstConnection = true;
    // Steady polling failed on the link and the system has not been read since: what the console shows
    // is what it last read, not what the units hold now.
    bool linkLost = false;
    bool online4the1stTime = true;
    ProtocolVariant fV =
        ProtocolVariant::Legacy; // request variant of the system-status and unit-configuration commands
    // Where a full read that failed on the link goes on (0: from the start), and the variant it had
    // found; only the stability check or a search for the port (a new system, perhaps) clears it.
    uint8_t fullReadResume = 0;
    ProtocolVariant fullReadResumeFv = ProtocolVariant::Legacy;
    int boxTotal = 0;
    QDateTime OptLogTime;

    OpMode opMode() const { return OpMode(mode); }
    bool offLine() const { return opMode() == OpMode::OffLine; }
    bool control() const { return opMode() == OpMode::Control; }
    bool steady() const { return sysSts == PollState::Steady; }
};

} // namespace cvm
