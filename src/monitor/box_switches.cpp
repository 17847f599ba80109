/*
 * Fetches the switch register of one communication interface and spreads its bits over the boxes
 * attached there. ReadBoxSwFdrStatus first checks the mode, the watch flag and the selection; it
 * and UpdateBoxSwFdrStatus both end in readInterface. That one sends the command, decodes each
 * box's position, updates the model, keeps the reading and publishes the change.
 */
#include "monitor/box_switches.h"

#include "base/change_feed.h"
#include "link/commands.h"
#include "model/module_views.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "monitor/status_reader_types.h"

namespace cvm {

using namespace status;

namespace {

constexpr int kPositions = 4;

// Response byte b[i] of the register answer; the data start at byte 5.
uint8_t b(std::span<const uint8_t> data, size_t i)
{
    // Indexes count from the start of the whole answer, so b(data, 16) reads data[11].
    return i >= 5 && i - 5 < data.size() ? data[i - 5] : 0;
}

const Module* commIfWithSwitchBoxes(const VxbUnit& u, int slot)
{
    const Module* m = u.VxbMod(slot);
    if (!m || m->type != mod::CommIf)
        return nullptr;
    // Audio boxes (type 4 and above) have no switches.
    const uint8_t boxType = CommIfView(*m).boxType();
    if (boxType == 0 || boxType >= box::Audio44)
        return nullptr;
    // A box type set on the interface is not enough: without a box on this slot at one of the four
    // positions there is nothing to read.
    for (const CcsBox& bx : u.boxes)
        if (bx.comm_slt == slot && bx.bcch < kPositions)
            return m;
    return nullptr;
}

} // namespace

BoxSwitchBits decodeBoxSwitches(std::span<const uint8_t> data, int position, bool commentary)
{
    BoxSwitchBits r;
    if (position < 0 || position >= kPositions || data.size() < kBoxSwitchRegisterBytes)
        return r;
    const auto p = static_cast<size_t>(position);
    if (commentary) {
        // Position 3 uses the second byte of each pair (3 / 2 is 1) and its high nibble (shift 4).
        const unsigned nibble = (p % 2) * 4;
        r.monitor = static_cast<uint8_t>((b(data, 5 + p / 2) >> nibble) & 15);
        r.talk = static_cast<uint8_t>((b(data, 7 + p / 2) >> nibble) & 15);
        // The shift and mask keep bits p and p + 4: at position 2, 0x44 becomes 0x11, cut and
        // fader both set.
        r.cutFader = static_cast<uint8_t>((b(data, 9) >> p) & 0x11);
        // The upper four bits come from one byte and the lower four from the next, merged so that
        // the shift used for cutFader works here too.
        const unsigned both = (b(data, 16) & 0xF0u) | (b(data, 17) & 0x0Fu);
        r.second = static_cast<uint8_t>((both >> p) & 0x11);
    } else {
        r.monitor = b(data, 5 + p / 2);
        r.talk = b(data, 7 + p / 2);
    }
    return r;
}

BoxSwitches::BoxSwitches(SystemModel& model, ConsoleState& state, Commands& commands, ChangeFeed& feed)
    : model_(model), state_(state), cmd_(commands), feed_(feed)
{
}

int BoxSwitches::ReadBoxSwFdrStatus()
{
    if (state_.offLine() || !feed_.watch().appearance)
        return kOk;
    const VxbUnit* u = model_.unitById(model_.seldUnit);
    if (!u || model_.seldSlot == kNone || !commIfWithSwitchBoxes(*u, model_.seldSlot))
        return kOk;
    return UpdateBoxSwFdrStatus(u->id);
}

bool BoxSwitches::carriesSwitchBoxes(const VxbUnit& u, int slot)
{
    return commIfWithSwitchBoxes(u, slot) != nullptr;
}

int BoxSwitches::UpdateBoxSwFdrStatus(uint8_t unitId)
{
    return readInterface(unitId, model_.seldSlot);
}

int BoxSwitches::readInterface(uint8_t unitId, int slot)
{
    if (state_.offLine())
        return kOk;
    VxbUnit* u = model_.unitById(unitId);
    if (!u || !u->VxbMod(slot) || u->VxbMod(slot)->type != mod::CommIf)
        return kOk;
    RegisterRead reg;
    const int rc =
        cmd_.cmdReadModRegs(unitId, static_cast<uint8_t>(slot), kRegBoxSwitches, kBoxSwitchRegisterBytes, reg);
    // A failed read leaves the boxes and the last reading as they were and publishes nothing.
    if (rc != kOk)
        return rc;
    // The read may have let the console run on (a link failure dialog); look the unit up again.
    u = model_.unitById(unitId);
    Module* m = u ? u->VxbMod(slot) : nullptr;
    if (!m)
        return kOk;

    BoxSwitchReading reading;
    reading.listIdx = model_.IdxOfUid[unitId & 15];
    reading.slot = slot;
    const std::span<const uint8_t> data(reg.data.data(), reg.data.size());
    for (CcsBox& bx : u->boxes) {
        if (bx.comm_slt != slot || bx.bcch >= kPositions)
            continue;
        const int p = bx.bcch;
        const bool commentary = bx.type == box::Commentary;
        BoxSwitchBits bits = decodeBoxSwitches(data, p, commentary);
        CcsBox::SetBoxStatus(bx, bits.monitor, bits.talk, bits.cutFader);
        if (commentary) {
            // For revision 0 the module's second flags are not written; only the reading gets bit
            // 4, copied from the fader bit.
            if (bx.rev != 0) {
                CommIfView(*m).setSecondFlags(p, bits.second);
            } else if (bits.cutFader & 0x10) {
                bits.second |= 0x10;
            }
        }
        reading.positions[size_t(p)] = bits;
    }
    // Stored before publishing, so that a listener calling lastReading() finds this reading and
    // not the previous one.
    last_ = reading;

    // The unit picture redraws the boxes' overlays (and, where their look changed, the boxes) from the model.
    feed_.publish(ChangeKind::BoxSwitches, reading.listIdx, slot);
    return kOk;
}

} // namespace cvm
