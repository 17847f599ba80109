#pragma once
// Reading a configuration file off-line into a model the way a load does (scans, temporary units,
// reading pass), and writing a model back, for the format tests.

#include "config_file/csv_cells.h"
#include "config_file/csv_document.h"
#include "config_file/csv_reader.h"
#include "config_file/csv_writer.h"
#include "model/system_model.h"

#include <QFile>
#include <QString>

namespace cvm::test {

inline QString fixturePath(const QString& name)
{
    return QStringLiteral(CVM_SOURCE_DIR "/tests/config_file/fixtures/") + name;
}

inline QByteArray readFixture(const QString& name)
{
    QFile f(fixturePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

struct ReadOutcome {
    int version = 255;
    bool mrx = false;
    uint16_t present = 0;
    UnitScan scan;
    CsvReadResult pass;
};

// Off-line read of every present section (or `selection`) into model.vxbs_tmp.
inline ReadOutcome readOffLine(SystemModel& model, const QByteArray& bytes, uint16_t selection = 0xFFFF)
{
    ReadOutcome o;
    const CsvDocument doc = CsvDocument::fromBytes(bytes);
    o.version = CheckVerOfFileAndMRX(doc, o.mrx);
    o.present = CheckKeyWord(doc);
    const uint16_t sel = selection == 0xFFFF ? o.present : selection;
    o.scan = DetectUnitsInFile(doc, sel);
    if (o.scan.error != 0)
        return o;
    prepareTmpUnits(model, o.scan.units);
    model.ClearAvailableLrn();
    model.ClearAvailableGpiNo();
    CsvReadOptions opt;
    opt.selection = sel;
    opt.offLine = true;
    opt.version = o.version;
    CsvReader reader(model, opt);
    o.pass = reader.readPass(doc);
    return o;
}

inline QByteArray writeModel(const SystemModel& model, const VxbList& units, int version)
{
    CsvWriteInput in;
    in.units = &units;
    in.version = version;
    in.clockMaster = model.sysParams_tmp.ClkMstrUnit;
    in.clockSource = model.sysParams_tmp.ClkSrc;
    in.fs = model.sysParams_tmp.Fs;
    in.audioSeparator = CsvWriter::hasAudioBox(units);
    in.names = &model.rtlst;
    return CsvWriter(in).write();
}

// The bytes from the second line on: the first line carries the time of saving.
inline QByteArray withoutStamp(const QByteArray& bytes)
{
    const qsizetype nl = bytes.indexOf('\n');
    return nl < 0 ? QByteArray() : bytes.mid(nl + 1);
}

} // namespace cvm::test
