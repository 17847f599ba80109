#pragma once
// Named entries of the two tables of configuration-file loading: LCF_StsWarMsg (resource prefix "LW", the
// comparison with the connected system) and LCF_ErrMsg (prefix "LE"; a row error's text is its code + 1,
// config_file/csv_reader.h).

namespace cvm {

namespace LoadCompareText {
enum : int {
    UnitsOnlyInFile = 0,
    UnitsWithDifferences = 1,
    AskLoadAndSend = 2, // "The file differs from the connected system. Load it and send ...?"
    UnitsOnlyInSystem = 3,
};
} // namespace LoadCompareText

namespace LoadErrorText {
enum : int {
    NoSection = 0,    // "The file has no section with data."
    FileHasError = 1, // "The file contains an error."
    ReadOrSendFailed = 25,
};
} // namespace LoadErrorText

} // namespace cvm
