#pragma once
// The chain order of the units, derived from what each unit's optical transceivers report: which sides
// receive light and which unit is reached over each side. The walk also finds the alarms of a broken or
// inconsistent chain. Pure: the unit list comes in as IDs, the result goes out as data.

#include <array>
#include <cstdint>
#include <span>

namespace cvm {

// Per unit ID: [0] neighbour byte of the optical answer, [1] link bits (255 = no such unit).
using NextUnitTable = std::array<std::array<uint8_t, 2>, 16>;

// Link states after a position: the arrow points to the next unit (0) or to the previous one (1), no
// light either way (2), or both ways (3).
namespace LinkState {
inline constexpr uint8_t Next = 0;
inline constexpr uint8_t Previous = 1;
inline constexpr uint8_t None = 2;
inline constexpr uint8_t Both = 3;
} // namespace LinkState

// Link bits of next_unit[ID][1].
inline constexpr uint8_t kLinkUp = 1;   // the up side receives above -30 dBm
inline constexpr uint8_t kLinkDown = 2; // the down side receives above -30 dBm
inline constexpr uint8_t kNoNextUnit = 255;

class TopologyMap {
public:
    static constexpr int kPositions = 16;
    static constexpr int32_t kConsistent = 1;

    std::array<uint8_t, kPositions> unitTplgyMap;
    std::array<uint8_t, kPositions> arrowsDirMap;
    bool loop = false;
    // The walk reached the end of the chain (or closed the loop): the map is complete and can be shown.
    // False after an alarm found on the way, which leaves the map as far as it got.
    bool complete = false;

    TopologyMap() { clear(); }
    void clear();

    // Builds the map for the units `unitIds` (the unit list, in list order). Returns 1, or an alarm:
    // (unit ID << 4) | 2 for a problem on that unit's up side, | 3 on its down side.
    int32_t MakeUnitTopologyMap(const NextUnitTable& nextUnit, std::span<const uint8_t> unitIds);
    // Link `index`: the previous step went up (prevUp) and this link is seen from its down side (down).
    void SetArrowsDirectionMap(int index, bool prevUp, bool down);
    // The unit is in the list the map was (or is being) built for.
    bool ChkUnitExistence(int id) const;

    // The link state after `index`; 0 when there is none.
    uint8_t arrowAt(int index) const;

private:
    int32_t walk(const NextUnitTable& nextUnit, uint8_t start);
    static int32_t consistency(const NextUnitTable& nextUnit, const std::array<bool, kPositions>& present);

    std::array<bool, kPositions> exists_{};
};

} // namespace cvm
