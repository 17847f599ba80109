/*
 * Lets a test run a whole firmware update on one thread and inspect the traffic afterwards. The
 * update sends its commands and file blocks to ScriptedUnit, which posts the replies into the
 * inbox they share; the state, model and clock are shared with the test in the same way. A test
 * writes a program file, which also tells the unit how many bytes to expect, then opens and starts
 * the update with startNormally and drives it with runTicks. What was sent, reported and asked
 * stays in public fields for the checks.
 */
#pragma once
// The update object against a scripted unit: text commands are answered into the inbox as the port's
// thread would post them, the file's blocks are collected, and the update's own texts arrive one piece
// per tick. Time is a ManualClock; the polling cycle's hand-off is played by the test.

#include "base/clock.h"
#include "base/message_tables.h"
#include "firmware/firmware_texts.h"
#include "firmware/firmware_update.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "support/recording_ui_port.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace cvm::test {

class ScriptedUnit : public FirmwareLink {
public:
    explicit ScriptedUnit(FirmwareTextInbox& inbox) : inbox_(inbox) {}

    // Three sources are tried in order: a failure set for this text, a scripted answer, then the
    // usual answer. The text is recorded in `sent` in each case, even when it fails. A text known
    // to none of them returns 1 and posts nothing.
    int sendText(const QString& text, QString& errText) override
    {
        sent << text;
        if (failing.count(text)) {
            errText = "no answer";
            return failing[text];
        }
        // A scripted answer replaces the whole usual branch, so a scripted "us" or "uh" leaves
        // firmware_ as it was and a scripted "ua" or "up" queues no later lines. An empty list
        // makes the unit accept the command but stay silent.
        if (const auto it = answers.find(text); it != answers.end()) {
            for (const QString& a : it->second)
                inbox_.post(a);
        } else if (text == "dbg") {
            inbox_.post("\r\n");
        } else if (text == "rc") {
            inbox_.post(FirmwareTexts::rcAnswer());
        } else if (text == "us" || text == "uh") {
            inbox_.post(FirmwareTexts::announceAnswer(text == "us"));
            // Remembered for writeBlock, whose closing answer depends on which kind of program was
            // announced.
            firmware_ = text == "us";
        } else if (text == "ua" || text == "up") {
            // The header now, every further line on a later tick.
            const QString all = FirmwareTexts::updateAnswer(text == "ua", unitText);
            // Splitting "a\r\nb\r\n" gives a, b and an empty tail. The tail is dropped and the
            // line ends are put back, so each piece is a complete line again.
            QStringList parts = all.split("\r\n");
            parts.removeLast();
            for (QString& p : parts)
                p += "\r\n";
            // With the default text "01" one line is posted at once; a longer unit text has four
            // header lines. The rest waits in `later` for step().
            const int headerLines = unitText.size() > 2 ? 4 : 1;
            inbox_.post(parts.mid(0, headerLines).join(QString()));
            for (const QString& p : parts.mid(headerLines))
                later.push_back(p);
        }
        return 1;
    }
    int writeBlock(const uint8_t* data, size_t n, QString& errText) override
    {
        // Counts from 0 against the blocks already taken: with 2, two blocks succeed and the third
        // fails. A failed block is not stored, so a repeat fails as well. The default -1 never
        // matches.
        if (failWriteAtBlock >= 0 && int(blocks.size()) == failWriteAtBlock) {
            errText = "Input/output error";
            return -6;
        }
        blocks.push_back(int(n));
        received.append(reinterpret_cast<const char*>(data), qsizetype(n));
        // The closing answer goes out when the total is exactly the file size. `received` is never
        // emptied here, so a second transfer in the same test has to clear it first.
        if (received.size() == fileSize)
            inbox_.post(loadedAnswer ? *loadedAnswer : FirmwareTexts::loadedAnswer(firmware_));
        return 1;
    }

    // One piece of the update's progress, as the units send it over time.
    void step()
    {
        // While stalled, the waiting lines are kept, not dropped, so progress goes on where it
        // stopped once the flag is cleared.
        if (!later.empty() && !stalled) {
            inbox_.post(later.front());
            later.pop_front();
        }
    }

    QStringList sent;
    std::map<QString, QStringList> answers; // replaces the usual answer
    std::map<QString, int> failing;
    std::vector<int> blocks;
    QByteArray received;
    // Set by writeFile. At -1 no total can match, so the unit never reports the file as loaded.
    qsizetype fileSize = -1;
    std::optional<QString> loadedAnswer;
    int failWriteAtBlock = -1;
    QString unitText = "01";
    std::deque<QString> later;
    bool stalled = false;

private:
    FirmwareTextInbox& inbox_;
    bool firmware_ = true;
};

// Keeps every call in order instead of just the last one, so a test can also see that an ending
// was reported exactly once.
class CountingFirmwareObserver : public FirmwareObserver {
public:
    void progressed(int value, const QString& label) override { progress.push_back({value, label}); }
    void ended(FirmwareOutcome outcome) override { endings.push_back(outcome); }
    void unitLineReceived(const QString& line) override { lines << line; }

    std::vector<std::pair<int, QString>> progress;
    QStringList lines;
    std::vector<FirmwareOutcome> endings;
};

// Answers the question for the program file with `chosen`.
class FirmwareUiPort : public RecordingUiPort {
public:
    QString askFirmwareFile(const QString& filter) override
    {
        filters << filter;
        return chosen;
    }

    QString chosen;
    QStringList filters;
};

class FirmwareFixture : public ::testing::Test {
protected:
    FirmwareFixture()
    {
        // Fills indexes 0 to 22 with recognisable placeholders. The real texts come after it, as
        // this loop would otherwise overwrite them.
        for (int i = 0; i <= 22; ++i)
            texts.set(MsgTable::FirmwareUpdateTexts, i, QStringLiteral("FU%1").arg(i));
        texts.set(MsgTable::FirmwareUpdateTexts, 5, "The update of the firmware failed.");
        texts.set(MsgTable::FirmwareUpdateTexts, 21, "firmware");
        texts.set(MsgTable::FirmwareUpdateTexts, 22, "main FPGA program");
        texts.set(MsgTable::CurrStsStrs, 49, "VXB firmware update window opened");
        texts.set(MsgTable::CurrStsStrs, 51, "VXB firmware update cancelled");
        texts.set(MsgTable::VxbStdText, 0, "firmware");
        texts.set(MsgTable::VxbStdText, 1, "main FPGA program");
        state.mode = 1;
        // runTicks moves a normal start on to Update only from Steady, so the fixture begins
        // there.
        state.sysSts = PollState::Steady;
        for (uint8_t id : {0, 1, 2})
            model.vxbs.Add("VXB-64", id);
        // Comes after the last Add, so that the index covers all three units.
        model.RebuildIdxOfUid();
    }

    // A valid S-record (or Intel HEX) file of about `bytes` bytes.
    QString writeProgram(bool firmware, int records, const QString& name = "CVM_VXB64_362.mot")
    {
        QByteArray out;
        // Addresses have 16 bits and advance by 16 per record, so they would start again from 0 at
        // record 4096. With zero records only the end record is written.
        for (int r = 0; r < records; ++r) {
            if (firmware) {
                // S1, 16 data bytes at address r * 16: count 0x13.
                QByteArray rec = "S113";
                unsigned sum = 0x13 + ((r * 16) >> 8) + ((r * 16) & 0xFF);
                rec += QByteArray::number((r * 16) & 0xFFFF, 16).rightJustified(4, '0').toUpper();
                for (int i = 0; i < 16; ++i) {
                    rec += QByteArray::number(i, 16).rightJustified(2, '0').toUpper();
                    sum += unsigned(i);
                }
                // The checksum is the inverted low byte of count, address and data. For record 0
                // that is 0x13 + 0 + 0x78 = 0x8B, which gives 74.
                rec += QByteArray::number(~sum & 0xFF, 16).rightJustified(2, '0').toUpper();
                out += rec + "\r\n";
            } else {
                QByteArray rec = ":10";
                unsigned sum = 0x10 + ((r * 16) >> 8) + ((r * 16) & 0xFF);
                rec += QByteArray::number((r * 16) & 0xFFFF, 16).rightJustified(4, '0').toUpper() + "00";
                for (int i = 0; i < 16; ++i) {
                    rec += QByteArray::number(i, 16).rightJustified(2, '0').toUpper();
                    sum += unsigned(i);
                }
                // Intel HEX takes the two's complement instead: record 0 sums to 0x10 + 0x78 =
                // 0x88, which gives 78. The outer mask turns 0x100 into 00 when the low byte of
                // the sum is zero.
                rec += QByteArray::number((0x100 - (sum & 0xFF)) & 0xFF, 16).rightJustified(2, '0').toUpper();
                out += rec + "\r\n";
            }
        }
        out += firmware ? "S9030000FC\r\n" : ":00000001FF\r\n";
        return writeFile(name, out);
    }
    QString writeFile(const QString& name, const QByteArray& data)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        // The unit expects the size of the file written last, so the file to be sent must be the
        // last one written.
        unit.fileSize = data.size();
        return path;
    }

    // The window's timer and the units' progress, until the window closes or `maxTicks` passed. The
    // polling cycle's part: it takes firmUp 1 into state 20 (or 16 into 22) at its next tick.
    int runTicks(int maxTicks)
    {
        // Each round makes the hand-off, then ticks the update, then lets the unit send one line,
        // then moves the clock, so a line posted in one round is seen by the next tick. The result
        // is maxTicks if the window is still open.
        int n = 0;
        for (; n < maxTicks && update.isOpen(); ++n) {
            if (state.firmUp == FirmwareHandOff::Start && state.sysSts == PollState::Steady)
                state.sysSts = PollState::Update;
            if (state.firmUp == FirmwareHandOff::Start && state.sysSts == PollState::RecoveryReady)
                state.sysSts = PollState::Recovery;
            update.tick();
            // Status 11 ends the loop before the unit and the clock move on, and this last tick is
            // not counted in the result.
            if (update.fudSts() == 11)
                break;
            unit.step();
            // Advances by the interval the update itself asks for, so its time limits run as they
            // would under the real timer, without waiting.
            clock.advance(update.interval());
        }
        return n;
    }
    // Ends with the start only requested: the state changes to Update in the first round of
    // runTicks. A failed ASSERT leaves just this function, so the calling test carries on.
    void startNormally(bool firmware, const QString& path)
    {
        update.setNewFirmPath(path);
        update.OpenFirmwareUpdateForm(FirmwareTexts::unitText(model), firmware);
        update.tick(); // state 3: Start is offered
        ASSERT_TRUE(update.startEnabled());
        update.pressStart();
        ASSERT_EQ(state.firmUp, FirmwareHandOff::Start);
    }

    FirmwareEnvironment makeEnv()
    {
        FirmwareEnvironment e;
        e.restartPollingTimer = [this] { ++timerRestarts; };
        e.setUpdDenied = [this](bool on) { updDenied = on; };
        return e;
    }

    int timerRestarts = 0;
    // Starts as true so that a call that clears it can be seen.
    bool updDenied = true;
    QTemporaryDir dir;
    ConsoleState state;
    SystemModel model;
    FirmwareUiPort ui;
    MessageTables texts;
    ManualClock clock;
    FirmwareTextInbox inbox;
    ScriptedUnit unit{inbox};
    CountingFirmwareObserver observer;
    FirmwareEnvironment env = makeEnv();
    FirmwareConfig cfg;
    // Declared last because it is built from the members above, which must exist before it and
    // outlive it. For the same reason inbox stands before unit.
    FirmwareUpdate update{state, model, unit, ui, texts, clock, inbox, observer, env, cfg};
};

} // namespace cvm::test
