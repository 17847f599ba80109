// Arbitrary bytes as a configuration file, read off-line with every section selected: the scans and the
// reading pass must neither crash nor read out of bounds, a row error must name a line of the input, and
// whatever was read must be writable again.

#include "config_file/csv_cells.h"
#include "config_file/csv_document.h"
#include "config_file/csv_reader.h"
#include "config_file/csv_writer.h"
#include "model/system_model.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const cvm::CsvDocument doc = cvm::CsvDocument::fromBytes(bytes);
    bool mrx = false;
    const int version = cvm::CheckVerOfFileAndMRX(doc, mrx);
    const uint16_t present = cvm::CheckKeyWord(doc);
    const cvm::UnitScan scan = cvm::DetectUnitsInFile(doc, cvm::Section::All);
    const int lines = static_cast<int>(doc.lines().size());
    if (scan.error != 0) {
        if (scan.line < 1 || scan.line > lines)
            std::abort();
        return 0;
    }
    cvm::SystemModel model;
    cvm::prepareTmpUnits(model, scan.units);
    cvm::CsvReadOptions opt;
    opt.selection = present ? present : cvm::Section::All;
    opt.version = version;
    cvm::CsvReader reader(model, opt);
    const cvm::CsvReadResult res = reader.readPass(doc);
    if (res.code != 0 && (res.line < 1 || res.line > lines))
        std::abort();
    cvm::CsvWriteInput in;
    in.units = &model.vxbs_tmp;
    in.names = &model.rtlst;
    (void)cvm::CsvWriter(in).write();
    return 0;
}
