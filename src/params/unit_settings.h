#pragma once
// Unit and system settings: the clock master, clock source and sampling rate, the serial-data protocol,
// host and slave, key lock, E2 masks, and initialising every channel parameter. The confirmations are
// message boxes through UiPort; what a window shows is published on the change feed.
//
// Results: 1, the link's code of the failing command; SetTmpClkSettingsActually also 0 (refused or
// cancelled). User-interface thread only.

#include "params/param_parts.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace cvm {

class Names;

class UnitSettings {
public:
    // Serial format codes (high nibble of a unit's `serial`) by the editor's format index.
    static constexpr std::array<uint8_t, 6> kFormatCodes{0, 4, 5, 6, 7, 8};
    static constexpr int kFpgaBypass = 21; // FPGA version from which units know "Bypass"
    static constexpr int kFwSerialPerUnit = 330;

    UnitSettings(const ParamParts& parts, Names& names) : p_(parts), names_(names) {}

    bool changed() const { return changed_; }
    void clearChanged() { changed_ = false; }

    // Reads every routing and group number again (the change to 96 kHz counts them); empty: the lists
    // in the model are taken as they are.
    void setRoutingReread(std::function<int()> f) { rereadRoutings_ = std::move(f); }

    // --- clock
    // `masterListIdx` position of the master in the unit list (-1 none), `source` 0..3, `fs` 0..1.
    int changeClockSetting(int masterListIdx, int source, int fs);
    // `chgBm` bits: 1 master, 2 source, 4 rate.
    int SetTmpClkSettingsActually(bool loop, bool ovwr, int& chgBm);
    static QString clockSourceText(int src);

    // --- serial-data protocol
    // The System tab's action: confirmation, then changeSerialFormat(index, 0).
    int SetSerialProtocol(int formatIndex);
    int changeSerialFormat(int formatIndex, uint16_t unitMask);
    int serialFormat(int listIdx) const;
    static QString formatText(int formatIndex);

    // --- key lock, E2 mask
    int SetKeyLock(uint16_t lockMask, uint16_t unlockMask);
    int SetE2Mask(int unitId, uint8_t mask);

    // --- Unit tab
    struct UnitRow {
        bool host = false;
        int formatIndex = 0;
        bool lock = false;
        uint8_t e2Ticked = 0; // bit 0x40 "QC" ... 0x01 "PA"; a ticked box clears its bit
    };
    // One row per unit in list order. `unChg`: a unit name changed.
    int executeChangeUnitStatus(const std::vector<UnitRow>& rows, bool& unChg);
    // 129 when the mixed-protocol warning was shown, else 1 (or a failing read's code).
    int updateUnitStatus();
    static uint8_t e2MaskFromTicks(uint8_t ticked) { return static_cast<uint8_t>(0xFF & ~(ticked & 0x7F)); }

    // --- initialising: option 1 mic head amplifiers and SRC, 0x10 intercom cross-point gains
    int CmdInitAllChParams(int option);

private:
    int readBackInitialised(int option);
    void initialiseOffLine(int option);
    int changeTo96(bool& cancelled);
    bool inSystem(uint8_t unitId) const;
    QString masterText(uint8_t id) const;

    ParamParts p_;
    Names& names_;
    std::function<int()> rereadRoutings_;
    bool changed_ = false;
};

} // namespace cvm
