#pragma once
// Conversions between the model's codes and their text forms in files, windows and log lines. All are
// pure functions of their arguments and the fixed tables; none indexes a table without checking.

#include <QString>
#include <cstdint>

namespace cvm {

class MessageTables;

// "a"/"A" -> 0 ... "k"/"K" -> 10; 254 when the slot is not below `slotCount`; 255 for any other text.
uint8_t abc2dec(const QString& text, uint8_t slotCount);

// File name of a module type ("MIC IN") -> type code; 255 for any other text.
uint8_t ModStr2MID(const QString& text);

// File or short name of a box type -> type code; for the audio 8-channel family `io8` tells which one
// (1 = 8-in, 2 = 8-out, 0 = the family name), otherwise it is 0. "No Box" -> 0, anything else 255.
uint8_t BoxStr2BxType(const QString& text, uint8_t& io8);

// A slot or box cell: a decimal number as is, otherwise 10 + abc2dec(text, count) (so "a" is 10), with
// abc2dec's 254 and 255 passed through unchanged.
int32_t BxSltIDStr2UChar(const QString& text, uint8_t count);

// A box ID: decimal 0..15 or "a".."f" (either case) for 10..15. False for anything else.
bool Text2BoxID(const QString& text, uint8_t& id);

// A listen input "1".."8" -> sub-channel 0..7. False for empty text and anything else.
bool Text2SubCh(const QString& text, uint8_t& sub);

// Box ID 0..9 as a digit, 10..23 as "a".."n"; "?" beyond.
QString BoxIdStr(int id);

// Below 20 the slot letter ("a" for 0); from 20 on the box ID of slot - 20, after "BX" when `prefix`.
// "?" for a slot that has no letter.
QString SlotOrBoxStr(int slotOrBox, bool prefix);

// "[ " + text + " ]"
QString InSqar(const QString& text);

// The bracketed channel address of log lines and messages: unit, slot or box, channel. Box microphone
// channels take their names from VxbStdText[4] and [11].
QString StrUidSltCh(const MessageTables& msgs, int unitId, int slotOrBox, int ch, int boxType);

// Box type name for a purpose: 0 display, 1 and 2 the two file forms, 3 and 4 the audio 8-channel
// family name (display and file form).
QString BtId2BtName(uint8_t boxType, uint8_t chnum, int purpose);

// Box type name, short ("ComBox") or display ("Commentary").
QString BoxType2Str(uint8_t boxType, uint8_t chnum, bool shortForm);

// The module type code to store for a code a unit reports: codes of 25 and above and the "Unknown"
// entries mean no module.
uint8_t storedModuleType(int reportedType);

} // namespace cvm
