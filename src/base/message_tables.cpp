/*
 * Maps each table id to its name and key prefix, and keeps the texts in one string list per table.
 * The enum value indexes both arrays and tables_, so their orders must agree. Lookups outside the
 * range give an empty string or 0.
 */
#include "base/message_tables.h"

namespace cvm {

QString msgTableName(MsgTable t)
{
    static const char* const names[kMsgTableCount] = {
        "ErrMsgs",
        "ErrMsgs2",
        "ErrMsgs3",
        "ErrMsgs4",
        "portComErrMsgs",
        "VxbCommErrMsgs",
        "MenuTexts",
        "VxbStdText",
        "DeviceTreeTexts",
        "EditorTexts",
        "ErrorDialogTexts",
        "RoutingListTexts",
        "KeywordTexts",
        "TextOther",
        "CurrStsStrs",
        "WarMsgs",
        "RoutingListWarnings",
        "LCF_StsWarMsg",
        "LCF_ErrMsg",
        "FirmwareUpdateTexts",
    };
    const int i = static_cast<int>(t);
    return (i >= 0 && i < kMsgTableCount) ? QString::fromLatin1(names[i]) : QString();
}

namespace {
// In enum order: "PC" at index 4 belongs to portComErrMsgs. Prefixes must stay unique, as the
// reverse search takes the first match.
constexpr const char* kPrefixes[kMsgTableCount] = {
    "EM", "ES", "SM", "S2", "PC", "CE", "MT", "ST", "F2", "F3",
    "F5", "F7", "F8", "TX", "CS", "WM", "W7", "LW", "LE", "FU",
};
} // namespace

QString msgTablePrefix(MsgTable t)
{
    const int i = static_cast<int>(t);
    return (i >= 0 && i < kMsgTableCount) ? QString::fromLatin1(kPrefixes[i]) : QString();
}

bool msgTableFromPrefix(QStringView prefix, MsgTable* out)
{
    // Exact, case-sensitive match; without one, `out` is left untouched.
    for (int i = 0; i < kMsgTableCount; ++i) {
        if (prefix == QLatin1String(kPrefixes[i])) {
            if (out)
                *out = static_cast<MsgTable>(i);
            return true;
        }
    }
    return false;
}

QString MessageTables::text(MsgTable t, int index) const
{
    // A negative value turns into a huge size_t, so one comparison rejects both ends.
    const auto i = static_cast<size_t>(t);
    if (i >= tables_.size())
        return QString();
    const QStringList& list = tables_[i];
    return (index >= 0 && index < list.size()) ? list.at(index) : QString();
}

int MessageTables::size(MsgTable t) const
{
    const auto i = static_cast<size_t>(t);
    return i < tables_.size() ? static_cast<int>(tables_[i].size()) : 0;
}

void MessageTables::set(MsgTable t, int index, const QString& text)
{
    const auto i = static_cast<size_t>(t);
    // Silently ignored; the upper limit bounds the padding below.
    if (index < 0 || index > 100000 || i >= tables_.size())
        return;
    QStringList& list = tables_[i];
    // Pads gaps with empty strings: index 3 set in an empty list makes size() 4.
    while (list.size() <= index)
        list.append(QString());
    list[index] = text;
}

void MessageTables::clear()
{
    for (auto& l : tables_)
        l.clear();
}

} // namespace cvm
