// Firmware and FPGA program updates of the simulated system over a pseudo-terminal.

#include "firmware_rig.h"

using namespace cvm;
using namespace cvm::e2e;

namespace {

// Builds an Intel HEX file with 16 data bytes per record and has the rig store it. The data is 0,
// 3, 6 up to 45 in each record, so only address and checksum change. With 300 records of 45
// characters, line ends included, plus 13 for the end record, the file has 13513 bytes.
QString writeHex(FirmwareRig& rig, const QString& name, int records)
{
    QByteArray out;
    for (int r = 0; r < records; ++r) {
        // The mask keeps the address at four digits; from record 4096 on it would start again at
        // 0000. The 300 records used here end at address 12B0.
        QByteArray rec = ":10" + QByteArray::number((r * 16) & 0xFFFF, 16).rightJustified(4, '0').toUpper() + "00";
        unsigned sum = 0x10 + (((r * 16) >> 8) & 0xFF) + ((r * 16) & 0xFF);
        for (int i = 0; i < 16; ++i) {
            rec += QByteArray::number(i * 3 & 0xFF, 16).rightJustified(2, '0').toUpper();
            sum += unsigned(i * 3 & 0xFF);
        }
        // The checksum is the two's complement of the low byte of the sum. Record 1 gives 0x10 +
        // 0x10 + 0x168 = 0x188, so 0x100 - 0x88 = 0x78. The outer mask turns 0x100 into 00 when
        // that low byte is zero, which keeps the field at two digits.
        out += rec + QByteArray::number((0x100 - (sum & 0xFF)) & 0xFF, 16).rightJustified(2, '0').toUpper() + "\r\n";
    }
    return rig.writeFile(name, out + ":00000001FF\r\n");
}

TEST(FirmwareE2e, UpdatesOneAndThreeUnits)
{
    struct Case {
        std::initializer_list<uint8_t> ids;
        bool firmware;
        // Expected unit text: each ID plus one in two digits, in the order of ids and not sorted,
        // so 2, 0, 1 reads 030102.
        const char* unitText;
    };
    const Case cases[] = {
        {{0}, true, "01"},
        {{2, 0, 1}, true, "030102"},
        {{2, 0, 1}, false, "030102"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unitText) + (c.firmware ? " firmware" : " FPGA"));
        FirmwareRig rig(unitsTopology(c.ids));
        QString why;
        ASSERT_TRUE(rig.start(&why)) << why.toStdString();
        // Versions are compared with this snapshot after the update, so it must be taken before
        // the start.
        const auto before = rig.system.snapshot();
        const QString path = c.firmware ? rig.writeSRecords("vxb64.mot", 300) : writeHex(rig, "main.mcs", 300);
        rig.update->setNewFirmPath(path);
        rig.update->OpenFirmwareUpdateForm_wUidStr(false, c.firmware);
        EXPECT_EQ(rig.update->unitText(), c.unitText);
        // The start button is checked only after the form has had a tick.
        rig.update->tick();
        ASSERT_TRUE(rig.update->startEnabled());
        rig.update->pressStart();
        rig.run(60000);

        EXPECT_EQ(rig.update->outcome(), FirmwareOutcome::Finished)
            << int(rig.update->error()) << " " << rig.update->errorText().toStdString() << "\n"
            << rig.update->logText().toStdString();
        // The expected count is one file size for three units as well as for one: the file goes
        // over the link once, not once per unit.
        EXPECT_EQ(rig.link->bytes, QFileInfo(path).size());
        EXPECT_TRUE(rig.update->unitLines().contains(c.firmware ? "Error code : OK" : "programming was completed."));
        // The polling cycle took the port back and searches it again.
        EXPECT_EQ(rig.state.firmUp, FirmwareHandOff::None);
        EXPECT_EQ(rig.state.sysSts, PollState::Searching);
        EXPECT_EQ(rig.steps.forgotten, 1);
        EXPECT_TRUE(rig.polling->timerEnabled());
        EXPECT_TRUE(rig.ui.warnings.isEmpty());
        // Every unit runs the new program once the simulated units restarted.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const auto after = rig.system.snapshot();
        for (size_t i = 0; i < after.units.size(); ++i) {
            if (c.firmware) {
                EXPECT_EQ(after.units[i].firmware.number(), before.units[i].firmware.number() + 1) << i;
            }
            else
                EXPECT_EQ(after.units[i].fpgaVersion, before.units[i].fpgaVersion + 1) << i;
        }
    }
}

TEST(FirmwareE2e, FaultsMidTransferAreFailures)
{
    struct Case {
        const char* what;
        // Handed to rig.run as its callback, so it has to check for itself whether the moment for
        // the fault has come.
        std::function<void(FirmwareRig&)> during;
        // Any one of these errors passes, since a pulled cable can show up first as a failed
        // write, a timeout or a failed command.
        std::vector<FirmwareError> errors;
    };
    const Case cases[] = {
        {"the cable is pulled while the file goes out",
         [](FirmwareRig& r) {
             // Both conditions are needed to cut the link inside the transfer: the file is going
             // out and more than 2000 bytes have left.
             if (r.update->sending() && r.link->bytes > 2000)
                 r.stopServer();
         },
         {FirmwareError::WriteFailed, FirmwareError::Timeout, FirmwareError::CommandFailed}},
        {"the units stop reporting progress",
         [](FirmwareRig& r) {
             if (r.update->fudSts() == 9)
                 r.system.setUpdateStall(true);
         },
         {FirmwareError::Stalled}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FirmwareRig rig(unitsTopology({1, 0, 2}));
        QString why;
        ASSERT_TRUE(rig.start(&why)) << why.toStdString();
        // Even the shortest form of 600 records is well over 2000 bytes, so the threshold of the
        // cable case is reached before the file ends.
        rig.update->setNewFirmPath(rig.writeSRecords("vxb64.mot", 600));
        rig.update->OpenFirmwareUpdateForm_wUidStr(false, true);
        rig.update->tick();
        rig.update->pressStart();
        rig.run(60000, [&] { c.during(rig); });
        EXPECT_EQ(rig.update->outcome(), FirmwareOutcome::Failed) << rig.update->logText().toStdString();
        EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), rig.update->error()), c.errors.end())
            << int(rig.update->error()) << " " << rig.update->errorText().toStdString();
        // Fatal on a wrong count, because the next line reads the first warning.
        ASSERT_EQ(rig.ui.warnings.size(), 1);
        EXPECT_EQ(rig.ui.warnings[0].icon, DialogIcon::Error);
        // A failed update must hand the port back to polling just as a finished one does.
        EXPECT_EQ(rig.state.sysSts, PollState::Searching);
        EXPECT_FALSE(rig.update->logText().contains("FU13"));
    }
}

TEST(FirmwareE2e, BootLoaderRecoveryThroughMonunits)
{
    FirmwareRig rig(unitsTopology({2, 0, 1}));
    // The units enter the boot loader before the rig starts, so the link never sees them running
    // normally.
    rig.system.enterBootLoader();
    QString why;
    ASSERT_TRUE(rig.start(&why)) << why.toStdString();
    // The port check found a unit that refuses the link: the cycle waits in 15/16 for the window.
    rig.state.sysSts = PollState::RecoveryOffered;
    rig.polling->tick();
    ASSERT_EQ(rig.state.sysSts, PollState::RecoveryReady);
    rig.update->setNewFirmPath(rig.writeSRecords("vxb64.mot", 200));
    rig.update->openRecovery();
    rig.update->tick();
    ASSERT_TRUE(rig.update->startEnabled());
    rig.update->pressStart();
    rig.run(60000);
    EXPECT_EQ(rig.update->outcome(), FirmwareOutcome::Finished) << rig.update->errorText().toStdString() << "\n"
                                                                << rig.update->logText().toStdString();
    // The same unit text as in a normal update of this topology, although here monunits was sent
    // and dbg was not.
    EXPECT_EQ(rig.update->unitText(), "030102");
    EXPECT_FALSE(rig.link->texts.contains("dbg"));
    EXPECT_TRUE(rig.link->texts.contains("monunits"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(rig.system.inBootLoader());
}

TEST(FirmwareE2e, ACorruptFileIsRefusedBeforeSending)
{
    FirmwareRig rig(unitsTopology({0}));
    QString why;
    ASSERT_TRUE(rig.start(&why)) << why.toStdString();
    // One data record whose checksum is wrong.
    const QString path = rig.writeFile("vxb64.mot", "S1130000000102030405060708090A0B0C0D0E0F75\r\nS9030000FC\r\n");
    // Count 0x13, address 0 and the data 00 to 0F add up to 0x8B, whose ones' complement is 0x74.
    // The record carries 75, so it is wrong by one, while the end record is correct.
    rig.update->setNewFirmPath(path);
    rig.update->OpenFirmwareUpdateForm_wUidStr(false, true);
    rig.update->tick();
    rig.update->pressStart();
    rig.run(10000);
    EXPECT_EQ(rig.update->outcome(), FirmwareOutcome::Failed);
    EXPECT_EQ(rig.update->error(), FirmwareError::FileInvalid);
    EXPECT_TRUE(rig.update->errorText().contains("line 1")) << rig.update->errorText().toStdString();
    // Neither a text command nor a file byte may have gone out, which shows that the file is
    // checked before the units are told anything.
    EXPECT_TRUE(rig.link->texts.isEmpty());
    EXPECT_EQ(rig.link->bytes, 0);
    EXPECT_FALSE(rig.system.updating());
}

} // namespace
