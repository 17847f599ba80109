// One save + load round trip of a full system: 16 VXB-64 units with every slot filled (MADI modules
// among them), four boxes per unit, every channel named and routing numbers on every input.

#include "config_file/csv_document.h"
#include "config_file/csv_reader.h"
#include "config_file/csv_writer.h"
#include "model/const_data.h"
#include "model/system_model.h"

#include <benchmark/benchmark.h>

namespace {

// Builds a synthetic system and times how long it takes to write it as CSV and read it back. The
// units and the routing names are filled once, before timing starts. Each iteration then writes
// them to bytes, parses those bytes, runs the version, section and unit scans, and reads
// everything into a fresh model. The scan results feed the read, so their order matters. The first
// argument of each run sets the number of units.
cvm::VxbList fullSystem(int units)
{
    using namespace cvm;
    VxbList list;
    int rt = 1;
    for (int id = 0; id < units; ++id) {
        VxbUnit* u = list.Add(QStringLiteral("VXB-64"), static_cast<uint8_t>(id));
        u->SetNos(11);
        u->name = QStringLiteral("Unit %1").arg(id + 1);
        const uint8_t types[] = {ModType::MicIn,   ModType::LineIn,  ModType::LineOut, ModType::Aes3In,
                                 ModType::Aes3Out, ModType::Aes3Bid, ModType::Intcm4W, ModType::Intcm2W,
                                 ModType::Madi,    ModType::Gpi,     ModType::CommIf};
        for (int s = 0; s < 11; ++s) {
            const uint8_t t = types[s];
            // MADI takes 128 channels, the two intercom types 2 and the rest 8. The name and
            // number loops below size themselves from the module's own arrays, not from this
            // figure.
            const uint8_t ch = t == ModType::Madi ? 128 : t == ModType::Intcm4W || t == ModType::Intcm2W ? 2 : 8;
            u->InitUnitConfig(s, t, ch);
            Module* m = u->VxbMod(s);
            for (int c = 0; c < m->name.size(); ++c)
                m->name[c] = QStringLiteral("U%1 %2 ch %3").arg(id + 1).arg(s).arg(c + 1);
            // The counter runs on across modules and units, and the expression keeps numbers
            // within 1 to 256: rt = 1 gives 2, rt = 255 gives 256, rt = 256 wraps to 1. Larger
            // systems therefore repeat numbers.
            if (m->ioType() == IoClass::Input || m->ioType() == IoClass::Both)
                for (size_t c = 0; c < m->rtno.size(); ++c)
                    m->rtno[c] = (rt++ % 256) + 1;
        }
        // Slot 10 is the last entry of types, the CommIf module; reordering that table means
        // changing this index and the 10 passed to Add below.
        Module* comm = u->VxbMod(10);
        comm->ptm_emp_pow_bxt = BoxType::Commentary;
        comm->pad_src_trm_nob = 4;
        for (uint8_t b = 0; b < 4; ++b) {
            comm->gain_bxi[b] = b;
            CcsBox* box = u->Add(BoxType::Commentary, b, 10, b);
            box->chnum = 0x44;
            for (auto& n : box->name)
                n = QStringLiteral("Box name");
        }
    }
    return list;
}

void BM_SaveLoadRoundTrip(benchmark::State& state)
{
    const cvm::VxbList units = fullSystem(static_cast<int>(state.range(0)));
    cvm::RtList names(cvm::kMaxRtNo);
    for (int n = 1; n <= cvm::kMaxRtNo; ++n)
        names.byNumber(n)->name = QStringLiteral("Number %1").arg(n);
    qint64 bytes = 0;
    for (auto _ : state) {
        cvm::CsvWriteInput in;
        in.units = &units;
        in.names = &names;
        const QByteArray file = cvm::CsvWriter(in).write();
        bytes = file.size();
        const cvm::CsvDocument doc = cvm::CsvDocument::fromBytes(file);
        bool mrx = false;
        const int version = cvm::CheckVerOfFileAndMRX(doc, mrx);
        const uint16_t present = cvm::CheckKeyWord(doc);
        const cvm::UnitScan scan = cvm::DetectUnitsInFile(doc, present);
        cvm::SystemModel model;
        // The temporary units must exist before readPass, which fills them from the scan's list.
        cvm::prepareTmpUnits(model, scan.units);
        cvm::CsvReadOptions opt;
        opt.selection = present;
        opt.version = version;
        const cvm::CsvReadResult r = cvm::CsvReader(model, opt).readPass(doc);
        if (r.code != 0)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(model.vxbs_tmp.units.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    // The file size counts once per iteration, though each iteration both writes and reads it.
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SaveLoadRoundTrip)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
