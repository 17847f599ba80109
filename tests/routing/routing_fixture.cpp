// Only this file of the suite sees link/commands.h (it cannot share a translation unit with the type
// tables the tests use).

#include "routing_fixture.h"

#include "link/commands.h"

namespace cvm::test {

// Builds the Commands object behind a factory and a deleter and prepares the small system that the
// routing tests work on. The constructor loads the English texts, sets on-line mode and resets the
// group list and the free-number maps. A test then adds a unit before its modules and boxes,
// because mod() and box() look the unit up by id and use the pointer unchecked.
std::unique_ptr<Commands> makeCommands(CommandChannel& ch)
{
    return std::make_unique<Commands>(ch);
}

// Serves as the unique_ptr's deleter, since the fixture header sees Commands only as an incomplete
// type.
void deleteCommands(Commands* c)
{
    delete c;
}

RoutingTest::RoutingTest()
    : cmd(makeCommands(link).release(), &deleteCommands), rn(model, state, *cmd, ui, texts, &feed)
{
    MessageLoader::load(QStringLiteral(CVM_SOURCE_DIR "/rsrc"), QStringLiteral("en-US"), texts);
    state.mode = 2;
    model.sysParams.Fs = 0;
    model.sysParams.PcConnectedUnit = 0;
    model.CreateGrpList();
    model.ClearAvailableLrn();
    model.ClearAvailableGpiNo();
}

RoutingTest::~RoutingTest() = default;

VxbUnit& RoutingTest::unit(uint8_t id, int fw)
{
    VxbUnit* u = model.vxbs.Insert(QStringLiteral("VXB-64"), id);
    u->SetNos(11);
    // The decimal digits give the version parts: 362 becomes 3, 6 and 2.
    u->sver_maj = static_cast<uint8_t>(fw / 100);
    u->sver_mid = static_cast<uint8_t>(fw / 10 % 10);
    u->sver_min = static_cast<uint8_t>(fw % 10);
    model.RebuildIdxOfUid();
    return *model.unitById(id);
}

Module& RoutingTest::mod(uint8_t id, int slot, uint8_t type, uint8_t chnum)
{
    VxbUnit* u = model.unitById(id);
    u->InitUnitConfig(slot, type, chnum);
    return *u->VxbMod(slot);
}

CcsBox& RoutingTest::box(uint8_t unitId, uint8_t type, uint8_t boxId, uint8_t chnum, uint8_t rev)
{
    VxbUnit* u = model.unitById(unitId);
    CcsBox* b = u->Add(type, boxId, 10, static_cast<uint8_t>(u->bNum()));
    b->chnum = chnum;
    b->rev = rev;
    // Virtual slot 3 + position, virtual channel = channel (enough for a box alone on its slot).
    for (size_t c = 0; c < CcsBox::kChannels; ++c) {
        b->vslt[c] = static_cast<uint8_t>(3 + b->bcch);
        b->vch[c] = static_cast<uint8_t>(c);
    }
    return *b;
}

QStringList RoutingTest::lines(const QString& colour) const
{
    QStringList out;
    // Log order is kept, so last() on the result is the newest matching line; an empty colour
    // selects all lines.
    for (const LogLine& l : ui.log)
        if (colour.isEmpty() || l.colour == colour)
            out << l.text;
    return out;
}

int32_t RoutingTest::rebuildAll()
{
    int32_t pos = 0;
    groups.RestructRtGrpUserList(GroupListRebuild{.create = true}, pos);
    // Just the routing list's result is returned; the group rebuild's outcome is dropped.
    return rn.RestructRoutingList();
}

} // namespace cvm::test
