// Arbitrary bytes as a resource file: parsing and filling the tables must neither crash nor read out of
// bounds, every table must come out without gaps, and a warning must name a line inside the input.

#include "base/message_loader.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const cvm::ParsedResource parsed = cvm::MessageLoader::parse(bytes, QStringLiteral("fuzz.resources"));

    const qsizetype lines = bytes.count('\n') + 1;
    for (const cvm::ResourceWarning& w : parsed.warnings)
        if (w.line < 1 || w.line > lines)
            std::abort();

    cvm::MessageTables tables;
    cvm::MessageLoader::fill({parsed}, tables);
    for (const cvm::MsgTable t : cvm::kAllMsgTables) {
        const int n = tables.size(t);
        if (n > cvm::MessageLoader::kMaxEntries)
            std::abort();
        for (int i = 0; i < n; ++i)
            if (!parsed.entries.contains(cvm::MessageLoader::resourceKey(t, i)))
                std::abort();
    }
    return 0;
}
