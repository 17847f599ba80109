#include "ui/level_colours.h"

namespace cvm::ui {

namespace {

constexpr int kGreenDots = 7;
constexpr int kRedFrom = 19;

} // namespace

LedColour ledColourOfPeak(int code)
{
    switch (code) {
    case 1:
        return LedColour::Red;
    case 2:
        return LedColour::Green;
    case 3:
        return LedColour::Yellow;
    case 4:
        return LedColour::Blue;
    default:
        return LedColour::White;
    }
}

LedColour meterDotColour(int dot, int value)
{
    if (dot >= value)
        return LedColour::White;
    if (dot < kGreenDots)
        return LedColour::Green;
    return dot < kRedFrom ? LedColour::Yellow : LedColour::Red;
}

QColor ledColour(LedColour c)
{
    switch (c) {
    case LedColour::Red:
        return QColor(0xF0, 0x30, 0x30);
    case LedColour::Green:
        return QColor(0x30, 0xD0, 0x40);
    case LedColour::Yellow:
        return QColor(0xF0, 0xD0, 0x20);
    case LedColour::Blue:
        return QColor(0x1E, 0x90, 0xFF);
    case LedColour::White:
        break;
    }
    return QColor(0xF4, 0xF4, 0xF4);
}

} // namespace cvm::ui
