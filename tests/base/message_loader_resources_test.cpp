// The shipped resource files: every index the console uses is there and not empty in each language, no
// table has a gap, and the texts keep the placeholders and words that the code replaces.

#include "base/message_catalog.h"
#include "base/message_loader.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace cvm;

namespace {

const char* const kFiles[] = {"cvmstrs.resources", "cvmstrs.en-US.resources", "cvmstrs.ja-JP.resources"};

QString rsrcFolder()
{
    return QStringLiteral(CVM_SOURCE_DIR "/rsrc");
}

ParsedResource parseShipped(const char* name)
{
    QFile f(rsrcFolder() + u'/' + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return MessageLoader::parse(f.readAll(), QLatin1String(name));
}

QString entry(const ParsedResource& p, MsgTable t, int i)
{
    return p.entries.value(MessageLoader::resourceKey(t, i));
}

} // namespace

TEST(ShippedResources, EveryUsedIndexIsPresentAndNotEmpty)
{
    for (const char* name : kFiles) {
        const ParsedResource p = parseShipped(name);
        ASSERT_FALSE(p.entries.isEmpty()) << name << " is missing or empty";
        for (const auto& w : p.warnings)
            ADD_FAILURE() << w.toString().toStdString();
        for (const MsgTableExtent& e : kMessageCatalog)
            for (int i = 0; i <= e.highestIndex; ++i)
                EXPECT_FALSE(entry(p, e.table, i).isEmpty())
                    << name << ": " << MessageLoader::resourceKey(e.table, i).toStdString() << " missing or empty";
    }
}

TEST(ShippedResources, NoTableHasKeysBeyondAGap)
{
    // A key after a gap would be silently ignored by the loader, so it is a fault in the file.
    for (const char* name : kFiles) {
        const ParsedResource p = parseShipped(name);
        QMap<QString, QList<int>> indexes;
        for (auto it = p.entries.cbegin(); it != p.entries.cend(); ++it)
            indexes[it.key().left(2)].append(it.key().mid(2).toInt());
        for (auto it = indexes.begin(); it != indexes.end(); ++it) {
            std::sort(it->begin(), it->end());
            for (int i = 0; i < it->size(); ++i)
                EXPECT_EQ(it->at(i), i) << name << ": table " << it.key().toStdString() << " has a gap";
        }
    }
}

TEST(ShippedResources, EveryCultureLoadsCompletely)
{
    for (const char* culture : {"en-US", "ja-JP", ""}) {
        MessageTables t;
        const MessageLoadResult r = MessageLoader::load(rsrcFolder(), QString::fromLatin1(culture), t);
        EXPECT_EQ(r.status, kMsgLoadOk) << culture;
        EXPECT_TRUE(r.warnings.isEmpty()) << culture;
        for (const MsgTableExtent& e : kMessageCatalog)
            EXPECT_GT(t.size(e.table), e.highestIndex) << culture << " " << msgTableName(e.table).toStdString();
    }
    MessageTables ja;
    MessageLoader::load(rsrcFolder(), QStringLiteral("ja-JP"), ja);
    EXPECT_EQ(ja.text(MsgTable::MenuTexts, 9), QStringLiteral("ファイル")); // from the Japanese file, not the neutral
}

TEST(ShippedResources, TextsKeepWhatTheCodeReplacesInThem)
{
    for (const char* name : kFiles) {
        const ParsedResource p = parseShipped(name);
        struct Needle {
            MsgTable table;
            int index;
            QString part;
        };
        const QString firmwareWord = entry(p, MsgTable::VxbStdText, 0);
        const QString fuFirmware = entry(p, MsgTable::FirmwareUpdateTexts, 21);
        const Needle needles[] = {
            {MsgTable::CurrStsStrs, 16, QStringLiteral("ABCDE")},
            {MsgTable::CurrStsStrs, 60, QStringLiteral("VXB-CVM")},
            {MsgTable::CurrStsStrs, 61, QStringLiteral("VXB-CVM")},
            {MsgTable::CurrStsStrs, 52, QStringLiteral("256")},
            {MsgTable::CurrStsStrs, 64, QStringLiteral("XXX")},
            // The GPI log line is the routing line with the routing word swapped for the GPI word.
            {MsgTable::CurrStsStrs, 40, entry(p, MsgTable::RoutingListTexts, 4)},
            // After an FPGA update the firmware word becomes the FPGA word; "VXB" becomes "MRX".
            {MsgTable::CurrStsStrs, 49, firmwareWord},
            {MsgTable::CurrStsStrs, 50, firmwareWord},
            {MsgTable::CurrStsStrs, 51, firmwareWord},
            {MsgTable::CurrStsStrs, 49, QStringLiteral("VXB")},
            {MsgTable::FirmwareUpdateTexts, 0, fuFirmware},
            {MsgTable::FirmwareUpdateTexts, 1, fuFirmware},
            {MsgTable::FirmwareUpdateTexts, 1, QStringLiteral("VXB")},
            {MsgTable::FirmwareUpdateTexts, 2, fuFirmware},
            {MsgTable::FirmwareUpdateTexts, 3, fuFirmware},
            {MsgTable::FirmwareUpdateTexts, 3, QStringLiteral("mot")},
            {MsgTable::FirmwareUpdateTexts, 5, fuFirmware},
            {MsgTable::FirmwareUpdateTexts, 9, fuFirmware},
            {MsgTable::FirmwareUpdateTexts, 11, fuFirmware},
            {MsgTable::LCF_ErrMsg, 25, QStringLiteral("VXB")},
            {MsgTable::MenuTexts, 7, QStringLiteral("VXB")},
        };
        for (const Needle& n : needles) {
            ASSERT_FALSE(n.part.isEmpty());
            EXPECT_TRUE(entry(p, n.table, n.index).contains(n.part))
                << name << ": " << MessageLoader::resourceKey(n.table, n.index).toStdString() << " lacks \""
                << n.part.toStdString() << "\"";
        }
        // Menu captions get their mnemonic from the code; a single '&' in the text would make a second one
        // (a literal ampersand is written "&&").
        const QRegularExpression mnemonic(QStringLiteral("(?<!&)&(?!&)"));
        for (int i = 0; i <= msgCatalogHighestIndex(MsgTable::MenuTexts); ++i)
            EXPECT_FALSE(entry(p, MsgTable::MenuTexts, i).contains(mnemonic)) << name << ": MT" << i;
    }
    // The HA window's store-preset button is the Save caption without the word for "overwrite".
    const QString jaSave = entry(parseShipped("cvmstrs.ja-JP.resources"), MsgTable::MenuTexts, 11);
    EXPECT_TRUE(jaSave.contains(QStringLiteral("上書き")));
    EXPECT_FALSE(QString(jaSave).remove(QStringLiteral("上書き")).isEmpty());
}
