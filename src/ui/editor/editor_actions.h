#pragma once
// The action bracket of the parameter editor: every editing action first takes the busy token (refused
// while on-line polling is not steady, or while another action holds it), logs its start line (ids 0..7),
// runs, logs its end line and marks the configuration changed when it changed something. The token is
// given back on every path, also when the action fails.

#include <functional>

namespace cvm {
class Console;
}

namespace cvm::ui::editor {

namespace ActionId {
inline constexpr int UnitApply = 0;
inline constexpr int ModuleApply = 6;
inline constexpr int BoxApply = 7;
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

// What an action reports to the bracket.
inline constexpr int kDoneWithChanges = 2;
inline constexpr int kDoneNoChanges = 1;

class EditorActions {
public:
    explicit EditorActions(Console& console) : c_(console) {}

    // Runs `action` inside the bracket. Returns 0 when the busy check refused (nothing ran, nothing
    // logged), otherwise the action's own result.
    int run(int id, const std::function<int()>& action);
    // frm3ApplyStaEnd: result 0 logs the start line, 1 and 2 the end line (2 marks the change).
    void ApplyStaEnd(int id, int result);

private:
    Console& c_;
};

} // namespace cvm::ui::editor
