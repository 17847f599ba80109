#pragma once
// The gain rules: how a gain code in the model maps to decibels, what the units accept, how a typed
// value becomes a code and how a configuration file writes it. The editor, the engines, the file reader
// and writer and cvmctl all use these, so a value means the same everywhere. Arithmetic is done in int
// and clamped, so no code wraps through 8 bits.

#include <QString>

namespace cvm::gain {

// --- mic head amplifiers: code 101..156 = 17..72 dB in 1 dB steps ------------------------------------
inline constexpr int kMicMinCode = 101;
inline constexpr int kMicMaxCode = 156;
inline constexpr int kMicZeroDbCode = 84; // dB = code - 84
inline constexpr int kMicMinDb = kMicMinCode - kMicZeroDbCode;
inline constexpr int kMicMaxDb = kMicMaxCode - kMicZeroDbCode;
// A head amplifier made without a unit (off-line, or a file that gives no gain) starts at 17 dB.
inline constexpr int kMicDefaultCode = kMicMinCode;
// "Pad Added" view: a padded channel's gain is shown, and typed, this much lower.
inline constexpr int kPadAddedDb = 25;
// A typed mic gain is first clamped to this range (wide enough that nothing valid is lost).
inline constexpr int kTypedMicMinDb = -12;
inline constexpr int kTypedMicMaxDb = 243;

// --- intercom: input gain code 0..24 (shown code - 12), cross-point 0..60 (shown code - 48) ----------
inline constexpr int kIntcmInMaxCode = 24;
inline constexpr int kIntcmInZeroDbCode = 12;
inline constexpr int kIntcmCpMaxCode = 60;
inline constexpr int kIntcmCpZeroDbCode = 48;

constexpr int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
constexpr int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The units' own test of a mic gain code, done on 8 bits: (code + 155) mod 256 <= 55.
constexpr bool isValidMicCode(int code)
{
    return code >= 0 && code <= 255 && ((code + 155) & 0xFF) <= 55;
}
constexpr int micDb(int code)
{
    return code - kMicZeroDbCode;
}
constexpr int micCode(int dB)
{
    return dB + kMicZeroDbCode;
}
// The gain in dB as the editor shows it: 25 lower on a padded channel while "Pad Added" is on.
constexpr int shownMicDb(int code, bool padAddedView)
{
    return micDb(code) - (padAddedView ? kPadAddedDb : 0);
}
// A typed gain in dB (as shown) -> the pending code: clamped to -12..243 first, then taken 25 higher
// on a padded channel while "Pad Added" is on. Out-of-range codes are kept: the apply refuses them.
constexpr int typedMicCode(int typedDb, bool padAddedView)
{
    return clampByte(micCode(clampInt(typedDb, kTypedMicMinDb, kTypedMicMaxDb)) + (padAddedView ? kPadAddedDb : 0));
}
// A user preset's gain field (dB in its low byte) -> code.
constexpr int presetMicCode(int presetDb)
{
    return clampByte(micCode(presetDb & 0xFF));
}
// The configuration file's gain cell is the gain with its sign inverted (a 40 dB gain is "-40").
constexpr int micFileCell(int code)
{
    return kMicZeroDbCode - code;
}
constexpr int micCodeOfFileCell(int cell)
{
    return kMicZeroDbCode - cell;
}

constexpr bool isValidIntcmInCode(int code)
{
    return code >= 0 && code <= kIntcmInMaxCode;
}
constexpr bool isValidCpCode(int code)
{
    return code >= 0 && code <= kIntcmCpMaxCode;
}
// Typed intercom input gain in dB -> code: clamped to -12..243, + 12.
constexpr int typedIntcmInCode(int dB)
{
    return clampByte(clampInt(dB, -12, 243) + kIntcmInZeroDbCode);
}
// Typed cross-point gain in dB -> code: clamped to -48..207, + 48.
constexpr int typedCpCode(int dB)
{
    return clampByte(clampInt(dB, -48, 207) + kIntcmCpZeroDbCode);
}
constexpr int intcmInDb(int code)
{
    return code - kIntcmInZeroDbCode;
}
constexpr int cpDb(int code)
{
    return code - kIntcmCpZeroDbCode;
}
// A cross-point code as shown: "-∞" for 255, code - 300 for 240..251 (-60..-49 dB), code - 48 otherwise.
inline QString cpGainText(int code)
{
    if (code == 255)
        return QStringLiteral("-\u221E");
    if (code >= 240 && code <= 251)
        return QString::number(code - 300);
    return QString::number(cpDb(code));
}

// One 1 dB step between `lo` and `hi`: a code at (or beyond) the limit in the step's direction stays.
enum class Step : bool { Up, Down };
constexpr int stepCode(int code, Step step, int lo, int hi)
{
    if (step == Step::Up)
        return code < hi ? code + 1 : code;
    return code > lo ? code - 1 : code;
}
// The step buttons' index: channel (or control) x 2 + direction, 0 = up, 1 = down.
constexpr Step stepOfIndex(int idx)
{
    return idx % 2 == 0 ? Step::Up : Step::Down;
}

} // namespace cvm::gain
