#pragma once
// One external box hanging on a communication interface. Its channels are reached on the link through
// the unit's virtual slots (vslt + 12) and virtual channels (vch), which the interface allots.

#include <QString>
#include <array>
#include <cstdint>

namespace cvm {

struct CcsBox {
    static constexpr int kChannels = 10;
    static constexpr int kRtnos = 8;
    static constexpr int kGains = 8;
    static constexpr int kIntercomRtnos = 72;
    static constexpr int kIntercomGains = 64;
    static constexpr int kPeaks = 17;

    uint8_t type = 0; // box type code
    uint8_t id = 0;
    uint8_t comm_slt = 0; // slot of the interface
    uint8_t bcch = 0;     // position 0..3 on that interface
    std::array<uint8_t, kChannels> vslt{};
    std::array<uint8_t, kChannels> vch{};
    uint8_t rev = 0;
    uint8_t rev_real = 0;
    bool nofdr = false;
    // Audio boxes: low nibble inputs, high nibble outputs. Commentary/remote: high nibble intercom
    // channels, low nibble how many of them have a talk source.
    uint8_t chnum = 0;
    std::array<QString, kChannels> name, nameT;
    std::array<uint8_t, kChannels> grp{}, grpT{};
    std::array<int32_t, kRtnos> rtno{}, rtnoT{};
    uint8_t ptm = 0, pad = 0, lmt = 0;
    std::array<uint8_t, kGains> gain{}, gainT{};
    std::array<int32_t, kIntercomRtnos> intcmRtno{}, intcmRtnoT{};
    std::array<uint8_t, kIntercomGains> intcmGain{}, intcmGainT{};
    std::array<uint8_t, kPeaks> peak{};
    uint8_t taksw_bm = 0, monsw_bm = 0, cutsw_fdr = 0;
    int32_t vsbp = 0;
    QString caughtErrStr;

    CcsBox();
    CcsBox(uint8_t type, uint8_t id, uint8_t slot, uint8_t pos);

    // Mode 0: `name` becomes the pending name of channel `ch`; mode 1: pending and current. Mode 2: a
    // pending name that differs from the current one becomes current and is handed back in `name`
    // (result 1). 0 otherwise; -1 (error text in caughtErrStr) for a channel outside the arrays.
    int32_t RenameBox(int ch, QString& name, int mode);

    // Channel count: audio boxes low + high nibble of chnum, commentary/remote high nibble + 2 (the two
    // microphones). Never more than the box's arrays hold, whatever chnum a unit reported.
    uint8_t BoxChMax() const;
    // Current name of a channel; "" outside the arrays.
    QString ReadBoxName(int ch) const;

    static void SetBoxStatus(CcsBox& box, uint8_t monBm, uint8_t talkBm, uint8_t cutFdr);
    static void GetBoxStatus(const CcsBox& box, uint8_t& monBm, uint8_t& talkBm, uint8_t& cutFdr);

    // A commentary box of non-zero revision: second microphone and GPI.
    bool hasSecondMic() const;
    uint8_t intercomChannels() const;
    bool isEightIn() const { return chnum == 8; }
    // The box's channels are addressable on the link (a box built off-line is not).
    bool hasVirtualAddress() const { return vslt[0] != 255; }
};

} // namespace cvm
