#pragma once
// Decoding one error entry of a unit's error queue ([code, d1, d2, ...] as the error-status command delivers
// it) into the texts the console shows: the location, the dialog tag, the log line and the dialog text.
// Pure functions of the entry bytes, the message tables, the MRX-72 flag and the units' firmware numbers.
//
// The detail bytes come from a unit, so none is trusted as an index: a slot letter, box ID or table index
// out of range shows as "?", and a detail byte the entry lacks shows as "?" too (the report is then marked
// incomplete, but it is still logged and shown).

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>

namespace cvm {

class MessageTables;

// A unit's firmware number (major * 100 + middle * 10 + minor) by unit ID; negative when unknown.
using FirmwareLookup = std::function<int(int unitId)>;

struct ErrorReport {
    int code = -1;        // c; -1 for an entry without a code
    int k = 22;           // display index into ErrMsgs and ERR_CD
    int k2 = 22;          // advice index into ErrMsgs2
    int tagDetails = 0;   // n: detail bytes named in the tag and used by the location
    QString location;     // L (the dialog's supplement)
    QString tag;          // "E" + c + "-" + d1 + "-" ...
    QString logLine;      // the time-stamped OrangeRed line
    QString dialogText;   // the dialog's main text
    bool passOn = false;  // code 32 with d2 = 255: reported as the next number (33)
    bool complete = true; // the entry held every detail byte its code needs
};

// The unit ID an entry names (d2 for code 14, d1 for the other codes whose location names a unit), -1 when
// it names none or lacks the byte.
int errorEntryUnit(const QByteArray& entry);
// Display index k of code c (d2 decides for code 32).
int errorDisplayIndex(int code, int d2);
// Advice index k2: 3 for codes 8, 9 and 10, else k.
int errorAdviceIndex(int code, int k);
// Detail bytes the location text and the tag use for a code.
int errorTagDetails(int code);
// Indexes into ErrMsgs3 and ErrMsgs4 for code 14 by d1; the second is 255 for none.
std::pair<int, int> code14Indexes(int d1);

// "A".."T" for 0..19, "?" otherwise.
QString errorSlotLetter(int slot);
// A box ID in error texts: a digit below 10, then the upper-case slot letters ("C" for 12); "?" beyond.
QString errorBoxIdText(int box);

ErrorReport decodeErrorEntry(const QByteArray& entry, const MessageTables& texts, bool mrx,
                             const FirmwareLookup& firmwareOf);

} // namespace cvm
