// The OFF-LINE answers built from the model against the simulator's answers for the same system: the
// two encoders were written independently from the byte layouts, so they must agree byte for byte.
// Where the layouts themselves make the off-line answer differ (a box microphone is answered at the
// first position off-line, at its virtual channel on the link), only the box's own bytes are compared.

#include "link/commands_builders.h"
#include "monitor/status_offline.h"
#include "sim/device_core.h"
#include "support_full_read.h"

namespace cvm::e2e {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes simAnswer(sim::DeviceCore& core, Frame request)
{
    sealFrame(request);
    return core.answerFrame(request);
}

Bytes frameBytes(const ResponseBuffer& b)
{
    return Bytes(b.begin(), b.begin() + b[0] + 3);
}

// Routing numbers are read by the routing engine, not by the full read: give the model the topology's.
void takeRoutingNumbers(SystemModel& model, const sim::SimTopology& topo)
{
    for (VxbUnit& u : model.vxbs.units) {
        const sim::SimUnit* s = topo.unitById(u.id);
        for (int slot = 0; slot < u.nos; ++slot) {
            Module* m = u.VxbMod(slot);
            const sim::SimSlot& ss = s->slots[size_t(slot)];
            if (!m || m->type == 0)
                continue;
            for (size_t c = 0; c < m->rtno.size() && c < ss.rtno.size(); ++c)
                m->rtno[c] = ss.rtno[c];
            for (size_t i = 0; i < m->intcmRtno.size(); ++i)
                m->intcmRtno[i] = ss.intcmRtno[i];
            // GPI modules keep directions and interfaces virtual slots in this array, not groups.
            if (m->type != 24 && m->type != 22)
                for (size_t i = 0; i < m->grp_exslt_dir.size() && i < ss.groups.size(); ++i)
                    m->grp_exslt_dir[i] = ss.groups[i];
        }
        for (const sim::SimBox& sb : s->boxes) {
            CcsBox* b = u.box(u.idxOfBox(sb.id));
            std::copy(sb.rtno.begin(), sb.rtno.end(), b->rtno.begin());
            std::copy(sb.grp.begin(), sb.grp.end(), b->grp.begin());
            std::copy(sb.intcmRtno.begin(), sb.intcmRtno.end(), b->intcmRtno.begin());
        }
    }
}

class OfflineAgreement : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        QString error;
        if (QString(GetParam()) == "demo")
            topo = sim::demoTopology();
        else {
            auto t = sim::loadTopologyJson(topologyPath(GetParam()), &error);
            ASSERT_TRUE(t) << error.toStdString();
            topo = *t;
        }
        MemoryRig rig(topo);
        ASSERT_TRUE(rig.start(&error)) << error.toStdString();
        ASSERT_EQ(rig.core->readWholeSystem(), 1);
        model = std::make_unique<SystemModel>();
        SystemModel::CopyVxbList(rig.core->model.vxbs, model->vxbs, true);
        // The copy leaves out what a full read, not a file, gives a box; the off-line answers need it.
        for (size_t i = 0; i < model->vxbs.units.size(); ++i)
            model->vxbs.units[i].boxes = rig.core->model.vxbs.units[i].boxes;
        model->RebuildIdxOfUid();
        takeRoutingNumbers(*model, topo);
        core = std::make_unique<sim::DeviceCore>(topo, 1);
    }

    sim::SimTopology topo;
    std::unique_ptr<SystemModel> model;
    std::unique_ptr<sim::DeviceCore> core;
};

TEST_P(OfflineAgreement, SlotStatusOfEveryModule)
{
    int compared = 0;
    for (const VxbUnit& u : model->vxbs.units) {
        for (int slot = 0; slot < u.nos; ++slot) {
            SCOPED_TRACE(testing::Message() << "unit " << int(u.id) << " slot " << slot);
            ResponseBuffer b{};
            ASSERT_EQ(cmdRdSlotStatusOFL(u, slot, b), 1);
            EXPECT_EQ(frameBytes(b), simAnswer(*core, buildRdSlotStatus(u.id, uint8_t(slot))));
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

TEST_P(OfflineAgreement, BoxSlotStatus)
{
    for (const VxbUnit& u : model->vxbs.units) {
        for (const CcsBox& b : u.boxes) {
            SCOPED_TRACE(testing::Message() << "unit " << int(u.id) << " box " << int(b.id));
            // Intercom groups: one box per virtual slot, so the whole answer must agree.
            if (b.type == 1 || b.type == 2) {
                for (int g = 0; g < (b.chnum >> 5); ++g) {
                    ResponseBuffer o{};
                    ASSERT_EQ(cmdRdSlotStsBoxOFL(u, b, g + 1, 2 * g + 2, false, o), 1);
                    EXPECT_EQ(frameBytes(o), simAnswer(*core, buildRdSlotStatus(u.id, uint8_t(b.vslt[2 * g + 2] + 12))))
                        << "group " << g;
                }
            }
            // Microphones: the box's own bits and gain bytes.
            ResponseBuffer o{};
            ASSERT_EQ(cmdRdSlotStsBoxOFL(u, b, 0, 0, false, o), 1);
            const Bytes s = simAnswer(*core, buildRdSlotStatus(u.id, uint8_t(b.vslt[0] + 12)));
            ASSERT_GE(s.size(), 26u);
            EXPECT_EQ(o[3], s[3]);
            EXPECT_EQ(o[4], s[4]);
            const int mics = b.type <= 2 ? 1 : std::min(b.chnum & 0x0F, 8);
            for (int i = 0; i < mics; ++i) {
                const int online = b.vch[size_t(i)];          // where the unit puts it
                const int offline = b.type <= 2 ? 0 : online; // where the off-line answer puts it
                for (int byte = 6; byte <= 8; ++byte)
                    EXPECT_EQ((o[size_t(byte)] >> offline) & 1, (s[size_t(byte)] >> online) & 1)
                        << "byte " << byte << " input " << i;
                EXPECT_EQ(o[size_t(9 + offline)], s[size_t(9 + online)]) << "gain of input " << i;
            }
        }
    }
}

TEST_P(OfflineAgreement, RoutingNumbersOfEveryRequestForm)
{
    auto compare = [&](const VxbUnit& u, uint8_t slot, uint8_t sub) {
        SCOPED_TRACE(testing::Message() << "unit " << int(u.id) << " slot " << int(slot) << " sub " << int(sub));
        ResponseBuffer b{};
        ASSERT_EQ(cmdRdRoutingNoOFL(u, slot, sub, b), 1);
        const Frame rq = sub == 255 ? buildRdRoutingNo(u.id, slot) : buildRdRoutingNo(u.id, slot, sub);
        EXPECT_EQ(frameBytes(b), simAnswer(*core, rq));
    };
    for (const VxbUnit& u : model->vxbs.units) {
        for (int slot = 0; slot < u.nos; ++slot) {
            const Module* m = u.VxbMod(slot);
            if (!m || m->ioType() == 0)
                continue;
            if (m->ioType() == 4) {
                compare(u, uint8_t(slot), 0);
                compare(u, uint8_t(slot), 1);
            } else if (m->type == 24) {
                for (int b = 0; 21 * b < m->chnum; ++b)
                    compare(u, uint8_t(slot), uint8_t(b));
            } else if (m->type == 23) {
                for (int b = 0; b < 16; ++b)
                    if (topo.system.fs == 0 || (b / 4) % 2 == 0)
                        compare(u, uint8_t(slot), uint8_t(b));
            } else {
                compare(u, uint8_t(slot), 255);
            }
        }
        for (const CcsBox& b : u.boxes) {
            for (int c = 0; c < CcsBox::kChannels; ++c) {
                if (b.vslt[size_t(c)] == 255)
                    continue;
                const uint8_t vs = uint8_t(b.vslt[size_t(c)] + 12);
                if ((b.type == 1 || b.type == 2) && c >= 2)
                    compare(u, vs, b.vch[size_t(c)]);
                else
                    compare(u, vs, 255);
            }
            if (b.type == 1 && b.rev != 0)
                compare(u, uint8_t(100 + b.id), 0xAA);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, OfflineAgreement, ::testing::Values("demo", "full16.json", "mixed.json"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

} // namespace
} // namespace cvm::e2e
