#pragma once
// Intercom line power, termination and gains (modules and commentary/remote boxes), the AES3 sample-rate
// converters, the three MADI switches and GPI directions. Each change is one command in CONTROL mode or a
// change of the pending value OFF-LINE, one log line, and a read-back of the slot into the model.
//
// Results: 1, the link's code of the failing command, or NotInModel for an address outside the model.
// User-interface thread only.

#include "base/change_feed.h"
#include "params/param_parts.h"

#include <array>
#include <cstdint>
#include <functional>

namespace cvm {

class IntercomParams {
public:
    // MADI switches as the editor selects them.
    static constexpr int kMadiSrc = 8;
    static constexpr int kMadiLegacy = 1;
    static constexpr int kMadiOptical = 4;

    explicit IntercomParams(const ParamParts& parts) : p_(parts) {}

    // Something reached a unit or the model since clearChanged(): the action's end mark sets the
    // configuration's changed flag only then.
    bool changed() const { return changed_; }
    void clearChanged() { changed_ = false; }

    // --- intercom single / 2-wire: line power (selector 8) and termination (selector 4)
    int ReversePow(int unitId, int slot, int ch, bool& on)
    {
        return reversePowTrm(unitId, slot, ch, LineSwitch::Power, on);
    }
    int ReverseTrm(int unitId, int slot, int ch, bool& on)
    {
        return reversePowTrm(unitId, slot, ch, LineSwitch::Termination, on);
    }

    // --- intercom gains of a module: index c * 9 input gain of channel c, c * 9 + k cross-point to output k
    // Typed cross-point control n (0..15) -> pending code.
    int changeModCpGain(int unitId, int slot, int n, int code);
    int ChangingModIntcmGain(int unitId, int slot, int index, int code);
    // n * 2 + direction (0 up, 1 down): one step of cross-point control n, applied at once.
    int stepModCpGain1dB(int unitId, int slot, int idx);
    // c * 2 + direction: one step of the input gain of intercom channel c, applied at once.
    int Chg1dBModInGain(int unitId, int slot, int idx);
    // `mskbm` bit i excludes gain index i.
    int ApplyIntcmGainChgMod(int unitId, int slot, bool aply, uint32_t mskbm);
    static int cpControlIndex(int n) { return (n % 8) + (n / 8) * 9 + 1; }

    // --- commentary and remote boxes: cross-point index i = channel (i / 8) to output (i % 8)
    int changeBoxCpGain(int unitId, int boxIdx, int i, int code);
    int stepBoxCpGain1dB(int unitId, int boxIdx, int idx);
    // `mskbm[g]` bit j excludes index 16 g + j.
    int ApplyIntcmGainChgBox(int unitId, int boxIdx, bool aply, const std::array<uint16_t, 4>& mskbm);
    // Cross-point gains a box holds (bounded by its arrays whatever count the unit reported).
    static int boxCpGainCount(const CcsBox& box);

    // --- AES3 SRC of channel pair `pch`; MADI switches; GPI direction
    int ExecuteChgSrcMod(int unitId, int slot, int pch);
    int ExecuteChgMADI_Params(int unitId, int slot, int paramId);
    // A channel with a GPI number keeps its direction (logged; success, nothing changed).
    int ReverseGpi(int unitId, int slot, int ch, bool& out);

private:
    enum class LineSwitch : uint8_t { Power, Termination };
    int reversePowTrm(int unitId, int slot, int ch, LineSwitch which, bool& on);
    int UpdateSrcAfter(const params::ModuleRef& r, int pch);
    int readBack(const params::ModuleRef& r);
    int readBackBox(const params::BoxRef& r);
    bool offLine() const;
    // The steps a module's and a box's gain apply share: a pending code stored as typed; one pending code
    // unchanged, refused (reset to the current code, published with `reset` and reported) or taken
    // (`send` on-line first) as the current one.
    enum class GainStep : uint8_t { Unchanged, Refused, Taken };
    void storePendingCode(uint8_t& pending, int code, const Change& change);
    int applyGainCode(uint8_t& pend, uint8_t& cur, bool valid, const Change& reset,
                      const std::function<int(uint8_t)>& send, GainStep& step);

    ParamParts p_;
    bool changed_ = false;
};

} // namespace cvm
