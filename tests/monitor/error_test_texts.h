/*
 * Supplies predictable message tables and raw byte strings for the error tests. Loops first fill
 * four tables with texts that carry their own index, then single entries get realistic wording, so
 * a result shows which table and index it came from. Each call builds a new object, so tests share
 * no state.
 */
#pragma once
// Small, recognisable message tables for the error tests: ErrMsgs[i] = "Err<i>", ErrMsgs2[i] = "Adv<i>",
// ErrMsgs3[i] = "Loc<i>", ErrMsgs4[i] = "Fix<i>".

#include "base/message_tables.h"

namespace cvm::test {

inline MessageTables errorTestTexts()
{
    MessageTables t;
    for (int i = 0; i <= 22; ++i) {
        t.set(MsgTable::ErrMsgs, i, QStringLiteral("Err%1").arg(i));
        t.set(MsgTable::ErrMsgs2, i, QStringLiteral("Adv%1").arg(i));
    }
    for (int i = 0; i <= 10; ++i) {
        t.set(MsgTable::ErrMsgs3, i, QStringLiteral("Loc%1").arg(i));
        t.set(MsgTable::ErrMsgs4, i, QStringLiteral("Fix%1").arg(i));
    }
    // Index 7 holds Err7 and Adv7 after the loop, so these calls must follow it.
    t.set(MsgTable::ErrMsgs, 7, QStringLiteral("VXB link lost"));
    t.set(MsgTable::ErrMsgs2, 7, QStringLiteral("Check the VXB cables"));
    t.set(MsgTable::VxbStdText, 7, QStringLiteral("Action:"));
    t.set(MsgTable::portComErrMsgs, 4, QStringLiteral("Another transaction is running"));
    t.set(MsgTable::ErrorDialogTexts, 0, QStringLiteral("Release"));
    t.set(MsgTable::ErrorDialogTexts, 1, QStringLiteral("Meter"));
    t.set(MsgTable::CurrStsStrs, 56, QStringLiteral("Module released"));
    t.set(MsgTable::CurrStsStrs, 57, QStringLiteral("Box released"));
    return t;
}

inline QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(static_cast<char>(x));
    return b;
}

} // namespace cvm::test
