// The file format against hand-written files: what a read puts into the model, and that writing the model
// read from a file gives the same bytes back.

#include "config_fixture.h"
#include "model/const_data.h"

#include <gtest/gtest.h>

namespace cvm::test {
namespace {

// Reads hand-written configuration files off-line and checks both directions of the format: which
// model field each cell lands in, and that writing the model gives the file's bytes back. SetUp
// runs before each version 4 test, so each starts from a fresh read of the same file, and a failed
// read stops the test before its body. The read fills the temporary units, clock values and name
// list, and writeModel takes its data from those, with no take-over into the live model in
// between. The version 3 test reads a file of its own, because that layout has fewer cells.
class FormatV4 : public ::testing::Test {
protected:
    void SetUp() override
    {
        bytes = readFixture(QStringLiteral("config_v4.csv"));
        // readFixture returns an empty array when the file cannot be opened, so a missing fixture
        // shows up here and not as a format error.
        ASSERT_FALSE(bytes.isEmpty());
        outcome = readOffLine(model, bytes);
        ASSERT_EQ(outcome.pass.code, 0) << "line " << outcome.pass.line;
    }
    // Looks in the temporary list with its own index, since an off-line read leaves the live units
    // alone. The result is dereferenced at once, so the id must be one the file defines.
    const VxbUnit& unit(int id) { return *SystemModel::unitById(model.vxbs_tmp, model.IdxOfUidtmp, id); }
    const Module& mod(int id, int slot) { return *unit(id).VxbMod(slot); }
    // boxId is the id that the file's BX cell gives; idxOfBox turns it into the position within
    // the unit.
    const CcsBox& box(int id, uint8_t boxId) { return *unit(id).box(unit(id).idxOfBox(boxId)); }

    QByteArray bytes;
    SystemModel model;
    ReadOutcome outcome;
};

TEST_F(FormatV4, ScansFindVersionSectionsAndUnits)
{
    EXPECT_EQ(outcome.version, 4);
    EXPECT_FALSE(outcome.mrx);
    EXPECT_EQ(outcome.present, Section::All);
    // One bit per unit id: 0x0003 is bits 0 and 1, the two units that the other tests look up.
    EXPECT_EQ(outcome.scan.units, 0x0003);
    EXPECT_EQ(outcome.scan.cfgUnits, 0x0003);
}

TEST_F(FormatV4, UnitsModulesAndBoxesAreAsWritten)
{
    ASSERT_EQ(model.vxbs_tmp.uNum(), 2);
    EXPECT_EQ(unit(0).type, QStringLiteral("VXB-16"));
    EXPECT_EQ(unit(0).nos, 6);
    EXPECT_EQ(unit(0).name, QStringLiteral("Stage"));
    EXPECT_EQ(unit(1).nos, 11);
    EXPECT_EQ(mod(0, 0).type, ModType::MicIn);
    EXPECT_EQ(mod(0, 0).name, (QStringList{"Vox1", "Vox2", "Gtr", "Bass"}));
    EXPECT_EQ(mod(0, 1).name, (QStringList{"Mon1", "Mon2", "", ""}));
    EXPECT_EQ(mod(0, 2).name.size(), 4); // two names per 4-wire channel
    const Module& comm = mod(0, 3);
    EXPECT_EQ(comm.type, ModType::CommIf);
    EXPECT_EQ(comm.ptm_emp_pow_bxt, BoxType::Commentary);
    EXPECT_EQ(comm.pad_src_trm_nob, 2);
    // On a commentary interface this field holds box ids, not gains: boxes 0 and 1 here, with 255
    // in the places left over.
    EXPECT_EQ(comm.gain_bxi, (std::vector<uint8_t>{0, 1, 255, 255}));
    const Module& audioComm = mod(1, 2);
    EXPECT_EQ(audioComm.gain_bxi, (std::vector<uint8_t>{2, 255, 255, 255}));
    EXPECT_EQ(mod(1, 4).chnum, 128);

    const CcsBox& bx0 = box(0, 0);
    // The count cell 2|1 is packed into one byte, a nibble for each number: 2 * 16 + 1 = 0x21.
    EXPECT_EQ(bx0.chnum, 0x21);
    EXPECT_FALSE(bx0.nofdr); // "f"
    EXPECT_EQ(bx0.rev, 1);
    EXPECT_EQ(bx0.name[1], QStringLiteral("Ann2"));
    EXPECT_EQ(bx0.name[3], QStringLiteral("Talk2"));
    EXPECT_TRUE(box(0, 1).nofdr);
    EXPECT_EQ(box(1, 2).name[7], QStringLiteral("Out4"));
    EXPECT_EQ(box(0, 0).comm_slt, 255); // placed only after the comparison
}

TEST_F(FormatV4, RoutingGroupAndGpiNumbersLandOnTheirChannels)
{
    EXPECT_EQ(mod(0, 0).rtno[0], 1);
    EXPECT_EQ(mod(0, 1).rtno[0], 1);
    EXPECT_EQ(mod(1, 1).rtno[4], 1);      // output half of the AES3 I/O
    EXPECT_EQ(mod(0, 2).intcmRtno[3], 2); // port 1, listen input 3
    EXPECT_EQ(mod(0, 2).intcmRtno[0], 3); // port 1 talk source
    EXPECT_EQ(box(0, 0).intcmRtno[1], 3); // box intercom channel 1, listen input 1
    EXPECT_EQ(box(1, 2).rtno[0], 4);
    EXPECT_EQ(box(1, 2).rtno[4], 4);
    // Each port takes nine places, the talk source first and then eight listen inputs, so 17 = 9 +
    // 8 is listen input 8 of the second port.
    EXPECT_EQ(mod(1, 0).intcmRtno[17], 5);
    EXPECT_EQ(box(0, 0).rtno[0], 2);
    EXPECT_EQ(box(0, 0).rtno[1], 6);
    EXPECT_EQ(box(0, 0).intcmRtno[0], 7);
    // A destination alone does not use up a number: 5 was found at intcmRtno[17] above and is
    // still free.
    EXPECT_FALSE(SystemModel::isNoFree(model.AvailableLrn, 7));
    EXPECT_FALSE(SystemModel::isNoFree(model.AvailableLrn, 1));
    EXPECT_TRUE(SystemModel::isNoFree(model.AvailableLrn, 5)); // no source
    EXPECT_TRUE(SystemModel::isNoFree(model.AvailableLrn, 8));

    EXPECT_EQ(mod(0, 0).grp_exslt_dir[0], 1);
    EXPECT_EQ(mod(0, 0).grp_exslt_dir[1], 1);
    EXPECT_EQ(box(0, 0).grp[0], 1);
    EXPECT_EQ(box(0, 0).grp[2], 2);
    EXPECT_EQ(mod(1, 0).grp_exslt_dir[0], 2);

    const Module& gpi = mod(0, 4);
    EXPECT_EQ(gpi.rtno, (std::vector<int32_t>{1, 255, 1, 2}));
    EXPECT_EQ(gpi.grp_exslt_dir, (std::vector<uint8_t>{0, 1, 1, 1}));
    // Places 2 and 3 of this box hold GPI numbers, while 0 and 1 hold routing numbers. The two
    // kinds are tracked in separate lists, so the same value in both is no clash.
    EXPECT_EQ(box(0, 0).rtno[2], 1);
    EXPECT_EQ(box(0, 0).rtno[3], 2);
    EXPECT_FALSE(SystemModel::isNoFree(model.AvailableGpiNo, 2));
}

TEST_F(FormatV4, ParametersClockAndNamesAreAsWritten)
{
    const Module& mic = mod(0, 0);
    // One bit per channel of the four-channel module: 0b1001 is on for the two outer channels and
    // off for the two between.
    EXPECT_EQ(mic.ptm_emp_pow_bxt, 0b1001);
    EXPECT_EQ(mic.pad_src_trm_nob, 0b1010);
    EXPECT_EQ(mic.lmt_err_typ_rmt, 0b1100);
    // These are stored bytes, not the signed numbers of the cells: a cell of -40, for example, is
    // stored as 124.
    EXPECT_EQ(mic.gain_bxi, (std::vector<uint8_t>{124, 101, 156, 114}));
    EXPECT_EQ(mic.gain_bxiT, mic.gain_bxi);
    EXPECT_EQ(mod(1, 1).pad_src_trm_nob, 0b01);
    EXPECT_EQ(mod(1, 3).pad_src_trm_nob, 0b10);
    const Module& ic4 = mod(0, 2);
    // Gains use the same nine places per port as intcmRtno, so index 9 begins the second port and
    // 10 is its first listen input.
    EXPECT_EQ(ic4.intcmGain[0], 9);
    EXPECT_EQ(ic4.intcmGain[3], 42);
    EXPECT_EQ(ic4.intcmGain[8], 60);
    EXPECT_EQ(ic4.intcmGain[9], 24);
    EXPECT_EQ(ic4.intcmGain[10], 0);
    const Module& ic2 = mod(1, 0);
    EXPECT_EQ(ic2.ptm_emp_pow_bxt, 0b01);
    EXPECT_EQ(ic2.pad_src_trm_nob, 0b10);
    EXPECT_EQ(ic2.intcmGain[10], 38);
    EXPECT_EQ(ic2.intcmGain[17], 53);
    const CcsBox& bx0 = box(0, 0);
    EXPECT_EQ(bx0.ptm, 1);
    EXPECT_EQ(bx0.pad, 0);
    EXPECT_EQ(bx0.lmt, 1);
    EXPECT_EQ(bx0.gain[0], 104);
    EXPECT_EQ(bx0.intcmGain[8], 45);
    EXPECT_EQ(box(1, 2).ptm, 1);
    EXPECT_EQ(box(1, 2).gain[3], 109);
    EXPECT_EQ(mod(1, 4).pad_src_trm_nob, 1);
    EXPECT_EQ(mod(1, 4).lmt_err_typ_rmt, 1);
    EXPECT_EQ(mod(1, 4).ptm_emp_pow_bxt, 0);
    EXPECT_EQ(model.sysParams_tmp.ClkMstrUnit, 0);
    EXPECT_EQ(model.sysParams_tmp.ClkSrc, 0);
    EXPECT_EQ(model.sysParams_tmp.Fs, 0);
    EXPECT_EQ(model.rtlst.byNumber(1)->name, QStringLiteral("Lead vox"));
    EXPECT_EQ(model.rtlst.byNumber(3)->name, QStringLiteral("Announcer"));
    // Names are looked up by the number itself, counted from 1; 256 is the highest that routing
    // accepts.
    EXPECT_EQ(model.rtlst.byNumber(256)->name, QStringLiteral("Last"));
}

TEST_F(FormatV4, WriteReadWriteReproducesTheBytes)
{
    const QByteArray written = writeModel(model, model.vxbs_tmp, 4);
    // The byte-order mark is on the first line, which withoutStamp drops, so the comparison below
    // cannot notice its loss.
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF//,Saved: "));
    EXPECT_EQ(withoutStamp(written), withoutStamp(bytes));
}

TEST(FormatV3, ReadAndWriteKeepTheVersion3Layout)
{
    const QByteArray bytes = readFixture(QStringLiteral("config_v3.csv"));
    SystemModel model;
    const ReadOutcome o = readOffLine(model, bytes);
    ASSERT_EQ(o.pass.code, 0) << "line " << o.pass.line;
    EXPECT_EQ(o.version, 3);
    EXPECT_EQ(o.present & (Section::GPN | Section::GPD), 0);
    const VxbUnit& u = *SystemModel::unitById(model.vxbs_tmp, model.IdxOfUidtmp, 2);
    const CcsBox& b = *u.box(u.idxOfBox(10));
    EXPECT_EQ(b.rev, 0);
    EXPECT_EQ(b.name[0], QStringLiteral("Ann"));
    // A version 3 row has no cell for this second name. It stays empty, and the next cell still
    // goes to index 2 instead of moving up.
    EXPECT_EQ(b.name[1], QString());
    EXPECT_EQ(b.name[2], QStringLiteral("Talk1"));
    EXPECT_EQ(b.intcmRtno[2], 3);
    EXPECT_EQ(model.sysParams_tmp.ClkSrc, 1);
    EXPECT_EQ(model.sysParams_tmp.Fs, 1);
    EXPECT_EQ(withoutStamp(writeModel(model, model.vxbs_tmp, 3)), withoutStamp(bytes));
}

// The version 4 system written as version 3 loses what version 3 cannot hold, and nothing else.
TEST_F(FormatV4, Version3LeavesOutGpiMbAndTheFaderSuffix)
{
    const QByteArray v3 = writeModel(model, model.vxbs_tmp, 3);
    // The line ends on both sides make the search match a whole line, so the same letters inside a
    // name do not count.
    EXPECT_TRUE(v3.contains("\r\nVER,3\r\n"));
    EXPECT_FALSE(v3.contains("\r\nGPN\r\n"));
    EXPECT_FALSE(v3.contains("\r\nGPD\r\n"));
    EXPECT_FALSE(v3.contains(",,e,GPI,"));
    EXPECT_FALSE(v3.contains("Mb"));
    EXPECT_FALSE(v3.contains("2|1f"));
    // Besides the f, the row loses Ann2, the name at index 1, so Talk1 follows Ann directly.
    EXPECT_TRUE(v3.contains(",,BX0,CMT BOX,2|1,Ann,Talk1,Talk2\r\n"));
    // The Mb source becomes an empty source; the number keeps its destination.
    EXPECT_TRUE(v3.contains("\r\n,6,,,,1,b,2\r\n"));
}

} // namespace
} // namespace cvm::test
