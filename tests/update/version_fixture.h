#pragma once
// A small live system for the version tests: unit 1 (ID 0) a VXB-16 with a mic input, a communication
// interface in slot C carrying a commentary box (ID 2, revision 1) and a remote box of unknown revision;
// unit 6 (ID 5) a VXB-64 with nothing read yet.

#include "model/system_model.h"

namespace cvm::test {

inline void addUnit(SystemModel& m, const QString& type, uint8_t id, const QString& name, uint8_t maj, uint8_t mid,
                    uint8_t min)
{
    VxbUnit* u = m.vxbs.Insert(type, id);
    u->SetNos(VxbUnit::slotsForType(type));
    u->name = name;
    u->sver_maj = maj;
    u->sver_mid = mid;
    u->sver_min = min;
    m.RebuildIdxOfUid();
}

inline SystemModel versionFixture()
{
    SystemModel m;
    addUnit(m, QStringLiteral("VXB-64"), 5, QStringLiteral("Truck"), 3, 2, 0);
    addUnit(m, QStringLiteral("VXB-16"), 0, QStringLiteral("Stage, \"left\""), 3, 3, 0);
    VxbUnit* u = m.unitById(0);
    u->fver = 18;
    u->esver = 16;
    u->pwver = 0;
    for (int s = 0; s < 6; ++s)
        u->InitUnitConfig(s, 0, 0);
    u->InitUnitConfig(0, 1, 8);
    u->VxbMod(0)->ver = 17;
    u->InitUnitConfig(2, 22, 4);
    u->VxbMod(2)->ver = 19;
    for (int s : {1, 3, 4, 5})
        u->VxbMod(s)->ver = 16;
    u->Add(1, 2, 2, 0)->rev_real = 1;
    u->Add(2, 11, 2, 1)->rev_real = 255;
    return m;
}

} // namespace cvm::test
