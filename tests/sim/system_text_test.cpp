// The text dialogue: the port probe and the program transfer from the units' side, with simulated time.

#include "system_fixture.h"

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Each record carries its own checksum, the ones' complement of the low byte of the sum of the
// bytes after the type. For the first S1 record that is 0x13 + 0x78 = 0x8B, whose complement is
// 0x74. Any edit to the data must recompute it, or the transfer ends in the failure message.
const std::string kFirmwareFile = "S00600004844521B\r\n"
                                  "S1130000000102030405060708090A0B0C0D0E0F74\r\n"
                                  "S1130010101112131415161718191A1B1C1D1E1F64\r\n"
                                  "S9030000FC\r\n";
// Intel hex uses the two's complement instead: 03 + 30 + 02 + 33 + 7A = 0xE2, so the checksum is
// 0x1E.
const std::string kFpgaFile = ":0300300002337A1E\r\n:00000001FF\r\n";

// Types a command the way the console does: one character at a time, then CR.
Bytes type(Harness& h, const std::string& command)
{
    // Dropping earlier exchanges first means the return value can only come from this command, and
    // callers may check that it produced exactly one.
    h.got.clear();
    const std::string line = command + "\r";
    for (char c : line) {
        const uint8_t b = uint8_t(c);
        h.sys.feed(&b, 1);
    }
    return h.got.empty() ? Bytes{} : h.got.back().answer;
}

// Sends a file in 32-byte blocks; returns every answer byte that came back.
std::string sendFile(Harness& h, const std::string& file)
{
    std::string r;
    // The blocks ignore record boundaries on purpose of the transfer: the S0 line takes 18 bytes,
    // so the first 32-byte block ends 14 characters into the next record. The receiver has to join
    // records across feeds.
    for (size_t at = 0; at < file.size(); at += 32) {
        h.got.clear();
        const std::string block = file.substr(at, 32);
        h.sys.feed(reinterpret_cast<const uint8_t*>(block.data()), block.size());
        for (const auto& e : h.got)
            r += asText(e.answer);
    }
    return r;
}

} // namespace

TEST(SystemText, PortProbeOfARunningUnitAndOfTheBootLoader)
{
    Harness h;
    EXPECT_EQ(type(h, "guion"), (Bytes{0x00, 0x80, 0x80}));
    // Six single-byte feeds must end up as one exchange, recorded with the whole line as its
    // request.
    ASSERT_EQ(h.got.size(), 1u);
    EXPECT_EQ(asText(h.got[0].request), "guion\r");
    h.sys.enterBootLoader();
    EXPECT_TRUE(h.sys.inBootLoader());
    EXPECT_EQ(asText(type(h, "guion")), "command failed\r\n");
    // The boot loader ignores binary frames: the exchange carries no answer.
    EXPECT_EQ(h.ask(withSum({0x00, 0x02})), Bytes{});
    ASSERT_EQ(h.got.size(), 1u);
    // The boot loader refuses dbg as well; the recovery test shows that it takes the transfer
    // commands without it.
    EXPECT_EQ(asText(type(h, "dbg")), "command failed\r\n");
}

TEST(SystemText, TransferCommandsNeedDebugMode)
{
    Harness h;
    EXPECT_EQ(asText(type(h, "rc")), "command failed\r\n");
    EXPECT_EQ(asText(type(h, "dbg")), "\r\n");
    EXPECT_EQ(asText(type(h, "rc")), "rc\r\n0000 0000\r\n");
    // The text dialogue counts units from 1, so unit ID 3 of the default harness is shown as 4.
    EXPECT_EQ(asText(type(h, "monunits")), "monunits\r\n4\r\n");
    EXPECT_EQ(asText(type(h, "ua")), "command failed\r\n") << "no file has been loaded";
    EXPECT_EQ(asText(type(h, "xyz")), "command failed\r\n");
    // Binary frames are still answered in debug mode.
    EXPECT_EQ(h.ask(withSum({0x00, 0x0B})), withSum({0x03, 0x8B, 0x03, 0x00, 0x03}));
}

TEST(SystemText, FirmwareUpdateOfThreeUnitsEndToEnd)
{
    // The steps build on each other: dbg unlocks the transfer commands, us opens the load, the S9
    // record completes it, and only then does ua have a program to distribute.
    Harness h(sim::demoTopology());
    EXPECT_EQ(type(h, "guion"), (Bytes{0x00, 0x80, 0x80}));
    EXPECT_EQ(asText(type(h, "dbg")), "\r\n");
    EXPECT_EQ(asText(type(h, "rc")), "rc\r\n0000 0000\r\n");
    EXPECT_EQ(asText(type(h, "us")), "us\r\nplease send motorola-s format file.\r\n");
    EXPECT_EQ(sendFile(h, kFirmwareFile), "\r\nloading file was completed.\r\nplease type 'ua'[Ent] for updating.\r\n");
    EXPECT_EQ(asText(type(h, "ua")),
              "ua\r\nmy unit id is 01, and\r\nfollowing units also will be updated:\r\n02,03\r\n");
    EXPECT_TRUE(h.sys.updating());
    EXPECT_EQ(h.ask(withSum({0x00, 0x02})), Bytes{}) << "a unit writing its program does not answer";

    // Splitting the simulated time brackets the first report: nothing during the first 1400, then
    // unit 02 within the next 100. A single long run would check only the order of the messages.
    EXPECT_EQ(h.runFor(1400), "");
    EXPECT_EQ(h.runFor(100), "unit 02 received update file completely.\r\n");
    EXPECT_EQ(h.runFor(8500), "unit 03 received update file completely.\r\n"
                              "start to update rom.\r\n"
                              "\r\nError code : OK\r\n");
    EXPECT_FALSE(h.sys.updating());
    // Every unit is checked, because the connected unit passes the program on to the others.
    for (const auto& u : h.sys.snapshot().units)
        EXPECT_EQ(u.firmware, (sim::SimVersion{3, 6, 3, 1})) << "unit " << int(u.id);
    // Back to the binary protocol, reporting the new version.
    const Bytes cfg = h.ask(withSum({0x02, 0x03, 0x01, 0xAA}));
    // An assertion, since the next line indexes byte 28 and a short or empty answer would be read
    // out of bounds.
    ASSERT_EQ(cfg.size(), 35u);
    EXPECT_EQ(cfg[28], 0x63);
}

TEST(SystemText, FpgaUpdateOfOneUnit)
{
    Harness h;
    // The version is chosen before the transfer so that the last read can tell the newly installed
    // program from the old one.
    h.sys.setNextFpgaVersion(30);
    type(h, "dbg");
    EXPECT_EQ(asText(type(h, "uh")), "uh\r\nplease send intel-hex format file.\r\n");
    EXPECT_EQ(sendFile(h, kFpgaFile), "\r\nloading file was completed.\r\nplease type 'up'[Ent] for updating.\r\n");
    EXPECT_EQ(asText(type(h, "ua")), "command failed\r\n") << "an FPGA program is started with up";
    // The refused ua before this must not discard the loaded file, or up would have nothing to
    // write.
    EXPECT_EQ(asText(type(h, "up")), "up\r\n");
    EXPECT_EQ(h.runFor(6000), "start to update fpga.\r\nprogramming was completed.\r\n");
    EXPECT_EQ(h.ask(withSum({0x01, 0x0F, 0x03}))[3], 30);
}

TEST(SystemText, RecoveryFromTheBootLoader)
{
    sim::SimTopology t = sim::demoTopology();
    // IDs start at 0, so connected unit 2 introduces itself as 03 and lists 01 and 02 as the
    // others.
    t.system.connectedUnit = 2;
    Harness h(t);
    h.sys.enterBootLoader();
    h.sys.setNextFirmwareVersion({3, 7, 0, 2});
    EXPECT_EQ(asText(type(h, "guion")), "command failed\r\n");
    // No dbg comes first here, unlike with a running unit, where rc fails until debug mode is on.
    EXPECT_EQ(asText(type(h, "rc")), "rc\r\n0000 0000\r\n");
    EXPECT_EQ(asText(type(h, "monunits")), "monunits\r\n3:1 2\r\n");
    EXPECT_EQ(asText(type(h, "us")), "us\r\nplease send motorola-s format file.\r\n");
    sendFile(h, kFirmwareFile);
    EXPECT_EQ(asText(type(h, "ua")),
              "ua\r\nmy unit id is 03, and\r\nfollowing units also will be updated:\r\n01,02\r\n");
    EXPECT_EQ(h.runFor(10000), "unit 01 received update file completely.\r\n"
                               "unit 02 received update file completely.\r\n"
                               "start to update rom.\r\n"
                               "\r\nError code : OK\r\n");
    // Completing the update is enough to leave the boot loader; the port probe then gets its
    // normal binary answer again.
    EXPECT_FALSE(h.sys.inBootLoader());
    EXPECT_EQ(type(h, "guion"), (Bytes{0x00, 0x80, 0x80}));
    EXPECT_EQ(h.sys.snapshot().units[2].firmware, (sim::SimVersion{3, 7, 0, 2}));
}

TEST(SystemText, DamagedOrAbandonedTransfer)
{
    Harness h;
    // Debug mode is needed for both loads below. The first file's data record ends in 75 where its
    // bytes require 74, and the valid S9 record after it must not rescue the load.
    type(h, "dbg");
    type(h, "us");
    // One record with a wrong checksum spoils the file.
    EXPECT_EQ(sendFile(h, "S1130000000102030405060708090A0B0C0D0E0F75\r\nS9030000FC\r\n"),
              "\r\nloading file was failed.\r\n");
    EXPECT_EQ(asText(type(h, "ua")), "command failed\r\n");
    // A console that gives up half-way and probes the port is understood again.
    type(h, "us");
    // Only the header record is sent, so the load is still open when the probe arrives in the
    // middle of it.
    sendFile(h, "S00600004844521B\r\n");
    EXPECT_EQ(type(h, "guion"), (Bytes{0x00, 0x80, 0x80}));
}

TEST(SystemText, StalledUpdateReportsNothingMore)
{
    Harness h;
    h.sys.setUpdateStall(true);
    type(h, "dbg");
    type(h, "us");
    sendFile(h, kFirmwareFile);
    EXPECT_EQ(asText(type(h, "ua")), "ua\r\n");
    // Twice the 10000 that a complete three-unit update is given in the recovery test, so silence
    // here means a stall and not a slow update.
    EXPECT_EQ(h.runFor(20000), "");
    EXPECT_TRUE(h.sys.updating());
}
