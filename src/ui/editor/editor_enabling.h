#pragma once
// Which controls of the editor's upper pages may be used, from the editing switch (off in MONITOR mode
// and while another window holds the editor), whether the console is on-line, and the firmware number
// of the unit it is connected to. Pure: the pages apply it.

#include <cstdint>

namespace cvm::ui {

struct EditorEnabling {
    bool editing = true;
    bool onLine = false;
    int32_t pcUnitVer = 0;

    // Editing follows the mode: every mode but MONITOR edits (3 = no mode yet edits nothing).
    static EditorEnabling forMode(uint8_t mode, int32_t pcUnitVer)
    {
        return EditorEnabling{mode == 0 || mode == 2, mode == 1 || mode == 2, pcUnitVer};
    }

    bool systemActions() const { return editing; }
    // A ticked clock source or frequency stays enabled, so that the state stays readable.
    bool clockChoice(bool ticked) const { return editing || ticked; }
    // Protocol choices: on-line all of them; off-line only the ticked one.
    bool protocolChoice(bool ticked) const { return onLine || ticked; }
    bool protocolAction() const { return editing && onLine; }
    // The Unit tab's host, key-lock and E2 controls work whenever the console is on-line.
    bool unitSwitches() const { return editing || onLine; }
    bool formatLists() const { return onLine && pcUnitVer >= 330; }
    bool nameBoxesWritable() const { return editing; }
};

} // namespace cvm::ui
