/*
 * Translates a row number in a module's or box's channel list into a direction, a channel and a
 * sub-channel. Both functions start with ch = order and sub = 0, which already suits plain audio
 * rows, and recompute them only where rows and channels diverge. Rows that do not exist leave
 * through none(), which zeroes both outputs.
 */
#include "model/channel_rows.h"

#include "model/ccs_box.h"
#include "model/const_data.h"
#include "model/module.h"
#include "model/module_views.h"

#include <algorithm>

namespace cvm {

namespace {

int none(int& ch, int& sub)
{
    ch = 0;
    sub = 0;
    return RowDir::None;
}

// Intercom rows: sub-channel 0 is the talk source, 1..8 the listen inputs.
int intercomDir(int sub)
{
    return sub == 0 ? RowDir::Input : RowDir::Output;
}

} // namespace

int ChkInOutMod(const Module& mod, bool fs96, int order, int& ch, int& sub)
{
    sub = 0;
    ch = order;
    if (order < 0)
        return none(ch, sub);
    const int n = mod.chnum;
    switch (mod.ioType()) {
    case IoClass::Input:
        return order < n ? RowDir::Input : none(ch, sub);
    case IoClass::Output:
        return order < n ? RowDir::Output : none(ch, sub);
    case IoClass::Both:
        if (mod.type == ModType::Madi && fs96) {
            // Only inputs 0 .. n/4 - 1 and outputs n/2 .. n/2 + n/4 - 1 exist at 96 kHz.
            if (order < n / 4)
                return RowDir::Input;
            if (order >= n / 2)
                return none(ch, sub);
            // Skips the unused inputs. With n = 64, rows 0..15 are inputs 0..15, and row 16
            // becomes channel 32 - 16 + 16 = 32, up to row 31 as channel 47.
            ch = n / 2 - n / 4 + order;
            return RowDir::Output;
        }
        if (order < n / 2)
            return RowDir::Input;
        return order < n ? RowDir::Output : none(ch, sub);
    case IoClass::Intercom: {
        // Nine rows per port and at most two ports: row 10 is port 1, listen input 1.
        const int ports = std::min(n, 2);
        if (order >= ports * 9)
            return none(ch, sub);
        ch = order / 9;
        sub = order % 9;
        return intercomDir(sub);
    }
    default:
        return none(ch, sub);
    }
}

int ChkInOutBox(const CcsBox& box, int order, int& ch, int& sub)
{
    sub = 0;
    ch = order;
    if (order < 0)
        return none(ch, sub);
    // Intercom channels 2.. of a commentary or remote box; the intercom tables hold eight of them.
    const int intercomEnd = std::min(box.intercomChannels() + 2, CcsBox::kIntercomRtnos / 9 + 2);
    switch (box.type) {
    case BoxType::Audio44:
        if (order >= box.BoxChMax())
            return none(ch, sub);
        return order < BoxChannels(box).inputs() ? RowDir::Input : RowDir::Output;
    case BoxType::Audio8:
        if (order >= 8)
            return none(ch, sub);
        // All eight rows share one direction, decided by the count byte.
        return box.isEightIn() ? RowDir::Input : RowDir::Output;
    case BoxType::Commentary: {
        // Index of the last microphone row: row 0 alone, or rows 0 and 1 when the revision is
        // non-zero.
        const int m = box.rev != 0 ? 1 : 0;
        if (order <= m)
            return RowDir::Input;
        // Counts from the first row after the microphones.
        const int r = order - m - 1;
        if (box.intercomChannels() == 2) {
            // Channel 3 has no talk row: its first row is listen input 1.
            if (r < 9) {
                ch = 2;
                sub = r;
            } else if (r < 17) {
                ch = 3;
                // Starts at 1, not 0: r = 9 gives listen input 1 and r = 16 gives 8, so
                // intercomDir returns Output for all of them.
                sub = r - 8;
            } else {
                return none(ch, sub);
            }
            return intercomDir(sub);
        }
        // Here every channel has its talk row: r = 10 is channel 3, listen input 1.
        ch = r / 9 + 2;
        sub = r % 9;
        if (ch >= intercomEnd)
            return none(ch, sub);
        return intercomDir(sub);
    }
    case BoxType::Remote:
        // No microphone rows precede these, so row 0 is already the talk source of channel 2. With
        // eight intercom channels, row 71 is channel 9, listen input 8, and row 72 is refused.
        ch = order / 9 + 2;
        sub = order % 9;
        if (ch >= intercomEnd)
            return none(ch, sub);
        return intercomDir(sub);
    default:
        return none(ch, sub);
    }
}

} // namespace cvm
