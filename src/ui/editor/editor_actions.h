#pragma once
// The channel strips' editing actions inside the editor's action bracket (ui/editor/action_bracket.h):
// the busy token first (a refused action does nothing and logs nothing), then the action, and the
// configuration marked changed when an engine reports that something reached a unit or the model.

#include "ui/editor/action_bracket.h"

#include <functional>

namespace cvm {
class Console;
}

namespace cvm::ui::editor {

// Bracket ids of the strips' buttons (they log no lines of their own); 6 and 7 are the tabs' Apply.
namespace ActionId {
using namespace cvm::ui::ActionId;
inline constexpr int ModPhantom = 8;
inline constexpr int ModSrc = 9;
inline constexpr int ModPad = 10;
inline constexpr int ModLimiter = 11;
inline constexpr int ModGainStep = 12;
inline constexpr int ModCpStep = 13;
inline constexpr int BoxPhantom = 14;
inline constexpr int BoxPad = 15;
inline constexpr int BoxLimiter = 16;
inline constexpr int BoxGainStep = 17;
inline constexpr int BoxCpStep = 18;
inline constexpr int MadiLegacy = 19;
inline constexpr int MadiOptical = 20;
} // namespace ActionId

// What an action may report beyond the engines' own changed flags.
inline constexpr int kDoneWithChanges = ActionResult::Changed;

class EditorActions {
public:
    explicit EditorActions(Console& console) : c_(console) {}

    // Runs `action` inside the bracket. Returns 0 when the busy check refused (nothing ran, nothing
    // logged), otherwise the action's own result.
    int run(int id, const std::function<int()>& action);

private:
    Console& c_;
};

} // namespace cvm::ui::editor
