// cvmctl save, show, convert, compare, apply and backups: the configuration files from the command line.

#include "app/config_targets.h"
#include "app/console.h"
#include "base/clock.h"
#include "cli/cli_command.h"
#include "cli/cli_ui_port.h"
#include "cli/system_report.h"
#include "config_file/config_files.h"
#include "config_file/csv_cells.h"
#include "link/commands.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <memory>

namespace cvm::cli {

namespace {

// The file engine over a console's parts; the backups go to the per-user folder as the desktop
// console's do.
struct FileSession {
    // files is constructed from the two members above it, and members are built in the order of
    // their declaration, so it has to stay last.
    Backups backups;
    RecentFiles recent;
    ConfigFiles files;
    explicit FileSession(Console& c)
        : files(c.model(), c.state(), c.ui(), c.texts(), backups, recent, c.clock(), nullptr)
    {
        // cvmctl never rotates the user's backups behind his back.
        backups.autoBackup = false;
        // The lambda refers to the console itself, not to a copy, so the console must outlive the
        // session.
        files.nameCodec = [&c] { return c.commands().nameCodec(); };
    }
};

// Leaves version at 4 when --format is absent. On a missing or different value it prints the
// message itself, so callers only return the usage code.
bool takeFormat(CliContext& ctx, QStringList& args, const char* cmd, int& version)
{
    QString v;
    bool present = false;
    if (!takeOption(args, QStringLiteral("--format"), v, &present) ||
        (present && v != QLatin1String("3") && v != QLatin1String("4"))) {
        ctx.err << "cvmctl " << cmd << ": --format is 3 or 4\n";
        return false;
    }
    version = present ? v.toInt() : 4;
    return true;
}

// Call it after all options have been taken out: whatever is left counts as a file name, so an
// unknown option is reported here as a wrong number of names.
bool noMore(CliContext& ctx, const QStringList& args, const char* cmd, int wanted)
{
    if (args.size() != wanted) {
        ctx.err << "cvmctl " << cmd << ": expected " << wanted << " file name" << (wanted > 1 ? "s" : "") << "\n";
        return false;
    }
    return true;
}

// Reads a file OFF-LINE and makes it the console's model; false with the file's error on stderr.
bool loadOffLine(CliContext& ctx, Console& c, ConfigFiles& files, const QString& path, const char* cmd)
{
    // Only a plain Loaded is accepted; every other result is printed as an error and the loaded
    // data is not taken over.
    const int r = files.LoadCsvFile(path, false, LoadRequest{Section::All});
    if (r == LoadResult::Loaded) {
        files.takeOverLoadedModel();
        c.polling().returnToSearch();
        return true;
    }
    const QString text = files.loadErrorText(r);
    ctx.err << "cvmctl " << cmd << ": " << path << ": "
            << (text.isEmpty() ? QStringLiteral("not a configuration file this console can read") : text)
            << (r >= 256 ? QStringLiteral(" (line %1, entry %2)").arg(r / 256).arg(r % 256) : QString()) << "\n";
    return false;
}

} // namespace

bool wholeChangeConfirmed(CliContext& ctx, QStringList& args, const char* cmd)
{
    // The flag is tested first so that --yes is removed from args even when the global answer is
    // already Yes; otherwise it would be left among the command's arguments.
    if (takeFlag(args, QStringLiteral("--yes")) || ctx.ui.answers() == Answers::Yes)
        return true;
    ctx.err << "cvmctl " << cmd << ": this changes the whole system; give --yes (a backup of it is saved first)\n";
    return false;
}

bool backupBeforeWholeChange(CliContext& ctx, Console& console, const char* cmd)
{
    FileSession s(console);
    // FileSession switches automatic backups off; this session is only for making one, so they are
    // turned on again for its lifetime.
    s.backups.autoBackup = true;
    const ConfigFiles::AutoBackup b = s.files.SaveFileAuto(true, false);
    // Any status but Written counts as a failure, and the caller must then stop before it changes
    // the system.
    if (b.status != ConfigFiles::AutoBackup::Written) {
        ctx.err << "cvmctl " << cmd << ": the backup of the system could not be saved; nothing was changed\n";
        return false;
    }
    ctx.out << "backup " << b.path << "\n";
    return true;
}

namespace {

int runSave(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    int version = 4;
    // The arguments are checked before connecting, so that a typing error is reported without
    // waiting for the units.
    if (!takeFormat(ctx, args, "save", version) || !noMore(ctx, args, "save", 1))
        return kExitUsage;
    Console* c = ctx.connect();
    if (!c)
        return kExitFailure;
    FileSession s(*c);
    // saveAs returns 1 for success; anything else is reported as not written.
    if (s.files.saveAs(args[0], version) != 1) {
        ctx.err << "cvmctl save: " << args[0] << " could not be written\n";
        return kExitFailure;
    }
    ctx.out << "saved " << QFileInfo(args[0]).absoluteFilePath() << " (version " << version << ")\n";
    return kExitOk;
}

int runShow(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool json = takeFlag(args, QStringLiteral("--json"));
    if (!noMore(ctx, args, "show", 1))
        return kExitUsage;
    Console* c = ctx.offLine();
    if (!c)
        return kExitFailure;
    FileSession s(*c);
    if (!loadOffLine(ctx, *c, s.files, args[0], "show"))
        return kExitFailure;
    // Both forms are made from the console's model, which loadOffLine has just replaced with the
    // contents of the file.
    if (json)
        ctx.out << QJsonDocument(systemToJson(c->model(), {})).toJson(QJsonDocument::Indented);
    else
        ctx.out << systemToText(c->model(), {});
    return kExitOk;
}

int runConvert(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    int version = 4;
    // The order of the two calls matters: noMore may count only once --format and its value are
    // gone, leaving IN and OUT.
    if (!takeFormat(ctx, args, "convert", version) || !noMore(ctx, args, "convert", 2))
        return kExitUsage;
    Console* c = ctx.offLine();
    if (!c)
        return kExitFailure;
    FileSession s(*c);
    if (!loadOffLine(ctx, *c, s.files, args[0], "convert"))
        return kExitFailure;
    // Reached only after IN was read without error, so a bad input file does not touch OUT.
    if (s.files.saveAs(args[1], version) != 1) {
        ctx.err << "cvmctl convert: " << args[1] << " could not be written\n";
        return kExitFailure;
    }
    ctx.out << "converted " << args[0] << " -> " << args[1] << " (version " << version << ")\n";
    return kExitOk;
}

int runCompare(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    if (!noMore(ctx, args, "compare", 1))
        return kExitUsage;
    Console* c = ctx.connect();
    if (!c)
        return kExitFailure;
    FileSession s(*c);
    // With compareOnly set the one good result is Compared; even Loaded would be treated as a
    // failure below.
    LoadRequest req{Section::All};
    req.compareOnly = true;
    const int r = s.files.LoadCsvFile(args[0], false, req);
    if (r != LoadResult::Compared) {
        const QString text = s.files.loadErrorText(r);
        ctx.err << "cvmctl compare: " << args[0] << ": " << (text.isEmpty() ? QStringLiteral("not read") : text)
                << "\n";
        return kExitFailure;
    }
    const UnitDifferences& d = s.files.differences();
    QStringList lines;
    // Each bitmap has one bit per unit, bit 0 for unit 1: uidbm[0] = 0x0005 reports units 1 and 3
    // as only in the file. The third bitmap marks units whose difference is described in diffStr
    // under the same index.
    for (int id = 0; id < 16; ++id) {
        const uint16_t bit = static_cast<uint16_t>(1u << id);
        if (d.uidbm[0] & bit)
            lines << QStringLiteral("Unit %1: only in the file").arg(id + 1);
        if (d.uidbm[1] & bit)
            lines << QStringLiteral("Unit %1: only in the connected system").arg(id + 1);
        if (d.uidbm[2] & bit)
            lines << QStringLiteral("Unit %1: %2").arg(id + 1).arg(d.diffStr[static_cast<size_t>(id)]);
    }
    // Differences in values follow the unit lines in the same list, so its being empty decides
    // both the "no differences" text and the exit code.
    lines << valueDifferences(c->model(), Section::All);
    for (const QString& l : lines)
        ctx.out << l << "\n";
    if (lines.isEmpty())
        ctx.out << "no differences\n";
    // 0 when equal, 1 when different: a script can test it.
    return lines.isEmpty() ? kExitOk : kExitFailure;
}

int runApply(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    QString sections;
    bool present = false;
    if (!takeOption(args, QStringLiteral("--sections"), sections, &present)) {
        ctx.err << "cvmctl apply: --sections needs a list\n";
        return kExitUsage;
    }
    const bool yes = takeFlag(args, QStringLiteral("--yes"));
    // Without --sections everything is applied. A list that does not parse gives no mask, and one
    // that selects nothing gives 0; both are refused, so an apply that would do nothing does not
    // start.
    const auto mask = present ? parseSectionList(sections) : std::optional<uint16_t>(Section::All);
    if (!mask || *mask == 0) {
        ctx.err << "cvmctl apply: --sections takes keywords out of " << sectionListText(Section::All) << "\n";
        return kExitUsage;
    }
    if (!noMore(ctx, args, "apply", 1))
        return kExitUsage;
    Console* c = ctx.connect();
    if (!c)
        return kExitFailure;
    // The file's routing, group and GPI numbers are taken only for the sections asked for.
    c->configTargets().setSections(*mask);
    // These targets are what sets apply apart from the other commands here, whose FileSession
    // passes a null pointer in their place. That is why the file engine is put together by hand
    // below.
    ConfigApplyTargets* targets = c->configApplyTargets();
    Backups backups;
    // As for every cvmctl command, the user's automatic backups are left alone.
    backups.autoBackup = false;
    RecentFiles recent;
    ConfigFiles files(c->model(), c->state(), c->ui(), c->texts(), backups, recent, c->clock(), targets);
    files.nameCodec = [c] { return c->commands().nameCodec(); };
    bool declined = false;
    // The load calls this back with the differences of the units. It agrees at once if there are
    // none or --yes was given; otherwise the question is printed and the answer is no, since
    // nobody is asked at the terminal.
    files.confirmDifferences = [&](const UnitDifferences& d) {
        if (!d.any() || yes)
            return true;
        // The question text separates its lines with carriage returns, which would overwrite each
        // other on a terminal.
        ctx.err << differenceQuestion(d, c->texts()).replace(QLatin1Char('\r'), QLatin1Char('\n')) << "\n";
        // Lets the error branch below tell a refusal for lack of --yes from a file that failed to
        // load, and add the hint only then.
        declined = true;
        return false;
    };
    // The same mask as given to setSections above, so the load and its targets agree on which
    // sections are wanted.
    const int r = files.LoadCsvFile(args[0], false, LoadRequest{*mask});
    // Three results count as applied, among them NamesOnly and a load that changed the clock.
    if (r != LoadResult::Loaded && r != LoadResult::LoadedClockChanged && r != LoadResult::NamesOnly) {
        const QString text = files.loadErrorText(r);
        if (declined)
            ctx.err << "cvmctl apply: the file differs from the connected system; give --yes to apply it anyway\n";
        ctx.err << "cvmctl apply: " << args[0] << ": " << (text.isEmpty() ? QStringLiteral("nothing applied") : text)
                << (r >= 256 ? QStringLiteral(" (line %1)").arg(r / 256) : QString()) << "\n";
        return kExitFailure;
    }
    ctx.out << "applied " << args[0] << " (" << sectionListText(*mask) << ")\n";
    return kExitOk;
}

int runBackups(CliContext& ctx, const QStringList& args)
{
    if (!args.isEmpty()) {
        ctx.err << "cvmctl backups: no arguments\n";
        return kExitUsage;
    }
    // Needs neither a link nor an off-line console. A default Backups object looks in the per-user
    // folder, not in a scratch folder as edit uses.
    const Backups b;
    for (const QString& p : b.list())
        ctx.out << QFileInfo(p).lastModified().toString(Qt::ISODate) << "  " << p << "\n";
    return kExitOk;
}

const CommandRegistration regSave({
    QStringLiteral("save"),
    QStringLiteral("save FILE [--format 3|4]"),
    QStringLiteral("Reads the whole system and saves it as a configuration file (written to a temporary file and\n"
                   "renamed, so an existing file is never left half-written).\n"
                   "  --format 3|4   file version (default 4; 3 for systems with older unit firmware)"),
    false,
    runSave,
});

const CommandRegistration regShow({
    QStringLiteral("show"),
    QStringLiteral("show FILE [--json]"),
    QStringLiteral("Loads a configuration file OFF-LINE and prints the system it describes as status does. A\n"
                   "file with an error is refused with its line number and message.\n"
                   "  --json   the JSON form of status"),
    false,
    runShow,
});

const CommandRegistration regConvert({
    QStringLiteral("convert"),
    QStringLiteral("convert IN OUT [--format 3|4]"),
    QStringLiteral("Reads IN OFF-LINE and writes it again as OUT, in version 4 or 3.\n"
                   "  --format 3|4   version of OUT (default 4)"),
    false,
    runConvert,
});

const CommandRegistration regCompare({
    QStringLiteral("compare"),
    QStringLiteral("compare FILE"),
    QStringLiteral("Reads FILE and lists how it differs from the connected system: units only in one of them,\n"
                   "unit types, modules, boxes, then names, routing and group numbers, parameters and clock.\n"
                   "Nothing is sent. Exit status 0 when there is no difference, 1 otherwise."),
    false,
    runCompare,
});

// The only command of this group registered with needsControl set, because it sends settings to
// the units; the others only read the system or work on files.
const CommandRegistration regApply({
    QStringLiteral("apply"),
    QStringLiteral("apply FILE [--sections CFG,CLK,...] [--yes]"),
    QStringLiteral("Loads FILE in CONTROL mode and sends its settings to the connected units, section by section.\n"
                   "A file with an error is refused with its line number and message and nothing is sent.\n"
                   "  --sections LIST   keywords to apply (default all): CFG,CLK,ART,GRP,GPN,MIC,AIN,IC4,IC2,\n"
                   "                    CBX,ABX,MAD,NRN,GPD\n"
                   "  --yes             answer the difference question with Yes"),
    true,
    runApply,
});

const CommandRegistration regBackups({
    QStringLiteral("backups"),
    QStringLiteral("backups"),
    QStringLiteral("Lists the automatic backups of the configuration, newest first."),
    false,
    runBackups,
});

} // namespace

} // namespace cvm::cli
