/*
 * Works out, for one chosen parameter, how many labels a module or box needs and what each one
 * says. A caller takes the slot count and the positions per slot first, then the label count, then
 * each label by an index below that count. Values missing from the model's lists become 0 instead
 * of an error, and a number 0 turns into the dimmed "--". slotAtX() goes the other way, from a
 * pixel back to a slot.
 */
#include "ui/editor/appearance_model.h"

#include "model/ccs_box.h"
#include "model/const_data.h"
#include "model/gain_rule.h"
#include "model/module.h"
#include "model/module_views.h"
#include "model/vxb_unit.h"

#include <algorithm>

namespace cvm::ui {

namespace {

// Spares callers the length check: an index that is negative or past the end yields 0. For a gain
// this means that code 0 goes through micDb(), so the label still shows a number.
template <typename V> int valueAt(const V& v, int i)
{
    return i >= 0 && size_t(i) < v.size() ? int(v[size_t(i)]) : 0;
}

ParamLabel numberLabel(int v)
{
    if (v == 0)
        return {false, QStringLiteral("--")};
    return {true, QString::number(v)};
}

ParamLabel switchLabel(bool on)
{
    return {on, on ? QStringLiteral("On") : QStringLiteral("Off")};
}

ParamLabel gainLabel(int code)
{
    return {true, QString::number(gain::micDb(code))};
}

} // namespace

// Together with labelsPerSlot() this gives 5 x 4 = 20 positions on a VXB-16 and 9 x 8 = 72 on
// other units, the latter being the value of kMaxPictureLabels.
int pictureSlots(const VxbUnit& unit)
{
    return unit.type == QLatin1String("VXB-16") ? 5 : 9;
}

int labelsPerSlot(const VxbUnit& unit)
{
    return unit.type == QLatin1String("VXB-16") ? 4 : 8;
}

// The count follows the module type: with 8 channels, an Aes3Bid module has 4 group labels and 2
// SRC labels, an Aes3In module 8 and 4. The final clamp cuts the count to one column, so 64
// channels on 8 positions give 8. positions must not be negative, because std::clamp needs its
// lower bound at or below the upper one.
int moduleLabelCount(DispParam p, const Module& mod, int positions)
{
    const int ch = mod.chnum;
    int n = 0;
    switch (p) {
    case DispParam::RoutingNo:
        n = mod.type == ModType::CommIf ? 0 : ch;
        break;
    case DispParam::Group:
        if (mod.type == ModType::CommIf || mod.type == ModType::LineOut || mod.type == ModType::Aes3Out)
            n = 0;
        else
            n = mod.type == ModType::Aes3Bid ? ch / 2 : ch;
        break;
    case DispParam::Phantom:
    case DispParam::Pad:
    case DispParam::Limiter:
    case DispParam::Gain:
        n = mod.type == ModType::MicIn ? ch : 0;
        break;
    case DispParam::Src:
        n = mod.type == ModType::Aes3In ? ch / 2 : mod.type == ModType::Aes3Bid ? ch / 4 : 0;
        break;
    }
    if (mod.type == ModType::None)
        n = 0;
    return std::clamp(n, 0, positions);
}

ParamLabel moduleLabel(DispParam p, const Module& mod, int i)
{
    switch (p) {
    case DispParam::RoutingNo:
        // An intercom port's own number heads its nine entries.
        return numberLabel(mod.isIntercom() ? valueAt(mod.intcmRtno, 9 * i) : valueAt(mod.rtno, i));
    case DispParam::Group:
        return numberLabel(valueAt(mod.grp_exslt_dir, i));
    case DispParam::Phantom:
        return switchLabel(MicInView(mod).phantom().on(i));
    case DispParam::Pad:
        return switchLabel(MicInView(mod).pad().on(i));
    case DispParam::Limiter:
        return switchLabel(MicInView(mod).limiter().on(i));
    case DispParam::Gain:
        return gainLabel(valueAt(mod.gain_bxi, i));
    case DispParam::Src:
        return switchLabel(Aes3View(mod).src().on(i));
    }
    return {};
}

int boxLabelCount(DispParam p, const CcsBox& box)
{
    // Leans on the order of the BoxType values: Audio44 and every value above it count as audio
    // boxes.
    const bool audio = box.type >= BoxType::Audio44;
    switch (p) {
    case DispParam::RoutingNo:
        return audio ? 8 : box.BoxChMax();
    case DispParam::Group:
        return audio ? BoxChannels(box).inputs() : box.BoxChMax();
    case DispParam::Phantom:
    case DispParam::Pad:
    case DispParam::Limiter:
    case DispParam::Gain:
        if (box.type == BoxType::Audio44)
            return 4;
        if (box.type == BoxType::Audio8)
            return box.isEightIn() ? 8 : 0;
        return 1;
    case DispParam::Src:
        return 0;
    }
    return 0;
}

ParamLabel boxLabel(DispParam p, const CcsBox& box, int i)
{
    switch (p) {
    case DispParam::RoutingNo:
        return numberLabel(valueAt(box.rtno, i));
    case DispParam::Group:
        return numberLabel(valueAt(box.grp, i));
    case DispParam::Phantom:
        return switchLabel(BoxMicView(box).phantom().on(i));
    case DispParam::Pad:
        return switchLabel(BoxMicView(box).pad().on(i));
    case DispParam::Limiter:
        return switchLabel(BoxMicView(box).limiter().on(i));
    case DispParam::Gain:
        return gainLabel(valueAt(box.gain, i));
    case DispParam::Src:
        return {};
    }
    return {};
}

int slotAtX(int x, int width, int slots)
{
    if (width <= 0 || slots <= 0 || x < 0 || x >= width)
        return -1;
    // Whole-number scaling: on 510 pixels with 5 slots, x = 101 gives 505 / 510 = 0 and x = 102
    // gives slot 1.
    return std::min(slots - 1, x * slots / width);
}

QString unitPictureCaption(const VxbUnit& unit, bool mrx72System)
{
    if (mrx72System && unit.type == QLatin1String("VXB-64"))
        return QStringLiteral("MRX-72");
    return unit.type;
}

} // namespace cvm::ui
