// Arbitrary answers to the port check: the answer to the probe "guion" and to the connection test behind
// it, in arbitrary pieces, binary or text, damaged or not. The check must end in one of its results and
// leave the port named or released consistently; the texts the update dialogue reads from the units ("rc",
// "monunits") are decoded from the same bytes and must keep their promises.
//
// Input: byte 0: bit 0 the probe answer is damaged, bits 1-3 how many pieces belong to the probe answer;
// then pieces as [length byte][that many bytes]... (the rest answer the connection test).

#include "base/clock.h"
#include "base/message_tables.h"
#include "firmware/firmware_texts.h"
#include "link/commands.h"
#include "link/link_engine.h"
#include "link/port_manager.h"
#include "link/scripted_port.h"
#include "tests/support/quiet_ui_port.h"

#include <QSet>
#include <cstdlib>

namespace {

void checkUnitList(const QString& answer)
{
    const std::optional<QString> list = cvm::FirmwareTexts::unitListFromMonunits(answer);
    if (!list)
        return;
    if (list->isEmpty() || list->size() % 2 != 0)
        std::abort();
    QSet<int> seen;
    for (const QString& n : cvm::FirmwareTexts::unitNumbers(*list)) {
        bool ok = false;
        const int v = n.toInt(&ok);
        if (!ok || v < 1 || v > 16 || seen.contains(v))
            std::abort();
        seen.insert(v);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<cvm::Bytes> pieces;
    for (size_t i = 1; i < size;) {
        const size_t len = std::min<size_t>(data[i], size - i - 1);
        pieces.emplace_back(data + i + 1, data + i + 1 + len);
        i += 1 + len;
    }
    const size_t probePieces = std::min<size_t>((data[0] >> 1) & 7, pieces.size());
    const std::vector<cvm::Bytes> probe(pieces.begin(), pieces.begin() + qsizetype(probePieces));
    const std::vector<cvm::Bytes> test(pieces.begin() + qsizetype(probePieces), pieces.end());

    // The pure text decoders on everything that arrived, as one text.
    QByteArray all;
    for (const cvm::Bytes& p : pieces)
        all.append(reinterpret_cast<const char*>(p.data()), qsizetype(p.size()));
    const QString text = QString::fromLatin1(all);
    (void)cvm::FirmwareTexts::rcAnswerAccepted(text);
    checkUnitList(text);

    cvm::ManualClock clock;
    cvm::test::QuietUiPort ui;
    ui.answer = (data[0] & 0x10) ? cvm::DialogResult::Yes : cvm::DialogResult::No;
    cvm::MessageTables texts;
    cvm::ScriptedPort port;
    cvm::LinkContext ctx;
    ctx.unitCount = [] { return 1; };
    ctx.pollingState = [] { return 0; };
    ctx.firmwareText = [](const QString&) {};
    cvm::LinkEngine engine(port, ui, clock, texts, ctx);
    cvm::Commands commands(engine);
    cvm::PortEnvironment env;
    env.systemPorts = [] { return QStringList{QStringLiteral("COM1")}; };
    env.canOpen = [](const QString&) { return true; };
    cvm::PortManager pm(engine, commands, ui, clock, texts, env);
    port.add({probe, true, false, (data[0] & 1) != 0});
    port.add({test, false, false, false});

    std::optional<QString> pt;
    const int r = pm.ResetComPort(pt);
    const QString now = pm.nowPort();
    if (now != cvm::PortManager::kNoPort && now != QStringLiteral("COM1"))
        std::abort();
    if (r == 1 && now != QStringLiteral("COM1"))
        std::abort(); // connected, but to no port
    if (engine.rcvLen() > cvm::kMaxResponseBytes)
        std::abort();
    return 0;
}
