// Chain order and link states from the units' neighbour reports, and the alarms of broken chains.

#include "monitor/topology_map.h"

#include <gtest/gtest.h>

#include <vector>

using namespace cvm;

namespace {

// Short names for the flags that say on which sides a unit receives. A neighbour nibble counts
// only if its side's flag is set: in {2, 0x10, D} the low nibble 0 does not name unit 0.
constexpr uint8_t U = kLinkUp;
constexpr uint8_t D = kLinkDown;
constexpr uint8_t UD = kLinkUp | kLinkDown;

struct Report {
    uint8_t id;
    uint8_t neighbours; // low nibble: up-side neighbour, high nibble: down-side neighbour
    uint8_t flags;
};

// Builds the table indexed by unit ID, not by row order. Units without a row are marked
// kNoNextUnit, so they count as having sent no report instead of naming unit 0 as neighbour.
NextUnitTable table(std::initializer_list<Report> reports)
{
    NextUnitTable t;
    for (auto& e : t)
        e = {0, kNoNextUnit};
    for (const Report& r : reports)
        t[r.id] = {r.neighbours, r.flags};
    return t;
}

// Returns the used part of a map, up to the first 255, so that expected values can be written
// without the unused tail.
std::vector<uint8_t> prefix(const std::array<uint8_t, 16>& a)
{
    std::vector<uint8_t> v;
    for (uint8_t x : a) {
        if (x == 255)
            break;
        v.push_back(x);
    }
    return v;
}

} // namespace

TEST(TopologyMap, ChainsLoopsAndAlarms)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> units;
        NextUnitTable next;
        // 1 means no alarm. Otherwise the unit ID is in the upper bits and the side in the low
        // four, 2 for UP and 3 for DOWN: unit 1 with a broken down side gives (1 << 4) | 3 = 19.
        int32_t result;
        std::vector<uint8_t> map;
        // One link state per connection: an open line of three units has two, while a loop has a
        // third for the link back to the start.
        std::vector<uint8_t> arrows;
        bool loop;
    };
    // In the first row the walk starts at unit 0, which receives only on its up side. Low nibble 1
    // leads to unit 1, whose low nibble 2 leads to unit 2, and there the missing up flag ends the
    // line. In the loop row unit 2 also receives on the up side and names unit 0, which closes the
    // chain.
    const Case cases[] = {
        {"three units in a line",
         {0, 1, 2},
         table({{0, 0x01, U}, {1, 0x02, UD}, {2, 0x10, D}}),
         1,
         {0, 1, 2},
         {LinkState::Next, LinkState::Next},
         false},
        {"three units in a loop",
         {0, 1, 2},
         table({{0, 0x21, UD}, {1, 0x02, UD}, {2, 0x10, UD}}),
         1,
         {0, 1, 2},
         {LinkState::Next, LinkState::Next, LinkState::Next},
         true},
        {"two units closed into a loop",
         {0, 1},
         table({{0, 0x11, UD}, {1, 0x00, UD}}),
         1,
         {0, 1},
         {LinkState::Next, LinkState::Next},
         true},
        {"line walked over the down sides",
         {3, 4},
         table({{3, 0x40, D}, {4, 0x03, U}}),
         1,
         {4, 3},
         {LinkState::Next},
         false},
        {"up-side neighbour not in the list names the reporting unit, UP",
         {0, 1},
         table({{0, 0x10, D}, {1, 0x07, U}}),
         (1 << 4) | 2,
         {1},
         {},
         false},
        {"down-side neighbour not in the list names the reporting unit, DOWN",
         {0, 1},
         table({{0, 0x01, U}, {1, 0x90, UD}}),
         (1 << 4) | 3,
         {0, 1},
         {LinkState::Both},
         false},
        {"neighbours that lead back into the chain",
         {0, 1, 2},
         table({{0, 0x01, UD}, {1, 0x02, UD}, {2, 0x11, UD}}),
         (2 << 4) | 3,
         {0, 1, 2},
         {LinkState::Next, LinkState::Both},
         false},
        {"an odd count of receiving sides names the first unit lacking one",
         {0, 1, 2},
         table({{0, 0x01, U}, {1, 0x02, U}, {2, 0x00, D}}),
         (0 << 4) | 3,
         {0, 1},
         {LinkState::Both},
         false},
        {"a report of a unit that is not in the list is ignored",
         {0, 1},
         table({{0, 0x01, U}, {1, 0x00, D}, {5, 0x00, U}}),
         1,
         {0, 1},
         {LinkState::Next},
         false},
        {"empty system", {}, table({}), 1, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TopologyMap t;
        EXPECT_EQ(t.MakeUnitTopologyMap(c.next, c.units), c.result);
        EXPECT_EQ(prefix(t.unitTplgyMap), c.map);
        EXPECT_EQ(prefix(t.arrowsDirMap), c.arrows);
        EXPECT_EQ(t.loop, c.loop);
        // The odd-count row is the one alarm that still expects a complete chain. It is recognised
        // by the start of its description, so rewording that text changes what is expected here.
        EXPECT_EQ(t.complete, c.result == 1 || std::string(c.what).rfind("an odd", 0) == 0);
    }
}

TEST(TopologyMap, SixteenUnitsInALoopCloseIt)
{
    NextUnitTable next;
    std::vector<uint8_t> units;
    for (uint8_t id = 0; id < 16; ++id) {
        // The up side names the next ID and the down side the previous one, both modulo 16: unit 0
        // gets 0xF1 and unit 15 gets 0xE0. All 16 map entries are filled, so no 255 is left to
        // mark an end.
        next[id] = {static_cast<uint8_t>(((id + 15) % 16) << 4 | ((id + 1) % 16)), UD};
        units.push_back(id);
    }
    TopologyMap t;
    EXPECT_EQ(t.MakeUnitTopologyMap(next, units), 1);
    EXPECT_TRUE(t.loop);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(t.unitTplgyMap[size_t(i)], i);
        EXPECT_EQ(t.arrowsDirMap[size_t(i)], LinkState::Next);
    }
}

TEST(TopologyMap, EveryNeighbourByteTerminatesInsideTheArrays)
{
    // Units that all receive on both sides and name arbitrary neighbours: the walk must end within the map.
    for (int seed = 0; seed < 256; ++seed) {
        NextUnitTable next;
        std::vector<uint8_t> units;
        for (uint8_t id = 0; id < 16; ++id) {
            // The neighbour byte varies with seed and ID, and the flags step through 0 to 3. For
            // seed 1 and ID 2 the byte is 31 + 34 = 65 = 0x41, naming unit 1 on the up side and
            // unit 4 on the down side.
            next[id] = {static_cast<uint8_t>((seed * 31 + id * 17) & 0xFF), static_cast<uint8_t>((seed + id) % 4)};
            // Bit id % 8 of the seed decides whether a unit is listed, so IDs 8 apart come and go
            // together. Seed 5 lists units 0, 2, 8 and 10; seed 0 lists none, and many neighbours
            // named are not in the list.
            if ((seed >> (id % 8)) & 1)
                units.push_back(id);
        }
        TopologyMap t;
        const int32_t r = t.MakeUnitTopologyMap(next, units);
        // Whatever the reports say, the result must be success or an alarm naming one of the two
        // sides, and the map may hold only listed units or 255.
        EXPECT_TRUE(r == 1 || ((r & 15) == 2 || (r & 15) == 3)) << seed;
        for (uint8_t u : t.unitTplgyMap)
            EXPECT_TRUE(u == 255 || t.ChkUnitExistence(u)) << seed;
    }
}

TEST(TopologyMap, LinkStatesAndLookups)
{
    TopologyMap t;
    // The first flag alone gives Next, the second alone Previous. Positions 16 and -1 lie just
    // outside the map and must write nothing.
    t.SetArrowsDirectionMap(0, true, true);
    t.SetArrowsDirectionMap(1, true, false);
    t.SetArrowsDirectionMap(2, false, true);
    t.SetArrowsDirectionMap(3, false, false);
    t.SetArrowsDirectionMap(16, true, true); // outside the map: ignored
    t.SetArrowsDirectionMap(-1, true, true);
    EXPECT_EQ(t.arrowAt(0), LinkState::Both);
    EXPECT_EQ(t.arrowAt(1), LinkState::Next);
    EXPECT_EQ(t.arrowAt(2), LinkState::Previous);
    EXPECT_EQ(t.arrowAt(3), LinkState::None);
    EXPECT_EQ(t.arrowAt(4), 0); // unused
    // Reading outside the map gives 0, the same as an unused position, so a caller need not check
    // the index first.
    EXPECT_EQ(t.arrowAt(99), 0);
    EXPECT_FALSE(t.ChkUnitExistence(16));
    EXPECT_FALSE(t.ChkUnitExistence(-1));
}
