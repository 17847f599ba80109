#pragma once
// The twenty tables of localised texts, addressed by table and index. Loading them from the resource
// files of a culture lives in message_loader.h; tests fill them directly with set().

#include <QString>
#include <QStringList>
#include <QStringView>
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
    DeviceTreeTexts,
    EditorTexts,
    ErrorDialogTexts,
    RoutingListTexts,
    KeywordTexts,
    TextOther,
    CurrStsStrs,
    WarMsgs,
    RoutingListWarnings,
    LCF_StsWarMsg,
    LCF_ErrMsg,
    FirmwareUpdateTexts,
};
inline constexpr int kMsgTableCount = 20;

// The name of a table as the code names it ("portComErrMsgs").
QString msgTableName(MsgTable t);

// The two-letter key prefix that fills a table in the resource files ("PC" for portComErrMsgs); the
// tables are listed, and loaded, in the order of the enum.
QString msgTablePrefix(MsgTable t);

// The table a key prefix fills; false for any text that is not one of the twenty prefixes.
bool msgTableFromPrefix(QStringView prefix, MsgTable* out);

// Every table, in loading order.
inline constexpr std::array<MsgTable, kMsgTableCount> kAllMsgTables = {
    MsgTable::ErrMsgs,
    MsgTable::ErrMsgs2,
    MsgTable::ErrMsgs3,
    MsgTable::ErrMsgs4,
    MsgTable::portComErrMsgs,
    MsgTable::VxbCommErrMsgs,
    MsgTable::MenuTexts,
    MsgTable::VxbStdText,
    MsgTable::DeviceTreeTexts,
    MsgTable::EditorTexts,
    MsgTable::ErrorDialogTexts,
    MsgTable::RoutingListTexts,
    MsgTable::KeywordTexts,
    MsgTable::TextOther,
    MsgTable::CurrStsStrs,
    MsgTable::WarMsgs,
    MsgTable::RoutingListWarnings,
    MsgTable::LCF_StsWarMsg,
    MsgTable::LCF_ErrMsg,
    MsgTable::FirmwareUpdateTexts,
};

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
