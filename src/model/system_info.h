#pragma once
// System-wide values and the MRX-72 version record.

#include <array>
#include <cstdint>

namespace cvm {

struct SystemInfo {
    uint8_t PcConnectedUnit = 0;
    uint8_t ClkMstrUnit = 255; // 255 = none found
    uint8_t Fs = 0;            // 0 = 48 kHz, 1 = 96 kHz, 2 = unknown
    uint8_t ClkSrc = 0;        // 0 INT, 1 WORD, 2 AES3, 3 BB, 4 unknown
    bool LoopConnection = false;
    bool prefKeyLk = false;
    std::array<int32_t, 3> LvlThr{65535, 65535, 65535}; // 65535 = not read
    uint8_t lvlThrVariBM = 0;
};

struct Mrx72Ver {
    uint8_t SverMaj = 0; // 0 = the system has no MRX-72
    uint8_t SverMid = 0;
    uint8_t SverMin = 0;
    uint8_t SverDer = 0;

    int32_t MRXFirmVersion() const { return SverMaj * 100 + SverMid * 10 + SverMin; }
};

} // namespace cvm
