// cvmctl edit: off-line editing of a configuration file, without any hardware.

#include "app/config_targets.h"
#include "app/console.h"
#include "cli/cli_command.h"
#include "cli/cli_ui_port.h"
#include "cli/param_session.h"
#include "config_file/config_files.h"
#include "config_file/csv_cells.h"
#include "link/commands.h"
#include "model/const_data.h"
#include "model/type_text.h"
#include "offline/offline_editor.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace cvm::cli {

namespace {

// Why an edit was refused, for the person at the terminal.
QString refusalText(int32_t r)
{
    // Codes without a text of their own fall to the default and are shown as a number, so a new
    // result code is still reported.
    switch (r) {
    case OflResult::NoSelection:
        return QStringLiteral("there is no such unit, slot or box");
    case OflResult::BadNumber:
        return QStringLiteral("unit numbers are 1..16, box ids 0..F");
    case OflResult::IdInUse:
        return QStringLiteral("that unit number or box id is taken");
    case OflResult::SystemFull:
        return QStringLiteral("the system (or the unit) is full");
    case OflResult::NoPosition:
        return QStringLiteral("the COMM. module has no free position for that box");
    case OflResult::BadCode:
        return QStringLiteral("no such module or box kind");
    case OflResult::LoadExceeded:
        return QStringLiteral("the unit's box load would exceed its limit (5 on a VXB-16, 10 on a VXB-64)");
    case OflResult::NotCommModule:
        return QStringLiteral("boxes hang on a COMM. module only");
    case OflResult::WrongBoxType:
        return QStringLiteral("the COMM. module holds boxes of another kind");
    case OflResult::SlotNotOffered:
        return QStringLiteral("that slot takes no such module");
    case OflResult::MrxRule:
        return QStringLiteral("an MRX-72 system takes no further units, and an MRX-72 only starts a system");
    default:
        return QStringLiteral("refused (%1)").arg(r);
    }
}

// Turns the number a user types into the 0-based unit id: "1" gives 0 and "16" gives 15. On
// failure id is left untouched.
bool unitNumber(const QString& text, int& id)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > kMaxUnits)
        return false;
    id = n - 1;
    return true;
}

bool boxIdArg(const QString& text, uint8_t& id)
{
    bool ok = false;
    // toInt with base 16 would also take "0x3" or "03"; the length test limits the argument to a
    // single digit, so "f" and "F" both give 15.
    const int n = text.toInt(&ok, 16);
    if (!ok || text.size() != 1 || n < 0 || n >= kMaxBoxesPerUnit)
        return false;
    id = static_cast<uint8_t>(n);
    return true;
}

// "MIC IN" [4] -> the module menu code; -1 when there is none.
int moduleCode(const QString& typeText, const QString& channelsText)
{
    const QString t = typeText.trimmed().toUpper();
    // None is the last row of the menu table, so its code is the first menu code plus the table
    // size less one. Rows added to the table have to go before it.
    if (t == QLatin1String("NONE") || t == QLatin1String("-"))
        return ConstData::kFirstMenuItem + int(ConstData::CNTXT2MID_TBL.size()) - 1;
    const uint8_t type = ModStr2MID(t);
    if (type == 255)
        return -1;
    // -1 stands for "no count given" and lets the search below settle on the first row of that
    // type.
    int channels = -1;
    if (!channelsText.isEmpty()) {
        bool ok = false;
        channels = channelsText.toInt(&ok);
        if (!ok)
            return -1;
    }
    // The code is the row's index plus kFirstMenuItem. A count that no row of the type has ends in
    // -1, except for CommIf, where the count is ignored and the first row wins.
    for (size_t i = 0; i < ConstData::CNTXT2MID_TBL.size(); ++i) {
        const ModuleChoice& c = ConstData::CNTXT2MID_TBL[i];
        if (c.type == type && (channels < 0 || c.chnum == channels || type == ModType::CommIf))
            return ConstData::kFirstMenuItem + int(i);
    }
    return -1;
}

// Box kinds as the file and the tree name them.
int boxKind(const QString& text)
{
    // The row index is the kind number handed to addBoxAt, so the order of the rows matters. Input
    // is upper-cased before the comparison, so the names here must be in capitals: "rmt" matches
    // row 1.
    static const char* const kNames[][3] = {{"CMT BOX", "COMMENTARY", "CMT"},
                                            {"RMT BOX", "REMOTE", "RMT"},
                                            {"AUD BOX", "AUDIO44", "AUD"},
                                            {"AU8 IN", "AUDIO8IN", "8IN"},
                                            {"AU8 OUT", "AUDIO8OUT", "8OUT"}};
    const QString t = text.trimmed().toUpper();
    for (int k = 0; k < 5; ++k)
        for (const char* n : kNames[k])
            if (t == QLatin1String(n))
                return k;
    return -1;
}

int usage(CliContext& ctx, const QString& why)
{
    ctx.err << "cvmctl edit: " << why << " (see cvmctl edit --help)\n";
    return kExitUsage;
}

int runEdit(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    QString out;
    QString name;
    QString idText;
    QString monitor;
    // Options are taken out before the positional arguments are counted, so they may stand
    // anywhere on the line, even before the file name.
    if (!takeOption(args, QStringLiteral("--out"), out) || !takeOption(args, QStringLiteral("--name"), name) ||
        !takeOption(args, QStringLiteral("--id"), idText) || !takeOption(args, QStringLiteral("--monitor"), monitor))
        return usage(ctx, QStringLiteral("an option needs a value"));
    const bool params = takeFlag(args, QStringLiteral("--params"));
    const bool names = takeFlag(args, QStringLiteral("--names"));
    const bool boxes = takeFlag(args, QStringLiteral("--boxes"));
    const bool fader = takeFlag(args, QStringLiteral("--fader"));
    if (args.size() < 2)
        return usage(ctx, QStringLiteral("give a file and an action"));
    const QString file = args.takeFirst();
    const QString action = args.takeFirst();
    // Without --out the edit is written back over the input file.
    if (out.isEmpty())
        out = file;

    Console* c = ctx.offLine();
    if (!c)
        return kExitFailure;
    // The load's automatic backup goes to a folder of this run, never into the user's backups.
    QTemporaryDir scratch;
    // scratch is declared before backups and so destroyed after it; the folder exists for the
    // whole run, and QTemporaryDir deletes it at the end.
    Backups backups(scratch.path());
    RecentFiles recent;
    ConfigFiles files(c->model(), c->state(), c->ui(), c->texts(), backups, recent, c->clock());
    // The codec is asked of the console at each use instead of being fixed when the session
    // starts.
    files.nameCodec = [c] { return c->commands().nameCodec(); };
    // Version 4 applies to a new file; a loaded one replaces it below with its own version.
    int version = 4;
    if (QFileInfo::exists(file)) {
        LoadRequest req;
        req.selection = Section::All;
        const int r = files.LoadCsvFile(file, false, req);
        // A file whose load changed the clock still counts as loaded; any other result ends the
        // command before an edit is tried.
        if (r != LoadResult::Loaded && r != LoadResult::LoadedClockChanged) {
            const QString why = files.loadErrorText(r);
            ctx.err << "cvmctl edit: " << file << " cannot be loaded" << (why.isEmpty() ? QString() : ": " + why)
                    << "\n";
            return kExitFailure;
        }
        // Must come before the edit: the editor belongs to the console and works on the console's
        // model, which is the loaded system only from here on.
        files.takeOverLoadedModel();
        // Keeps the format of the file: type 1 is written back as version 3, all others as version
        // 4.
        version = files.file_type == 1 ? 3 : 4;
    } else if (action != QLatin1String("add-unit")) {
        ctx.err << "cvmctl edit: " << file << " does not exist (a new file starts with add-unit)\n";
        return kExitFailure;
    }

    OfflineEditor& editor = c->offline();
    int unit = 0;
    // Each action below either sets r or returns, so the code after the chain can judge all edits
    // in one place.
    int32_t r = OflResult::BadCode;
    // Counts what is left after file and action were removed. The match is exact, so a misspelt
    // option that stayed in args leads to the usage message.
    auto need = [&](qsizetype n) { return args.size() == n; };

    if (action == QLatin1String("add-unit")) {
        static const QStringList kinds{"VXB-16", "VXB-64", "MRX-72"};
        // need() has to be tested first: it guards the args[0] and args[1] that follow in the same
        // condition.
        if (!need(2) || !unitNumber(args[0], unit) || !kinds.contains(args[1].toUpper()))
            return usage(ctx, QStringLiteral("add-unit N VXB-16|VXB-64|MRX-72"));
        // The position in kinds is the kind number the editor expects, so the order of that list
        // must not change.
        const int kind = int(kinds.indexOf(args[1].toUpper()));
        // The editor takes an existing unit by its 0-based id but a new one by its number: "3" is
        // parsed to 2 and passed as 3. Without --name the unit is called after its kind.
        r = editor.addUnitAt(kind, unit + 1, name.isEmpty() ? kinds[kind] : name);
    } else if (action == QLatin1String("copy-unit")) {
        int target = 0;
        if (!need(2) || !unitNumber(args[0], unit) || !unitNumber(args[1], target))
            return usage(ctx, QStringLiteral("copy-unit N M [--params] [--names] [--boxes]"));
        if (names && !params)
            return usage(ctx, QStringLiteral("--names needs --params"));
        // Source as id, target as number: "copy-unit 1 4" calls copyUnitAt(0, 4, ...).
        // renumber-unit follows the same pattern.
        r = editor.copyUnitAt(unit, target + 1, name, params, names, boxes);
    } else if (action == QLatin1String("remove-unit")) {
        if (!need(1) || !unitNumber(args[0], unit))
            return usage(ctx, QStringLiteral("remove-unit N"));
        r = editor.removeUnitAt(unit);
    } else if (action == QLatin1String("renumber-unit")) {
        int target = 0;
        if (!need(2) || !unitNumber(args[0], unit) || !unitNumber(args[1], target))
            return usage(ctx, QStringLiteral("renumber-unit N M"));
        r = editor.renumberUnitAt(unit, target + 1);
    } else if (action == QLatin1String("set-module")) {
        if ((!need(3) && !need(4)) || !unitNumber(args[0], unit))
            return usage(ctx, QStringLiteral("set-module N SLOT TYPE [CHANNELS]"));
        // A result of kMaxSlots or more means that the text named no slot; it is tested below,
        // together with the module code.
        const uint8_t slot = abc2dec(args[1], kMaxSlots);
        // value(3) gives an empty string when CHANNELS was left out, where args[3] would be out of
        // range. moduleCode takes that as any channel count.
        const int code = moduleCode(args[2], args.value(3));
        if (slot >= kMaxSlots || code < 0)
            return usage(ctx, QStringLiteral("SLOT is a letter A..K, TYPE a module name of the file (\"MIC IN\", "
                                             "\"LINE OUT\", \"COMM.\", ... or None)"));
        r = editor.setModuleAt(unit, slot, code);
    } else if (action == QLatin1String("add-box")) {
        if (!need(3) || !unitNumber(args[0], unit))
            return usage(ctx, QStringLiteral("add-box N SLOT TYPE [--id ID] [--monitor 2|4] [--fader]"));
        const uint8_t slot = abc2dec(args[1], kMaxSlots);
        const int kind = boxKind(args[2]);
        if (slot >= kMaxSlots || kind < 0)
            return usage(ctx, QStringLiteral("TYPE is CMT BOX, RMT BOX, AUD BOX, AU8 IN or AU8 OUT"));
        if (!monitor.isEmpty() && monitor != QLatin1String("2") && monitor != QLatin1String("4"))
            return usage(ctx, QStringLiteral("--monitor is 2 or 4"));
        // Without --id the search takes the lowest free id: with 0, 1 and 3 in use it stops at 2.
        // If all are taken, id ends at kMaxBoxesPerUnit, and if the unit does not exist it stays
        // 0; the editor then judges the request.
        uint8_t id = 0;
        if (!idText.isEmpty()) {
            if (!boxIdArg(idText, id))
                return usage(ctx, QStringLiteral("--id is one hexadecimal digit"));
        } else if (const VxbUnit* u = c->model().unitById(unit)) {
            // As the add dialog: the first free id.
            while (id < kMaxBoxesPerUnit && u->idxOfBox(id) != kMaxBoxesPerUnit)
                ++id;
        }
        // Leaving --monitor out means 4, since only the text "2" selects 2.
        r = editor.addBoxAt(unit, slot, kind, id, monitor == QLatin1String("2") ? 2 : 4, fader);
    } else if (action == QLatin1String("remove-box")) {
        uint8_t id = 0;
        if (!need(2) || !unitNumber(args[0], unit) || !boxIdArg(args[1], id))
            return usage(ctx, QStringLiteral("remove-box N ID"));
        r = editor.removeBoxAt(unit, id);
    } else if (action == QLatin1String("renumber-box")) {
        uint8_t id = 0;
        uint8_t id2 = 0;
        if (!need(3) || !unitNumber(args[0], unit) || !boxIdArg(args[1], id) || !boxIdArg(args[2], id2))
            return usage(ctx, QStringLiteral("renumber-box N ID ID2"));
        r = editor.renumberBoxAt(unit, id, id2);
    } else if (action == QLatin1String("name")) {
        params::ChannelAddress a;
        QString why;
        // With a wrong argument count the address is not parsed and why stays empty, so the syntax
        // is shown; a bad address shows the parser's own reason instead.
        if (!need(2) || !params::parseChannelAddress(args[0], a, &why))
            return usage(ctx, why.isEmpty() ? QStringLiteral("name ADDR TEXT") : why);
        why = nameChannel(*c, a, args[1]);
        if (!why.isEmpty()) {
            ctx.err << "cvmctl edit: name refused: " << why << "\n";
            return kExitFailure;
        }
        // nameChannel reports by text, not by result code, so success is translated here to reach
        // the common save below.
        r = OflResult::Ok;
    } else {
        return usage(ctx, QStringLiteral("unknown action \"%1\"").arg(action));
    }

    // Not an error, but nothing is written either: with --out the second file is not created in
    // this case.
    if (r == OflResult::Unchanged) {
        ctx.err << "cvmctl edit: nothing changed\n";
        return kExitOk;
    }
    // CommAt96k skips the message only; the exit code is still a failure and nothing is saved.
    if (r != OflResult::Ok) {
        // The warning of a COMM. module at 96 kHz was shown by the editor already.
        if (r != OflResult::CommAt96k)
            ctx.err << "cvmctl edit: " << action << " refused: " << refusalText(r) << "\n";
        return kExitFailure;
    }
    // The only place that writes the result. Every refusal has returned by now, so a refused edit
    // leaves the file on disk as it was. saveAs reports success as 1.
    if (files.saveAs(out, version) != 1) {
        ctx.err << "cvmctl edit: " << out << " cannot be written\n";
        return kExitFailure;
    }
    ctx.out << out << "\n";
    return kExitOk;
}

// Building this object at namespace scope is what adds the command to the table. The false is
// needsControl: the edit works on a file and sends nothing to units.
const CommandRegistration reg({
    QStringLiteral("edit"),
    QStringLiteral("edit FILE ACTION ARGS... [--out FILE2]"),
    QStringLiteral(
        "Changes a configuration file without hardware and writes it back (or to FILE2). Units are numbered\n"
        "1..16, slots A..K, box ids 0..F. A refused edit prints why and changes nothing (exit 1).\n"
        "  add-unit N VXB-16|VXB-64|MRX-72 [--name NAME]   (a FILE that does not exist starts a new system)\n"
        "  copy-unit N M [--params] [--names] [--boxes] [--name NAME]\n"
        "  remove-unit N\n"
        "  renumber-unit N M          the unit keeps all its settings, routing and group numbers\n"
        "  set-module N SLOT TYPE [CHANNELS]   TYPE as in the file (\"MIC IN\", \"LINE IN\", \"COMM.\", \"GPI\", "
        "None)\n"
        "  add-box N SLOT TYPE [--id ID] [--monitor 2|4] [--fader]   TYPE CMT BOX, RMT BOX, AUD BOX, AU8 IN, AU8 OUT\n"
        "  remove-box N ID\n"
        "  renumber-box N ID ID2\n"
        "  name ADDR TEXT             the channel's name (ADDR as for get and set: 1.A.1, 1.BX3.2, 2.D.1/2)"),
    false,
    runEdit,
});

} // namespace

} // namespace cvm::cli
