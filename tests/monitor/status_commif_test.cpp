// Communication interfaces: boxes, their virtual addresses and channel counts, and refused answers.

#include "base/link_result.h"
#include "status_test_support.h"

namespace cvm::test {
namespace {

// What one interface reports, and how its unit answers the register reads.
struct Interface {
    // The defaults describe an interface with no boxes, so a test sets only what it needs.
    uint8_t boxType = 4;
    // One ID per position on the interface; 0xFF marks a position without a box.
    std::array<uint8_t, 4> ids{0xFF, 0xFF, 0xFF, 0xFF};
    std::array<uint8_t, 9> vslots{0, 1, 2, 3, 4, 5, 6, 7, 8};
    // One byte per position, inputs in the low four bits and outputs in the high four: 0x08 is an
    // 8-in box, 0x80 an 8-out box, 0x44 has four of each.
    std::array<uint8_t, 4> counts{};
    uint8_t echoSlot = 255; // slot echoed in the channel-count answer (255: the slot asked for)
    uint8_t setting = 0;
    uint8_t faderThr = 0;
    std::array<uint8_t, 2> monThr{};
};

// Fakes the unit's side of the interface read. A test fills `ifs` by slot, calls RdCommIfInfo and
// checks the boxes and module fields built in unit 0. The answers are made afresh for each
// request, so changing `ifs` between two reads acts like a change at the unit.
class CommIfTest : public StatusTest {
protected:
    // Unit 0, a VXB-64: slot 0 Mic In, slots 1..5 communication interfaces, the others empty.
    void SetUp() override
    {
        StatusTest::SetUp();
        units({0});
        unit(0).type = "VXB-64";
        unit(0).SetNos(11);
        unit(0).InitUnitConfig(0, 1, 4);
        for (int s = 1; s <= 5; ++s)
            unit(0).InitUnitConfig(s, 22, 0);
        link.handler = [this](const Frame& f) { return answerFor(f); };
    }

    // Answers slot status (0x23) and register reads (0x1B); other codes get an empty answer. In
    // the request, f[2] is the unit, f[3] the slot, f[4] the register and f[5] the number of bytes
    // wanted.
    Bytes answerFor(const Frame& f)
    {
        const uint8_t slot = f[3];
        if (f[1] == 0x23) {
            Layout l(24);
            l.at(2, f[2]).at(3, slot).at(4, reportedType(slot));
            if (reportedType(slot) == 22) {
                // A slot without an entry answers as a default interface: type 22 with four empty
                // positions. It yields no box, but its channel counts are still requested.
                const Interface i = ifs.count(slot) ? ifs[slot] : Interface{};
                l.at(5, i.boxType);
                for (size_t p = 0; p < 4; ++p)
                    l.at(6 + p, i.ids[p]);
                for (size_t v = 0; v < 9; ++v)
                    l.at(10 + v, i.vslots[v]);
            }
            return l.frame(0xA3);
        }
        if (f[1] == 0x1B) {
            const Interface i = ifs.count(slot) ? ifs[slot] : Interface{};
            const uint8_t reg = f[4];
            // The false echo applies to register 129 alone. With echoSlot 2 on slot 1 the answer
            // starts 0, 2, 129 instead of 0, 1, 129.
            Bytes d{f[2], reg == 129 && i.echoSlot != 255 ? i.echoSlot : slot, reg};
            switch (reg) {
            case 129:
                d.insert(d.end(), i.counts.begin(), i.counts.end());
                break;
            case 92:
                d.push_back(i.setting);
                break;
            case 128:
                d.push_back(i.faderThr);
                break;
            case 134:
                d.insert(d.end(), i.monThr.begin(), i.monThr.end());
                break;
            default:
                // A register without its own case answers zeros in the requested length after the
                // three header bytes.
                d.resize(3 + f[5], 0);
            }
            return answer(0x9B, d);
        }
        return {};
    }
    // Follows the model unless a test overrides the slot, so by default the reported type agrees
    // with the configured one. Unit 0 must exist, as at() throws otherwise.
    uint8_t reportedType(uint8_t slot) const
    {
        if (auto it = typeOverride.find(slot); it != typeOverride.end())
            return it->second;
        return model.vxbs.units.at(0).modType(slot);
    }

public:
    // Public because the case table's lambdas reach these maps through a CommIfTest reference,
    // which protected access would not allow from the derived test class.
    std::map<uint8_t, Interface> ifs;
    std::map<uint8_t, uint8_t> typeOverride;
};

TEST_F(CommIfTest, BoxIdsWithEmptyPositionsGiveTwoBoxesAtTheirPositions)
{
    Interface i;
    i.boxType = 4;
    i.ids = {0x02, 0xFF, 0x07, 0xFF};
    i.vslots = {3, 4, 255, 255, 255, 255, 255, 255, 255};
    i.counts = {0x44, 0x00, 0x44, 0x00};
    ifs[1] = i;
    ASSERT_EQ(reader.RdCommIfInfo(true), 1);

    const VxbUnit& u = unit(0);
    // Only the two positions with an ID become boxes. They are packed in the list, while bcch
    // keeps the position: ID 7 is box 1 but stands at position 2.
    ASSERT_EQ(u.bNum(), 2);
    EXPECT_EQ(u.boxes[0].id, 2);
    EXPECT_EQ(u.boxes[0].bcch, 0);
    EXPECT_EQ(u.boxes[1].id, 7);
    EXPECT_EQ(u.boxes[1].bcch, 2);
    EXPECT_EQ(u.boxes[1].comm_slt, 1);
    EXPECT_EQ(u.boxes[1].chnum, 0x44);
    // Audio 4-in/4-out: inputs on x[0], outputs on x[1]; channel i at (i mod 4) + 2p.
    EXPECT_EQ(u.boxes[1].vslt[0], 3);
    EXPECT_EQ(u.boxes[1].vslt[4], 4);
    // With p = 2, channel 0 gives 0 + 4 = 4 and channel 7 gives 3 + 4 = 7.
    EXPECT_EQ(u.boxes[1].vch[0], 4);
    EXPECT_EQ(u.boxes[1].vch[7], 7);
    const Module* m = u.VxbMod(1);
    // For an interface the module's general fields hold the number of boxes, the box type, the IDs
    // by position and the virtual slots.
    EXPECT_EQ(m->pad_src_trm_nob, 2);
    EXPECT_EQ(m->ptm_emp_pow_bxt, 4);
    EXPECT_EQ(m->gain_bxi, (std::vector<uint8_t>{2, 255, 7, 255}));
    EXPECT_EQ(m->grp_exslt_dir[1], 4);
    EXPECT_EQ(state.boxTotal, 2);
    // Every slot's status is read and the channel counts of every interface (slots 1..5); audio boxes
    // need no further interface registers.
    EXPECT_EQ(link.dataOf(0x23).size(), 11u);
    const auto regs = link.dataOf(0x1B);
    ASSERT_EQ(regs.size(), 5u);
    // Unit 0, slot 1, register 129, four bytes: one count for each position.
    EXPECT_EQ(regs[0], (Bytes{0, 1, 129, 4}));
}

TEST_F(CommIfTest, InterfaceRegistersFirstCommentaryAndFirstRemoteInterfaceWin)
{
    Interface c1;
    c1.boxType = 1;
    c1.ids = {0, 1, 0xFF, 0xFF};
    c1.counts = {0x21, 0x44, 0, 0};
    c1.setting = 0x05;
    c1.faderThr = 0x80;
    Interface c2 = c1;
    c2.ids = {2, 0xFF, 0xFF, 0xFF};
    c2.faderThr = 0x10;
    c2.setting = 0x06;
    Interface r;
    r.boxType = 2;
    r.ids = {3, 0xFF, 0xFF, 0xFF};
    r.counts = {0x88, 0, 0, 0};
    r.monThr = {0x34, 0x12};
    ifs[1] = c1;
    ifs[2] = c2;
    ifs[3] = r;
    ASSERT_EQ(reader.RdCommIfInfo(true), 1);
    const VxbUnit& u = unit(0);
    EXPECT_EQ(u.bNum(), 4);
    // Slot 2 reports 0x10, but the unit keeps the value of slot 1, read first. The setting
    // differs: each interface keeps its own, as the two modules below show.
    EXPECT_EQ(u.fdrthr, 0x80);
    // The low byte comes first: 0x34, 0x12 reads as 0x1234.
    EXPECT_EQ(u.monthr, 0x1234);
    EXPECT_EQ(u.VxbMod(1)->lmt_err_typ_rmt, 0x05);
    EXPECT_EQ(u.VxbMod(2)->lmt_err_typ_rmt, 0x06);
    EXPECT_EQ(state.boxTotal, 4);
    // Commentary box at position 1: microphones at vch 2, 3; its intercom channels on x[3], x[4].
    EXPECT_EQ(u.boxes[1].vch[0], 2);
    EXPECT_EQ(u.boxes[1].vslt[2], 3);
    EXPECT_EQ(u.boxes[1].vslt[5], 4);
}

TEST_F(CommIfTest, RereadKeepsTheValuesOfBoxesStillThere)
{
    Interface i;
    i.boxType = 8;
    i.ids = {5, 0xFF, 6, 0xFF};
    i.counts = {0x08, 0, 0x80, 0};
    ifs[1] = i;
    ASSERT_EQ(reader.RdCommIfInfo(true), 1);
    unit(0).boxes[0].name[0] = "Kept";
    unit(0).boxes[1].name[0] = "Dropped";
    // ID 5 stays at position 0, while ID 9 takes the place of ID 6 at position 2. The new box has
    // the same list index as the old one, so its empty name shows that values are carried over by
    // ID and not by index.
    ifs[1].ids = {5, 0xFF, 9, 0xFF};
    ASSERT_EQ(reader.RdCommIfInfo(false), 1);
    ASSERT_EQ(unit(0).bNum(), 2);
    EXPECT_EQ(unit(0).boxes[0].name[0], "Kept");
    EXPECT_EQ(unit(0).boxes[1].id, 9);
    EXPECT_EQ(unit(0).boxes[1].name[0], "");
    // The 8-in box (count 8) on x[0], the 8-out box on x[1].
    EXPECT_EQ(unit(0).boxes[0].vslt[3], 0);
    EXPECT_EQ(unit(0).boxes[1].vslt[3], 1);
}

// Each case changes one thing in a valid interface. The read must return the expected result, log
// one OrangeRed line and leave the model within its limits. A wrong slot echo has a result of its
// own, -10, apart from AnswerRefused.
TEST_F(CommIfTest, AnswersTheModelCannotHoldAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(CommIfTest&)> setup;
        int expected;
    };
    const Case cases[] = {
        {"box ID above 15",
         [](CommIfTest& t) {
             t.ifs[1].ids = {0x1F, 0xFF, 0xFF, 0xFF};
         },
         int(LinkResult::AnswerRefused)},
        {"virtual slot outside the unit", [](CommIfTest& t) { t.ifs[1].vslots[0] = 40; },
         int(LinkResult::AnswerRefused)},
        {"channel count above the box's arrays", [](CommIfTest& t) { t.ifs[1].counts[0] = 0x99; },
         int(LinkResult::AnswerRefused)},
        {"interface in a slot built for a Mic In", [](CommIfTest& t) { t.typeOverride[0] = 22; },
         int(LinkResult::AnswerRefused)},
        {"channel counts of another interface", [](CommIfTest& t) { t.ifs[1].echoSlot = 2; }, -10},
        {"more than 16 boxes",
         [](CommIfTest& t) {
             // Five interfaces with four boxes each make 20. The mask wraps the IDs, for example
             // (4 * 4 + 3) & 0x0F = 3 for the last one, so each ID is valid and just the number of
             // boxes is too high.
             for (uint8_t s = 1; s <= 5; ++s) {
                 Interface i;
                 i.boxType = 1;
                 i.counts = {0x21, 0x21, 0x21, 0x21};
                 for (uint8_t p = 0; p < 4; ++p)
                     i.ids[p] = uint8_t(((s - 1) * 4 + p) & 0x0F);
                 t.ifs[s] = i;
             }
         },
         int(LinkResult::AnswerRefused)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework runs SetUp once per test, not per case, so the unit is rebuilt here. The
        // log and both maps are cleared as well, or an earlier case would leak into the line count
        // and the answers.
        SetUp();
        ui.log.clear();
        ifs.clear();
        typeOverride.clear();
        Interface i;
        i.boxType = 4;
        i.ids = {1, 0xFF, 0xFF, 0xFF};
        i.counts = {0x44, 0, 0, 0};
        ifs[1] = i;
        // Runs after the valid interface is stored, because most cases alter a single field of it.
        c.setup(*this);
        EXPECT_EQ(reader.RdCommIfInfo(true), c.expected);
        EXPECT_EQ(linesIn("OrangeRed").size(), 1);
        // The Mic In in slot 0 must keep its type even when the unit claims an interface there.
        EXPECT_EQ(unit(0).modType(0), 1);
        for (const CcsBox& b : unit(0).boxes) {
            EXPECT_LT(b.id, 16);
            for (uint8_t v : b.vslt)
                EXPECT_TRUE(v == 255 || v < 32);
        }
    }
}

TEST_F(CommIfTest, BoxIdInUnitFindsByIdOrByPosition)
{
    Interface i;
    i.boxType = 1;
    i.ids = {4, 0xFF, 9, 0xFF};
    i.counts = {0x21, 0, 0x21, 0};
    ifs[2] = i;
    ASSERT_EQ(reader.RdCommIfInfo(true), 1);
    // The result is an index into the unit's boxes, or 255 when nothing matches. A real ID is
    // found whatever position is passed; ID 255 switches the search to the position, so position 2
    // finds the box with ID 9 and the empty position 1 finds none.
    EXPECT_EQ(reader.BoxIdInUnit(0, 2, 9, 0), 1);
    EXPECT_EQ(reader.BoxIdInUnit(0, 2, 255, 2), 1);
    EXPECT_EQ(reader.BoxIdInUnit(0, 2, 255, 1), 255);
    EXPECT_EQ(reader.BoxIdInUnit(0, 1, 4, 0), 255); // another interface
    EXPECT_EQ(reader.BoxIdInUnit(7, 2, 4, 0), 255);
}

} // namespace
} // namespace cvm::test
