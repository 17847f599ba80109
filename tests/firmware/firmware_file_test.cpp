// Program files are checked record by record before anything is sent.

#include "firmware/firmware_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace cvm;

namespace {

// Well-known records with their checksums worked out by hand.
const QByteArray kS0 = "S00F000068656C6C6F202020202000003C";
// The count 1F is 31 bytes: two of address, 28 of data and one of checksum. The data byte test
// below relies on this.
const QByteArray kS1 = "S11F00007C0802A6900100049421FFF07C6C1B787C8C23783C6000003863000026";
const QByteArray kS5 = "S5030003F9";
const QByteArray kS9 = "S9030000FC";
const QByteArray kHexData = ":10010000214601360121470136007EFE09D2190140";
const QByteArray kHexEnd = ":00000001FF";

// Every element gets the line end, the last one included, and an empty element becomes a blank
// line.
QByteArray lines(std::initializer_list<QByteArray> l, const char* eol = "\r\n")
{
    QByteArray out;
    for (const QByteArray& x : l)
        out += x + eol;
    return out;
}

TEST(ProgramFile, Table)
{
    struct Case {
        const char* what;
        ProgramFileKind kind;
        QByteArray file;
        bool ok;
        // The number of the offending line, counted from 1. It is 0 for a good file and also when
        // the fault belongs to the file as a whole, such as a missing end record or no data.
        int line;
    };
    // Only the last checksum digit changes, 6 to 7, so length and digits stay valid and nothing
    // but the checksum can fail.
    QByteArray badSum = kS1;
    badSum[badSum.size() - 1] = '7';
    QByteArray badHexSum = kHexData;
    badHexSum[badHexSum.size() - 1] = '1';
    // Each bad file should break one rule only. S4030000FC and :00000006FA have correct checksums,
    // so only their type can be refused; :01000001AA54 adds up too and fails for carrying data.
    // Cutting two digits off kS1 leaves 30 bytes where its count promises 31.
    const Case cases[] = {
        {"S-records, CR LF", ProgramFileKind::SRecord, lines({kS0, kS1, kS5, kS9}), true, 0},
        {"S-records, LF, lower case, blank lines and EOF mark", ProgramFileKind::SRecord,
         lines({kS0, "", "S1" + kS1.mid(2).toLower(), kS9, "\x1A"}, "\n"), true, 0},
        {"S-record checksum", ProgramFileKind::SRecord, lines({kS0, badSum, kS9}), false, 2},
        {"S-record count", ProgramFileKind::SRecord, lines({kS0, kS1.left(kS1.size() - 2), kS9}), false, 2},
        {"S-record without end", ProgramFileKind::SRecord, lines({kS0, kS1, kS5}), false, 0},
        {"S-record after the end", ProgramFileKind::SRecord, lines({kS1, kS9, kS1}), false, 3},
        {"S-records without data", ProgramFileKind::SRecord, lines({kS0, kS9}), false, 0},
        {"S4 is reserved", ProgramFileKind::SRecord, lines({kS1, "S4030000FC", kS9}), false, 2},
        {"not hex", ProgramFileKind::SRecord, lines({kS1, "S9030000FG", kS9}), false, 2},
        {"Intel HEX for a firmware", ProgramFileKind::SRecord, lines({kHexData, kHexEnd}), false, 1},
        {"Intel HEX", ProgramFileKind::IntelHex, lines({":020000040000FA", kHexData, kHexEnd}), true, 0},
        {"Intel HEX checksum", ProgramFileKind::IntelHex, lines({kHexData, badHexSum, kHexEnd}), false, 2},
        {"Intel HEX without end", ProgramFileKind::IntelHex, lines({kHexData}), false, 0},
        {"Intel HEX end with data", ProgramFileKind::IntelHex, lines({kHexData, ":01000001AA54"}), false, 2},
        {"Intel HEX unknown type", ProgramFileKind::IntelHex, lines({kHexData, ":00000006FA", kHexEnd}), false, 2},
        {"S-records for an FPGA program", ProgramFileKind::IntelHex, lines({kS1, kS9}), false, 1},
        {"empty file", ProgramFileKind::IntelHex, QByteArray(), false, 0},
    };
    for (const Case& c : cases) {
        const ProgramFileCheck r = checkProgramFile(c.file, c.kind);
        EXPECT_EQ(r.ok, c.ok) << c.what << ": " << r.reason.toStdString();
        EXPECT_EQ(r.line, c.line) << c.what;
        // A refused file must come with a reason for the user; the wording is left open.
        if (!c.ok) {
            EXPECT_FALSE(r.reason.isEmpty()) << c.what;
        }
    }
}

TEST(ProgramFile, CountsDataBytes)
{
    const ProgramFileCheck s = checkProgramFile(lines({kS0, kS1, kS9}), ProgramFileKind::SRecord);
    ASSERT_TRUE(s.ok);
    // The header and end records count as records, but their bytes are not data. Only the S1
    // record adds to dataBytes: 31 counted bytes less two of address and one of checksum gives 28.
    EXPECT_EQ(s.records, 3);
    EXPECT_EQ(s.dataBytes, 0x1F - 3);
    const ProgramFileCheck h = checkProgramFile(lines({kHexData, kHexEnd}), ProgramFileKind::IntelHex);
    ASSERT_TRUE(h.ok);
    // The data record's count field is hex 10, so 16 bytes; the end record adds none.
    EXPECT_EQ(h.dataBytes, 16);
}

// The unreadable flag sets a file that cannot be opened apart from one whose content is refused.
TEST(ProgramFile, AnUnreadableFileIsAnErrorOfItsOwn)
{
    QTemporaryDir dir;
    QByteArray data;
    const ProgramFileCheck r = readProgramFile(dir.filePath("absent.mot"), ProgramFileKind::SRecord, data);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.unreadable);
    // A directory given as the file must fail as well; which kind of error it reports is not
    // checked.
    const ProgramFileCheck d = readProgramFile(dir.path(), ProgramFileKind::SRecord, data);
    EXPECT_FALSE(d.ok);
}

} // namespace
