#pragma once
// One slot of a unit. Several fields pack different parameters depending on the module type (the
// names list the readings: ptm_emp_pow_bxt = phantom / emphasis / power / box type, ...). Every
// editable value has a pending copy ending in T; editors change the pending value, an apply sends it and
// the read-back makes both equal again.

#include <QStringList>
#include <cstdint>
#include <vector>

namespace cvm {

struct Module {
    // Size of the intercom tables: two ports of nine entries (own number, then eight listen inputs).
    static constexpr int kIntercomEntries = 18;
    static constexpr int kBoxPositions = 4;
    static constexpr int kVirtualSlots = 9;

    uint8_t type = 0; // module type code; 0 = no module
    uint8_t chnum = 0;
    uint8_t ver = 0;
    QStringList name, nameT;
    std::vector<uint8_t> grp_exslt_dir, grp_exslt_dirT;
    std::vector<int32_t> rtno, rtnoT;
    uint8_t ptm_emp_pow_bxt = 0, ptm_emp_pow_bxtT = 0;
    uint8_t pad_src_trm_nob = 0, pad_src_trm_nobT = 0;
    uint8_t lmt_err_typ_rmt = 0, lmt_err_typT = 0;
    std::vector<uint8_t> gain_bxi, gain_bxiT;
    std::vector<int32_t> intcmRtno, intcmRtnoT;
    std::vector<uint8_t> intcmGain, intcmGainT;
    std::vector<uint8_t> peak;
    std::vector<uint8_t> bxodr;
    int32_t vsbp = 0;

    Module() = default;
    // A fresh module with every array sized for its type; a communication interface always gets four
    // box positions (chnum 4), whatever count it was asked for.
    Module(uint8_t type, uint8_t chnum);

    uint8_t ioType() const;
    bool isIntercom() const;
    bool isCommIf() const;
    // Intercom modules whose program predates adjustable cross-point gains (only meaningful on-line).
    bool isOldIntercom() const;
};

} // namespace cvm
