#pragma once
// The reading pass over a configuration file: the data rows of every selected section go to that
// section's reader, which writes the temporary model (vxbs_tmp, sysParams_tmp; NRN names go straight to
// the routing list). Every reader checks each cell before it indexes anything with it and returns 0 or
// the row error code of the format; the first error ends the pass with its line number.

#include "config_file/csv_document.h"
#include "link/name_codec.h"
#include "model/system_model.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace cvm {

// Row error codes (the message is entry code + 1 of LCF_ErrMsg).
namespace RowError {
inline constexpr int None = 0;
inline constexpr int UnitNumber = 1; // a unit number outside 1..16
inline constexpr int ModuleKind = 3;
inline constexpr int BoxKind = 4;
inline constexpr int Number = 5; // routing or GPI number
inline constexpr int Group = 6;
inline constexpr int ClockSource = 7;
inline constexpr int Rate = 8;
inline constexpr int SubChannel = 9;
inline constexpr int Slot = 10;
inline constexpr int Channel = 11; // also an unreadable number
inline constexpr int BoxId = 12;
inline constexpr int Value = 13; // a duplicate unit or box, a gain that does not fit its code
inline constexpr int ModuleName = 14;
inline constexpr int BoxName = 15;
inline constexpr int ShortRow = 19;
inline constexpr int RateDiffers = 20;
} // namespace RowError

// What the pass asks of the load around it.
class CsvReadHooks {
public:
    virtual ~CsvReadHooks() = default;
    // The CFG rows have been read and a section has just closed: compare, ask. 0 goes on; any other value
    // ends the pass with that code.
    virtual int cfgRead() { return 0; }
    // A CLK row is about to be read: false drops CLK from the selection and skips it.
    virtual bool clkAllowed() { return true; }
    // After the CLK row was read: 0 or a code that ends the pass (with line 0).
    virtual int clkRead() { return 0; }
    // A source, destination, member or row names a box the unit does not have.
    virtual void missingBox(int /*line*/, int /*unitId*/, int /*boxId*/) {}
    // A name on this line was longer than a unit holds and was cut.
    virtual void nameCut(int /*line*/) {}
};

struct CsvReadOptions {
    uint16_t selection = 0;
    bool offLine = true;
    // The file's version: 4 reads the version 4 layout, anything else the version 3 layout.
    int version = 4;
    // CONTROL mode: the unit with this ID is connected (its COMM. box lists are not read).
    std::function<bool(uint8_t)> connected;
    // Boxes created from COMM. rows off-line are counted here.
    int* boxTotal = nullptr;
    // The unit-name code page: names are cut to what a unit holds in it.
    NameCodec names;
};

struct CsvReadResult {
    int code = 0;           // 0, a row error, or a hook's code
    int line = 0;           // 1-based line of the row error
    uint16_t readMask = 0;  // sections that delivered at least one row
    uint16_t selection = 0; // the selection at the end (CLK may have been dropped)
    bool cfgCompared = false;
};

// vxbs_tmp becomes one empty unit (type "", no slots) per unit ID of `units`, in ascending ID order.
void prepareTmpUnits(SystemModel& model, uint16_t units);

class CsvReader {
public:
    CsvReader(SystemModel& model, CsvReadOptions options, CsvReadHooks* hooks = nullptr);

    CsvReadResult readPass(const CsvDocument& doc);

    // The section readers, one row each (cells from cell 0).
    int CopyCFGdata2VxbsTmp(const QStringList& split, int& uid);
    int CopyCLKdata2SysTmp(const QStringList& split);
    int CopyARTdata2VxbsTmp(const QStringList& split, bool cfg_read);
    int CopyGRPdata2VxbsTmp(const QStringList& split, bool cfg_read);
    int CopyGPNdata2VxbsTmp(const QStringList& split, bool cfg_read);
    int CopyMICdata2VxbsTmp(const QStringList& split);
    int CopyAINdata2VxbsTmp(const QStringList& split);
    int CopyIC4data2VxbsTmp(const QStringList& split, int& uid, int& s);
    int CopyIC2data2VxbsTmp(const QStringList& split, int& uid, int& s);
    int CopyCBXdata2VxbsTmp(const QStringList& split, int& uid, int& bid);
    // Never an error: a faulty row is skipped.
    int CopyABXdata2VxbsTmp(const QStringList& split, bool cfg_read);
    int CopyMADdata2VxbsTmp(const QStringList& split);
    int CopyGPDdata2VxbsTmp(const QStringList& split);
    void CopyNRNdata2RtLstDirectly(const QStringList& split);

private:
    struct ModuleRef {
        int code = 0; // an error, or 0
        VxbUnit* unit = nullptr;
        Module* mod = nullptr; // null for an empty slot (skipped)
        int slot = -1;
    };
    // The unit of a unit-number cell: error 1 outside 1..16, 11 unreadable.
    int unitCell(const QString& cell, VxbUnit*& unit) const;
    // Unit and slot cells as MIC, AIN, MAD and GPD rows hold them.
    ModuleRef moduleRow(const QStringList& split, uint8_t wantedType, uint8_t otherType = 255);
    VxbUnit* tmpUnit(int id) const;
    static int rowTextError(const QString& line);
    // The name as a unit holds it; a cut is reported with the line.
    QString unitName(const QString& name);
    void noteMissingBox(int unitId, int boxId, bool cfg_read);
    // One ART or GPN endpoint; `stored` false when it was skipped.
    int artSource(const QStringList& split, int n);
    int artDestination(const QStringList& split, int i, int n);
    int gpnEndpoint(const QStringList& split, int i, int n, bool source);

    SystemModel& model_;
    CsvReadOptions opt_;
    CsvReadHooks* hooks_;
    CsvReadHooks noHooks_;
    bool v4_;
    bool cfgRead_ = false; // CFG is among the selected sections
    int line_ = 0;
    uint16_t cfgUnitsSeen_ = 0;
};

} // namespace cvm
