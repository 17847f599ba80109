// Read commands against the small system: request bytes and answer bytes written out by hand.

#include "system_fixture.h"

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// One exchange in the unit's framing: a count of data bytes, the command, then the data. The
// command in an answer has the top bit set (0x02 gives 0x82), and a refusal is 0x81 with an error
// code. The count must be kept in step with the data by hand, since withSum appends only the
// checksum.
struct ReadCase {
    const char* name;
    std::vector<int> request; // without checksum
    std::vector<int> answer;  // without checksum
};

// The parentheses choose the constructor that takes a count and a value; braces would be read as a
// list of elements.
std::vector<int> zeros(int n)
{
    return std::vector<int>(size_t(n), 0);
}

// Joins the written part of an answer with its padding. The unit name, for example, is the ID,
// four letters and 28 zeros, which makes the 33 data bytes announced by 0x21.
std::vector<int> cat(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> r;
    for (const auto& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

// Two groups of nine, each starting with 12, matching the `i % 9 == 0` rule that fills the
// intercom gains in smallTopology.
const std::vector<int> kGains2W = {12, 48, 48, 48, 48, 48, 48, 48, 48, 12, 48, 48, 48, 48, 48, 48, 48, 48};

std::vector<ReadCase> readCases()
{
    return {
        {"system status, plain request", {0x00, 0x02}, {0x09, 0x82, 0x00, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x00}},
        {"system status, 0xAA request", {0x01, 0x02, 0xAA}, {0x09, 0x82, 0x00, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x00}},
        {"unit configuration, oldest form",
         {0x01, 0x03, 0x03},
         cat({{0x20, 0x83, 0, 6, 0, 1, 4, 3, 4, 12, 2, 22, 4, 24, 4, 0, 0}, zeros(10), {3, 6, 2}, zeros(4)})},
        {"unit configuration, newer form",
         {0x02, 0x03, 0x03, 0xBB},
         cat({{0x20, 0x83, 0, 6, 0, 1, 4, 3, 4, 12, 2, 22, 4, 24, 4, 0, 0}, zeros(10), {3, 0x62, 1}, zeros(4)})},
        {"extra status", {0x00, 0x0B}, {0x03, 0x8B, 0x03, 0x00, 0x03}},
        {"serial setting", {0x01, 0x0C, 0x03}, {0x02, 0x8C, 0x03, 0x41}},
        {"E2 mask", {0x01, 0x1F, 0x03}, {0x01, 0x9F, 0x7F}},
        {"program versions", {0x01, 0x0F, 0x03}, {0x08, 0x8F, 6, 22, 20, 20, 20, 19, 20, 0}},
        {"clock, narrow layout", {0x01, 0x09, 0x03}, {0x02, 0x89, 0x03, 0x01}},
        {"clock, wide layout", {0x02, 0x09, 0x03, 0xAA}, {0x02, 0x89, 0x03, 0x01}},
        {"unit name", {0x01, 0x33, 0x03}, cat({{0x21, 0xB3, 0x03, 'T', 'e', 's', 't'}, zeros(28)})},
        {"error status, nothing pending", {0x00, 0x05}, {0x02, 0x85, 0, 0}},
        {"slot status, mic input",
         {0x03, 0x23, 0x03, 0x00, 0xAA},
         cat({{0x18, 0xA3, 3, 0, 1, 0, 0x01, 0x04, 0x02, 130, 101, 156, 101}, zeros(13)})},
        {"slot status, 2-wire intercom",
         {0x03, 0x23, 0x03, 0x02, 0xAA},
         cat({{0x18, 0xA3, 3, 2, 12, 1, 1, 2}, kGains2W})},
        {"slot status, communication interface",
         {0x03, 0x23, 0x03, 0x03, 0xAA},
         cat({{0x18, 0xA3, 3, 3, 22, 1, 255, 5, 255, 255, 0, 255, 255, 1, 255, 255, 255, 255, 255}, zeros(7)})},
        {"slot status, box microphones through virtual slot 0",
         {0x03, 0x23, 0x03, 12, 0xAA},
         cat({{0x18, 0xA3, 3, 12, 1, 0, 0x04, 0x00, 0x08, 0, 0, 125, 110}, zeros(13)})},
        {"slot status, box intercom through virtual slot 1",
         {0x03, 0x23, 0x03, 13, 0xAA},
         cat({{0x18, 0xA3, 3, 13, 1, 0, 48, 48, 48, 48, 48, 48, 48, 48, 0, 48, 48, 48, 48, 48, 48, 48, 48}, zeros(3)})},
        {"slot status, GPI directions", {0x03, 0x23, 0x03, 0x04, 0xAA}, cat({{0x18, 0xA3, 3, 4, 24, 0x0C}, zeros(20)})},
        {"routing numbers, mic input", {0x02, 0x2D, 0x03, 0x00}, {0x12, 0xAD, 3, 0, 0, 1, 0, 0, 2, 0,
                                                                  0,    0,    0, 0, 0, 0, 0, 3, 0, 0}},
        {"routing numbers, line output",
         {0x02, 0x2D, 0x03, 0x01},
         {0x0E, 0xAD, 3, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0}},
        {"routing numbers, intercom port 0",
         {0x03, 0x2D, 0x03, 0x02, 0x00},
         cat({{0x17, 0xAD, 3, 2, 0, 0, 10, 0, 1, 0, 11}, zeros(14)})},
        {"routing numbers, GPI block 0",
         {0x03, 0x2D, 0x03, 0x04, 0x00},
         cat({{0x18, 0xAD, 3, 4, 0, 1, 0, 1, 0}, zeros(17)})},
        {"routing numbers, box microphones",
         {0x02, 0x2D, 0x03, 12},
         cat({{0x22, 0xAD, 3, 12, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 21, 0}, zeros(12), {0, 0, 2, 0, 0, 0, 0, 0}})},
        {"routing numbers, box intercom channel",
         {0x03, 0x2D, 0x03, 13, 0},
         cat({{0x17, 0xAD, 3, 13, 0, 0, 30, 0, 1}, zeros(16)})},
        {"routing numbers, box GPI contacts", {0x03, 0x2D, 0x03, 105, 0xAA}, {0x07, 0xAD, 3, 105, 0xAA, 3, 4, 0, 0}},
        {"register 129, box channel counts",
         {0x04, 0x1B, 0x03, 0x03, 0x81, 0x04},
         {0x07, 0x9B, 3, 3, 0x81, 0, 0x21, 0, 0}},
        {"register 93, box revisions", {0x04, 0x1B, 0x03, 0x03, 93, 2}, {0x05, 0x9B, 3, 3, 93, 0x10, 0x00}},
        {"register 91, fader flags", {0x04, 0x1B, 0x03, 0x03, 91, 1}, {0x04, 0x9B, 3, 3, 91, 0x00}},
        {"register 112, LED thresholds low byte first",
         {0x04, 0x1B, 0x03, 0x00, 112, 6},
         {0x09, 0x9B, 3, 0, 112, 0x7B, 0x6F, 0x8E, 0x27, 0x40, 0x01}},
        {"first auxiliary program", {0x04, 0x1B, 0x03, 28, 0, 1}, {0x04, 0x9B, 3, 28, 0, 5}},
        {"second auxiliary program", {0x04, 0x1B, 0x03, 30, 4, 1}, {0x04, 0x9B, 3, 30, 4, 3}},
        {"audio peak block 0, silent, no meter channel (3.62)",
         {0x02, 0x04, 0x03, 0x00},
         cat({{0x1A, 0x84}, zeros(23), {255, 255, 255}})},
        {"audio peak block 1, silent", {0x02, 0x04, 0x03, 0x01}, cat({{0x21, 0x84}, zeros(33)})},
        {"GPI states", {0x02, 0x0D, 0x03, 0x04}, {0x03, 0x8D, 0, 4, 0x00}},
        // Failures.
        {"unknown command", {0x00, 0x2F}, {0x01, 0x81, 0x04}},
        {"absent unit", {0x01, 0x0C, 0x05}, {0x01, 0x81, 0x02}},
        {"absent slot", {0x03, 0x23, 0x03, 0x08, 0xAA}, {0x01, 0x81, 0x02}},
        {"unused virtual slot", {0x03, 0x23, 0x03, 14, 0xAA}, {0x01, 0x81, 0x02}},
        {"request of the wrong length", {0x02, 0x0C, 0x03, 0x00}, {0x01, 0x81, 0x04}},
        {"routing numbers of an intercom without port", {0x02, 0x2D, 0x03, 0x02}, {0x01, 0x81, 0x02}},
        {"GPI status of a module that is not GPI", {0x02, 0x0D, 0x03, 0x00}, {0x01, 0x81, 0x02}},
    };
}

} // namespace

TEST(SystemReads, AnswersEveryReadInTheUnitsLayout)
{
    for (const auto& c : readCases()) {
        SCOPED_TRACE(c.name);
        // A new system for each row keeps the rows independent of each other and of their order.
        Harness h;
        EXPECT_EQ(h.ask(withSum(c.request)), withSum(c.answer));
    }
}

TEST(SystemReads, ChecksumCoversTheDbcByte)
{
    Harness h;
    // The request's count is 0 and proves nothing, but the answer's does: 0x09 + 0x82 + 0x08 =
    // 0x93, while leaving out the count would give 0x8A.
    EXPECT_EQ(h.ask({0x00, 0x02, 0x02}), (Bytes{0x09, 0x82, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0x93}));
    // A request whose checksum does not match is refused with error code 1.
    EXPECT_EQ(h.ask({0x00, 0x02, 0x03}), (Bytes{0x01, 0x81, 0x01, 0x83}));
}

TEST(SystemReads, FrameAssembledFromAnyChunking)
{
    Harness h;
    const Bytes rq = withSum({0x03, 0x23, 0x03, 0x00, 0xAA});
    const Bytes whole = h.ask(rq);
    // The six-byte frame is cut at each inner position, 1 to 5, so neither piece is empty.
    for (size_t split = 1; split < rq.size(); ++split) {
        // feed() leaves `got` alone, unlike ask(), so old exchanges must go first or the checks on
        // its size would count them.
        h.got.clear();
        h.sys.feed(rq.data(), split);
        EXPECT_TRUE(h.got.empty()) << "answered before the frame was complete";
        h.sys.feed(rq.data() + split, rq.size() - split);
        ASSERT_EQ(h.got.size(), 1u);
        EXPECT_EQ(h.got[0].request, rq);
        EXPECT_EQ(h.got[0].answer, whole);
    }
    // Two frames in one chunk give two exchanges, in order.
    Bytes two = withSum({0x00, 0x0B});
    const Bytes second = withSum({0x01, 0x1F, 0x03});
    two.insert(two.end(), second.begin(), second.end());
    h.got.clear();
    // Fed directly because ask() returns just the last answer and would hide the first.
    h.sys.feed(two.data(), two.size());
    ASSERT_EQ(h.got.size(), 2u);
    EXPECT_EQ(h.got[0].answer, withSum({0x03, 0x8B, 0x03, 0x00, 0x03}));
    EXPECT_EQ(h.got[1].answer, withSum({0x01, 0x9F, 0x7F}));
}

TEST(SystemReads, PartialFrameIsForgottenAfterAQuietSpell)
{
    Harness h;
    // The count of 5 promises 8 bytes in all, and 3 arrive. Without the pause, the 3 bytes of the
    // next request would be taken as part of this frame, making 6 of 8, and nothing would be
    // answered.
    const Bytes junk{0x05, 0x23, 0x03}; // a frame that never completes
    h.sys.feed(junk.data(), junk.size());
    h.sys.advance(600);
    EXPECT_EQ(h.ask(withSum({0x00, 0x0B})), withSum({0x03, 0x8B, 0x03, 0x00, 0x03}));
}

TEST(SystemReads, ErrorStatusDeliversOneEntryPerReadWithTheCount)
{
    Harness h;
    // Entries are delivered in the order raised. The count in each answer includes the entry being
    // delivered, so it reads 2, then 1, then 0 for an empty list. Status byte 2 shows 0x20 while
    // entries wait and returns to 0 once the last has been read.
    h.sys.raiseUnitError(5, {0, 2});
    h.sys.raiseUnitError(7, {3});
    EXPECT_EQ(h.ask(withSum({0x00, 0x02})), withSum({0x09, 0x82, 0x20, 0x08, 0x00, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(h.ask(withSum({0x00, 0x05})), withSum({0x04, 0x85, 2, 5, 0, 2}));
    EXPECT_EQ(h.ask(withSum({0x00, 0x05})), withSum({0x03, 0x85, 1, 7, 3}));
    EXPECT_EQ(h.ask(withSum({0x00, 0x05})), withSum({0x02, 0x85, 0, 0}));
    EXPECT_EQ(h.ask(withSum({0x00, 0x02})), withSum({0x09, 0x82, 0x00, 0x08, 0x00, 0, 0, 0, 0, 0, 0}));
}

TEST(SystemReads, StatusFlagsAndKeyLockBitmaps)
{
    sim::SimTopology t = smallTopology();
    t.units[0].id = 9;
    t.units[0].keyLock = true;
    // Clock master and connected unit refer to units by ID, so they have to follow the new ID.
    t.system.clockMaster = t.system.connectedUnit = 9;
    Harness h(t);
    h.sys.setStatusFlags(0x08);
    // The unit bitmaps hold eight IDs per byte, lowest first. ID 9 is therefore bit 1 of the
    // second byte, giving 0x00, 0x02 both for presence and for the key lock at the end.
    EXPECT_EQ(h.ask(withSum({0x00, 0x02})), withSum({0x09, 0x82, 0x08, 0x00, 0x02, 0, 0, 0, 0, 0x00, 0x02}));
}

TEST(SystemReads, OpticalReadingsInTheUnitsLayout)
{
    Harness h;
    sim::SimOptical o;
    // Temperatures are in 1/256 degree: 0x1A80 is 6784, and 6784 / 256 = 26.5. The six 16-bit
    // readings go out high byte first, down side before up side, which is why each has a distinct
    // value.
    o.tempDown = 0x1A80; // 26.5 degC
    o.txDown = 0x1388;
    o.rxDown = 0x03E8;
    o.tempUp = 0x1B00;
    o.txUp = 0x1234;
    o.rxUp = 0x000A;
    o.neighbours = 0x21;
    o.extra16 = 4;
    o.extra17 = 7;
    ASSERT_TRUE(h.sys.setOptical(3, o));
    EXPECT_EQ(h.ask(withSum({0x01, 0x07, 0x03})), withSum({0x10, 0x87, 3, 0x1A, 0x80, 0x13, 0x88, 0x03, 0xE8, 0x1B,
                                                           0x00, 0x12, 0x34, 0x00, 0x0A, 0x21, 4, 7}));
}

TEST(SystemReads, MrxVersionInTheUnitConfiguration)
{
    sim::SimTopology t = smallTopology();
    t.units[0].type = QStringLiteral("VXB-64");
    t.units[0].mrx = sim::SimVersion{1, 2, 3, 4};
    // smallTopology was normalised as a VXB-16 with 6 slots, so it is done again after the type
    // changes; the answer then reports 11.
    sim::normaliseTopology(t);
    Harness h(t);
    const Bytes a = h.ask(withSum({0x02, 0x03, 0x03, 0xAA}));
    // 32 data bytes plus count, command and checksum make 35. The size is asserted before indexes
    // up to 33 are read.
    ASSERT_EQ(a.size(), 35u);
    EXPECT_EQ(a[2], 1);     // major
    EXPECT_EQ(a[3], 11);    // slots
    EXPECT_EQ(a[4], 1);     // carries an MRX-72
    EXPECT_EQ(a[32], 0x23); // middle and minor
    EXPECT_EQ(a[33], 4);    // derivative
}

TEST(SystemReads, OlderFirmwareAnswersInItsOwnLayout)
{
    struct Case {
        sim::SimVersion fw;
        int configMiddle; // byte 28 of the unit configuration asked in the newer form
        int configLast;   // byte 29
        int wideClock;    // byte 3 of the clock status asked in the wide form
    };
    // 96 kHz, word clock: narrow layout 0x09, wide layout 0x41.
    const Case cases[] = {
        {{2, 2, 2, 5}, 2, 2, 0x09},
        {{2, 2, 6, 5}, 2, 6, 0x09},
        {{3, 2, 0, 5}, 0x20, 5, 0x09},
        {{3, 2, 4, 5}, 0x24, 5, 0x41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fw.number());
        sim::SimTopology t = smallTopology();
        t.units[0].firmware = c.fw;
        // At fs 0 both clock layouts give the same byte, 0x01, so the test needs another rate to
        // tell them apart.
        t.system.fs = 1;
        Harness h(t);
        const Bytes a = h.ask(withSum({0x02, 0x03, 0x03, 0xAA}));
        ASSERT_EQ(a.size(), 35u);
        EXPECT_EQ(a[27], c.fw.major);
        EXPECT_EQ(a[28], c.configMiddle);
        EXPECT_EQ(a[29], c.configLast);
        EXPECT_EQ(h.ask(withSum({0x02, 0x09, 0x03, 0xAA}))[3], c.wideClock);
        // The short request gets the narrow layout whatever the firmware, so older callers are not
        // affected by the wide one.
        EXPECT_EQ(h.ask(withSum({0x01, 0x09, 0x03}))[3], 0x09);
    }
}
