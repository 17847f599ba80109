#pragma once
// The twenty tables of localised texts, addressed by table and index. Loading them from the resource
// files of a culture lives in message_loader.h; tests fill them directly with set().

#include <QString>
#include <QStringList>
#include <array>

namespace cvm {

enum class MsgTable {
    ErrMsgs,
    ErrMsgs2,
    ErrMsgs3,
    ErrMsgs4,
    portComErrMsgs,
    VxbCommErrMsgs,
    MenuTexts,
    VxbStdText,
    TextForFrm2,
    TextForFrm3,
    TextForFrm5,
    TextForFrm7,
    TextForFrm8,
    TextOther,
    CurrStsStrs,
    WarMsgs,
    WarMsgsFrm7,
    LCF_StsWarMsg,
    LCF_ErrMsg,
    FrmUpMsg,
};
inline constexpr int kMsgTableCount = 20;

// The name of a table as it appears in the resource files ("portComErrMsgs").
QString msgTableName(MsgTable t);

class MessageTables {
public:
    // The text at `index`, or "" when the table has no such entry.
    QString text(MsgTable t, int index) const;
    int size(MsgTable t) const;
    void set(MsgTable t, int index, const QString& text);
    void clear();

private:
    std::array<QStringList, kMsgTableCount> tables_;
};

} // namespace cvm
