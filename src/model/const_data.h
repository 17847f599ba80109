#pragma once
// The fixed tables that give meaning to the type codes kept in the model, and the text forms in which
// modules, boxes, slots, clock sources and error codes are shown, logged and written to files. The
// arrays are read-only; the look-up functions return "" (or 0) for an index outside a table, since the
// index usually comes from a unit or a file.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace cvm {

inline constexpr int kMaxUnits = 16;
inline constexpr int kMaxSlots = 11;
inline constexpr int kMaxModuleChannels = 128;
inline constexpr int kMaxBoxesPerUnit = 16;
// Box channels are addressed in routing and group data as slot 20 + box ID.
inline constexpr int kBoxSlotBase = 20;
// On the link a virtual slot v is addressed as slot v + 12.
inline constexpr int kVirtualSlotBase = 12;
// "Unset" / "none" in the byte-wide fields of the model.
inline constexpr uint8_t kUnset = 255;

// Module type codes.
namespace ModType {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t MicIn = 1;
inline constexpr uint8_t LineIn = 2;
inline constexpr uint8_t LineOut = 3;
inline constexpr uint8_t Aes3In = 4;
inline constexpr uint8_t Aes3Out = 5;
inline constexpr uint8_t IntcmSngl = 6;
inline constexpr uint8_t Aes3Bid = 7;
inline constexpr uint8_t Intcm2W = 12;
inline constexpr uint8_t Intcm4W = 13;
inline constexpr uint8_t CommIf = 22;
inline constexpr uint8_t Madi = 23;
inline constexpr uint8_t Gpi = 24;
inline constexpr int Count = 25;
} // namespace ModType

// Box type codes.
namespace BoxType {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Commentary = 1;
inline constexpr uint8_t Remote = 2;
inline constexpr uint8_t Audio44 = 4;
inline constexpr uint8_t Audio8 = 8;
} // namespace BoxType

// Direction classes of IOTYPE_TBL.
namespace IoClass {
inline constexpr uint8_t NoAudio = 0;
inline constexpr uint8_t Input = 1;
inline constexpr uint8_t Output = 2;
inline constexpr uint8_t Both = 3;
inline constexpr uint8_t Intercom = 4;
inline constexpr uint8_t Gpi = 5;
} // namespace IoClass

struct ModuleChoice {
    uint8_t type;
    uint8_t chnum;
};

struct ConstData {
    static constexpr std::array<const char*, 25> MOD_STR{
        "No Module",  "Mic In",    "Line In",  "Line Out", "AES3 In",  "AES3 Out", "Intcm Sngl", "AES3 Bid",  "Main",
        "Power FPGA", "DB48 Main", "DB48 Sub", "Intcm 2W", "Intcm 4W", "Unknown",  "Unknown",    "Ext.TB In", "PGM Out",
        "Cr Moni",    "Std Moni",  "DSP Out",  "DSP In",   "Comm.",    "MADI",     "GPI"};
    static constexpr std::array<const char*, 25> MOD_STRf{
        "None",    "MIC IN",    "LINE IN",  "LINE OUT",  "AES3 IN",  "AES3 OUT",  "INTCM 2W",  "AES3 I/O",  "Main",
        "Power",   "DB48 Main", "DB48 Sub", "INTCM 2Wd", "INTCM 4W", "UNDEFINED", "UNDEFINED", "Ext.TB In", "PGM Out",
        "Cr Moni", "Std Moni",  "DSP Out",  "DSP In",    "COMM.",    "MADI",      "GPI"};
    static constexpr std::array<uint8_t, 25> IOTYPE_TBL{0, 1, 1, 2, 1, 2, 4, 3, 0, 0, 0, 0, 4,
                                                        4, 0, 0, 1, 2, 1, 2, 2, 1, 0, 3, 5};

    // Menu item i (15..33) of the slot context menu installs entry i - 15.
    static constexpr int kFirstMenuItem = 15;
    static constexpr std::array<ModuleChoice, 19> CNTXT2MID_TBL{{{1, 4},
                                                                 {2, 4},
                                                                 {3, 4},
                                                                 {4, 4},
                                                                 {5, 4},
                                                                 {7, 4},
                                                                 {6, 2},
                                                                 {12, 2},
                                                                 {13, 2},
                                                                 {22, 0},
                                                                 {2, 8},
                                                                 {3, 8},
                                                                 {4, 8},
                                                                 {5, 8},
                                                                 {7, 8},
                                                                 {23, 128},
                                                                 {24, 4},
                                                                 {24, 10},
                                                                 {0, 0}}};

    // Index 7 is the 8-out box, 8 the 8-in box, 9 the audio 8-channel family.
    static constexpr std::array<const char*, 10> BOX_STR{"No Box",  "Commentary", "Remote",   "Unknown", "Aud 4i/4o",
                                                         "Unknown", "Unknown",    "Aud 8out", "Aud 8in", "Aud 8ch"};
    static constexpr std::array<const char*, 9> BOX_STRs{"",        "ComBox",  "RmtBox", "Unknown", "Aud_44",
                                                         "Unknown", "Unknown", "Aud_8o", "Aud_8i"};
    static constexpr std::array<const char*, 9> BOX_STRfw1{"", "Comm Box", "Rmt Box",  "",       "Aud 4i/4o",
                                                           "", "",         "Aud 8out", "Aud 8in"};
    static constexpr std::array<const char*, 10> BOX_STRfw2{"", "CMT BOX", "RMT BOX", "",       "AUD BOX",
                                                            "", "",        "AU8 OUT", "AU8 IN", "AU8 BOX"};

    static constexpr std::array<const char*, 20> ASCII_ABC{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                                                           "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T"};
    static constexpr std::array<const char*, 14> ASCII_ABCf{"a", "b", "c", "d", "e", "f", "g",
                                                            "h", "i", "j", "k", "l", "m", "n"};
    static constexpr std::array<const char*, 4> CLKSRC_STR{"INT", "WORD", "AES3", "BB"};
    static constexpr std::array<const char*, 23> ERR_CD{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b",
                                                        "c", "d", "e", "f", "p", "t", "r", "r", "r", "G", "x"};

    // Entry `index` of a text table, "" outside it.
    template <size_t N> static QString text(const std::array<const char*, N>& table, int index)
    {
        if (index < 0 || static_cast<size_t>(index) >= N)
            return QString();
        return QString::fromLatin1(table[static_cast<size_t>(index)]);
    }

    static QString modStr(int type) { return text(MOD_STR, type); }
    static QString modStrF(int type) { return text(MOD_STRf, type); }
    static QString slotLetter(int slot) { return text(ASCII_ABC, slot); }
    static QString slotLetterF(int slot) { return text(ASCII_ABCf, slot); }
    static QString clkSrcStr(int src) { return text(CLKSRC_STR, src); }
    static QString errCd(int bit) { return text(ERR_CD, bit); }
    // Direction class of a module type; 0 (no audio) for a code outside the table.
    static uint8_t ioType(int type);
    // The module a slot context-menu item installs; none for an identifier outside 15..33.
    static std::optional<ModuleChoice> menuModule(int menuItem);
};

} // namespace cvm
