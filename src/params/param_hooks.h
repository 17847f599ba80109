#pragma once
// What the parameter engines ask of the windows (the parameter editor, the HA control window, the routing
// list window, the device tree, the group monitor): every display update is a hook with a no-op default,
// so the engines run headless and the desktop console overrides what it shows. User-interface thread only.

#include <QString>
#include <array>
#include <cstdint>

namespace cvm {

// The head-amp state of the sources of an output module's channels, in the mic-in layout: bit i of the
// three bit maps and gain[i] belong to output i of the request (MADI: output i of the group of 8).
struct RemoteMicImage {
    uint8_t phantom = 0;
    uint8_t limiter = 0;
    uint8_t pad = 0;
    std::array<uint8_t, 16> gain{};
};

class ParamHooks {
public:
    virtual ~ParamHooks() = default;

    // --- parameter editor
    // The named parameters (selector bits 8, 4, 2, 1) of the channels in `chMask` were read back.
    virtual void moduleParamsShown(int /*listIdx*/, int /*slot*/, int /*paramMask*/, uint32_t /*chMask*/) {}
    virtual void boxParamsShown(int /*listIdx*/, int /*boxIdx*/, int /*paramMask*/, uint32_t /*chMask*/) {}
    // The sources of output channels were read; `noSource` has a bit for every output without
    // controllable head amplifier (its controls are hidden). `madiGroup` -1 for other modules.
    virtual void remoteMicShown(int /*listIdx*/, int /*slot*/, int /*madiGroup*/, const RemoteMicImage& /*image*/,
                                uint32_t /*noSource*/)
    {
    }
    // A refused pending gain went back to the current value: the gain box shows it again.
    virtual void gainReset(int /*listIdx*/, int /*slotOrBox*/, int /*index*/) {}
    // A pending value differs from (or equals again) its current value: the box is coloured accordingly.
    virtual void pendingChanged(int /*listIdx*/, int /*slotOrBox*/, int /*index*/, bool /*differs*/) {}
    // The unit picture's parameter overlay (upper tab "Appearance").
    virtual void redrawParamOverlay(int /*listIdx*/) {}
    // Name boxes of the selected module or box are filled again from the model.
    virtual void editorNamesRefresh() {}

    // --- names
    virtual void unitNameChanged(int /*listIdx*/) {}
    // A typed (pending) name differs from the current one, or equals it again: its box is coloured.
    virtual void unitNamePending(int /*listIdx*/, bool /*differs*/) {}
    virtual void channelNamePending(int /*listIdx*/, int /*slotOrBox*/, int /*entry*/, bool /*differs*/) {}
    // A channel's current name changed (module slot 0..10 or 20 + box ID; `entry` = name entry).
    virtual void channelNameChanged(int /*listIdx*/, int /*slotOrBox*/, int /*entry*/) {}
    virtual void routingNameChanged(int /*rtno*/) {}
    // The HA control window's channel `haIndex` of unit `listIdx` has a new name.
    virtual void haChannelRenamed(int /*listIdx*/, int /*haIndex*/, const QString& /*name*/) {}
    virtual void routingListRefresh() {}
    virtual void groupMonitorRefresh() {}
    virtual void deviceTreeRefresh() {}

    // --- system settings
    virtual void systemPageRefresh() {}
    virtual void unitPageRefresh() {}
    // The sampling rate changed off-line: MADI pages, the group list and the channel lists follow.
    virtual void samplingRateChanged(uint8_t /*fs*/) {}
    virtual void haControlRefresh() {}
    // Before a change of the whole system (initialising parameters, clearing routings): the save prompt
    // and the automatic backup of the configuration files. False: the operator cancelled.
    virtual bool saveBeforeWholeChange() { return true; }
    // The configuration no longer matches its file (file name cleared, changed flag reset).
    virtual void configurationDetached() {}
};

} // namespace cvm
