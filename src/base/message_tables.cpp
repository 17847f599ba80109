#include "base/message_tables.h"

namespace cvm {

QString msgTableName(MsgTable t)
{
    static const char* const names[kMsgTableCount] = {
        "ErrMsgs",     "ErrMsgs2",    "ErrMsgs3",    "ErrMsgs4",    "portComErrMsgs", "VxbCommErrMsgs", "MenuTexts",
        "VxbStdText",  "TextForFrm2", "TextForFrm3", "TextForFrm5", "TextForFrm7",    "TextForFrm8",    "TextOther",
        "CurrStsStrs", "WarMsgs",     "WarMsgsFrm7", "LCF_StsWarMsg", "LCF_ErrMsg",   "FrmUpMsg",
    };
    const int i = static_cast<int>(t);
    return (i >= 0 && i < kMsgTableCount) ? QString::fromLatin1(names[i]) : QString();
}

QString MessageTables::text(MsgTable t, int index) const
{
    const QStringList& list = tables_[static_cast<size_t>(t)];
    return (index >= 0 && index < list.size()) ? list.at(index) : QString();
}

int MessageTables::size(MsgTable t) const { return static_cast<int>(tables_[static_cast<size_t>(t)].size()); }

void MessageTables::set(MsgTable t, int index, const QString& text)
{
    if (index < 0 || index > 100000)
        return;
    QStringList& list = tables_[static_cast<size_t>(t)];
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
