// Arbitrary bytes, in arbitrary pieces, as the answer to a binary or a text command: the receive
// assembly must never read or write outside its buffers, whatever arrives.
//
// Input: byte 0 picks the transaction, then pieces as [length byte][that many bytes]...

#include "base/clock.h"
#include "base/message_tables.h"
#include "link/link_engine.h"
#include "link/receive_assembly.h"
#include "link/scripted_port.h"
#include "tests/support/quiet_ui_port.h"

#include <cstdlib>

namespace {

void checkScan(const uint8_t* d, size_t n)
{
    const size_t len = std::min(n, cvm::kMaxResponseBytes);
    const cvm::FrameScan s = cvm::scanFrames(d, len);
    if (s.status == cvm::FrameScan::Complete && (s.start + s.length != len || s.length < 3))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkScan(data, size);
    if (size == 0)
        return 0;

    std::vector<cvm::Bytes> pieces;
    for (size_t i = 1; i < size;) {
        const size_t len = std::min<size_t>(data[i], size - i - 1);
        pieces.emplace_back(data + i + 1, data + i + 1 + len);
        i += 1 + len;
    }

    cvm::ManualClock clock;
    cvm::test::QuietUiPort ui;
    ui.answer = cvm::DialogResult::Ok;
    cvm::MessageTables texts;
    cvm::ScriptedPort port;
    cvm::LinkContext ctx;
    ctx.unitCount = [] { return 16; };
    ctx.pollingState = [] { return 20; };
    ctx.firmwareText = [](const QString&) {};
    cvm::LinkEngine engine(port, ui, clock, texts, ctx);

    const uint8_t kind = data[0] % 4;
    const bool text = kind >= 2;
    port.add({pieces, text, (data[0] & 0x80) != 0});
    if (kind == 0) {
        cvm::Frame f = cvm::makeFrame(0x07, {0x03});
        engine.HandleSendCommand(f, 1);
    } else if (kind == 1) {
        cvm::Frame f = cvm::makeFrame(0x27, {0x00, 0x05});
        engine.HandleSendCommand(f, 1);
    } else {
        QString err;
        engine.SendDbgCmd(kind == 2 ? QStringLiteral("guion") : QStringLiteral("dbg"), err);
    }
    if (engine.rcvLen() > cvm::kMaxResponseBytes)
        std::abort();
    return 0;
}
