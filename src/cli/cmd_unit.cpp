// cvmctl unit-name, clock, keylock, init-params, init-names: unit and system settings.

#include "cli/cli_ui_port.h"
#include "cli/param_session.h"
#include "params/param_keys.h"

namespace cvm::cli {

namespace {

using namespace params;

// Turns a parameter call's result into an exit code, for success as well as failure despite the
// name: kOk passes silently, any other code is printed with the command's name and becomes
// kExitFailure.
int failed(CliContext& ctx, const char* cmd, int rc)
{
    if (rc == kOk)
        return kExitOk;
    ctx.err << "cvmctl " << cmd << ": failed (" << rc << ")\n";
    return kExitFailure;
}

// "3" -> list position of unit ID 2; -1 with a message.
int unitArg(CliContext& ctx, Console& c, const QString& text, const char* cmd)
{
    // Users count units from 1, the model's IDs from 0. Text that is not a number, or a number
    // outside 1 to 16, gives -1 without a lookup; "16" looks up ID 15. The result is a position in
    // the unit list, which need not equal the ID.
    bool ok = false;
    const int n = text.toInt(&ok);
    const int idx = ok && n >= 1 && n <= 16 ? listIdxOf(c.model(), n - 1) : -1;
    if (idx < 0)
        ctx.err << "cvmctl " << cmd << ": there is no unit " << text << " in the system\n";
    return idx;
}

// Checks the arguments before connecting, then works in two steps: changeUnitName enters the text
// for one unit, ExecuteChangeUnitName carries out the change for the units in its mask. Both go by
// list position, so position 2 gives the mask 0x4.
int runUnitName(CliContext& ctx, const QStringList& args)
{
    if (args.size() != 2) {
        ctx.err << "cvmctl unit-name: usage: unit-name UNIT TEXT\n";
        return kExitUsage;
    }
    if (args[1].size() > kMaxNameChars) {
        ctx.err << "cvmctl unit-name: a name has at most " << kMaxNameChars << " characters\n";
        return kExitUsage;
    }
    Console* c = ctx.connect();
    if (!c)
        return kExitFailure;
    const int idx = unitArg(ctx, *c, args[0], "unit-name");
    if (idx < 0)
        return kExitFailure;
    ParamSession s(*c);
    s.names.changeUnitName(idx, args[1]);
    bool chg = false;
    const int rc = s.names.ExecuteChangeUnitName(1u << idx, chg);
    // The length check above counts characters while the unit keeps bytes, so a name can pass it
    // and still be stored differently. That only prints a note showing the name now in the model;
    // the exit code still follows rc.
    if (rc == kOk && s.names.storedUnitName(args[1]) != args[1])
        ctx.err << "cvmctl unit-name: the unit holds 32 bytes: stored as \"" << c->model().vxbs.units[size_t(idx)].name
                << "\"\n";
    return failed(ctx, "unit-name", rc);
}

int runClock(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    QString master, source, rate;
    // All three options are required, and an option given with an empty value is refused like a
    // missing one. The takeOption calls strip what they recognise, so args must be empty by the
    // time it is tested.
    if (!takeOption(args, QStringLiteral("--master"), master) ||
        !takeOption(args, QStringLiteral("--source"), source) || !takeOption(args, QStringLiteral("--rate"), rate) ||
        !args.isEmpty() || master.isEmpty() || source.isEmpty() || rate.isEmpty()) {
        ctx.err << "cvmctl clock: usage: clock --master UNIT --source INT|WORD|AES3|BB --rate 48|96\n";
        return kExitUsage;
    }
    // The index of the matching text is itself the source code handed to changeClockSetting. Case
    // is ignored, so "word" matches WORD, and src stays -1 when none of the four texts fits.
    int src = -1;
    for (int i = 0; i < 4; ++i)
        src = UnitSettings::clockSourceText(i).compare(source, Qt::CaseInsensitive) == 0 ? i : src;
    // The rate is compared as exact text: "48" gives 0, "96" gives 1, and anything else, such as
    // "48000" or "48.0", gives -1 and is refused below.
    const int fs = rate == u"48" ? 0 : rate == u"96" ? 1 : -1;
    if (src < 0 || fs < 0) {
        ctx.err << "cvmctl clock: the source is INT, WORD, AES3 or BB and the rate 48 or 96\n";
        return kExitUsage;
    }
    Console* c = ctx.connect();
    if (!c)
        return kExitFailure;
    const int idx = unitArg(ctx, *c, master, "clock");
    if (idx < 0)
        return kExitFailure;
    ParamSession s(*c);
    const int rc = s.settings.changeClockSetting(idx, src, fs);
    // Zero means here that nothing was changed. It has to be caught before failed(), which knows
    // only kOk and error codes and could not give this message.
    if (rc == 0) {
        ctx.err << "cvmctl clock: the clock settings were not changed\n";
        return kExitFailure;
    }
    return failed(ctx, "clock", rc);
}

// Collects the named units in one mask and passes it to a single SetKeyLock call, as its first
// argument to lock and its second to unlock, with the other left at 0. Units not named appear in
// neither mask.
int runKeyLock(CliContext& ctx, const QStringList& args)
{
    if (args.size() != 2 || (args[0] != u"on" && args[0] != u"off")) {
        ctx.err << "cvmctl keylock: usage: keylock on|off UNIT[,UNIT...]\n";
        return kExitUsage;
    }
    Console* c = ctx.connect();
    if (!c)
        return kExitFailure;
    uint16_t mask = 0;
    // An empty part, as in "1,,3", is no number and ends the command like an unknown unit does. No
    // lock has been changed by then, because SetKeyLock runs only after the whole list has been
    // resolved. Naming a unit twice sets the same bit again.
    for (const QString& u : args[1].split(QLatin1Char(','))) {
        const int idx = unitArg(ctx, *c, u.trimmed(), "keylock");
        if (idx < 0)
            return kExitFailure;
        // The bit is the unit's ID, not its list position as in runUnitName. Units 1 and 3 have
        // the IDs 0 and 2, so "1,3" gives 0x5 wherever they stand in the list.
        mask |= uint16_t(1u << c->model().vxbs.units[size_t(idx)].id);
    }
    ParamSession s(*c);
    const bool lock = args[0] == u"on";
    return failed(ctx, "keylock", s.settings.SetKeyLock(lock ? mask : 0, lock ? 0 : mask));
}

int runInitParams(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool cross = takeFlag(args, QStringLiteral("--crosspoints"));
    // Confirmation comes before the check for leftovers because --yes is still among the arguments
    // here and would otherwise be reported as unexpected.
    if (!wholeChangeConfirmed(ctx, args, "init-params"))
        return kExitUsage;
    if (!args.isEmpty()) {
        ctx.err << "cvmctl init-params: unexpected argument " << args.front() << "\n";
        return kExitUsage;
    }
    Console* c = ctx.connect();
    // The order matters: the null test guards the dereference, and the backup must succeed before
    // the session is opened and anything is initialised. If the backup fails, the system is left
    // as it was.
    if (!c || !backupBeforeWholeChange(ctx, *c, "init-params"))
        return kExitFailure;
    ParamSession s(*c);
    // Bit 0x01 is set in both cases; --crosspoints adds 0x10 to it, so the cross-points are never
    // initialised on their own.
    return failed(ctx, "init-params", s.settings.CmdInitAllChParams(cross ? 0x11 : 0x01));
}

// Builds a bit set from the options, then follows the same sequence as runInitParams:
// confirmation, leftovers, connection, backup, change.
int runInitNames(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    int bits = 0;
    bits |= takeFlag(args, QStringLiteral("--channel")) ? 1 : 0;
    bits |= takeFlag(args, QStringLiteral("--unit")) ? 2 : 0;
    bits |= takeFlag(args, QStringLiteral("--rtno")) ? 4 : 0;
    if (!wholeChangeConfirmed(ctx, args, "init-names"))
        return kExitUsage;
    if (!args.isEmpty()) {
        ctx.err << "cvmctl init-names: unexpected argument " << args.front() << "\n";
        return kExitUsage;
    }
    Console* c = ctx.connect();
    if (!c || !backupBeforeWholeChange(ctx, *c, "init-names"))
        return kExitFailure;
    ParamSession s(*c);
    // No option means all three groups, 1 | 2 | 4 = 7. With --unit and --rtno the value is 2 | 4 =
    // 6 and channel names are left alone.
    return failed(ctx, "init-names", s.names.InitNames(bits ? bits : 7));
}

const CommandRegistration regUnitName({
    QStringLiteral("unit-name"),
    QStringLiteral("unit-name UNIT TEXT"),
    QStringLiteral("Names a unit (at most 32 characters; the unit keeps 32 bytes of its code page)."),
    true,
    runUnitName,
});

const CommandRegistration regClock({
    QStringLiteral("clock"),
    QStringLiteral("clock --master UNIT --source INT|WORD|AES3|BB --rate 48|96"),
    QStringLiteral("Sets the clock master, its source and the sampling rate. The console asks for confirmation\n"
                   "(answer with --yes); a system connected in a loop cannot change its clock."),
    true,
    runClock,
});

const CommandRegistration regKeyLock({
    QStringLiteral("keylock"),
    QStringLiteral("keylock on|off UNIT[,UNIT...]"),
    QStringLiteral("Locks or unlocks the keys of the units named."),
    true,
    runKeyLock,
});

const CommandRegistration regInitParams({
    QStringLiteral("init-params"),
    QStringLiteral("init-params [--crosspoints] --yes"),
    QStringLiteral("Initialises every mic head amplifier and AES3 / MADI SRC of the system.\n"
                   "  --crosspoints   the intercom cross-point gains as well\n"
                   "  --yes           needed: the live system is saved as an automatic backup first"),
    true,
    runInitParams,
});

// The help promises all three groups when no option is given; that is the fallback to 7 in
// runInitNames, so the two must change together.
const CommandRegistration regInitNames({
    QStringLiteral("init-names"),
    QStringLiteral("init-names [--unit] [--channel] [--rtno] --yes"),
    QStringLiteral("Gives units their model names, channels their default names and clears the routing-number\n"
                   "names (all three when no option is given).\n"
                   "  --yes   needed: the live system is saved as an automatic backup first"),
    true,
    runInitNames,
});

} // namespace

} // namespace cvm::cli
