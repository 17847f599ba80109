/*
 * Pins the exact text of the exchange log, first through formatLine alone and then through a file
 * written and read back. An Exchange holds the request and the responder's answer, while the bytes
 * really sent are passed beside it, so one line can show both when a fault changed them.
 */
#include "sim/exchange_log.h"
#include "sim/fault_injector.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using sim::Exchange;
using sim::ExchangeLog;

TEST(ExchangeLog, LinesCarryTimeRequestAnswerAndFaultsInHex)
{
    const Exchange ack{{0x00, 0x02, 0x02}, {0x00, 0x80, 0x80}};
    EXPECT_EQ(ExchangeLog::formatLine(12.5, ack, ack.answer, sim::FaultNone),
              R"({"t_ms":12.500,"request":"000202","answer":"008080","faults":[]})");
    EXPECT_EQ(ExchangeLog::formatLine(0, ack, {0x00, 0x80, 0x81}, sim::FaultBadSum),
              R"({"t_ms":0.000,"request":"000202","answer":"008081","faults":["badsum"],"unfaulted":"008080"})");
    // Faults are bit flags joined with |, and each flag set here adds its name to the list.
    EXPECT_EQ(ExchangeLog::formatLine(1.25, ack, {0xFE, 0x00, 0x02, 0x02}, sim::FaultEcho | sim::FaultGarbage),
              R"({"t_ms":1.250,"request":"000202","answer":"fe000202","faults":["echo","garbage"],)"
              R"("unfaulted":"008080"})");
    // An empty request marks a text the unit sent unasked.
    const Exchange progress{{}, {'5', '0', 13, 10}};
    EXPECT_EQ(ExchangeLog::formatLine(3, progress, progress.answer, sim::FaultNone),
              R"({"t_ms":3.000,"request":"","answer":"35300d0a","faults":[]})");
}

TEST(ExchangeLog, WritesOneLineAPerExchangeAndReportsAnUnwritablePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("x.jsonl"));
    const auto start = std::chrono::steady_clock::now();
    {
        ExchangeLog log;
        QString error;
        ASSERT_TRUE(log.open(path, start, &error)) << error.toStdString();
        log.write(start + std::chrono::milliseconds(2), Exchange{{0x00, 0x02, 0x02}, {0x00, 0x80, 0x80}},
                  {0x00, 0x80, 0x80}, sim::FaultNone);
        log.write(start + std::chrono::milliseconds(4), Exchange{{0x00, 0x03, 0x03}, {}}, {}, sim::FaultDrop);
    }
    // The inner block has ended, so the log's destructor has run before the file is read.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the empty rest after the last newline
    EXPECT_EQ(lines[0], R"({"t_ms":2.000,"request":"000202","answer":"008080","faults":[]})");
    // A set fault alone brings in unfaulted, even when it is empty as here; comparing the two
    // answers would find no difference.
    EXPECT_EQ(lines[1], R"({"t_ms":4.000,"request":"000303","answer":"","faults":["drop"],"unfaulted":""})");
    EXPECT_TRUE(lines[2].isEmpty());

    ExchangeLog bad;
    QString error;
    EXPECT_FALSE(bad.open(dir.filePath(QStringLiteral("no/such/dir/x.jsonl")), start, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(bad.isOpen());
}

} // namespace
