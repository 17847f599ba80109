#pragma once
// Named entries of the CurrStsStrs table (resource prefix "CS"): the texts of the status log's lines.

namespace cvm::StatusText {

enum : int {
    PortFound = 0,                     // Serial port found
    Connecting = 1,                    // Connecting
    Connected = 2,                     // Connected to the VXB
    LinkRefused = 3,                   // The VXB did not accept the link command
    Searching = 4,                     // Searching for the VXB
    NoPortAvailable = 5,               // No serial port is available
    AllParamsRead = 6,                 // All channel parameters were read
    GroupFull = 7,                     // The group already has 9 members
    GroupNumberRange = 8,              // The group number must be 1 to 12
    ConnectionLost = 9,                // The connection to the VXB was lost
    ModeChanged = 10,                  // Mode changed
    ReadingConfiguration = 11,         // Reading the system configuration
    ConfigurationRead = 12,            // The system configuration was read
    NumbersRead = 13,                  // All routing and group numbers were read
    UnitNamesRead = 14,                // The unit names were read
    UnitSettingsApply = 15,            // Unit settings: Apply
    StartMark = 16,                    // ABCDE: Start
    ReadingParamsAgain = 17,           // Reading the parameters again
    MeterChannelChanged = 18,          // Level meter channel changed
    GpiDirectionLocked = 19,           // The GPI direction cannot be changed while the contact has a GPI number
    HaControlApply = 20,               // HA Control: Apply
    ModuleApply = 21,                  // I/O Module: Apply
    BoxApply = 22,                     // Box: Apply
    RoutingListApply = 23,             // Routing List: Apply
    DeletingRoutings = 24,             // Deleting all routings
    RoutingsDeleted = 25,              // All routings were deleted
    DeletingRoutingsFailed = 26,       // Deleting all routings failed
    CheckingStability = 27,            // Checking the stability of the system
    SameNewNumberTwice = 28,           // Two inputs of the module were given the same new number
    NumberInUse = 29,                  // The number is already used by another input
    LoadingFile = 30,                  // Loading the configuration file
    BoxInFileMissing = 31,             // A box named in the file does not exist; its entry was skipped
    InitialisingParams = 32,           // Initializing channel parameters
    ParamsInitialised = 33,            // The channel parameters were initialized
    InitialisingParamsFailed = 34,     // Initializing the channel parameters failed
    ModuleChanged = 35,                // Module changed
    UnitNameChangeFailed = 36,         // Changing the unit name failed
    SerialProtocolSet = 37,            // Serial data protocol set
    ChannelNameChanged = 38,           // Channel name changed
    SerialProtocolFailed = 39,         // Setting the serial data protocol failed
    RoutingNumberSet = 40,             // Routing No. set
    RoutingsExecuted = 41,             // Routings executed
    UnitNameChanged = 42,              // Unit name changed
    ParamChanged = 43,                 // Parameter changed
    GroupNumberChanged = 44,           // Group No. changed
    ClockChanged = 45,                 // Clock settings changed
    FileLoaded = 46,                   // Configuration file loaded
    NoFreeListenInput = 47,            // No free listen input for the group
    FileSaved = 48,                    // Configuration file saved
    FirmwareWindowOpened = 49,         // VXB firmware update window opened
    FirmwareUpdateFinished = 50,       // VXB firmware update finished
    FirmwareUpdateCancelled = 51,      // VXB firmware update cancelled
    NumberRange = 52,                  // The number must be 0 to 256
    NamesLoaded = 53,                  // Routing No. names loaded from the file
    InvalidGain = 54,                  // Invalid gain value; the gain was not changed
    InvalidCrosspointGain = 55,        // Invalid cross-point gain value; the gain was not changed
    ModuleRemovalAccepted = 56,        // The removal of the module was accepted
    BoxRemovalAccepted = 57,           // The removal of the box was accepted
    NoPortOnComputer = 58,             // No serial port was found on this computer
    Completed = 59,                    // Completed
    ConsoleWindowOpened = 60,          // VXB-CVM window opened
    ConsoleWindowClosed = 61,          // VXB-CVM window closed
    RemovingMembersWithoutNumber = 62, // Removing group members without routing number
    AddedSuffix = 63,                  //  added
    UnitCopiedFrom = 64,               // Unit copied (XXX ) from
    RemovedSuffix = 65,                //  removed
    DeletingGroupsFailed = 66,         // Deleting all group numbers failed
    LoadCancelled = 67,                // Loading was cancelled
    DeletingGroups = 68,               // Deleting all group numbers
    GroupsDeleted = 69,                // All group numbers were deleted
    IdChanged = 70,                    // ID changed
    NameShortened = 71,                // A name was longer than a unit holds and was shortened
    LoadFailedRoutingRestored = 72,    // The load failed after the routings were deleted; the routing of the...
    LoadFailedRoutingInBackup = 73,    // The load failed after the routings were deleted; the routing of the...
};

} // namespace cvm::StatusText
