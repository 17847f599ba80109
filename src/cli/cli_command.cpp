/*
 * Holds one sorted table of commands that registration objects fill and findCommand searches, plus
 * helpers that remove options from an argument list in place, so that what remains afterwards is
 * positional.
 */
#include "cli/cli_command.h"

#include <algorithm>

namespace cvm::cli {

namespace {

QList<CliCommand>& registry()
{
    // A function-local static exists from its first use on, so registration objects in other
    // source files can run in any order of static initialisation.
    static QList<CliCommand> list;
    return list;
}

} // namespace

const QList<CliCommand>& commands()
{
    return registry();
}

const CliCommand* findCommand(const QString& name)
{
    for (const CliCommand& c : registry())
        if (c.name == name)
            return &c;
    return nullptr;
}

CommandRegistration::CommandRegistration(CliCommand c)
{
    auto& list = registry();
    const auto at = std::lower_bound(list.begin(), list.end(), c.name,
                                     [](const CliCommand& a, const QString& n) { return a.name < n; });
    list.insert(at, std::move(c));
}

bool takeOption(QStringList& args, const QString& name, QString& value, bool* present)
{
    if (present)
        *present = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (present)
                *present = true;
            if (i + 1 >= args.size())
                return false;
            value = args[i + 1];
            args.remove(i, 2);
            return true;
        }
        // With "--out" as the name, "--out=x.csv" gives "x.csv", while "--out=" succeeds with an
        // empty value and still counts as present.
        if (args[i].startsWith(name + QLatin1Char('='))) {
            if (present)
                *present = true;
            value = args[i].mid(name.size() + 1);
            args.remove(i);
            return true;
        }
    }
    return true;
}

bool takeFlag(QStringList& args, const QString& name)
{
    return args.removeAll(name) > 0;
}

} // namespace cvm::cli
