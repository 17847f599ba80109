#pragma once
// Writes a whole system configuration in the sectioned CSV format, version 4 or 3: UTF-8 with a
// byte-order mark, CR LF line ends, sections in their fixed order, each opened and closed by its keyword.
// Pure: the caller hands in the copy of the model to write and gets the bytes back.

#include "model/routing_lists.h"
#include "model/vxb_list.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace cvm {

struct CsvWriteInput {
    const VxbList* units = nullptr;
    int version = 4;           // 4 or 3
    uint8_t clockMaster = 255; // unit ID, 255 = no master selected
    uint8_t clockSource = 0;
    uint8_t fs = 0;
    bool mrx = false;
    // "|" instead of "." in box channel-count cells (the system holds an audio box).
    bool audioSeparator = false;
    // Names of routing numbers 1..256 (entry n - 1); may be shorter or null.
    const RtList* names = nullptr;
    QDateTime savedAt;
};

class CsvWriter {
public:
    explicit CsvWriter(const CsvWriteInput& in);
    // The file's bytes.
    QByteArray write();
    // The lines without line ends, for tests and the benchmark.
    const QStringList& lines() const { return lines_; }

    // True when any unit holds an audio box (type 4 or above).
    static bool hasAudioBox(const VxbList& units);

private:
    void writeCfg();
    void writeClk();
    void writeArt();
    void writeGrp();
    void writeGpn();
    void writeMic();
    void writeAin();
    void writeIc4();
    void writeIc2();
    void writeCbx();
    void writeAbx();
    void writeMad();
    void writeGpd();
    void writeNrn();

    void line(const QString& l) { lines_.append(l); }
    void row(const QStringList& cells);
    void keyword(const char* k) { lines_.append(QLatin1String(k)); }
    const VxbUnit* unitById(int id) const;
    const CcsBox* boxOf(int unitId, int slot) const;
    // The slot cell of an address; "" when the slot or box cannot be written.
    QString slotCell(int unitId, int slot) const;
    // Channel cells; "" when the channel has no token in this version.
    QString sourceChCell(int unitId, int slot, int ch) const;
    QString destChCell(int unitId, int slot, int ch) const;
    QString memberChCell(int unitId, int slot, int ch) const;

    CsvWriteInput in_;
    bool v4_;
    QStringList lines_;
};

} // namespace cvm
