// cvmctl versions: the program versions of every unit, module and box, as the version window shows them.

#include "app/console.h"
#include "cli/cli_command.h"
#include "update/version_info.h"

#include <QJsonDocument>

namespace cvm::cli {

namespace {

// The whole command line is checked before ctx.connect(), so a mistyped option costs no wait for
// the system. The model filled by that connection then feeds both the CSV and the printed form.
int runVersions(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool json = takeFlag(args, QStringLiteral("--json"));
    QString csv;
    bool csvGiven = false;
    // takeOption reports a missing value by returning false, but `--csv ""` passes it with an
    // empty name; csvGiven separates that from the option being absent.
    if (!takeOption(args, QStringLiteral("--csv"), csv, &csvGiven) || (csvGiven && csv.isEmpty())) {
        ctx.err << "cvmctl versions: --csv needs a file name\n";
        return kExitUsage;
    }
    // Both known options have been taken out by now, so whatever is left is an error: `versions
    // --json x` stops at x.
    if (!args.isEmpty()) {
        ctx.err << "cvmctl versions: unexpected argument " << args.front() << "\n";
        return kExitUsage;
    }
    Console* c = ctx.connect();
    if (!c)
        return kExitFailure;
    // The file is written before anything is printed, so a failed append leaves stdout empty and a
    // script cannot mistake the run for a success.
    if (csvGiven) {
        QString why;
        if (!appendVersionsCsv(csv, c->model(), &why)) {
            ctx.err << "cvmctl versions: cannot write " << csv << ": " << why << "\n";
            return kExitFailure;
        }
    }
    if (json)
        ctx.out << QJsonDocument(versionsJson(c->model())).toJson(QJsonDocument::Indented);
    else
        ctx.out << versionsText(c->model());
    return kExitOk;
}

// Building this static object hands the command over before main() looks it up by name. The
// `false` lets it run without --mode control, as it only reads.
const CommandRegistration reg({
    QStringLiteral("versions"),
    QStringLiteral("versions [--csv FILE] [--json]"),
    QStringLiteral("Reads the system and prints the console's version and, per unit, the firmware, main FPGA,\n"
                   "external sync and power supply versions and the versions of the modules in slots A..I and of\n"
                   "the boxes 0..F (\"xx\": no such slot, \"-\": no revision, \"?\": unknown).\n"
                   "  --csv FILE   also append the table to FILE (UTF-8), as the console's version window saves it\n"
                   "  --json       the JSON form (docs/cvmctl.md)"),
    false,
    runVersions,
});

} // namespace

} // namespace cvm::cli
