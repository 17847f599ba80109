#pragma once
// A whole simulated Corvane system behind one serial link: it assembles the console's bytes into binary
// frames and text commands exactly as a unit receives them, answers them from its state and lets simulated
// time move meters and updates. Thread-safe: one internal lock, never held while the answer sink runs.

#include "sim/device_core.h"
#include "sim/fault_spec.h"
#include "sim/responder.h"
#include "sim/topology.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace sim {

class SimSystem : public Responder {
public:
    explicit SimSystem(SimTopology topology, uint32_t seed = 1);
    ~SimSystem() override;
    SimSystem(const SimSystem&) = delete;
    SimSystem& operator=(const SimSystem&) = delete;

    void feed(const uint8_t* data, size_t n) override;
    void advance(int ms) override;

    // --- state -------------------------------------------------------------------------------
    int unitCount() const;
    // The state as a topology: what the units would report now (unit names as stored in the units).
    SimTopology snapshot() const;
    size_t pendingPresets() const; // routing/GPI numbers waiting for the execute command
    int executeCount() const;      // execute commands received
    std::optional<SimOptical> optical(int unitId) const;
    bool inBootLoader() const;
    bool updating() const;

    // --- what the units measure ------------------------------------------------------------------
    // Holds a channel's level (dBFS; 0.5 and above clips) until released with std::nullopt.
    bool setLevel(int unitId, int slot, int ch, std::optional<double> dBFS);
    // Box channel levels: 0..7 audio channels, 8 + 2i talk and 9 + 2i monitor of intercom channel i.
    bool setBoxLevel(int unitId, int boxId, int ch, std::optional<double> dBFS);
    // Stops the meters and optical readings from moving (for tests that compare bytes).
    void setMetersFrozen(bool frozen);
    bool setGpiInput(int unitId, int slot, int ch, bool on);
    bool setBoxSwitches(int unitId, int boxId, uint8_t monitor, uint8_t talk, uint8_t cutFader, uint8_t second = 0);
    // Fixed optical readings for a unit (e.g. a broken fibre: a low received power); released to the model.
    bool setOptical(int unitId, const SimOptical& values);
    bool releaseOptical(int unitId);

    // --- faults and states -------------------------------------------------------------------
    void raiseUnitError(uint8_t code, std::vector<uint8_t> details);
    void clearUnitErrors();
    int pendingErrorCount() const;
    // Status flag bits 3 (not ready) and 4 (not stable) of the system status.
    void setStatusFlags(uint8_t flags);
    // The connected unit has lost its firmware: only the boot loader answers (texts only).
    void enterBootLoader();
    // Refuses (or leaves unanswered) one request of one command, undone; see AimedFault. Counting starts
    // now. True once it has struck.
    void setAimedFault(const AimedFault& fault);
    bool aimedFaultStruck() const;

    // --- program updates ---------------------------------------------------------------------
    void setUpdateTiming(const SimUpdateTiming& t);
    void setNextFirmwareVersion(const SimVersion& v);
    void setNextFpgaVersion(uint8_t v);
    // The units stop reporting progress half-way (the console's stall detection).
    void setUpdateStall(bool stall);

private:
    enum class Pending { None, Binary, Text };
    void drain();

    mutable std::mutex m_;
    std::unique_ptr<DeviceCore> core_;
    Bytes pending_;
    Pending kind_ = Pending::None;
    int quietMs_ = 0;
    bool afterText_ = false; // the last request was text: a CR or LF now is its line end
    Bytes fileBlock_;        // file records collected for the current exchange
    std::deque<Exchange> outbox_;
    AimedFault aimed_;
    uint64_t aimedSeen_ = 0;
    bool aimedStruck_ = false;
    bool draining_ = false;
};

} // namespace sim
