#pragma once
// Named entries of the WarMsgs table (resource prefix "WM") that the code uses: warnings and questions.

namespace cvm::WarningText {

enum : int {
    ClipDetected = 0,             // "Clipping was detected on a Mic In channel."
    PortClosed = 1,               // "The serial port was closed."
    AskClockChange = 2,           // the clock settings will change as follows: continue?
    NoClockChangeInLoop = 3,      // no clock change while the units form a loop
    AskClockResend = 4,           // the clock settings are sent again: continue?
    AskLanguageChange = 5,        // the program closes for the new language
    UnsavedChanges = 6,           // the configuration has unsaved changes
    SaveBeforeChange = 7,         // save before the configuration is changed
    SerialProtocolHead = 8,       // "About the serial data protocol:"
    ModeChangeUnsaved = 9,        // a mode change with unsaved changes
    OpeningFile = 10,             // a configuration file will be opened
    FirmwareTooOld = 11,          // the unit firmware is older than 3.00
    AskFpgaUpdate = 13,           // update the main FPGA program?
    AskRecoveryUpdate = 14,       // the unit refused the link: load new firmware?
    MembersWithoutNumber = 15,    // group members without a routing number
    InvalidNumberAt = 16,         // an invalid routing or group number at this channel
    AskKeepInFile = 17,           // keep them in the file?
    SetNumbersAgain = 18,         // set the numbers again or clear all routings
    AskSaveToFile = 19,           // save the configuration to the file below?
    AskSaveToNewFile = 20,        // save the configuration to a file?
    LoadedUnitsGone = 21,         // units or boxes of the loaded file are gone
    SelectHostUnit = 22,          // "Select the host unit."
    Firmware30x = 23,             // units with firmware 3.0x
    GainNeedsControl = 24,        // switch to CONTROL mode to change the gain
    SelectClockSettings = 25,     // select master, source and frequency
    AudioMayDrop = 26,            // the audio may drop while the clock changes
    FewerChannelsAt96k = 27,      // at 96 kHz the system carries fewer channels
    MadiLoses33To64 = 28,         // MADI channels 33 to 64 lose their numbers
    OnlyNumbersTo128 = 29,        // only 128 routing numbers can be used
    TooManyNumbersAt96k = 30,     // too many routing numbers for 96 kHz
    NoCommModuleAt96k = 31,       // no COMM. module at 96 kHz
    FileNotWritten = 32,          // "The file could not be written."
    AskRemoveRecent = 36,         // remove the file from the list?
    FileNotRead = 37,             // "The file could not be read."
    LineBreak = 53,               // a line break
    UpdateCheckFailed = 55,       // "The update check failed."
    ClockMasterNotInSystem = 57,  // the clock master is not a unit of this system
    NamesNotKeptOnLine = 60,      // routing number names are not kept on-line
    ProtocolAfterRestart = 61,    // a changed protocol takes effect after a restart
    MixedSerialProtocols = 62,    // the units use different serial protocols
    AskProtocolAfterRestart = 63, // the same, with the question whether to go on
    ScreenNot96Dpi = 64,          // the screen is not set to 96 dpi
    AskCloseForTextSize = 65,     // set the text size to 100 %: close now?
    NoClockMaster = 67,           // no clock master: the file's clock settings were not loaded
    FileNotLoaded = 69,           // the file could not be loaded (unknown error)
};

} // namespace cvm::WarningText
