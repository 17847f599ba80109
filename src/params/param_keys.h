#pragma once
// The channel and unit parameters the console changes, declared once: their keys, kinds, units, ranges
// and labels (cvmctl and the parameter editor both read this table), and the code arithmetic that every
// operation shares. All arithmetic is done in int and clamped, so no code wraps through 8 bits.

#include "monitor/status_reader_types.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace cvm::params {

// 1 = success; -20 = an address or index outside the model (the status reader's codes).
using status::kOk;
using status::kRefused;

// Parameter selectors of ContMicParamMod (and display-refresh masks).
inline constexpr int kSelPhantom = 8; // intercom: line power
inline constexpr int kSelPad = 4;     // intercom: termination
inline constexpr int kSelLimiter = 2; // GPI: direction
inline constexpr int kSelGain = 1;

// Mic head-amp gain codes: 101..156 = 17..72 dB.
inline constexpr int kMicGainMin = 101;
inline constexpr int kMicGainMax = 156;
inline constexpr int kMicGainOffset = 84;
inline constexpr int kPadAddedDb = 25;
// Intercom gain codes: input 0..24 (shown code - 12), cross-point 0..60 (shown code - 48).
inline constexpr int kIntcmInMax = 24;
inline constexpr int kIntcmCpMax = 60;
inline constexpr int kIntcmInOffset = 12;
inline constexpr int kIntcmCpOffset = 48;
// What an empty or unreadable typed value counts as (always out of range, so Apply refuses it).
inline constexpr int kUnreadableValue = 100;

inline constexpr int kMaxNameChars = 32;

// The 8-bit validity test of a mic gain code: (code + 155) mod 256 <= 55.
constexpr bool isValidMicGain(int code)
{
    return code >= 0 && code <= 255 && ((code + 155) & 0xFF) <= 55;
}
constexpr int micGainDb(int code)
{
    return code - kMicGainOffset;
}
constexpr int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
// One 1 dB step between `lo` and `hi`: a code at (or beyond) the limit in the step's direction stays.
constexpr int stepCode(int code, bool up, int lo, int hi)
{
    if (up)
        return code < hi ? code + 1 : code;
    return code > lo ? code - 1 : code;
}

// A typed integer as the editor reads it: full-width digits and signs are accepted; anything empty or
// unreadable gives kUnreadableValue.
int readTypedInt(QStringView text);
// Typed mic gain in dB -> pending code: clamped to -12..243, + 84, + 25 for "Pad Added" on a padded channel.
int typedMicGainCode(int dB, bool padAddedView);
// Typed cross-point gain in dB -> code: clamped to -48..207, + 48.
int typedCpGainCode(int dB);
// Typed intercom input gain in dB -> code: clamped to -12..243, + 12.
int typedIntcmInGainCode(int dB);
// A cross-point code as shown: "-∞" for 255, code - 300 for 240..251, code - 48 otherwise.
QString cpGainText(int code);

// --- the key table -------------------------------------------------------------------------------------
enum class ParamKind { Toggle, Level, Choice, Text };

struct ParamKey {
    const char* key; // cvmctl's KEY
    ParamKind kind;
    const char* unit;  // "dB" or ""
    int min, max;      // Level: the settable range in the unit; Text: max length
    const char* label; // the editor's label / log word
    const char* on;    // Toggle / Choice texts
    const char* off;
};

inline constexpr std::array<ParamKey, 13> kParamKeys{{
    {"gain", ParamKind::Level, "dB", 17, 72, "Gain", "", ""},
    {"phantom", ParamKind::Toggle, "", 0, 1, "Phantom", "on", "off"},
    {"pad", ParamKind::Toggle, "", 0, 1, "Pad", "on", "off"},
    {"limiter", ParamKind::Toggle, "", 0, 1, "Limiter", "on", "off"},
    {"src", ParamKind::Toggle, "", 0, 1, "SRC", "on", "off"},
    {"power", ParamKind::Toggle, "", 0, 1, "Power", "on", "off"},
    {"termination", ParamKind::Toggle, "", 0, 1, "Termination", "on", "off"},
    {"cpgain", ParamKind::Level, "dB", -48, 12, "C.P. Gain", "", ""},
    {"madi-src", ParamKind::Toggle, "", 0, 1, "SRC", "on", "off"},
    {"madi-legacy", ParamKind::Toggle, "", 0, 1, "LEGACY", "on", "off"},
    {"madi-optical", ParamKind::Toggle, "", 0, 1, "OPTICAL", "on", "off"},
    {"direction", ParamKind::Choice, "", 0, 1, "Direction", "out", "in"},
    {"name", ParamKind::Text, "", 0, kMaxNameChars, "Name", "", ""},
}};
// The intercom input gain shares the key "gain" on intercom channels, with this range.
inline constexpr int kIntcmInGainMinDb = -12;
inline constexpr int kIntcmInGainMaxDb = 12;

const ParamKey* findParamKey(QStringView key);
// "on"/"off" (or the key's own two texts) -> true/false; nullopt for anything else.
std::optional<bool> parseToggle(const ParamKey& key, QStringView value);

} // namespace cvm::params
