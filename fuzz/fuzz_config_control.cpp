// Arbitrary bytes as a configuration file loaded in CONTROL mode against a connected system (two units
// with mic, line, AES3, intercom, MADI, GPI modules and boxes, read from a file of our own at start): the
// comparison with the connected units and the apply run through to the engines' operations, every
// question answered "yes". The engines are a stand-in that checks what it is handed: every unit, slot,
// channel, name and box index names something the connected system has, and a load that was refused sent
// nothing, nor did a comparison alone.

#include "base/clock.h"
#include "base/message_tables.h"
#include "config_file/backups.h"
#include "config_file/config_apply.h"
#include "config_file/config_files.h"
#include "config_file/csv_cells.h"
#include "config_file/csv_document.h"
#include "config_file/csv_reader.h"
#include "config_file/recent_files.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "tests/support/quiet_ui_port.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

using namespace cvm;

namespace {

// The connected system.
const char kConnected[] = "VER,4\r\nCFG\r\n"
                          ",1,VXB-16,Stage\r\n"
                          ",,a,MIC IN,4,Vox1,Vox2,Gtr,Bass\r\n"
                          ",,b,LINE OUT,4,Mon1,Mon2,,\r\n"
                          ",,c,INTCM 4W,2,Dir,Dir-o,Cam,Cam-o\r\n"
                          ",,d,COMM.,CMT BOX,0,1\r\n"
                          ",,e,GPI,4,Tally1,Tally2,Cue,\r\n"
                          ",,BX0,CMT BOX,2|1f,Ann,Ann2,Talk1,Talk2\r\n"
                          ",,BX1,CMT BOX,4|4,Com,,,,,\r\n"
                          ",2,VXB-64,FOH\r\n"
                          ",,a,INTCM 2Wd,2,PL1,PL2\r\n"
                          ",,b,AES3 I/O,8,A1,A2,A3,A4,B1,B2,B3,B4\r\n"
                          ",,c,COMM.,AUD BOX,2\r\n"
                          ",,d,AES3 IN,4,D1,D2,D3,D4\r\n"
                          ",,e,MADI,128\r\n"
                          ",,BX2,AUD BOX,4|4,In1,In2,In3,In4,Out1,Out2,Out3,Out4\r\n"
                          "CFG\r\n";

VxbList readConnected()
{
    const CsvDocument doc = CsvDocument::fromBytes(QByteArray(kConnected));
    bool mrx = false;
    const int version = CheckVerOfFileAndMRX(doc, mrx);
    const uint16_t present = CheckKeyWord(doc);
    const UnitScan scan = DetectUnitsInFile(doc, present);
    SystemModel model;
    if (scan.error != 0)
        std::abort();
    prepareTmpUnits(model, scan.units);
    CsvReadOptions opt;
    opt.selection = present;
    opt.offLine = true;
    opt.version = version;
    if (CsvReader(model, opt).readPass(doc).code != 0)
        std::abort();
    return model.vxbs_tmp;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The engines, as far as the apply reaches them: each index must name something connected.
class CheckingTargets final : public ConfigApplyTargets {
public:
    explicit CheckingTargets(SystemModel& m) : m_(m) {}
    int sent = 0;

    const VxbUnit& unit(int id)
    {
        const VxbUnit* u = id >= 0 && id < 16 ? m_.unitById(uint8_t(id)) : nullptr;
        check(u != nullptr);
        return *u;
    }
    const Module& module(int id, int slot)
    {
        const VxbUnit& u = unit(id);
        check(slot >= 0 && slot < u.nos);
        const Module* mod = u.VxbMod(slot);
        check(mod != nullptr && mod->type != 0);
        return *mod;
    }
    void channel(int id, int slot, int ch)
    {
        const Module& mod = module(id, slot);
        check(ch >= 0 && ch < mod.chnum);
    }
    const CcsBox& box(int id, int idx)
    {
        const CcsBox* b = unit(id).box(idx);
        check(b != nullptr);
        return *b;
    }
    int op()
    {
        ++sent;
        return 1;
    }

    int ExecuteChangeUnitName(int u) override { return unit(u), op(); }
    int ExecSetChNmMod(int u, int s, int i, const QString&) override
    {
        const Module& mod = module(u, s);
        check(i >= 0 && i < mod.name.size() && i < mod.nameT.size());
        return op();
    }
    int ExecSetChNmBox(int u, int b, int c, const QString&) override
    {
        check(c >= 0 && c < box(u, b).BoxChMax());
        return op();
    }
    int ContMicParamMod(int p, int u, int s, int c) override
    {
        check(p == 2 || p == 4 || p == 8);
        channel(u, s, c);
        return op();
    }
    int ApplyMicGainChgMod(int u, int s) override { return module(u, s), op(); }
    int UpdateMicParamMod(int u, int s, int) override { return module(u, s), 1; }
    int ContMicParamBox(int u, int b, int c, int p) override
    {
        check(p == 2 || p == 4 || p == 8);
        check(c >= 0 && c < CcsBox::kGains);
        box(u, b);
        return op();
    }
    int ApplyMicGainChgBox(int u, int b) override { return box(u, b), op(); }
    int ExecuteChgSrcMod(int u, int s, int k) override
    {
        const Module& mod = module(u, s);
        check(k >= 0 && k < std::max<int>(1, mod.chnum / 2));
        return op();
    }
    int UpdateSrcMod(int u, int s) override { return module(u, s), 1; }
    int ExecuteChgMADI_Params(int u, int s, int) override { return module(u, s), op(); }
    int UpdateMADI_Params(int u, int s, int) override { return module(u, s), 1; }
    int ApplyIntcmGainChgMod(int u, int s) override { return module(u, s), op(); }
    int ApplyIntcmGainChgBox(int u, int b) override { return box(u, b), op(); }
    int CmdDelAllRoutings(int) override { return op(); }
    int restoreRoutings(const VxbList&) override { return op(); }
    void CopyTmpRtAndGrpNo2Temp() override {}
    int ExecuteWholeRoutings(bool) override { return op(); }
    void CopyTmpOrZeroGpiNo2Temp(bool) override {}
    int ExecuteGpiRoutings(bool, bool) override { return op(); }
    int SetTmpGpiDirActually(const VxbUnit& t) override { return unit(t.id), op(); }
    int RdAllRtNoAndGrp(RtNoReadAll) override { return 1; }
    bool DtctAndDelGrpNoHasNoRtNo() override { return false; }
    void SetRtNoName2Channel() override {}
    void CopyAllInChNameWithNRN2OutCh() override {}
    int RdAllChannelParameters() override { return 1; }
    int cmdSetMasterClk(uint8_t u, uint8_t, uint8_t) override { return unit(u), op(); }
    void rebuildListsAfterOffLineLoad() override {}
    void RestructRoutingList() override {}

private:
    SystemModel& m_;
};

QString inputPath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("input.csv"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const VxbList connected = readConnected();
    const QString path = inputPath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    SystemModel model;
    model.vxbs = connected;
    model.RebuildIdxOfUid();
    model.sysParams.ClkMstrUnit = 0;
    ConsoleState state;
    state.mode = 2;
    state.sysSts = PollState::Steady;
    test::QuietUiPort ui;
    ui.answer = DialogResult::Yes;
    MessageTables texts;
    ManualClock clock;
    RecentFiles recent;
    Backups backups(QStringLiteral("/nonexistent"));
    backups.autoBackup = false;
    CheckingTargets targets(model);
    ConfigFiles files(model, state, ui, texts, backups, recent, clock, &targets);
    // The operator's choice, taken from the input's length so that the file stays the whole input: every
    // section, the comparison alone (cvmctl compare), the names only, or the sections without the make-up.
    LoadRequest req{Section::All};
    switch (size % 4) {
    case 1:
        req.compareOnly = true;
        break;
    case 2:
        req.namesOnlyButton = true;
        req.selection = Section::NRN;
        break;
    case 3:
        req.selection = Section::All & ~Section::CFG;
        break;
    default:
        break;
    }
    const int r = files.LoadCsvFile(path, false, req);
    if (req.compareOnly)
        check(targets.sent == 0); // a comparison sends nothing
    (void)files.differences().any();
    // A file refused for a row error (line x 256 + code) sends nothing.
    if (r >= 256)
        check(targets.sent == 0);
    return 0;
}
