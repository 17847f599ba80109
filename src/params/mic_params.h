#pragma once
// Mic head amplifiers: phantom power, pad, limiter and gain of mic-in modules and of box mic inputs,
// typed gains, 1 dB steps, the gain apply, user presets, and the remote control of a head amplifier from
// the output channels it feeds through its routing number.
//
// Channel numbers: a module channel index, except on MADI modules, where the remote operations take the
// output number 0 .. NumOfMADI_Ch / 2 - 1. Gain-apply masks: one bit per mic-in channel, or per output of
// an output module (its output half for AES3 bidirectional and MADI modules); a set bit excludes it.
//
// Results: 1, the link's code of the failing command, or NotInModel for an address outside the model.
// OFF-LINE nothing is sent: pending and current values change in the model and read-backs are served
// from it. User-interface thread only.

#include "monitor/status_reader_types.h"
#include "params/param_parts.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace cvm {

// The head-amp state of the sources of an output module's channels, in the mic-in layout: bit i of the
// three bit maps and gain[i] belong to output i of the request (MADI: output i of the group of 8).
struct RemoteMicImage {
    uint8_t phantom = 0;
    uint8_t limiter = 0;
    uint8_t pad = 0;
    std::array<uint8_t, 16> gain{};
};

class IntercomParams;

// One mic channel of a unit in the order of the HA control window and the user presets: the unit's
// mic-in modules in slot order, then its audio boxes in box-ID order.
struct MicChannel {
    bool box = false;
    int slot = -1;   // module slot
    int boxIdx = -1; // index in the unit's box list
    int ch = 0;
};

class MicParams {
public:
    MicParams(const ParamParts& parts, IntercomParams& intercom) : p_(parts), intercom_(intercom) {}

    // "Pad Added" display convention of the editor; "Enable HA Control from Output channel".
    void setPadAdded(bool on) { padAdded_ = on; }
    bool padAdded() const { return padAdded_; }
    void setMicRemote(bool on) { micRemote_ = on; }
    bool micRemote() const { return micRemote_; }

    bool changed() const { return changed_; }
    void clearChanged() { changed_ = false; }

    // --- toggles (`param` 8 phantom, 4 pad, 2 limiter; intercom and GPI modules: see IntercomParams)
    int ContMicParamMod(int param, int unitId, int slot, int ch);
    int ContMicParamBox(int unitId, int boxIdx, int ch, int param);
    int ReversePtm(int unitId, int slot, int ch, bool& on) { return reverseMic(unitId, slot, ch, 8, on); }
    int ReversePad(int unitId, int slot, int ch, bool& on) { return reverseMic(unitId, slot, ch, 4, on); }
    int ReverseLmt(int unitId, int slot, int ch, bool& on) { return reverseMic(unitId, slot, ch, 2, on); }
    int ExecuteChgMicParamBox(int param, int boxIdx, int unitId, int ch, bool& on);

    // --- gains
    // A typed gain in dB, as shown (so "Pad Added" counts), stored as the pending code by the gain rule;
    // on an output channel the code lands on its source.
    int ChangingModGain(int unitId, int slot, int ch, int typedDb);
    int changeBoxGain(int unitId, int boxIdx, int ch, int typedDb);
    // idx = channel * 2 + direction (0 up, 1 down): one step, applied at once for that channel alone.
    int Chg1dBModGain(int unitId, int slot, int idx);
    int stepBoxGain1dB(int unitId, int boxIdx, int idx);
    // Whether the changed channels are read back and shown afterwards.
    enum class Refresh : bool { No, Yes };
    int ApplyMicGainChgMod(int unitId, int slot, Refresh update, bool aply, const std::vector<uint8_t>& mskbm);
    int ApplyMicGainChgBox(int unitId, int boxIdx, bool aply, uint8_t mskbm);

    // --- read-backs
    int UpdateMicParamMod(int listIdx, int slot, int param, bool rd, uint32_t chbm);
    int UpdateMicParamBox(int unitId, int boxIdx, int ch);
    int RefreshMicRemoteDisp();
    // The sources of the outputs in `updChBm` (bit i = output i; MADI: of group `madiGroup`): read into
    // the model and returned as an image, with a `noSource` bit for every output without a controllable
    // source (none, not a mic input, or a mic already controlled from an earlier output).
    int RdMicParamsOfSrcChs(int unitId, int slot, uint32_t updChBm, RemoteMicImage& rcvd, uint32_t& noSource,
                            int madiGroup, ReadOccasion occasion);
    // The status reader's remote head-amp read (StatusReader::setRemoteMicReader).
    int ReadRemoteSources(int listIdx, int slot, int madiGroup, ReadOccasion occasion);

    // --- presets: bits 0-7 gain in dB, 0x100 phantom, 0x200 pad, 0x400 limiter. -1 on any failure.
    int CmdSetUsrMicParams(int usrSet, int unitId, const std::vector<bool>& checked, bool only48);
    std::vector<MicChannel> micChannelsOfUnit(int listIdx) const;

    // The mic channel an address controls: itself on a mic-in module or a box, the source of an output
    // channel otherwise; nullopt when there is none a head amplifier answers for.
    struct Target {
        int unitId = -1;
        int listIdx = -1;
        MicChannel where;
    };
    std::optional<Target> micTarget(int unitId, int slot, int ch) const;
    std::optional<Target> boxMicTarget(int unitId, int boxIdx, int ch) const;
    // Current and pending gain code of a target (nullptr when the target no longer holds one).
    uint8_t* currentGain(const Target& t) const;
    uint8_t* pendingGain(const Target& t) const;
    bool micBit(const Target& t, int param) const;

private:
    int reverseMic(int unitId, int slot, int ch, int param, bool& on);
    int toggleTarget(const Target& t, int param, bool readBack, bool& on);
    int readBackTarget(const Target& t, int param);
    int storeTypedGain(const std::optional<Target>& t, int typedDb);
    // One 1 dB step of the target's pending gain (idx % 2: 0 up, 1 down); false when there is no target.
    bool stepPendingGain(const std::optional<Target>& t, int idx);
    int applyModGains(int unitId, int slot, bool update, const std::function<bool(int)>& excluded);
    int applyOne(const Target& t, bool& sent);
    std::optional<Target> sourceTarget(const VxbUnit& unit, int slot, int ch) const;
    // Outputs of a module for the remote operations: module channel of output i (-1 past the end).
    int outputChannel(const Module& m, int i, int madiGroup) const;
    int outputCount(const Module& m) const;
    bool isRemoteModule(const Module& m) const;
    bool offLine() const;

    ParamParts p_;
    IntercomParams& intercom_;
    bool padAdded_ = false;
    bool micRemote_ = false;
    bool changed_ = false;
};

} // namespace cvm
