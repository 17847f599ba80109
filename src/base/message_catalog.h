#pragma once
// The highest index of every message table that the console uses. The resource files must hold every
// index from 0 up to it, in each offered language, with no gaps (a table stops at its first missing key).
// Code that adds a use of a higher index raises the figure here; the resource tests then demand the text.

#include "base/message_tables.h"

#include <array>

namespace cvm {

struct MsgTableExtent {
    MsgTable table;
    int highestIndex;
};

inline constexpr std::array<MsgTableExtent, kMsgTableCount> kMessageCatalog = {{
    {MsgTable::ErrMsgs, 22},             // unit error texts, one per display index
    {MsgTable::ErrMsgs2, 22},            // advice per display index; [22] also the routing-list inconsistency
    {MsgTable::ErrMsgs3, 10},            // module error (code 14) details
    {MsgTable::ErrMsgs4, 8},             // module error (code 14) advice
    {MsgTable::portComErrMsgs, 8},       // serial port results
    {MsgTable::VxbCommErrMsgs, 12},      // errors the unit answers with; [11], [12] the link lost
    {MsgTable::MenuTexts, 40},           // main menu, preferences
    {MsgTable::VxbStdText, 12},          // standard words, buttons, file filters
    {MsgTable::DeviceTreeTexts, 16},     // device tree context menus
    {MsgTable::EditorTexts, 27},         // parameter editor
    {MsgTable::ErrorDialogTexts, 1},     // error dialog option buttons
    {MsgTable::RoutingListTexts, 14},    // routing list window
    {MsgTable::KeywordTexts, 17},        // keyword selection on load
    {MsgTable::TextOther, 9},            // add dialog, firmware window, version dialog, HA control
    {MsgTable::CurrStsStrs, 70},         // status and messages log lines
    {MsgTable::WarMsgs, 69},             // warnings and questions
    {MsgTable::RoutingListWarnings, 18}, // routing list window warnings
    {MsgTable::LCF_StsWarMsg, 3},        // load: difference question
    {MsgTable::LCF_ErrMsg, 25},          // load errors by result entry
    {MsgTable::FirmwareUpdateTexts, 22}, // firmware update window
}};

// The highest index the console uses in `t`, or -1 for a table it does not use.
constexpr int msgCatalogHighestIndex(MsgTable t)
{
    for (const auto& e : kMessageCatalog)
        if (e.table == t)
            return e.highestIndex;
    return -1;
}

} // namespace cvm
