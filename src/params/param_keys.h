#pragma once
// The channel and unit parameters the console changes, declared once: their keys, kinds, units, ranges
// and labels (cvmctl and the parameter editor both read this table). The gain arithmetic is model/gain_rule.h.

#include "model/gain_rule.h"
#include "model/module_views.h"
#include "monitor/status_reader_types.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace cvm::params {

// 1 = success; NotInModel = an address or index outside the model (the status reader's codes).
using status::kNotInModel;
using status::kOk;

// Parameter selectors of ContMicParamMod (and display-refresh masks).
inline constexpr int kSelPhantom = 8; // intercom: line power
inline constexpr int kSelPad = 4;     // intercom: termination
inline constexpr int kSelLimiter = 2; // GPI: direction
inline constexpr int kSelGain = 1;
// The head-amp switch a toggle selector names (anything but phantom and pad is the limiter).
constexpr MicSwitch micSwitchOf(int param)
{
    return param == kSelPhantom ? MicSwitch::Phantom : param == kSelPad ? MicSwitch::Pad : MicSwitch::Limiter;
}

// What an empty or unreadable typed value counts as (always out of range, so Apply refuses it).
inline constexpr int kUnreadableValue = 100;

inline constexpr int kMaxNameChars = 32;

// A typed integer as the editor reads it: full-width digits and signs are accepted; anything empty or
// unreadable gives kUnreadableValue.
int readTypedInt(QStringView text);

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
    {"gain", ParamKind::Level, "dB", gain::kMicMinDb, gain::kMicMaxDb, "Gain", "", ""},
    {"phantom", ParamKind::Toggle, "", 0, 1, "Phantom", "on", "off"},
    {"pad", ParamKind::Toggle, "", 0, 1, "Pad", "on", "off"},
    {"limiter", ParamKind::Toggle, "", 0, 1, "Limiter", "on", "off"},
    {"src", ParamKind::Toggle, "", 0, 1, "SRC", "on", "off"},
    {"power", ParamKind::Toggle, "", 0, 1, "Power", "on", "off"},
    {"termination", ParamKind::Toggle, "", 0, 1, "Termination", "on", "off"},
    {"cpgain", ParamKind::Level, "dB", gain::cpDb(0), gain::cpDb(gain::kIntcmCpMaxCode), "C.P. Gain", "", ""},
    {"madi-src", ParamKind::Toggle, "", 0, 1, "SRC", "on", "off"},
    {"madi-legacy", ParamKind::Toggle, "", 0, 1, "LEGACY", "on", "off"},
    {"madi-optical", ParamKind::Toggle, "", 0, 1, "OPTICAL", "on", "off"},
    {"direction", ParamKind::Choice, "", 0, 1, "Direction", "out", "in"},
    {"name", ParamKind::Text, "", 0, kMaxNameChars, "Name", "", ""},
}};
// The intercom input gain shares the key "gain" on intercom channels, with this range.
inline constexpr int kIntcmInGainMinDb = gain::intcmInDb(0);
inline constexpr int kIntcmInGainMaxDb = gain::intcmInDb(gain::kIntcmInMaxCode);

const ParamKey* findParamKey(QStringView key);
// "on"/"off" (or the key's own two texts) -> true/false; nullopt for anything else.
std::optional<bool> parseToggle(const ParamKey& key, QStringView value);

} // namespace cvm::params
