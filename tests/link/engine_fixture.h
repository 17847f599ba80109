/*
 * Gives every engine test a fresh engine wired to objects the test controls. A test queues replies
 * or failures on port, sends through engine, then looks at port.writes(), ui and clock. The
 * context callbacks read the fixture's members at the time of the call, so changing units, mrx or
 * connected takes effect without building a new engine. Expected texts come from the same tables
 * the engine reads.
 */
#pragma once
// A LinkEngine on a scripted port with a manual clock, and the message texts the tests compare with.

#include "base/clock.h"
#include "base/message_tables.h"
#include "link/link_engine.h"
#include "link/scripted_port.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

namespace cvm::test {

// Positions matter, because the engine looks texts up by index: portText(5) is "No answer", and
// moving an entry would make the engine report a different text.
inline void fillLinkTexts(MessageTables& t)
{
    const QStringList port = {"Port write error",
                              "Status test: port not open",
                              "Port not open",
                              "Checksum error",
                              "Another transaction is running",
                              "No answer",
                              "Receive error",
                              "Buffer clear error",
                              "Write blocked"};
    const QStringList vxb = {"VXB error",     "Communication failed",  "unit code 1",
                             "unit code 2",   "unit code 4",           "unit code 8",
                             "unit code 221", "unit code other",       "Check the VXB cables",
                             "unit code 16",  " (see the MRX manual)", "Link lost; retrying"};
    for (int i = 0; i < port.size(); ++i)
        t.set(MsgTable::portComErrMsgs, i, port[i]);
    for (int i = 0; i < vxb.size(); ++i)
        t.set(MsgTable::VxbCommErrMsgs, i, vxb[i]);
    // The part after the arrow in "Communication failed -> Device disconnected".
    t.set(MsgTable::CurrStsStrs, 9, "Device disconnected");
}

// The defaults describe one unit on a connected port, so a test sets only what it wants to differ.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fillLinkTexts(texts);
        LinkContext ctx;
        ctx.unitCount = [this] { return units.load(); };
        ctx.mrxMajor = [this] { return mrx.load(); };
        ctx.pollingState = [this] { return state.load(); };
        ctx.portConnected = [this] { return connected.load(); };
        // Locked because the callback and a test reading the list may run on different threads;
        // firmware() copies it under the same mutex.
        ctx.firmwareText = [this](const QString& s) {
            std::lock_guard g(fwMutex);
            firmwareTexts.append(s);
        };
        engine = std::make_unique<LinkEngine>(port, ui, clock, texts, ctx);
    }

    QStringList firmware()
    {
        std::lock_guard g(fwMutex);
        return firmwareTexts;
    }
    QString rcvText() const
    {
        // Latin-1 maps each byte to one character, and rcvLen() cuts off the unused rest of the
        // buffer.
        return QString::fromLatin1(reinterpret_cast<const char*>(engine->rcvCmd().data()), qsizetype(engine->rcvLen()));
    }
    // Takes n bytes whatever rcvLen() says, so n must stay within the buffer; check the length
    // separately where it matters.
    Bytes rcvBytes(size_t n) const { return Bytes(engine->rcvCmd().begin(), engine->rcvCmd().begin() + n); }
    QString portText(int i) const { return texts.text(MsgTable::portComErrMsgs, i); }
    QString vxbText(int i) const { return texts.text(MsgTable::VxbCommErrMsgs, i); }

    ManualClock clock;
    RecordingUiPort ui;
    MessageTables texts;
    std::atomic<int> units{1};
    std::atomic<uint8_t> mrx{0};
    std::atomic<int> state{3};
    std::atomic<bool> connected{true};
    std::mutex fwMutex;
    QStringList firmwareTexts;
    ScriptedPort port;                  // declared before the engine: it must outlive it
    std::unique_ptr<LinkEngine> engine; // destroyed first, which detaches it from the port
};

// Hand-written frames of the tests.
inline const Bytes kRdReq = {0x01, 0x07, 0x03, 0x0B};  // command 0x07 with one data byte, sealed
// Checksums are the low byte of the sum of all bytes before them: 0x01 + 0x87 + 0x05 = 0x8D.
inline const Bytes kRdAns = {0x01, 0x87, 0x05, 0x8D};  // its data response
inline const Bytes kRdAns9 = {0x01, 0x87, 0x09, 0x91}; // another data response
inline const Bytes kAck = {0x00, 0x80, 0x80};          // plain acknowledgement
// The sum of the fixed bytes 0x01 and 0x81 is 0x82. The cast keeps the low byte for large codes:
// 255 gives 0x181, sent as 0x81.
inline Bytes unitError(uint8_t c)
{
    return {0x01, 0x81, c, uint8_t(0x82 + c)};
}

// The request of kRdReq before sealing; the engine fills in the 0x0B when it sends.
inline Frame rdFrame()
{
    return makeFrame(0x07, {0x03});
}

} // namespace cvm::test
