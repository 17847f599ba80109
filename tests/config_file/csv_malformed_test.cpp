// Malformed files: every fault gives its row error and line, never a crash, and the decoding survives
// whatever bytes a file holds.

#include "config_fixture.h"
#include "model/const_data.h"

#include <gtest/gtest.h>

namespace cvm::test {
namespace {

// Lines 1..9: a unit 1 with a mic-in, a commentary interface with box 0, a line-out, an intercom 4-wire
// and a GPI module; the case's own lines follow from line 10.
const char* kBase = "VER,4\n"
                    "CFG\n"
                    ",1,VXB-16,U1\n"
                    ",,a,MIC IN,4\n"
                    ",,b,COMM.,CMT BOX,0\n"
                    ",,BX0,CMT BOX,2.1\n"
                    ",,c,LINE OUT,4\n"
                    ",,d,INTCM 4W,2\n"
                    "CFG\n";

struct Case {
    const char* name;
    const char* text; // appended to the base (or the whole file when `whole`)
    int code;
    int line;
    bool whole = false;
};

const Case kCases[] = {
    // unit numbers (the unit scan)
    {"unit 17 in CFG", "CFG\n,17,VXB-16,X\nCFG\n", RowError::UnitNumber, 11},
    {"unit 0 in MIC", "MIC\n,0,a,ON\nMIC\n", RowError::UnitNumber, 11},
    {"unit -1 in ART", "ART\n,1,-1,a,1\nART\n", RowError::UnitNumber, 11},
    {"unit destination 17", "ART\n,1,1,a,1,17,c,1\nART\n", RowError::UnitNumber, 11},
    {"unit cell not a number", "MIC\n,x,a,ON\nMIC\n", RowError::Channel, 11},
    {"spreadsheet quoting", "MIC\n,\"1\",a,ON\nMIC\n", RowError::Channel, 11},
    // CFG
    {"bad slot letter", "CFG\n,2,VXB-16,U2\n,,z,MIC IN,4\nCFG\n", RowError::Slot, 12},
    {"slot beyond a VXB-16", "CFG\n,2,VXB-16,U2\n,,g,MIC IN,4\nCFG\n", RowError::Slot, 12},
    {"unknown module name", "CFG\n,2,VXB-16,U2\n,,a,MIC,4\nCFG\n", RowError::ModuleName, 12},
    {"channel count 255", "CFG\n,2,VXB-16,U2\n,,a,MIC IN,255\nCFG\n", RowError::Channel, 12},
    {"channel count -1", "CFG\n,2,VXB-16,U2\n,,a,MIC IN,-1\nCFG\n", RowError::Channel, 12},
    {"channel count 129", "CFG\n,2,VXB-16,U2\n,,a,MIC IN,129\nCFG\n", RowError::Channel, 12},
    {"channel count overflowing", "CFG\n,2,VXB-16,U2\n,,a,MIC IN,99999999999\nCFG\n", RowError::Channel, 12},
    {"box id 16", "CFG\n,2,VXB-16,U2\n,,BX16,CMT BOX,2.1\nCFG\n", RowError::BoxId, 12},
    {"box id letter g", "CFG\n,2,VXB-16,U2\n,,BXg,CMT BOX,2.1\nCFG\n", RowError::BoxId, 12},
    {"box id in a COMM. row", "CFG\n,2,VXB-16,U2\n,,a,COMM.,CMT BOX,-1\nCFG\n", RowError::BoxId, 12},
    {"unknown box type", "CFG\n,2,VXB-16,U2\n,,BX1,BOX,2.1\nCFG\n", RowError::BoxName, 12},
    {"No Box in a box row", "CFG\n,2,VXB-16,U2\n,,BX1,No Box,2.1\nCFG\n", RowError::BoxName, 12},
    {"box byte without separator", "CFG\n,2,VXB-16,U2\n,,BX1,CMT BOX,21\nCFG\n", RowError::Channel, 12},
    {"box byte of 256", "CFG\n,2,VXB-16,U2\n,,BX1,CMT BOX,16.0\nCFG\n", RowError::Channel, 12},
    {"nine monitor channels", "CFG\n,2,VXB-16,U2\n,,BX1,CMT BOX,9.1\nCFG\n", RowError::Channel, 12},
    {"eleven audio channels", "CFG\n,2,VXB-16,U2\n,,BX1,AUD BOX,5|6\nCFG\n", RowError::Channel, 12},
    {"row before any unit row", "CFG\n,,a,MIC IN,4\nCFG\n", RowError::ShortRow, 11},
    {"short module row", "CFG\n,2,VXB-16,U2\n,,a,MIC IN\nCFG\n", RowError::ShortRow, 12},
    {"duplicate unit", "CFG\n,1,VXB-16,Again\nCFG\n", RowError::Value, 11},
    {"duplicate box id", "CFG\n,2,VXB-16,U2\n,,BX3,CMT BOX,2.1\n,,BX3,RMT BOX,8.8\nCFG\n", RowError::Value, 13},
    // CLK
    {"unknown clock source", "CLK\n,1,FOO,48\nCLK\n", RowError::ClockSource, 11},
    {"rate 44", "CLK\n,1,INT,44\nCLK\n", RowError::Rate, 11},
    // ART
    {"routing number 0", "ART\n,0,1,a,1\nART\n", RowError::Number, 11},
    {"routing number 257", "ART\n,257,1,a,1\nART\n", RowError::Number, 11},
    {"routing number not a number", "ART\n,x,1,a,1\nART\n", RowError::Channel, 11},
    {"source on an output", "ART\n,1,1,c,1\nART\n", RowError::ModuleKind, 11},
    {"source channel beyond the module", "ART\n,1,1,a,5\nART\n", RowError::Channel, 11},
    {"M on a module", "ART\n,1,1,a,M\nART\n", RowError::Channel, 11},
    {"intercom destination without sub-channel", "ART\n,1,1,a,1,1,d,1\nART\n", RowError::SubChannel, 11},
    {"sub-channel 9", "ART\n,1,1,a,1,1,d,1,9\nART\n", RowError::SubChannel, 11},
    {"destination on an input", "ART\n,1,,,,1,a,1\nART\n", RowError::ModuleKind, 11},
    {"box source beyond the low nibble", "ART\n,1,1,BX0,2\nART\n", RowError::Channel, 11},
    {"short source", "ART\n,1,1,a\nART\n", RowError::ShortRow, 11},
    {"short destination", "ART\n,1,1,a,1,1,c\nART\n", RowError::ShortRow, 11},
    // GRP, GPN
    {"group 13", "GRP\n,13,1,a,1\nGRP\n", RowError::Group, 11},
    {"group member on an output", "GRP\n,1,1,c,1\nGRP\n", RowError::ModuleName, 11},
    {"GPI 129 with a source", "GPN\n,129,1,BX0,2\nGPN\n", RowError::Number, 11},
    {"GPI source on an audio module", "GPN\n,1,1,a,1\nGPN\n", RowError::ModuleKind, 11},
    {"GPI box source channel 1", "GPN\n,1,1,BX0,1\nGPN\n", RowError::Channel, 11},
    // parameter sections
    {"mic gain that would wrap", "MIC\n,1,a,ON,OFF,OFF,-200\nMIC\n", RowError::Value, 11},
    {"mic gain not a number", "MIC\n,1,a,ON,OFF,OFF,loud\nMIC\n", RowError::Channel, 11},
    {"mic row on an output", "MIC\n,1,c,ON\nMIC\n", RowError::ModuleKind, 11},
    {"intercom row before any unit", "IC4\n,,,1,0\nIC4\n", RowError::ShortRow, 11},
    {"intercom channel 3", "IC4\n,1,d,3,0\nIC4\n", RowError::Channel, 11},
    {"intercom gain that would wrap", "IC4\n,1,d,1,0,300\nIC4\n", RowError::Value, 11},
    {"CBX box cell is a slot", "CBX\n,1,a,M,ON\nCBX\n", RowError::Slot, 11},
    {"CBX monitor 3 of 2", "CBX\n,1,BX0,3,0\nCBX\n", RowError::Channel, 11},
    // rows of a unit that CFG does not define have no slots
    {"unit not in CFG", "MIC\n,5,a,ON\nMIC\n", RowError::Slot, 11},
};

class Malformed : public ::testing::TestWithParam<Case> {};

TEST_P(Malformed, GivesItsRowErrorAndLine)
{
    const Case& c = GetParam();
    const QByteArray text = c.whole ? QByteArray(c.text) : QByteArray(kBase) + c.text;
    SystemModel model;
    const ReadOutcome o = readOffLine(model, text);
    const int code = o.scan.error != 0 ? o.scan.error : o.pass.code;
    const int line = o.scan.error != 0 ? o.scan.line : o.pass.line;
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, Malformed, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return "case" + std::to_string(i.index); });

TEST(MalformedFile, RowsThatAreNotErrors)
{
    // A missing box is skipped (ART, GRP, CBX); a faulty ABX row is skipped; a count of 0 is a module
    // without channels; an NRN offset beyond 256 has no target.
    static const char kRows[] = "ART\n,1,1,BX9,M,1,c,1\nART\n"
                                "GRP\n,1,1,BX9,M,1,a,2\nGRP\n"
                                "CBX\n,1,BX9,M,ON\nCBX\n"
                                "ABX\n,1,BX0,ON\n,1,BXz\nABX\n"
                                "CFG\n,2,VXB-64,Nl\n,,a,LINE IN,0\nCFG\n"
                                "NRN\n,250+,a,b,c,d,e,f,g,h,i,j\n,9999+,x\nNRN\n";
    const QByteArray text = QByteArray(kBase) + QByteArray(kRows, sizeof(kRows) - 1);
    SystemModel model;
    const ReadOutcome o = readOffLine(model, text);
    ASSERT_EQ(o.pass.code, 0) << o.pass.line;
    ASSERT_EQ(model.vxbs_tmp.uNum(), 2);
    EXPECT_EQ(model.vxbs_tmp.units[1].name, QStringLiteral("Nl"));
    const VxbUnit& u = model.vxbs_tmp.units[0];
    EXPECT_EQ(u.VxbMod(2)->rtno[0], 1);          // the destination after the missing box source
    EXPECT_EQ(u.VxbMod(0)->grp_exslt_dir[1], 1); // the member after the missing box
    EXPECT_EQ(model.rtlst.byNumber(256)->name, QStringLiteral("f"));
}

TEST(MalformedFile, VersionLineVariants)
{
    const struct {
        const char* text;
        int version;
        bool mrx;
    } cases[] = {{"CFG\nCFG\n", 255, false},       {"VER\n", 255, false},       {"VER,x\n", 255, false},
                 {"VER,9\nMRX,1\n", 9, true},      {"MRX,\nVER,2\n", 2, false}, {"VER,-1\n", 255, false},
                 {"VER,99999999999\n", 255, false}};
    for (const auto& c : cases) {
        bool mrx = false;
        EXPECT_EQ(CheckVerOfFileAndMRX(CsvDocument::fromBytes(c.text), mrx), c.version) << c.text;
        EXPECT_EQ(mrx, c.mrx) << c.text;
    }
}

TEST(MalformedFile, SectionsNeedARowAndTheirClosingKeyword)
{
    const QByteArray text = "VER,4\nCFG\n,1,VXB-16,U\nCFG\nART\n//,x\nART\nMIC\n,1,a\nGRP\n,1\nGRP\n"
                            "IC4\n,1\nIC2\n,1\nIC4\n";
    const uint16_t present = CheckKeyWord(CsvDocument::fromBytes(text));
    // ART has only a comment; MIC is left open when GRP opens; IC2 interrupts IC4, whose second keyword
    // then opens it again instead of closing it.
    EXPECT_EQ(present, Section::CFG | Section::GRP);
}

TEST(MalformedFile, LineEndsAndEncodings)
{
    const QByteArray crlf = readFixture(QStringLiteral("config_v4.csv"));
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    SystemModel a, b, c;
    ASSERT_EQ(readOffLine(a, crlf).pass.code, 0);
    ASSERT_EQ(readOffLine(b, cr).pass.code, 0);
    ASSERT_EQ(readOffLine(c, lf).pass.code, 0);
    EXPECT_EQ(writeModel(b, b.vxbs_tmp, 4).mid(40), writeModel(a, a.vxbs_tmp, 4).mid(40));
    EXPECT_EQ(writeModel(c, c.vxbs_tmp, 4).mid(40), writeModel(a, a.vxbs_tmp, 4).mid(40));

    // Without a byte-order mark the legacy code page.
    const QByteArray legacy = "VER,4\nCFG\n,1,VXB-16,Caf\xe9\nCFG\n";
    SystemModel d;
    ASSERT_EQ(readOffLine(d, legacy).pass.code, 0);
    EXPECT_EQ(d.vxbs_tmp.units[0].name, QStringLiteral("Caf\u00e9"));
}

// Text a unit cannot hold is refused with its line, never loaded silently: control characters in a name,
// bytes that are not UTF-8 after a byte-order mark, a line of more cells than any row has.
TEST(MalformedFile, TextThatIsNotANameIsRefusedWithItsLine)
{
    const struct {
        const char* name;
        QByteArray text;
        int line;
    } cases[] = {
        {"NUL in a unit name", QByteArray("VER,4\nCFG\n,1,VXB-16,N\0l\nCFG\n", 28), 3},
        {"control character in a channel name", "VER,4\nCFG\n,1,VXB-16,U\n,,a,MIC IN,2,A\x01,B\nCFG\n", 4},
        {"DEL in a routing-number name", "VER,4\nNRN\n,0+,a\x7f\nNRN\n", 3},
        {"invalid UTF-8 after a BOM", "\xEF\xBB\xBFVER,4\nCFG\n,1,VXB-16,Caf\xe9\xff\nCFG\n", 3},
        {"too many cells", "VER,4\nCFG\n,1,VXB-16,U\n" + QByteArray(kMaxCellsPerLine + 1, ',') + "x\nCFG\n", 4},
    };
    for (const auto& c : cases) {
        SystemModel model;
        const ReadOutcome o = readOffLine(model, c.text);
        EXPECT_EQ(o.pass.code, RowError::Value) << c.name;
        EXPECT_EQ(o.pass.line, c.line) << c.name;
    }
}

// A name longer than a unit holds is cut at a character boundary to what the unit stores, and the cut is
// reported with its line.
TEST(MalformedFile, LongNamesAreCutToWhatAUnitHolds)
{
    struct Cuts : CsvReadHooks {
        std::vector<int> lines;
        void nameCut(int line) override { lines.push_back(line); }
    } hooks;
    const QByteArray text = "VER,4\nCFG\n,1,VXB-16," + QByteArray(300000, 'x') + "\n,,a,MIC IN,2," +
                            QByteArray(40, 'y') + ",short\nCFG\nNRN\n,0+," + QByteArray(33, 'z') + "\nNRN\n";
    SystemModel model;
    const CsvDocument doc = CsvDocument::fromBytes(text);
    prepareTmpUnits(model, DetectUnitsInFile(doc, Section::All).units);
    CsvReadOptions opt;
    opt.selection = Section::CFG | Section::NRN;
    CsvReader reader(model, opt, &hooks);
    ASSERT_EQ(reader.readPass(doc).code, 0);
    EXPECT_EQ(model.vxbs_tmp.units[0].name, QString(32, QLatin1Char('x')));
    EXPECT_EQ(model.vxbs_tmp.units[0].VxbMod(0)->name[0], QString(32, QLatin1Char('y')));
    EXPECT_EQ(model.vxbs_tmp.units[0].VxbMod(0)->name[1], QStringLiteral("short"));
    EXPECT_EQ(model.rtlst.byNumber(1)->name, QString(32, QLatin1Char('z')));
    EXPECT_EQ(hooks.lines, (std::vector<int>{3, 4, 7}));

    // In a double-byte code page the cut falls between characters: 16 of them fill the 32 bytes.
    CsvReadOptions sj = opt;
    sj.names = NameCodec(QStringLiteral("Shift_JIS"));
    SystemModel jp;
    const CsvDocument jdoc = CsvDocument::fromBytes(QByteArray("\xEF\xBB\xBFVER,4\nCFG\n,1,VXB-16,") +
                                                    QString(17, QChar(0x65E5)).toUtf8() + "x\nCFG\n");
    prepareTmpUnits(jp, DetectUnitsInFile(jdoc, Section::All).units);
    CsvReader jr(jp, sj);
    ASSERT_EQ(jr.readPass(jdoc).code, 0);
    EXPECT_EQ(jp.vxbs_tmp.units[0].name, QString(16, QChar(0x65E5)));
}

TEST(MalformedFile, VeryLongLinesAndManyRows)
{
    QByteArray text = QByteArray(kBase) + "ART\n,1,1,a,1";
    for (int i = 0; i < 2000; ++i)
        text += ",1,c,1,";
    text += "\nART\n//," + QByteArray(2 * 1024 * 1024, 'x') + "\nMIC\n";
    for (int i = 0; i < 20000; ++i)
        text += ",1,a,ON,ON,ON,-40\n";
    text += "MIC\n";
    SystemModel model;
    const ReadOutcome o = readOffLine(model, text);
    ASSERT_EQ(o.pass.code, 0) << o.pass.line;
    EXPECT_EQ(model.vxbs_tmp.units[0].VxbMod(0)->gain_bxi[0], 124);
}

} // namespace
} // namespace cvm::test
