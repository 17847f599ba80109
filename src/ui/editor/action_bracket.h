#pragma once
// The frame around every editing action of the parameter editor: the busy token first (a refused action
// does nothing and logs nothing), a start line, the action, an end line, and the configuration's changed
// flag when the action changed something. The token is given back whatever path the action leaves by.
// User-interface thread only.

#include "monitor/polling_busy.h"

#include <QString>

namespace cvm {
class Console;
}

namespace cvm::ui {

// Bracket ids: the actions that log a start and an end line.
namespace ActionId {
inline constexpr int UnitApply = 0;
inline constexpr int SerialProtocol = 1;
inline constexpr int InitChannelParams = 2;
inline constexpr int InitNames = 3;
inline constexpr int ClearRoutings = 4;
inline constexpr int MasterClock = 5;
inline constexpr int ModuleApply = 6;
inline constexpr int BoxApply = 7;
} // namespace ActionId

// Results an action ends with.
namespace ActionResult {
inline constexpr int Unchanged = 1;
inline constexpr int Changed = 2;
} // namespace ActionResult

// The start line of bracket id `id` (empty for the ids that log nothing).
QString actionStartLine(const Console& console, int id);

class ActionBracket {
public:
    // Takes the busy token and, when it got it, logs the start line.
    ActionBracket(Console& console, int id);
    // Ends with "unchanged" unless end() was called.
    ~ActionBracket();
    ActionBracket(const ActionBracket&) = delete;
    ActionBracket& operator=(const ActionBracket&) = delete;

    // False: the console is busy; the action must not run.
    explicit operator bool() const { return token_.acquired(); }
    // Logs the end line; ActionResult::Changed marks the configuration changed. Any other result ends
    // without the mark.
    void end(int result);

private:
    Console& c_;
    int id_;
    BusyToken token_;
    bool ended_ = false;
};

} // namespace cvm::ui
