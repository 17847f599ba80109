#pragma once
// What the meters, box switches, optics and topology code ask of the windows. Every display update is a
// hook with a no-op default, so the core runs headless (cvmctl prints the data the engines keep instead)
// and the desktop console overrides what it draws. The two page queries tell the core which tabs of the
// parameter editor are showing, since several reads only run while their page is visible.
// All hooks run on the user-interface thread, inside the operation that calls them.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace cvm {

// Tabs of the parameter editor; None when the editor is not there (headless).
enum class EditorUpperTab { None, Appearance, System, OpticTemp, Unit };
enum class EditorLowerTab { None, Topology, Module, Box };

// Opens an error dialog through the console's dialog policy (an open tag is only brought to the front).
using ErrorDialogFn = std::function<void(const QString& text, const QString& supplement, const QString& tag)>;

// Per unit ID: [0] neighbour byte of the optical answer, [1] link bits (255 = no such unit).
using NextUnitTable = std::array<std::array<uint8_t, 2>, 16>;

inline constexpr int kLvlMeterDots = 20;
using LvlMeterImages = std::array<QString, kLvlMeterDots>;

class MeterHooks {
public:
    virtual ~MeterHooks() = default;

    // --- which pages are showing
    virtual EditorUpperTab editorUpperTab() const { return EditorUpperTab::None; }
    virtual EditorLowerTab editorLowerTab() const { return EditorLowerTab::None; }

    // --- level LEDs (peak codes: 0 white, 1 red, 2 green, 3 yellow, 4 blue = a GPI channel that is on)
    // The module page of the editor shows this slot: recolour its channel LEDs.
    virtual void setModuleLevelLeds(int /*listIdx*/, int /*slot*/, const std::vector<uint8_t>& /*peak*/) {}
    // Box page: level LED `led` of the box.
    virtual void setBoxLevelLed(int /*listIdx*/, int /*boxIdx*/, int /*led*/, uint8_t /*code*/) {}
    // Box page: talk and monitor LEDs of intercom channel `channel`.
    virtual void setBoxIntercomLeds(int /*listIdx*/, int /*boxIdx*/, int /*channel*/, uint8_t /*talk*/,
                                    uint8_t /*monitor*/)
    {
    }

    // --- the status bar's 20-dot level meter
    virtual void setLvlMeterImages(const LvlMeterImages& /*images*/) {}
    virtual void setLvlMeterCaption(const QString& /*caption*/) {}
    // The meter, its caption and its two end labels.
    virtual void setLvlMeterVisible(bool /*show*/) {}
    // The editor marks the meter's channel on its module page (unit ID, slot, channel; 255 = none).
    virtual void markLvlMeterChannel(uint8_t /*unitId*/, uint8_t /*slot*/, uint8_t /*ch*/) {}

    // --- the "Optic & Temp." page
    virtual void setOpticLabel(int /*index*/, const QString& /*text*/) {}
    // Received-power indicator `index` (2 per row); the page colours it from the value.
    virtual void setOpticLed(int /*index*/, double /*dBm*/) {}
    virtual void setOpticUnitCaption(int /*row*/, const QString& /*caption*/) {}
    virtual void showOpticTempPage() {}

    // --- the topology page
    // Chain order (unit IDs, 255 = unused), link states after each position, names by unit ID, loop flag.
    virtual void showTopology(const std::array<uint8_t, 16>& /*map*/, const std::array<uint8_t, 16>& /*arrows*/,
                              const std::array<QString, 16>& /*namesById*/, bool /*loop*/,
                              const NextUnitTable& /*nextUnit*/)
    {
    }
    // Forget the dragged positions and lay the units out again from the map.
    virtual void resetTopologyPositions(const std::array<uint8_t, 16>& /*map*/, bool /*loop*/) {}
    virtual void setTopologyUnitName(int /*position*/, const QString& /*name*/) {}

    // --- box switches on the "Appearance" page
    // Redraw the status overlay of the boxes on this interface; true when the box picture must be
    // redrawn too.
    virtual bool redrawBoxStatusOverlay(int /*listIdx*/, int /*slot*/) { return false; }
    virtual void redrawBoxPicture(int /*listIdx*/, int /*slot*/) {}
};

} // namespace cvm
