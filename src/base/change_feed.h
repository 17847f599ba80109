#pragma once
// The change feed: the one way the core tells windows (and cvmctl's monitor) what changed. The core
// publishes small Change values synchronously on the calling thread, in the order the operation makes
// its changes; each subscriber reads what it needs from the model itself. Windows tell the core what
// they are watching (setWatch) so that reads that only serve a visible page run only while it is shown.
// User-interface thread only.

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace cvm {

enum class ChangeKind : uint8_t {
    Units,          // the unit list was rebuilt (count, types, MRX-72, selection reset)
    ModuleParams,   // current values of a module's channels were read or applied
    BoxParams,      // current values of a box's channels
    Pending,        // a pending (typed, not yet applied) value changed or was reset
    Names,          // unit, channel or routing-number names
    Routing,        // routing numbers (and the routing list built from them)
    Groups,         // group numbers and the group list
    Gpi,            // GPI routing
    Meters,         // level LEDs of a module or box (the watched strip's, after each level read)
    BoxSwitches,    // switch and fader states of boxes
    Optics,         // optical power and temperature; number: the alarm code of an optical alarm
    Topology,       // the chain/loop map of the units
    Mode,           // the operating mode (OFF-LINE, MONITOR, CONTROL) changed
    PollState,      // the polling state changed (searching, reading, steady, lost ...)
    LinkState,      // the port was opened, lost or closed
    SystemSettings, // clock master/source, rate, serial format, key lock, masks
    UnitSettings,   // per-unit settings shown on the "Unit" page
    File,           // the loaded configuration file, its changed flag, recent files
    Firmware,       // the firmware update state or the menus that depend on it
    CannotContinue, // the console cannot work with this system (the programs close or stop polling)
    Reinitialised,  // the polling cycle started over (a failure, a changed system): editing windows close
    Selection,      // the core set the model's selection (seldUnit/seldSlot/seldBoxIdx); number: the position
                    // of the box to select among the selected module's boxes, when a box is meant
    ChannelMeter,   // the meter of the chosen channel: its channel, caption, value or visibility
    WholeSystem,    // the whole system was read or taken over from a file: every window redraws what it shows
    BootLoader,     // a unit offers its boot loader: the update of the units it names is to be opened
};

// Change::number of a LinkState change.
enum LinkEvent : int {
    LinkOpened = 1,      // a port was found and the link is up
    LinkReconnected = 2, // up again after it was lost or closed
    LinkLost = 3,        // the device behind the port went away
    LinkClosed = 4,      // closed on request or by the console
    LinkUnitsLost = 5,   // on-line, the units stopped answering (Console::linkLost() is true)
    LinkUnitsBack = 6,   // the system was read again after that
};

// Which parameters of a channel a change touches; All when not said.
enum ParamBit : uint32_t {
    ParamPhantom = 1u << 0,
    ParamPad = 1u << 1,
    ParamLimiter = 1u << 2,
    ParamGain = 1u << 3,
    ParamSrc = 1u << 4,
    ParamMadi = 1u << 5,
    ParamIntercomPower = 1u << 6,
    ParamTermination = 1u << 7,
    ParamCrossPointGain = 1u << 8,
    ParamGpiDirection = 1u << 9,
    ParamName = 1u << 10,
    ParamRoutingNumber = 1u << 11,
    ParamGroup = 1u << 12,
    ParamRemoteMic = 1u << 13, // head-amp state of an output channel's source
    ParamAll = 0xFFFFFFFFu,
};

using ChannelMask = std::bitset<128>;

struct Change {
    ChangeKind what = ChangeKind::Units;
    int unit = -1;                              // index into the unit list; -1 = every unit
    int slotOrBox = -1;                         // module slot 0..10, or 20 + box ID for a box; -1 = the whole unit
    ChannelMask channels = ChannelMask().set(); // channels (or name entries) touched; all by default
    uint32_t params = ParamAll;
    int number = -1; // the routing number, group number or HA channel the change is about; -1 = not said

    static Change of(ChangeKind what, int unit = -1, int slotOrBox = -1)
    {
        Change c;
        c.what = what;
        c.unit = unit;
        c.slotOrBox = slotOrBox;
        return c;
    }
    // One channel (or name entry); a negative or too large one means every channel.
    Change& onChannel(int ch)
    {
        channels.reset();
        if (ch >= 0 && ch < int(channels.size()))
            channels.set(size_t(ch));
        else
            channels.set();
        return *this;
    }
    // Channels 0..31 by bit; all bits set means every channel.
    Change& onChannels(uint32_t mask)
    {
        if (mask == 0xFFFFFFFFu) {
            channels.set();
            return *this;
        }
        channels = ChannelMask(mask);
        return *this;
    }
    Change& withParams(uint32_t p)
    {
        params = p;
        return *this;
    }
    Change& aboutNumber(int n)
    {
        number = n;
        return *this;
    }
    bool touches(int u, int s) const
    {
        return (unit < 0 || u < 0 || unit == u) && (slotOrBox < 0 || s < 0 || slotOrBox == s);
    }
};

// What the windows are watching. The core reads only what a visible page needs (optics, box switches,
// the module or box strip's meters); headless, nothing is watched.
struct Watch {
    enum class Strip : uint8_t { None, Module, Box };
    Strip strip = Strip::None;
    int unit = -1;           // index into the unit list of the watched strip
    int slotOrBox = -1;      // its slot, or 20 + box ID
    bool optics = false;     // the optical power and temperature page
    bool topology = false;   // the topology page
    bool appearance = false; // the unit picture with its LEDs and switch states
    bool system = false;     // the system settings page
    bool unitPage = false;   // the unit settings page
    // What the editing windows are set to, where an engine's behaviour depends on it.
    bool routingListEditing = false; // the routing list window is in edit mode
    bool copyNamesMod = false;       // "copy input names to outputs" for modules
    bool copyNamesBox = false;       // ... and for boxes
    uint8_t numberDisplay = 0;       // what the editor's number fields show: 0 nothing, 1 routing, 2 group numbers
    bool operator==(const Watch&) const = default;
};

class ChangeFeed {
public:
    using Handler = std::function<void(const Change&)>;

    // Ends the subscription when destroyed (a window holds it as a member).
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&&) noexcept = default;
        ~Subscription() = default;
        void reset() { alive_.reset(); }

    private:
        friend class ChangeFeed;
        std::shared_ptr<Handler> alive_;
    };

    [[nodiscard]] Subscription subscribe(Handler handler);
    // Delivers `change` to every live subscriber, in subscription order. A subscriber may subscribe or
    // unsubscribe (itself or others) from inside its handler.
    void publish(const Change& change);
    void publish(ChangeKind what, int unit = -1, int slotOrBox = -1) { publish(Change::of(what, unit, slotOrBox)); }

    const Watch& watch() const { return watch_; }
    void setWatch(const Watch& w) { watch_ = w; }

private:
    std::vector<std::weak_ptr<Handler>> handlers_;
    Watch watch_;
};

} // namespace cvm
