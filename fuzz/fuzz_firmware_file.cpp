// Arbitrary bytes as a program file of either kind, and as the unit's answer to "monunits".

#include "firmware/firmware_file.h"
#include "firmware/firmware_texts.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

using namespace cvm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (ProgramFileKind kind : {ProgramFileKind::SRecord, ProgramFileKind::IntelHex}) {
        const ProgramFileCheck c = checkProgramFile(bytes, kind);
        // A file that passes holds data and ends with its end record.
        if (c.ok && (c.records < 2 || c.dataBytes <= 0 || c.line != 0))
            __builtin_trap();
    }
    const std::optional<QString> list = FirmwareTexts::unitListFromMonunits(QString::fromLatin1(bytes));
    if (list && (list->isEmpty() || list->size() % 2 != 0 || list->size() > 32))
        __builtin_trap();
    return 0;
}
