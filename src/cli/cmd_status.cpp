// cvmctl status: read the whole system and print it.

#include "app/console.h"
#include "cli/cli_command.h"
#include "cli/cli_ui_port.h"
#include "cli/system_report.h"
#include "link/link_engine.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace cvm::cli {

namespace {

// Copies the tag and text of each unit error held by the port into the line type the report
// functions take. It reads what the port holds at the moment of the call, so it belongs after
// connect(), when the errors met while reading the system are in.
QList<UnitErrorLine> unitErrors(const CliUiPort& ui)
{
    QList<UnitErrorLine> out;
    for (const auto& e : ui.unitErrors())
        out.append({e.tag, e.text});
    return out;
}

int runStatus(CliContext& ctx, const QStringList& argsIn)
{
    // A working copy, because takeFlag removes the flag it recognises. Whatever is left counts as
    // unexpected, and this is settled before connect() so that a typing error never opens the
    // link.
    QStringList args = argsIn;
    const bool json = takeFlag(args, QStringLiteral("--json"));
    if (!args.isEmpty()) {
        ctx.err << "cvmctl status: unexpected argument " << args.front() << "\n";
        return kExitUsage;
    }
    Console* c = ctx.connect();
    if (!c)
        return kExitFailure;
    const LinkStats& link = c->engine().linkStats();
    if (json) {
        // The link figures are not part of the system report in either form. JSON gets them under
        // their own "link" key, the text form as a closing line.
        QJsonObject o = systemToJson(c->model(), unitErrors(ctx.ui));
        o.insert(QStringLiteral("link"), link.toJson());
        ctx.out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    } else {
        ctx.out << systemToText(c->model(), unitErrors(ctx.ui));
        ctx.out << "Link: " << link.summary() << "\n";
    }
    return kExitOk;
}

const CommandRegistration reg({
    QStringLiteral("status"),
    QStringLiteral("status [--json]"),
    QStringLiteral("Runs the polling cycle until the whole system has been read, prints it and exits: units with\n"
                   "number, type, name and firmware version; modules per slot with type and channel count; boxes\n"
                   "with id, type and slot; clock master, source and rate; the unit errors reported meanwhile.\n"
                   "  --json   the JSON form (docs/cvmctl.md)"),
    false,
    runStatus,
});

} // namespace

} // namespace cvm::cli
