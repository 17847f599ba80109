// cvmctl routing, route, unroute, group, gpi and clear-routing: the routing, group and GPI numbers of
// the system, read and changed through the routing engines. Addresses are checked against the model
// before anything is sent.

#include "app/console.h"
#include "cli/cli_command.h"
#include "cli/cli_ui_port.h"
#include "model/const_data.h"
#include "params/unit_settings.h"
#include "routing/channel_address.h"
#include "routing/gpi_routing.h"
#include "routing/group_routing.h"
#include "routing/routing_channel.h"
#include "routing/routing_edits.h"
#include "routing/routing_numbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace cvm::cli {

namespace {

// The routing engines over a console's parts.
// The console's own routing engines; the full read that `connect` runs has read every number and rebuilt
// the three lists already.
struct Engines {
    // Only binds references: nothing is read or sent here, and the Console must outlive the
    // Engines object.
    explicit Engines(Console& c)
        : rn(c.routingNumbers()), groups(c.groupRouting()), gpi(c.gpiRouting()), edits(c.routingEdits())
    {
    }
    RoutingNumbers& rn;
    GroupRouting& groups;
    GpiRouting& gpi;
    RoutingEdits& edits;
};

// Returns null when the connection fails and leaves `engines` empty in that case, so a caller must
// test the returned console before it uses the engines.
Console* connectAndRead(CliContext& ctx, std::unique_ptr<Engines>& engines, const QString& name)
{
    Console* c = ctx.connect();
    if (!c)
        return nullptr;
    // Engines consists of references and has no default constructor. The callers therefore declare
    // an empty unique_ptr, and the object is made only once there is a console to bind to.
    engines = std::make_unique<Engines>(*c);
    (void)name;
    return c;
}

// Accepts 1..max. `n` is written even when the text is refused (0 for text that is no number, 300
// for "300" with a max of 256), so it may be used only after a true result.
bool parseNumber(const QString& text, int max, int& n)
{
    bool ok = false;
    n = text.toInt(&ok);
    return ok && n >= 1 && n <= max;
}

// Converts the model's numbering to the printed one. A listen index counts from 0 in the model,
// with 255 for none, but from 1 in the text, with 0 for none: sub 3 is printed as listen input 4.
// A unit value of 100 or more is shown less 100, so 102 is printed as unit 2.
QString addr(const ChAddr& a, int sub = 255)
{
    return channelAddressText(a.unit >= 100 ? a.unit - 100 : a.unit, a.slot, a.ch, sub == 255 ? 0 : sub + 1);
}

// A missing source is written as an explicit null, while an empty name and a group of 0 are left
// out altogether. The text output of runRouting is made from these objects and depends on that
// difference: it tests the source with isNull() and the other two with contains().
QJsonObject entryJson(const Routing& r, int n, int group)
{
    QJsonObject o;
    o.insert("number", n);
    if (!r.name.isEmpty())
        o.insert("name", r.name);
    o.insert("source", r.hasSrc() ? QJsonValue(addr(r.src)) : QJsonValue());
    QJsonArray d;
    for (const DsnCh& x : r.dsns)
        d.append(addr(x.ch, x.subch));
    o.insert("destinations", d);
    if (group > 0)
        o.insert("group", group);
    return o;
}

// The routing list entry is not asked for the group; it is looked up at the source channel itself,
// in its current and not its pending value. The result is 0, the same as for "no group", when
// there is no source, the channel is not found or it has no group field.
int sourceGroup(SystemModel& model, const Routing& r)
{
    if (!r.hasSrc())
        return 0;
    const RtChannel rc = findRtChannel(model, r.src.unit, r.src.slot, r.src.ch);
    const uint8_t* g = rc.valid() ? rc.group(false) : nullptr;
    return g ? *g : 0;
}

int runRouting(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool json = takeFlag(args, QStringLiteral("--json"));
    if (!args.isEmpty()) {
        ctx.err << "cvmctl routing: unexpected argument " << args.front() << "\n";
        return kExitUsage;
    }
    std::unique_ptr<Engines> e;
    Console* c = connectAndRead(ctx, e, QStringLiteral("routing"));
    if (!c)
        return kExitFailure;
    SystemModel& model = c->model();
    QJsonArray routings, gpis;
    // Routing numbers are looked up by number from 1, the GPI list below by index from 0, hence
    // the i + 1 there. An entry that has only a name is still listed here; in the GPI loop a name
    // alone is not enough.
    for (int n = 1; n <= kMaxRtNo; ++n) {
        const Routing& r = *model.rtlst.byNumber(n);
        if (r.hasSrc() || r.dNum() > 0 || !r.name.isEmpty())
            routings.append(entryJson(r, n, sourceGroup(model, r)));
    }
    for (int i = 0; i < kGpiListSize; ++i) {
        const Routing& r = *model.gpilst.at(i);
        if (!r.hasSrc() && r.dNum() == 0)
            continue;
        QJsonObject o = entryJson(r, i + 1, 0);
        // This replaces the number that entryJson has just inserted, so "number" is a string for
        // this one entry and an integer elsewhere. Readers of the object have to accept both, as
        // the print lambda does by going through toVariant().
        if (i == kFaultyGpiEntry)
            o.insert("number", "faulty");
        gpis.append(o);
    }
    if (json) {
        QJsonObject root;
        root.insert("routing", routings);
        root.insert("gpi", gpis);
        ctx.out << QJsonDocument(root).toJson(QJsonDocument::Indented);
        return kExitOk;
    }
    // Prints from the JSON objects, so both output forms share one selection of entries. The
    // widths 6 and -10 align the number to the right and the source to the left.
    auto print = [&](const QString& title, const QJsonArray& list) {
        ctx.out << title << "\n";
        for (const QJsonValue& v : list) {
            const QJsonObject o = v.toObject();
            QStringList d;
            for (const QJsonValue& x : o.value("destinations").toArray())
                d << x.toString();
            ctx.out << QStringLiteral("  %1  %2 -> %3")
                           .arg(o.value("number").toVariant().toString(), 6)
                           .arg(o.value("source").isNull() ? QStringLiteral("-") : o.value("source").toString(), -10)
                           .arg(d.isEmpty() ? QStringLiteral("-") : d.join(", "));
            if (o.contains("group"))
                ctx.out << "  group " << o.value("group").toInt();
            if (o.contains("name"))
                ctx.out << "  \"" << o.value("name").toString() << "\"";
            ctx.out << "\n";
        }
    };
    print(QStringLiteral("Routing numbers:"), routings);
    print(QStringLiteral("GPI numbers:"), gpis);
    return kExitOk;
}

// --from ADDR --to ADDR[,ADDR...] resolved against the model.
bool takeEnds(CliContext& ctx, const QString& name, QStringList& args, const SystemModel& model, ChannelAddress& from,
              QList<ChannelAddress>& to)
{
    // One end is enough: --from alone sets the source, --to alone adds destinations. Both being
    // empty is refused, since there would be nothing to change.
    QString f, t;
    if (!takeOption(args, QStringLiteral("--from"), f) || !takeOption(args, QStringLiteral("--to"), t) ||
        (f.isEmpty() && t.isEmpty())) {
        ctx.err << "cvmctl " << name << ": --from ADDR and/or --to ADDR[,ADDR...] are needed\n";
        return false;
    }
    QString error;
    // A default address is how the callers learn that --from was not given: runRoute and runGpi
    // handle the source only when from.unitId >= 0.
    from = ChannelAddress{};
    if (!f.isEmpty() && !resolveChannelAddress(model, f, from, &error)) {
        ctx.err << "cvmctl " << name << ": " << error << "\n";
        return false;
    }
    // Empty parts are skipped, so "1.A.1,,1.A.2," gives two addresses. The first address that
    // cannot be resolved ends the command; `to` may already hold earlier ones by then, and the
    // callers drop it on a false result.
    for (const QString& one : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        ChannelAddress a;
        if (!resolveChannelAddress(model, one, a, &error)) {
            ctx.err << "cvmctl " << name << ": " << error << "\n";
            return false;
        }
        to.append(a);
    }
    return true;
}

// The number field of an address in its role (an input's own number, an output, a listen input):
// the pending one, or with `pending` false the current one.
int32_t* numberOf(SystemModel& model, const ChannelAddress& a, bool asSource, bool pending, QString& why)
{
    // The address must name a channel that the model holds: when the channel found has no module,
    // the code below goes straight to its box.
    const RtChannel rc = findRtChannel(model, a.unitId, a.slotOrBox, a.ch);
    if (rc.isIntercom()) {
        // An intercom channel can be a source as well as a destination, so the listen part of the
        // address decides which number is meant. As a source it must be absent (1.E.2), as a
        // destination it must be present (1.E.2/4); the other two combinations are refused with a
        // reason.
        if (asSource ? a.listen != 0 : a.listen == 0) {
            why = asSource ? "a listen input cannot be a source" : "give the listen input of an intercom channel (/k)";
            return nullptr;
        }
        return asSource ? rc.own(pending) : rc.listen(a.listen, pending);
    }
    bool input = false;
    if (rc.mod) {
        // GPI modules are turned away here because their contacts are found by gpiField and
        // changed with the gpi command.
        const uint8_t cls = rc.mod->ioType();
        if (cls == IoClass::Gpi || cls == IoClass::NoAudio) {
            why = "this module carries no routing numbers";
            return nullptr;
        }
        // Inputs come first in a module's channel index. With 4 inputs, ch 0..3 are inputs and ch
        // 4 is the first output.
        input = a.ch < moduleInputCount(*rc.mod, model.isFs96());
    } else {
        input = isBoxInputCh(*rc.box, a.ch);
    }
    if (input != asSource) {
        why = asSource ? "this channel is an output" : "this channel is an input";
        return nullptr;
    }
    if (asSource)
        return rc.own(pending);
    // Outputs have their numbers in the vectors, rtnoT for the pending and rtno for the current
    // value. An index outside the vector gives null instead of a pointer past its end.
    auto at = [&](auto& v) { return a.ch >= 0 && size_t(a.ch) < v.size() ? &v[size_t(a.ch)] : nullptr; };
    if (rc.mod)
        return at(pending ? rc.mod->rtnoT : rc.mod->rtno);
    return at(pending ? rc.box->rtnoT : rc.box->rtno);
}

// One number field a command changes: where it is, and how to find its pending and current values again
// (a re-read after the apply changes the values, not the fields).
struct NumberChange {
    ChannelAddress at;
    // More than a label for printing: the field lambdas of runRoute and runGpi compare it with
    // "source" to choose the side of the channel, so that word must match theirs exactly. The
    // other values count as destinations.
    QString role; // "source", "output", "listen"
    // The commands leave this at 0; applyChanges fills in the current number before anything is
    // compared or written.
    int32_t before = 0;
    // The wanted number, 0 to remove it. After a successful apply it is overwritten with the
    // number read back.
    int32_t after = 0;
};

QString numberText(int32_t n)
{
    return n == 0 ? QStringLiteral("none") : QString::number(n);
}

// "  1.A.1 (source): 5 -> 7", one line per field.
void printChanges(CliContext& ctx, const QString& title, const QList<NumberChange>& changes)
{
    ctx.out << title << "\n";
    for (const NumberChange& c : changes)
        ctx.out << "  " << channelAddressText(c.at.unitId, c.at.slotOrBox, c.at.ch, c.at.listen) << " (" << c.role
                << "): " << numberText(c.before) << " -> " << numberText(c.after) << "\n";
    // Reached when applyChanges has dropped each entry, for example when a channel is given the
    // number it already has.
    if (changes.isEmpty())
        ctx.out << "  nothing\n";
}

// Routing list entries can carry a unit value raised by 100, which is taken off here: 102 becomes
// unit 2. The value 255 is exempt and stays as it is instead of turning into 155. The listen part
// keeps its default, so the result stands for the channel itself.
ChannelAddress addressOf(const ChAddr& a)
{
    ChannelAddress r;
    r.unitId = a.unit >= 100 && a.unit != 255 ? a.unit - 100 : a.unit;
    r.slotOrBox = a.slot;
    r.ch = a.ch;
    return r;
}

// Both sides are compared in the form addressOf gives, so unit 102 in a list entry matches unit 2
// typed by the user. The listen part is not compared; the callers use this for sources only, and
// numberOf accepts no source with a listen part.
bool sameChannel(const ChAddr& a, const ChannelAddress& b)
{
    const ChannelAddress x = addressOf(a);
    return x.unitId == b.unitId && x.slotOrBox == b.slotOrBox && x.ch == b.ch;
}

// Turns an engine result into an exit code: 1 is success, and any other value is printed as it
// came.
int finish(CliContext& ctx, const QString& name, int32_t r)
{
    if (r == 1)
        return kExitOk;
    ctx.err << "cvmctl " << name << ": the change was not completed (" << r << "); see the log lines above\n";
    return kExitFailure;
}

// Sets the pending values, or with `dryRun` only prints what would change; after a successful apply
// prints the current values read back.
template <class Field, class Apply>
int applyChanges(CliContext& ctx, const QString& name, QList<NumberChange>& changes, bool dryRun, Field field,
                 Apply apply)
{
    // `field` must not return null here. The callers see to that by looking up each address once
    // before they add it to the list. The value taken is the current one, not the pending one, so
    // "before" is the number in effect.
    for (NumberChange& c : changes)
        c.before = *field(c, false);
    // This can only run once `before` is filled in. A channel that has 5 and is to get 5 drops
    // out, while 5 -> 7 stays.
    changes.erase(
        std::remove_if(changes.begin(), changes.end(), [](const NumberChange& c) { return c.before == c.after; }),
        changes.end());
    // The dry run has to return before the next loop, which writes to the model; up to this point
    // the pending values are untouched.
    if (dryRun) {
        printChanges(ctx, QStringLiteral("Would change (nothing sent):"), changes);
        return kExitOk;
    }
    // The new numbers go into the pending fields only. The apply step that follows is what
    // executes them, so all of them have to be set before it is called.
    for (NumberChange& c : changes)
        *field(c, true) = c.after;
    const int32_t r = apply();
    if (r != 1)
        return finish(ctx, name, r);
    // The report shows what the model holds after the apply, not what was asked for, so a number
    // that did not take effect shows up with its real value. The field is looked up again and may
    // be gone by now; that is printed as "none".
    for (NumberChange& c : changes) {
        const int32_t* now = field(c, false);
        c.after = now ? *now : 0;
    }
    printChanges(ctx, QStringLiteral("Changed:"), changes);
    return kExitOk;
}

QString refusedSourceText(const QString& kind, int n, const ChAddr& src)
{
    return QStringLiteral("%1 number %2 already has the source %3; --force takes it over (the other input loses it)")
        .arg(kind)
        .arg(n)
        .arg(addr(src));
}

int runRoute(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    // The flags are taken out first, so the routing number is the first remaining argument even in
    // "route --force 7 --from 1.A.1".
    const bool force = takeFlag(args, QStringLiteral("--force"));
    const bool dryRun = takeFlag(args, QStringLiteral("--dry-run"));
    int n = 0;
    if (args.isEmpty() || !parseNumber(args.takeFirst(), kMaxRtNo, n)) {
        ctx.err << "cvmctl route: a routing number 1..256 is needed\n";
        return kExitUsage;
    }
    std::unique_ptr<Engines> e;
    Console* c = connectAndRead(ctx, e, QStringLiteral("route"));
    if (!c)
        return kExitFailure;
    SystemModel& model = c->model();
    ChannelAddress from;
    QList<ChannelAddress> to;
    if (!takeEnds(ctx, QStringLiteral("route"), args, model, from, to))
        return kExitUsage;
    QList<NumberChange> changes;
    QString why;
    if (from.unitId >= 0) {
        // This lookup is only a check and its pointer is dropped. The whole change list is built
        // this way before applyChanges writes a value, so a bad address later in --to ends the
        // command with no pending number altered.
        if (!numberOf(model, from, true, true, why)) {
            ctx.err << "cvmctl route: --from: " << why << "\n";
            return kExitUsage;
        }
        const Routing& entry = *model.rtlst.byNumber(n);
        // A number has one source at a time. If 7 belongs to 1.A.1 and --from is 1.B.2, the
        // command is refused, or with --force it lists two changes: 1.A.1 to 0, then 1.B.2 to 7.
        // Naming the input that is already the source needs no --force.
        if (entry.hasSrc() && !sameChannel(entry.src, from)) {
            if (!force) {
                ctx.err << "cvmctl route: " << refusedSourceText(QStringLiteral("routing"), n, entry.src) << "\n";
                return kExitFailure;
            }
            const ChannelAddress old = addressOf(entry.src);
            // The old source is cleared only if its field can still be found; if not, the takeover
            // goes on with the new source alone.
            if (numberOf(model, old, true, true, why))
                changes << NumberChange{old, QStringLiteral("source"), 0, 0};
        }
        changes << NumberChange{from, QStringLiteral("source"), 0, n};
    }
    for (const ChannelAddress& a : to) {
        if (!numberOf(model, a, false, true, why)) {
            ctx.err << "cvmctl route: --to " << channelAddressText(a.unitId, a.slotOrBox, a.ch, a.listen) << ": " << why
                    << "\n";
            return kExitUsage;
        }
        changes << NumberChange{a, a.listen ? QStringLiteral("listen") : QStringLiteral("output"), 0, n};
    }
    // Finds the field anew on each call, so applyChanges can ask for the current value, the
    // pending one and later the value read back. The reason text is thrown away because each
    // address passed the same check above.
    auto field = [&](const NumberChange& ch, bool pending) {
        QString ignored;
        return numberOf(model, ch.at, ch.role == QLatin1String("source"), pending, ignored);
    };
    return applyChanges(ctx, QStringLiteral("route"), changes, dryRun, field,
                        [&] { return e->edits.ExecuteWholeRoutings(false); });
}

int runUnroute(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    int n = 0;
    if (args.size() != 1 || !parseNumber(args.front(), kMaxRtNo, n)) {
        ctx.err << "cvmctl unroute: a routing number 1..256 is needed\n";
        return kExitUsage;
    }
    std::unique_ptr<Engines> e;
    Console* c = connectAndRead(ctx, e, QStringLiteral("unroute"));
    if (!c)
        return kExitFailure;
    SystemModel& model = c->model();
    // A copy, so the source and destinations walked below stay fixed whatever happens to the
    // model's list entry.
    const Routing r = *model.rtlst.byNumber(n);
    // Clears one end of the routing in the pending values. `sub` is the listen index counted from
    // 0, or 255 when the channel itself is meant.
    auto clear = [&](const ChAddr& a, int sub) {
        RtChannel rc = findRtChannel(model, a.unit, a.slot, a.ch);
        if (!rc.valid())
            return;
        // Three cases: an intercom channel uses its own number, a module channel its rtnoT entry,
        // and a listen input is asked for with sub + 1, since listen() counts from 1 (sub 3 is
        // listen input 4). For a box channel the value chosen here is only provisional and is
        // replaced just below.
        int32_t* p = sub == 255 ? (rc.isIntercom() || !rc.mod ? rc.own(true) : &rc.mod->rtnoT[size_t(a.ch)])
                                : rc.listen(sub + 1, true);
        if (!rc.isIntercom() && rc.box && sub == 255)
            p = &rc.box->rtnoT[size_t(a.ch)];
        // Only a field whose pending value is still this number is cleared, so a channel that has
        // been given another number in the meantime keeps it.
        if (p && *p == n)
            *p = 0;
    };
    if (r.hasSrc())
        clear(r.src, 255);
    for (const DsnCh& d : r.dsns)
        clear(d.ch, d.subch);
    // Called once, after the source and each destination have been cleared, so the removal is
    // executed as one change.
    return finish(ctx, QStringLiteral("unroute"), e->edits.ExecuteWholeRoutings(false));
}

int runGroup(CliContext& ctx, const QStringList& args)
{
    // These start values make the single test below cover a wrong argument count as well as text
    // that is no number. parseNumber cannot be used because 0 is a valid group here.
    int g = -1;
    bool ok = false;
    if (args.size() == 2)
        g = args[1].toInt(&ok);
    if (!ok || g < 0 || g > kMaxGroups) {
        ctx.err << "cvmctl group: ADDR and a group number 0..12 are needed (0 leaves the group)\n";
        return kExitUsage;
    }
    std::unique_ptr<Engines> e;
    Console* c = connectAndRead(ctx, e, QStringLiteral("group"));
    if (!c)
        return kExitFailure;
    ChannelAddress a;
    QString error;
    if (!resolveChannelAddress(c->model(), args[0], a, &error)) {
        ctx.err << "cvmctl group: " << error << "\n";
        return kExitUsage;
    }
    const RtChannel rc = findRtChannel(c->model(), a.unitId, a.slotOrBox, a.ch);
    // The same input test as in numberOf: for a module the index is compared with the number of
    // inputs, a box is asked directly.
    const bool input = rc.mod ? a.ch < moduleInputCount(*rc.mod, c->model().isFs96()) : isBoxInputCh(*rc.box, a.ch);
    // Points to the pending group, or is null for a channel that has none. It is tested together
    // with the direction below, before anything is written through it.
    uint8_t* pend = rc.group(true);
    if (!input || !pend || a.listen != 0) {
        ctx.err << "cvmctl group: " << args[0] << " is not an input that can join a group\n";
        return kExitUsage;
    }
    *pend = static_cast<uint8_t>(g);
    // A group change takes the same path as a routing number: the pending value is set, then the
    // whole routing is executed.
    return finish(ctx, QStringLiteral("group"), e->edits.ExecuteWholeRoutings(false));
}

// A GPI contact: a GPI module channel (by its direction), or contact 1 (output) and 2..4 (inputs 1..3)
// of a commentary box with GPI. Null when the address is no GPI contact of that direction.
int32_t* gpiField(SystemModel& model, const ChannelAddress& a, bool input, bool pending)
{
    VxbUnit* u = model.unitById(a.unitId);
    if (!u || a.ch < 0)
        return nullptr;
    if (!a.isBox()) {
        Module* m = u->VxbMod(a.slotOrBox);
        // Both vectors are checked whichever one is wanted, so an address accepted for the pending
        // value is also good for the current one. applyChanges depends on this, as it reads the
        // current value without a null test.
        if (!m || m->type != ModType::Gpi || size_t(a.ch) >= m->rtnoT.size() || size_t(a.ch) >= m->rtno.size())
            return nullptr;
        // A nonzero direction entry marks an output; a channel without an entry counts as an
        // input.
        const bool out = size_t(a.ch) < m->grp_exslt_dir.size() && m->grp_exslt_dir[size_t(a.ch)] != 0;
        // Returns the field only if the direction fits: with input true the contact must not be an
        // output, with input false it must be one.
        return out == !input ? &(pending ? m->rtnoT : m->rtno)[size_t(a.ch)] : nullptr;
    }
    CcsBox* b = u->box(u->idxOfBox(uint8_t(a.slotOrBox - kBoxSlotBase)));
    // On a box, ch 0 is the output and ch 1..3 are the inputs. The last test refuses the wrong
    // direction, for example ch 0 asked for as an input.
    if (!b || !b->hasSecondMic() || a.ch > 3 || (a.ch != 0) != input)
        return nullptr;
    // The contacts start at the third entry of the box's number vectors: ch 0 is at index 2 and ch
    // 3 at index 5.
    return &(pending ? b->rtnoT : b->rtno)[size_t(a.ch + 2)];
}

int runGpi(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool force = takeFlag(args, QStringLiteral("--force"));
    const bool dryRun = takeFlag(args, QStringLiteral("--dry-run"));
    int n = 0;
    if (args.isEmpty() || !parseNumber(args.takeFirst(), kMaxGpiNo, n)) {
        ctx.err << "cvmctl gpi: a GPI number 1..128 is needed\n";
        return kExitUsage;
    }
    std::unique_ptr<Engines> e;
    Console* c = connectAndRead(ctx, e, QStringLiteral("gpi"));
    if (!c)
        return kExitFailure;
    SystemModel& model = c->model();
    ChannelAddress from;
    QList<ChannelAddress> to;
    if (!takeEnds(ctx, QStringLiteral("gpi"), args, model, from, to))
        return kExitUsage;
    QList<NumberChange> changes;
    if (from.unitId >= 0) {
        if (!gpiField(model, from, true, true)) {
            ctx.err << "cvmctl gpi: --from must be a GPI input\n";
            return kExitUsage;
        }
        // The GPI list is indexed from 0, so number 7 is at index 6. This matches the i + 1 with
        // which runRouting prints it.
        const Routing& entry = *model.gpilst.at(n - 1);
        if (entry.hasSrc() && !sameChannel(entry.src, from)) {
            if (!force) {
                ctx.err << "cvmctl gpi: " << refusedSourceText(QStringLiteral("GPI"), n, entry.src) << "\n";
                return kExitFailure;
            }
            // Takeover works as in runRoute: the old input's number is set to 0 in the same change
            // list that gives the number to the new one.
            const ChannelAddress old = addressOf(entry.src);
            if (gpiField(model, old, true, true))
                changes << NumberChange{old, QStringLiteral("source"), 0, 0};
        }
        changes << NumberChange{from, QStringLiteral("source"), 0, n};
    }
    for (const ChannelAddress& a : to) {
        if (!gpiField(model, a, false, true)) {
            ctx.err << "cvmctl gpi: --to " << channelAddressText(a.unitId, a.slotOrBox, a.ch, 0)
                    << " is not a GPI output\n";
            return kExitUsage;
        }
        changes << NumberChange{a, QStringLiteral("output"), 0, n};
    }
    // Passes on the side that was checked when the entry was added, so the lookup leads to the
    // same contact again.
    auto field = [&](const NumberChange& ch, bool pending) {
        return gpiField(model, ch.at, ch.role == QLatin1String("source"), pending);
    };
    // GPI numbers are executed by their own engine; the route, unroute and group commands go
    // through RoutingEdits instead.
    return applyChanges(ctx, QStringLiteral("gpi"), changes, dryRun, field,
                        [&] { return e->gpi.ExecuteGpiRoutings(false, false); });
}

int runClear(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool intercom = takeFlag(args, QStringLiteral("--intercom"));
    const bool gpiToo = takeFlag(args, QStringLiteral("--gpi"));
    const bool groupsOnly = takeFlag(args, QStringLiteral("--groups-only"));
    // This has to come before the test for leftover arguments, which would otherwise report --yes
    // as unexpected.
    if (!wholeChangeConfirmed(ctx, args, "clear-routing"))
        return kExitUsage;
    if (!args.isEmpty()) {
        ctx.err << "cvmctl clear-routing: unexpected argument " << args.front() << "\n";
        return kExitUsage;
    }
    // The group-only deletion is a separate command without options, so the other two flags could
    // have no effect with it; they are refused instead of being ignored.
    if (groupsOnly && (intercom || gpiToo)) {
        ctx.err << "cvmctl clear-routing: --groups-only deletes the group numbers alone (no --intercom, no --gpi)\n";
        return kExitUsage;
    }
    std::unique_ptr<Engines> e;
    Console* c = connectAndRead(ctx, e, QStringLiteral("clear-routing"));
    if (!c)
        return kExitFailure;
    // The units delete group numbers alone from firmware 3.30 on.
    if (groupsOnly && !c->model().ChkAllUnitsVersionNew(330)) {
        // The unit versions come from the connected model, so this can be refused only after
        // connecting, but still before the backup and before anything is deleted.
        ctx.err << "cvmctl clear-routing: --groups-only needs firmware 3.30 or newer on every unit\n";
        return kExitFailure;
    }
    // Placed ahead of both ways of deleting, so if the backup does not succeed the command ends
    // with all numbers still in place.
    if (!backupBeforeWholeChange(ctx, *c, "clear-routing"))
        return kExitFailure;
    if (groupsOnly)
        return finish(ctx, QStringLiteral("clear-routing"), c->groupRouting().CmdDelOnlyAllGrpNos());
    // Builds the option bits: 2 with --intercom, otherwise 1, and 4 when the GPI numbers are to be
    // kept. No flags give 1 | 4 = 5, --intercom gives 6, --gpi gives 1, and both together give 2.
    // Note that --gpi takes a bit away instead of adding one.
    const auto option = static_cast<uint8_t>((intercom ? 2 : 1) | (gpiToo ? 0 : 4));
    int32_t r = e->edits.CmdDelAllRoutings(option);
    // Without their routing the intercom cross-points start again from their initial gains, as in the console.
    if (r == 1 && intercom)
        r = c->unitSettings().CmdInitAllChParams(0x10);
    // `r` holds the result of the last step that ran, so a failure of the deletion and one of the
    // gain initialisation are both reported here.
    return finish(ctx, QStringLiteral("clear-routing"), r);
}

// Must stay above the registrations: objects in one source file are constructed in the order of
// their definition, and the help texts below are joined from this string while they are being
// constructed.
const QString kAddrHelp = QStringLiteral(
    "ADDR is UNIT.SLOT.CH: unit 1..16, slot A..K or BX + box id, channel from 1, /k for listen input k\n"
    "of an intercom channel (2.C.1, 1.BX3.2, 1.E.2/4). Box channels: commentary/remote microphones 1 and\n"
    "2, intercom channels from 3; audio boxes inputs first.");

// Ends with a line break so that kAddrHelp can be appended directly. It also has to be defined
// before the registrations that use it.
const QString kChangeHelp =
    QStringLiteral("  --force     take the number over when another input is its source (refused otherwise)\n"
                   "  --dry-run   print what would change (old -> new per channel) and send nothing\n");

// The value before the handler is false for this command, which only reads, and true for the ones
// below, which change the system.
const CommandRegistration regRouting({QStringLiteral("routing"), QStringLiteral("routing [--json]"),
                                      QStringLiteral("Reads every routing, group and GPI number and prints the "
                                                     "routing list (number, name, source,\ndestinations, group) and "
                                                     "the GPI list.\n  --json   the JSON form (docs/cvmctl.md)"),
                                      false, runRouting});
const CommandRegistration regRoute({QStringLiteral("route"),
                                    QStringLiteral("route N --from ADDR --to ADDR[,ADDR...] [--force] [--dry-run]"),
                                    QStringLiteral("Gives routing number N (1..256) to a source and/or outputs and "
                                                   "executes the routing.\n") +
                                        kChangeHelp + kAddrHelp,
                                    true, runRoute});
const CommandRegistration regUnroute({QStringLiteral("unroute"), QStringLiteral("unroute N"),
                                      QStringLiteral("Removes routing number N from its source and every output."),
                                      true, runUnroute});
// Takes the address help but not kChangeHelp, because runGroup wants exactly two arguments and
// knows neither --force nor --dry-run.
const CommandRegistration
    regGroup({QStringLiteral("group"), QStringLiteral("group ADDR G"),
              QStringLiteral("Puts an input into group G (1..12); 0 leaves its group.\n") + kAddrHelp, true, runGroup});
const CommandRegistration
    regGpi({QStringLiteral("gpi"), QStringLiteral("gpi N --from ADDR --to ADDR[,ADDR...] [--force] [--dry-run]"),
            QStringLiteral("Gives GPI number N (1..128) to a GPI input and/or outputs. Commentary "
                           "box contacts: 1 the output,\n2..4 the inputs.\n") +
                kChangeHelp + kAddrHelp,
            true, runGpi});
const CommandRegistration regClear({QStringLiteral("clear-routing"),
                                    QStringLiteral("clear-routing [--intercom] [--gpi] [--groups-only] --yes"),
                                    QStringLiteral("Deletes all routing numbers (and group numbers of the inputs).\n"
                                                   "  --intercom     intercom routing too; the cross-point gains "
                                                   "are initialised\n"
                                                   "  --gpi          GPI numbers too\n"
                                                   "  --groups-only  only the group numbers (firmware 3.30 or newer)\n"
                                                   "  --yes        needed: the live system is saved as an automatic\n"
                                                   "               backup first"),
                                    true, runClear});

} // namespace

} // namespace cvm::cli
