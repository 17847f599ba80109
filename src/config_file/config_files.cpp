/*
 * Saves, backs up and loads the console's configuration as CSV files. Save, save-as and automatic
 * backup share one path: the live units are copied to vxbs_save, units and boxes that only the
 * loaded file had are added, and the result is written out. A load fills the temporary model under
 * a snapshot that is put back on an error or a refusal. What was read is then taken over by the
 * polling cycle when OFF-LINE, or sent to the connected units in CONTROL. Failed loads report line
 * and error packed into one int, which loadErrorText unpacks.
 */
#include "config_file/config_files.h"
#include "base/load_texts.h"
#include "base/log_line.h"
#include "base/status_texts.h"
#include "base/warning_texts.h"

#include "base/clock.h"
#include "base/message_tables.h"
#include "base/safe_file.h"
#include "base/ui_port.h"
#include "config_file/config_apply.h"
#include "config_file/csv_cells.h"
#include "config_file/csv_reader.h"
#include "config_file/csv_writer.h"
#include "model/const_data.h"
#include "model/module_views.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "monitor/console_state.h"

#include <QFileInfo>

namespace cvm {

namespace {
// Every file event is a complete time-stamped line of its own: one left open runs into the next.
} // namespace

// Holds stepRunning for the length of a file operation when it was free. Everything runs on one thread, so a
// held token means this call is nested inside the holder (a modal dialog let it run): waiting would never
// end, and the nested call simply goes on under the outer hold.
struct ConfigFiles::Busy {
    ConsoleState& state;
    // True only in the instance that set the flag, so a nested one leaves the outer hold alone
    // when it ends.
    bool taken = false;
    Busy(ConsoleState& s, bool take) : state(s)
    {
        // With take false the flag is neither tested nor set, and the destructor then does
        // nothing.
        if (take && !state.stepRunning) {
            state.stepRunning = true;
            taken = true;
        }
    }
    ~Busy()
    {
        if (taken)
            state.stepRunning = false;
    }
};

namespace {

// Shortens the path of an automatic backup to its bare file name, so "dir/backup1.csv" becomes
// "backup1.csv"; a path whose file name does not start with "backup" comes back whole.
QString fromBackup(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1String("backup")) ? name : path;
}

// Counts the numbers from 1 to kMaxRtNo that AvailableLrn does not mark as free.
int usedRoutingNumbers(const SystemModel& m)
{
    int used = 0;
    for (int n = 1; n <= kMaxRtNo; ++n)
        if (!SystemModel::isNoFree(m.AvailableLrn, n))
            ++used;
    return used;
}

// Everything a refused or declined load must give back: it may already have cleared names and
// free-number maps and refilled the temporary model, which the next save and backup would otherwise
// take for the last loaded file.
struct LoadSnapshot {
    // Only the name texts are kept, not the routings themselves; a number without a routing is
    // stored as an empty name.
    std::array<QString, kMaxRtNo> names;
    std::array<int32_t, 8> lrn{};
    std::array<int32_t, 4> gpi{};
    VxbList tmp;
    UnitIndex tmpIdx{};
    SystemInfo tmpParams;
    // The reader counts boxes straight into the console state through a pointer, so the total has
    // to be put back together with the temporary model.
    int boxTotal = 0;
    void take(const SystemModel& m, const ConsoleState& st)
    {
        for (int i = 0; i < kMaxRtNo; ++i)
            names[static_cast<size_t>(i)] = m.rtlst.at(i) ? m.rtlst.at(i)->name : QString();
        lrn = m.AvailableLrn;
        gpi = m.AvailableGpiNo;
        tmp = m.vxbs_tmp;
        tmpIdx = m.IdxOfUidtmp;
        tmpParams = m.sysParams_tmp;
        boxTotal = st.boxTotal;
    }
    // `withTmp` false keeps the temporary model: a comparison's caller reads the differences from it.
    void restore(SystemModel& m, ConsoleState& st, bool withTmp = true) const
    {
        // Names go back into the routings that exist now; a routing that is absent is skipped, not
        // created again.
        for (int i = 0; i < kMaxRtNo; ++i)
            if (Routing* r = m.rtlst.at(i))
                r->name = names[static_cast<size_t>(i)];
        m.AvailableLrn = lrn;
        m.AvailableGpiNo = gpi;
        if (!withTmp)
            return;
        m.vxbs_tmp = tmp;
        m.IdxOfUidtmp = tmpIdx;
        m.sysParams_tmp = tmpParams;
        st.boxTotal = boxTotal;
    }
};

} // namespace

ConfigFiles::ConfigFiles(SystemModel& model, ConsoleState& state, UiPort& ui, const MessageTables& texts,
                         Backups& backups, RecentFiles& recent, Clock& clock, ConfigApplyTargets* targets)
    : model_(model), state_(state), ui_(ui), texts_(texts), backups_(backups), recent_(recent), clock_(clock),
      targets_(targets)
{
}

QString ConfigFiles::warning(int index) const
{
    return texts_.text(MsgTable::WarMsgs, index);
}

// The item is optional: when given it follows the text after a colon in square brackets, when
// empty the text stands alone.
void ConfigFiles::logLine(int index, const QString& item, const QString& colour)
{
    ui_.AddStatusComment(texts_.text(MsgTable::CurrStsStrs, index) +
                             (item.isEmpty() ? QString() : QStringLiteral(": ") + InSqar(item)),
                         LogMode::FullLine, colour);
}

// Sets the current file name and the window title. upd_rfn also enters the name in the recent
// files, which a loaded backup must not do.
void ConfigFiles::ChangeFileName(const QString& name, bool upd_rfn)
{
    filename = name;
    if (onTitleChanged)
        onTitleChanged(name.isEmpty() ? appName : appName + QStringLiteral(" - ") + name);
    if (upd_rfn)
        recent_.UpdateRecentFileName(name, true);
    fileChanged();
}

void ConfigFiles::fileChanged()
{
    if (onFileChanged)
        onFileChanged();
}

// Leaves the console without a current file, so the next plain save goes through the file dialog
// and cannot overwrite an earlier file.
void ConfigFiles::ResetFileNameAndChanged()
{
    filename.clear();
    set_changed = false;
    if (onTitleChanged)
        onTitleChanged(appName);
    fileChanged();
}

// With check false the caller has already made sure and nothing is refused. Otherwise a held edit
// token refuses, and so does polling that is not Steady, but the latter only in modes 1 and 2;
// OFF-LINE the polling state does not matter.
bool ConfigFiles::busyRefused(bool check) const
{
    if (!check)
        return false;
    const bool online = state_.mode == 1 || state_.mode == 2;
    return state_.editToken || (online && state_.sysSts != PollState::Steady);
}

// --- saving -------------------------------------------------------------------------------------------

bool ConfigFiles::removedUnitsOrBoxes() const
{
    // Compares by ID against vxbs_save, not vxbs, so the live units must have been copied there
    // first. The first missing unit or box settles the answer.
    for (const VxbUnit& t : model_.vxbs_tmp.units) {
        const VxbUnit* s = nullptr;
        for (const VxbUnit& u : model_.vxbs_save.units)
            if (u.id == t.id)
                s = &u;
        if (!s)
            return true;
        // idxOfBox signals an absent box with an index of kMaxBoxesPerUnit or more.
        for (const CcsBox& b : t.boxes)
            if (s->idxOfBox(b.id) >= kMaxBoxesPerUnit)
                return true;
    }
    return false;
}

// Carries units and boxes of the loaded file that the live system lacks over into vxbs_save. A
// backup keeps them without asking. In a normal save the operator decides: Yes adds them to the
// file, No removes them from vxbs_tmp as well, so the same question does not return at the next
// save.
void ConfigFiles::AddOffLineUnitInfo(bool bakup)
{
    // Without a current file or a real load behind vxbs_tmp its content says nothing about the
    // file to be saved.
    if (filename.isEmpty() || !tmpFromLoad_ || !removedUnitsOrBoxes())
        return;
    bool keep = true;
    if (!bakup)
        keep = ui_.ShowWarningDialog(warning(WarningText::LoadedUnitsGone) + warning(WarningText::AskKeepInFile),
                                     DialogButtons::YesNo, DialogIcon::Warning, true) == DialogResult::Yes;
    // Looked up afresh for each unit, because Insert below may change the list and earlier
    // pointers into it cannot be relied on.
    auto saveUnit = [&](uint8_t id) -> VxbUnit* {
        for (VxbUnit& u : model_.vxbs_save.units)
            if (u.id == id)
                return &u;
        return nullptr;
    };
    // The index moves on only when the unit stays; after an erase the next unit has slid into the
    // same position. The box loop below works the same way.
    for (size_t ti = 0; ti < model_.vxbs_tmp.units.size();) {
        VxbUnit& t = model_.vxbs_tmp.units[ti];
        VxbUnit* s = saveUnit(t.id);
        if (!s) {
            if (!keep) {
                // The reference t is no longer valid after this erase, hence the immediate
                // continue.
                model_.vxbs_tmp.units.erase(model_.vxbs_tmp.units.begin() + static_cast<long>(ti));
                continue;
            }
            if (VxbUnit* n = model_.vxbs_save.Insert(t.type, t.id)) {
                SystemModel::CopyUnitConfig(t, *n);
                SystemModel::CopyVxbUnit(t, *n);
                // The new unit's own box list may differ in length from the file's, so only
                // positions present in both are filled.
                for (size_t b = 0; b < std::min(t.boxes.size(), n->boxes.size()); ++b) {
                    n->boxes[b].type = t.boxes[b].type;
                    SystemModel::CopyCcsBox(t.boxes[b], n->boxes[b], true);
                }
            }
            ++ti;
            continue;
        }
        for (size_t bi = 0; bi < t.boxes.size();) {
            const CcsBox& tb = t.boxes[bi];
            if (s->idxOfBox(tb.id) < kMaxBoxesPerUnit) {
                ++bi;
                continue;
            }
            if (!keep) {
                t.boxes.erase(t.boxes.begin() + static_cast<long>(bi));
                continue;
            }
            // The box goes on an interface of its kind with room, else on an empty interface.
            const int maxBoxes = tb.type == BoxType::Commentary ? 4 : 2;
            Module* comm = nullptr;
            int pos = -1;
            for (int sl = 0; sl < s->nos && !comm; ++sl) {
                Module* m = s->VxbMod(sl);
                if (!m || m->type != ModType::CommIf || CommIfView(*m).boxType() != tb.type ||
                    CommIfView(*m).boxCount() >= maxBoxes)
                    continue;
                // Commentary boxes may sit at every position and the limit is four. Other kinds
                // look at even positions only, 0, 2 and so on, and the limit is two.
                for (int p = 0; p < Module::kBoxPositions; p += tb.type == BoxType::Commentary ? 1 : 2) {
                    // The list can be shorter than kBoxPositions, so its size is tested before the
                    // entry is read; kUnset marks a free position.
                    if (p < static_cast<int>(m->gain_bxi.size()) && m->gain_bxi[static_cast<size_t>(p)] == kUnset) {
                        comm = m;
                        pos = p;
                        break;
                    }
                }
            }
            // Runs only when the first search found nothing. An interface without boxes has no
            // kind to respect, so it takes the kind of this box and the box goes to position 0.
            for (int sl = 0; sl < s->nos && !comm; ++sl) {
                Module* m = s->VxbMod(sl);
                if (m && m->type == ModType::CommIf && !CommIfView(*m).hasBoxes()) {
                    comm = m;
                    pos = 0;
                    CommIfView(*m).setBoxType(tb.type);
                }
            }
            // When neither search found an interface the box is not added to vxbs_save and stays
            // in vxbs_tmp.
            if (comm) {
                // The interface's two ID lists, its box count and the unit's box list describe the
                // same box and have to be changed together.
                comm->gain_bxi[static_cast<size_t>(pos)] = comm->gain_bxiT[static_cast<size_t>(pos)] = tb.id;
                const CommIfView view(*comm);
                view.setBoxCount(static_cast<uint8_t>(view.boxCount() + 1));
                // The searches keep only the module pointer, so the slot number that Add needs is
                // found again by comparing pointers.
                int slot = 0;
                for (int sl = 0; sl < s->nos; ++sl)
                    if (s->VxbMod(sl) == comm)
                        slot = sl;
                if (CcsBox* nb = s->Add(tb.type, tb.id, static_cast<uint8_t>(slot), static_cast<uint8_t>(pos)))
                    SystemModel::CopyCcsBox(tb, *nb, false);
            }
            ++bi;
        }
        ++ti;
    }
    // Removed units shift the positions of those behind them, which would leave the ID index
    // pointing at the wrong entries.
    SystemModel::buildIdxOfUid(model_.vxbs_tmp, model_.IdxOfUidtmp);
}

// Rebuilds vxbs_save from the live units on each call, so additions made for an earlier save do
// not pile up. The copy has to come before AddOffLineUnitInfo, which compares against it.
QByteArray ConfigFiles::buildCsv(bool bakup, int version)
{
    SystemModel::CopyVxbList(model_.vxbs, model_.vxbs_save, true);
    AddOffLineUnitInfo(bakup);
    CsvWriteInput in;
    in.units = &model_.vxbs_save;
    in.version = version;
    // The clock master comes from the callback when one is set, which may differ from the value
    // stored in the system settings.
    in.clockMaster = clockMasterSelection ? clockMasterSelection() : model_.sysParams.ClkMstrUnit;
    in.clockSource = model_.sysParams.ClkSrc;
    in.fs = model_.sysParams.Fs;
    in.mrx = model_.isMrx72System();
    in.audioSeparator = CsvWriter::hasAudioBox(model_.vxbs);
    in.names = &model_.rtlst;
    in.savedAt = now ? now() : QDateTime::currentDateTime();
    return CsvWriter(in).write();
}

bool ConfigFiles::SaveCsvFile(const QString& path, bool bakup)
{
    // The condition covers both tests: a backup is version 4 whatever the file type, and a normal
    // save is version 3 only for file_type 1.
    const int version = bakup || file_type != 1 ? 4 : 3;
    // OFF-LINE with a non-zero Fs, more than 128 used routing numbers stop the save before
    // anything is built or written. With 130 in use the warning shows 2, the number to be freed.
    if (state_.offLine() && model_.sysParams.Fs != 0) {
        const int used = usedRoutingNumbers(model_);
        if (used > 128) {
            ui_.ShowWarningDialog(warning(WarningText::TooManyNumbersAt96k) + QStringLiteral(": ") +
                                      QString::number(used - 128),
                                  DialogButtons::Ok, DialogIcon::Warning, true);
            return false;
        }
    }
    const QByteArray bytes = buildCsv(bakup, version);
    const FileWriteResult w = writeFileSafely(path, bytes);
    if (!w.ok)
        ui_.ShowWarningDialog(w.error + QStringLiteral("\r") + warning(w.permission ? 33 : 32), DialogButtons::Ok,
                              DialogIcon::Warning, true);
    return w.ok;
}

// Returns 1 when saved, 0 when refused as busy and kSaveFailed when writing failed; without a file
// name the result is that of the save-as dialog, where 2 means cancelled. Callers therefore test
// for 1, not for non-zero.
int ConfigFiles::SaveFileClick(bool chkBusy2, bool cntBusy)
{
    if (busyRefused(chkBusy2))
        return 0;
    // The busy test has just been passed, so the dialog path is told not to repeat it.
    if (filename.isEmpty())
        return SaveAsFileClick(false, cntBusy);
    bool ok = false;
    {
        // The inner block ends the hold before the recent files and the callbacks are touched.
        Busy busy(state_, cntBusy);
        ok = SaveCsvFile(filename, false);
        if (ok) {
            logLine(48, filename);
            set_changed = false;
            // Changed names count as unsaved work in OpenCsvFile next to set_changed, so the two
            // are settled together once the file is written.
            model_.CopyRtNoName2Bup();
        }
    }
    if (!ok)
        return kSaveFailed;
    recent_.UpdateRecentFileName(filename, true);
    fileChanged();
    return 1;
}

int ConfigFiles::saveAs(const QString& path, int version)
{
    const int oldType = file_type;
    // SaveCsvFile takes the version from file_type, so it is set before writing: version 3 gives
    // 1, anything else 2. A failed write puts the old type back, and the current file name changes
    // only after success.
    file_type = version == 3 ? 1 : 2;
    bool ok = false;
    {
        Busy busy(state_, true);
        ok = SaveCsvFile(path, false);
        if (ok) {
            logLine(48, path);
            set_changed = false;
            model_.CopyRtNoName2Bup();
        }
    }
    if (!ok) {
        file_type = oldType;
        return kSaveFailed;
    }
    ChangeFileName(path, true);
    return 1;
}

int ConfigFiles::SaveAsFileClick(bool chkBusy, bool cntBusy)
{
    (void)cntBusy;
    if (busyRefused(chkBusy))
        return 0;
    // The dialog's file kind, preset from the current type and changed through the pointer: 1
    // stands for version 3, 0 for version 4.
    int kind = file_type == 1 ? 1 : 0;
    const QString path = ui_.askFileName(true, texts_.text(MsgTable::VxbStdText, 6), filename, &kind);
    if (path.isEmpty())
        return 2;
    return saveAs(path, kind == 1 ? 3 : 4);
}

// Returns true when the mode change must not go on: the operator cancelled, or chose to save and
// the save did not succeed.
bool ConfigFiles::ChkSaveFileBeforeModeChange()
{
    if (!set_changed)
        return false;
    const QString q = warning(WarningText::ModeChangeUnsaved) +
                      (filename.isEmpty() ? warning(WarningText::AskSaveToNewFile)
                                          : warning(WarningText::AskSaveToFile) + QStringLiteral("\r'") + filename +
                                                QLatin1Char('\''));
    const DialogResult r = ui_.ShowWarningDialog(q, DialogButtons::YesNoCancel, DialogIcon::Warning, true);
    if (r == DialogResult::Cancel || r == DialogResult::None)
        return true;
    if (r == DialogResult::Yes && SaveFileClick(true, false) != 1)
        return true;
    // Reached after a successful save and also after No, where the changes count as given up and
    // are not asked about again.
    set_changed = false;
    fileChanged();
    return false;
}

// --- automatic backup ---------------------------------------------------------------------------------

ConfigFiles::AutoBackup ConfigFiles::SaveFileAuto(bool chk_busy, bool open_bkfile)
{
    // The status keeps its initial value when automatic backup is switched off, apart from
    // Skipped, which stands for a missing plan or a failed write.
    AutoBackup out;
    if (!backups_.autoBackup)
        return out;
    // An OFF-LINE console without units would only write an empty backup.
    if (state_.offLine() && model_.vxbs.uNum() == 0) {
        out.status = AutoBackup::NothingToBackUp;
        return out;
    }
    Busy busy(state_, chk_busy);
    const Backups::Plan plan = backups_.GetAutoSavedCsvFN(now ? now() : QDateTime::currentDateTime());
    if (!plan.ok) {
        out.status = AutoBackup::Skipped;
        return out;
    }
    if (!SaveCsvFile(plan.path, true)) {
        out.status = AutoBackup::Skipped;
        return out;
    }
    out.status = AutoBackup::Written;
    out.path = plan.path;
    backups_.UpdateRecentAutoSavedFN(plan.path);
    // When a backup is being opened, the old ones due for removal are handed to the caller
    // instead, since the file being opened may be among them.
    if (open_bkfile)
        out.deferredDelete = plan.toDelete;
    else
        Backups::removeFiles(plan.toDelete);
    return out;
}

// --- loading ------------------------------------------------------------------------------------------

namespace {

// Passes the reader's virtual calls on to lambdas that can see LoadCsvFile's local state. The
// first four functions are called without a test and must be set before the read starts; onNameCut
// may stay empty.
class LoadHooks : public CsvReadHooks {
public:
    std::function<int()> onCfg;
    std::function<bool()> onClkAllowed;
    std::function<int()> onClkRead;
    std::function<void(int, int, int)> onMissingBox;
    int cfgRead() override { return onCfg(); }
    bool clkAllowed() override { return onClkAllowed(); }
    int clkRead() override { return onClkRead(); }
    void missingBox(int line, int unitId, int boxId) override { onMissingBox(line, unitId, boxId); }
    void nameCut(int line) override
    {
        if (onNameCut)
            onNameCut(line);
    }
    std::function<void(int)> onNameCut;
};

// Passed back through the reader's result code to tell the operator's No from an error in a row,
// so it must not coincide with a row error.
constexpr int kDeclined = 100;

} // namespace

// Checks everything that can refuse the file before changing the model: opening, version, sections
// and the scan of its units. Then it makes the backup, takes the snapshot, clears what the chosen
// sections will refill and reads the rows. An error is returned as line * 256 plus the entry of
// the error text.
int ConfigFiles::LoadCsvFile(const QString& path, bool bk, const LoadRequest& req)
{
    const bool offLine = state_.offLine();
    // A comparison on an on-line console follows the CONTROL path, even in a mode that would not
    // allow applying.
    const bool control = state_.control() || (req.compareOnly && !offLine);
    CsvDocument::OpenError openError = CsvDocument::OpenError::None;
    QString sysText;
    // A file without a byte-order mark (a spreadsheet's) is in the code page of the unit names.
    const NameCodec codec = nameCodec ? nameCodec() : NameCodec();
    const CsvDocument doc = CsvDocument::fromFile(path, openError, sysText, codec.codePage());
    if (openError == CsvDocument::OpenError::NotFound) {
        const DialogResult r =
            ui_.ShowWarningDialog(sysText + QStringLiteral("\r") + warning(WarningText::AskRemoveRecent),
                                  DialogButtons::YesNo, DialogIcon::Information, true);
        if (r == DialogResult::Yes) {
            // A missing backup is dealt with by rebuilding the backup list, any other missing file
            // by dropping its path from the recent ones.
            if (bk)
                backups_.SetAutoBackupedFiles();
            else
                recent_.UpdateRecentFileName(path, false);
        }
        return LoadResult::Nothing;
    }
    if (openError != CsvDocument::OpenError::None) {
        ui_.ShowWarningDialog(sysText, DialogButtons::Ok, DialogIcon::Warning, true);
        return LoadResult::Nothing;
    }
    bool mrx = false;
    const int version = CheckVerOfFileAndMRX(doc, mrx);
    // 255 means that no version was found. OFF-LINE every version up to 4 is accepted, otherwise
    // only 3 and 4: a version 2 file opens OFF-LINE but is refused on-line.
    if (offLine ? (version == 255 || version > 4) : (version != 3 && version != 4)) {
        // Not silently: the operator must learn that this file is not one the console reads.
        const QString why = warning(WarningText::FileNotRead) + QStringLiteral(" ") +
                            texts_.text(MsgTable::LCF_ErrMsg, LoadErrorText::FileHasError) +
                            (version == 255 ? QString() : QStringLiteral(" (VER %1)").arg(version));
        ui_.AddStatusComment(why + QStringLiteral(": ") + InSqar(path), LogMode::FullLine, LogColour::Yellow);
        ui_.ShowWarningDialog(why, DialogButtons::Ok, DialogIcon::Warning, true);
        return LoadResult::Nothing;
    }
    const int oldFileType = file_type;
    const ProtocolVariant oldFv = state_.fV;
    if (offLine && version >= 3)
        state_.fV = ProtocolVariant::Firmware3;
    // Versions below 4 all become type 1, so an old file loaded OFF-LINE is written as version 3
    // by the next plain save.
    file_type = version == 4 ? 2 : 1;
    // A load that ends before anything was taken leaves the file version and firmware variant as they were.
    struct VersionBack {
        ConfigFiles& f;
        ConsoleState& st;
        int type;
        ProtocolVariant fv;
        bool keep = false;
        ~VersionBack()
        {
            if (!keep) {
                f.file_type = type;
                st.fV = fv;
            }
        }
    } versionBack{*this, state_, oldFileType, oldFv};

    const uint16_t present = CheckKeyWord(doc);
    if ((present & Section::All) == 0)
        return LoadResult::NoSection;

    uint16_t sel = 0;
    bool namesOnlyButton = req.namesOnlyButton;
    // A request that names its sections skips the dialog; sections the file does not contain are
    // masked out.
    if (req.selection != 0 || req.namesOnlyButton) {
        sel = namesOnlyButton ? Section::NRN : static_cast<uint16_t>(req.selection & present);
    } else {
        // Without a remembered choice all present sections are preselected except the names.
        uint16_t checked = keywd_saved ? static_cast<uint16_t>(KeyWordSavedBM & present)
                                       : static_cast<uint16_t>(present & ~Section::NRN);
        bool keep = keywd_saved;
        const DialogResult r = ui_.selectKeywords(present, checked, keep, !keywd_saved);
        if (r == DialogResult::Cancel || r == DialogResult::None)
            return LoadResult::Nothing;
        if (r == DialogResult::Yes) {
            sel = Section::NRN;
            namesOnlyButton = true;
        } else {
            sel = static_cast<uint16_t>(checked & present);
            if (keep) {
                KeyWordSavedBM = sel;
                keywd_saved = true;
            } else {
                // Without keep, a remembered choice is dropped only when it equals the one just
                // made. With CFG and GRP remembered, a single load of CFG alone leaves the memory
                // in force.
                keywd_saved = KeyWordSavedBM != 0 && KeyWordSavedBM != sel;
            }
        }
    }
    // Also true when the operator ticked only the names. The button is tracked apart because it
    // additionally copies input channel names to the outputs.
    const bool namesOnly = sel == Section::NRN;

    logLine(30, QString());
    ui_.SetWaitCursor(true);
    // Resets the cursor on each of the many returns below.
    struct CursorBack {
        UiPort& ui;
        ~CursorBack() { ui.SetWaitCursor(false); }
    } cursorBack{ui_};

    const UnitScan scan = DetectUnitsInFile(doc, sel);
    if (scan.error != 0)
        return scan.line * 256 + scan.error + 1;
    if (offLine && !namesOnly && scan.cfgUnits == 0)
        return LoadResult::NoCfgUnit;

    // Has to run before the temporary units are replaced, because the backup still adds units and
    // boxes from the previously loaded file. It takes no hold of its own; OpenCsvFile already has
    // one.
    const AutoBackup backup = req.compareOnly ? AutoBackup() : SaveFileAuto(false, bk);

    LoadSnapshot snapshot;
    snapshot.take(model_, state_);
    diff_ = UnitDifferences();
    // Names loaded alone OFF-LINE do not touch the temporary units, so an earlier load remains in
    // place.
    if ((offLine && !namesOnly) || control) {
        prepareTmpUnits(model_, scan.units);
        if (offLine)
            state_.boxTotal = 0;
    }
    // With CFG chosen the comparison waits for the onCfg hook, when the file's units are known;
    // without it the comparison can be made at once.
    if (sel & Section::CFG)
        model_.DelNameOfRtNoAll();
    else if (control)
        diff_ = CompareAndCheckVxbsTmpNoCfg(model_);
    // The free-number maps are emptied only OFF-LINE, where the file supplies the numbers in use;
    // on-line they still describe the connected system.
    if (offLine && (sel & (Section::ART | Section::GRP)))
        model_.ClearAvailableLrn();
    if (offLine && (sel & Section::GPN))
        model_.ClearAvailableGpiNo();
    if (sel & Section::NRN)
        model_.ClearAllRtNoName();

    bool warnNoMaster = false;
    LoadHooks hooks;
    // Called once the CFG rows are in; zero lets the read go on. OFF-LINE the empty slots get
    // their modules before the box lists place the boxes. On-line the differences are put to the
    // operator, except in a pure comparison.
    hooks.onCfg = [&]() {
        if (offLine) {
            CompareAndCheckVxbsTmp(model_, true);
            CopyBcchCommIf2Box(model_);
            return 0;
        }
        diff_ = CompareAndCheckVxbsTmp(model_, false);
        if (req.compareOnly)
            return 0;
        // The callback replaces the dialog and is asked even when nothing differs.
        if (confirmDifferences)
            return confirmDifferences(diff_) ? 0 : kDeclined;
        if (!diff_.any())
            return 0;
        return ui_.ShowWarningDialog(differenceQuestion(diff_, texts_), DialogButtons::YesNo, DialogIcon::Warning,
                                     true) == DialogResult::Yes
                   ? 0
                   : kDeclined;
    };
    hooks.onClkAllowed = [&]() {
        // Only the system's own clock master decides; what an earlier load left in the temporary
        // settings says nothing about this file.
        if (control && model_.sysParams.ClkMstrUnit == kUnset) {
            // Only noted here; the warning appears after the read, so no dialog interrupts the
            // rows.
            warnNoMaster = true;
            return false;
        }
        return true;
    };
    // In CONTROL a file with another sampling rate than the system's ends the load as a row error,
    // and the snapshot is put back.
    hooks.onClkRead = [&]() {
        return control && model_.sysParams_tmp.Fs != model_.sysParams.Fs ? RowError::RateDiffers : 0;
    };
    // Unit IDs count from 0 internally and from 1 for the operator, so ID 0 is reported as unit 1.
    hooks.onMissingBox = [&](int, int unitId, int boxId) {
        ui_.AddStatusComment(texts_.text(MsgTable::CurrStsStrs, StatusText::BoxInFileMissing) + QStringLiteral(": ") +
                                 InSqar(QStringLiteral("Unit Id: ") + QString::number(unitId + 1)) +
                                 InSqar(QStringLiteral("Box: ") + BoxIdStr(boxId)),
                             LogMode::FullLine, LogColour::Yellow);
    };
    hooks.onNameCut = [&](int line) {
        ui_.AddStatusComment(
            texts_.text(MsgTable::CurrStsStrs, StatusText::NameShortened) + QStringLiteral(": ") +
                InSqar(texts_.text(MsgTable::VxbStdText, 2) + QLatin1Char(' ') + QString::number(line)),
            LogMode::FullLine, LogColour::Yellow);
    };
    CsvReadOptions opt;
    opt.names = codec;
    opt.selection = sel;
    opt.offLine = offLine;
    opt.version = version;
    opt.connected = [this](uint8_t id) { return model_.unitById(id) != nullptr; };
    opt.boxTotal = &state_.boxTotal;
    CsvReader reader(model_, opt, &hooks);
    loadingCsv = true;
    const CsvReadResult res = reader.readPass(doc);
    loadingCsv = false;
    // The reader may narrow the selection, and everything that follows goes by what it returned.
    sel = res.selection;

    // The deferred backups go once the pass is over, whether or not it succeeded.
    if (bk)
        Backups::removeFiles(backup.deferredDelete);
    if (res.code != 0) {
        // Nothing of a file with an error stays: the names and free-number maps it cleared come back.
        snapshot.restore(model_, state_);
        if (res.code == kDeclined) {
            logLine(67, QString());
            return LoadResult::Nothing;
        }
        return res.code + 1 + res.line * 256;
    }
    if (req.compareOnly) {
        snapshot.restore(model_, state_, false);
        return LoadResult::Compared;
    }
    versionBack.keep = true;
    // Names that came with other sections count as saved. Names loaded alone do not, neither here
    // nor in OpenCsvFile, because the current file does not contain them.
    if ((sel & Section::NRN) && sel != Section::NRN)
        model_.CopyRtNoName2Bup();
    if (warnNoMaster)
        ui_.ShowWarningDialog(warning(WarningText::NoClockMaster), DialogButtons::Ok, DialogIcon::Warning, true);
    if (offLine) {
        if (namesOnly) {
            if (targets_) {
                targets_->SetRtNoName2Channel();
                if (namesOnlyButton)
                    targets_->CopyAllInChNameWithNRN2OutCh();
            }
            loadNRNinOFLFn = bk ? fromBackup(path) : path;
            return LoadResult::NamesOnly;
        }
        model_.mrx.SverMaj = mrx ? 1 : 0;
        // From here vxbs_tmp stands for a loaded file, which allows later saves to carry over its
        // missing units. The live units are still unchanged; takeOverLoadedModel replaces them.
        tmpFromLoad_ = true;
        return LoadResult::Loaded;
    }
    tmpFromLoad_ = true;
    return controlApplyAfterRead(sel, res.readMask, namesOnlyButton);
}

// Brings the console's view of the connected units up to date for the sections read, then sends
// the file's values. readMask says what was really read, sel what was chosen. Any failed step ends
// with ApplyFailed before the sending starts.
int ConfigFiles::controlApplyAfterRead(uint16_t sel, uint16_t readMask, bool namesOnlyButton)
{
    if (!targets_)
        return LoadResult::ApplyFailed;
    // The routings are deleted by the apply, just before the file's are sent (ConfigApply).
    if ((readMask & 0x2BF0) && targets_->RdAllChannelParameters() != 1)
        return LoadResult::ApplyFailed;
    if (readMask & (Section::ART | Section::GRP)) {
        // Here non-zero means failure, while the read calls around it report success with 1.
        if (targets_->DtctAndDelGrpNoHasNoRtNo())
            return LoadResult::ApplyFailed;
        if (targets_->RdAllRtNoAndGrp(RtNoReadAll{.log = true}) != 1)
            return LoadResult::ApplyFailed;
    } else if (readMask & (Section::GPN | Section::GPD)) {
        if (targets_->RdAllRtNoAndGrp(RtNoReadAll{.onlyGpi = true, .log = true}) != 1)
            return LoadResult::ApplyFailed;
    }
    // Directions without numbers would leave the temporary modules with no GPI numbers, so the
    // live ones, just read above, are filled in before the apply.
    if ((sel & Section::GPD) && !(sel & Section::GPN))
        CopyCurrentGPINo2Tmp(model_);
    ConfigApply apply(model_, state_, ui_, texts_, *targets_, clock_);
    const int r = apply.SetTmpParamActually(sel);
    if (r == ApplyResult::Done) {
        if (readMask == Section::NRN) {
            if (namesOnlyButton)
                targets_->CopyAllInChNameWithNRN2OutCh();
            return LoadResult::NamesOnly;
        }
        return LoadResult::Loaded;
    }
    return r == ApplyResult::ClockChanged ? LoadResult::LoadedClockChanged : LoadResult::ApplyFailed;
}

QString ConfigFiles::loadErrorText(int result) const
{
    // These outcomes share the int with packed errors and must be sorted out before the division,
    // or they would be read as table entries.
    if (result == LoadResult::Loaded || result == LoadResult::LoadedClockChanged || result == LoadResult::NamesOnly ||
        result == LoadResult::Nothing || result == LoadResult::Compared)
        return QString();
    const int line = result / 256;
    const int entry = result % 256;
    QString msg;
    if (line != 0)
        msg = QStringLiteral("(") + texts_.text(MsgTable::VxbStdText, 2) + QLatin1Char(' ') + QString::number(line) +
              QStringLiteral(") ");
    // An entry beyond the table gives the general text for a file that was not loaded.
    QString body = entry < texts_.size(MsgTable::LCF_ErrMsg) ? texts_.text(MsgTable::LCF_ErrMsg, entry)
                                                             : warning(WarningText::FileNotLoaded);
    if (entry == LoadErrorText::ReadOrSendFailed && model_.isMrx72System())
        body.replace(QStringLiteral("VXB"), QStringLiteral("MRX"));
    return msg + body;
}

// Guards a load with the question about unsaved work, then settles file name, lists and change
// flags according to the result. Mode 1 never loads, and mode 2 only while polling is Steady.
int ConfigFiles::OpenCsvFile(bool opndlg, const QString& fn, bool bk, const LoadRequest& req)
{
    const bool online = state_.mode == 1 || state_.mode == 2;
    if (state_.editToken || (online && state_.sysSts != PollState::Steady) || state_.mode == 1)
        return LoadResult::Nothing;
    const bool changed = set_changed || model_.RtNoNameChanged();
    // An empty live model has nothing worth saving, so no question is asked.
    if (model_.vxbs.uNum() > 0 && changed) {
        const QString q =
            warning(WarningText::OpeningFile) +
            (filename.isEmpty() ? warning(WarningText::AskSaveToNewFile)
                                : warning(WarningText::UnsavedChanges) + warning(WarningText::AskSaveToFile) +
                                      QStringLiteral("\r'") + filename + QLatin1Char('\''));
        const DialogResult r = ui_.ShowWarningDialog(q, DialogButtons::YesNoCancel, DialogIcon::Warning, true);
        if (r == DialogResult::Cancel || r == DialogResult::None)
            return LoadResult::Nothing;
        // A save that failed or was cancelled also stops the opening, otherwise the changes would
        // be lost.
        if (r == DialogResult::Yes && SaveFileClick(true, true) != 1)
            return LoadResult::Nothing;
    }
    QString path = fn;
    if (opndlg) {
        int kind = 0;
        path = ui_.askFileName(false, texts_.text(MsgTable::VxbStdText, 6), filename, &kind);
        if (path.isEmpty())
            return LoadResult::Nothing;
    }
    // Opening the current file again does nothing unless there are changes; then it is a way back
    // to the saved state.
    if (!changed && !path.isEmpty() && path == filename)
        return LoadResult::Nothing;

    Busy busy(state_, true);
    const int r = LoadCsvFile(path, bk, req);
    if (r == LoadResult::Loaded || r == LoadResult::LoadedClockChanged || r == LoadResult::NamesOnly) {
        if (r != LoadResult::NamesOnly) {
            // A chosen file becomes the current and most recent one. A backup loaded OFF-LINE
            // gives its name but stays out of the recent files. On-line a backup leaves no current
            // file at all.
            if (!bk)
                ChangeFileName(path, true);
            else if (state_.offLine())
                ChangeFileName(path, false);
            else
                ResetFileNameAndChanged();
        }
        if (targets_)
            targets_->RestructRoutingList();
        // OFF-LINE the read has only filled the temporary model; the polling cycle is told what
        // was loaded and from where, and carries on from there.
        if (state_.offLine() && polling_)
            polling_->takeOverLoadedFile(r == LoadResult::NamesOnly ? PollingCycle::LoadedPart::NamesOnly
                                                                    : PollingCycle::LoadedPart::WholeFile,
                                         bk ? PollingCycle::LoadedFrom::Backup : PollingCycle::LoadedFrom::ChosenFile);
        if (r != LoadResult::NamesOnly) {
            set_changed = false;
            model_.CopyRtNoName2Bup();
        }
        fileChanged();
        if (state_.control()) {
            logLine(r == LoadResult::NamesOnly ? 53 : 46, bk ? fromBackup(path) : path);
            // After a clock change the completion message is left out.
            if (r != LoadResult::LoadedClockChanged)
                ui_.AddStatusComment(texts_.text(MsgTable::CurrStsStrs, StatusText::Completed), LogMode::FullLine,
                                     LogColour::Lightgreen);
        }
    } else if (r != LoadResult::Nothing) {
        ui_.ShowWarningDialog(loadErrorText(r), DialogButtons::Ok, DialogIcon::Warning, true);
    }
    return r;
}

// --- OFF-LINE take-over -------------------------------------------------------------------------------

void ConfigFiles::takeOverLoadedModel()
{
    // The box total is counted from the live units, so the copy comes first; the lists are rebuilt
    // last, when model and total are final.
    CopyVxbsTmp2VxbsOFL(model_);
    int boxes = 0;
    for (const VxbUnit& u : model_.vxbs.units)
        boxes += u.bNum();
    state_.boxTotal = boxes;
    model_.InitSelectSet();
    if (targets_)
        targets_->rebuildListsAfterOffLineLoad();
}

// Clearing the flag together with the units matters: AddOffLineUnitInfo then has no file content
// to offer at the next save. The index is rebuilt so that it holds no positions of removed units.
void ConfigFiles::forgetLastLoad()
{
    model_.vxbs_tmp.Clear();
    SystemModel::buildIdxOfUid(model_.vxbs_tmp, model_.IdxOfUidtmp);
    tmpFromLoad_ = false;
}

QString ConfigFiles::loadedFileName() const
{
    // While a backup is being taken over, the operator sees its short name instead of the full
    // path.
    return state_.sysSts == PollState::TakeOverBackup || state_.sysSts == PollState::TakeOverBackupNames
               ? fromBackup(filename)
               : filename;
}

} // namespace cvm
