// cvmctl groups: the members of the groups as the group monitor shows them (unit, slot or box, channel,
// channel name), and the listen inputs of intercom members that hear another member.

#include "app/console.h"
#include "cli/cli_command.h"
#include "model/const_data.h"
#include "routing/group_routing.h"
#include "routing/routing_channel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace cvm::cli {

namespace {

// Builds the JSON of one group from the model's member list, with the display strings supplied by
// GroupRouting. A group the model does not hold (grp is null) still yields an object, with its
// number and an empty member array, so runGroups needs no separate error path.
QJsonObject groupJson(Console& c, int g)
{
    GroupRouting& groups = c.groupRouting();
    const RtGroup* grp = c.model().grplst.group(g);
    QJsonArray members;
    for (int i = 0; grp && i < grp->numOfmem; ++i) {
        QString u, s, ch, name;
        // A member whose channel is gone ends the list, as the monitor's rows do.
        if (!groups.GetGrpChStrings(g, i, u, s, ch, name))
            break;
        QJsonObject m{{"unit", u}, {"slot", s}, {"ch", ch}, {"name", name}};
        const GrpMem& gm = grp->grpmem[size_t(i)];
        const RtChannel rc = memberChannel(c.model(), gm);
        if (rc.isIntercom()) {
            // A box is asked by its index, not its ID, and its intercom channels count from 0
            // after the two mics, hence rc.ch - 2; a module takes its slot and the channel as it
            // stands.
            const uint8_t bits = rc.box ? groups.GetSeldBoxGrpMemList(gm.uid, rc.unit->idxOfBox(rc.box->id), rc.ch - 2)
                                        : groups.GetSeldModGrpMemList(gm.uid, gm.slot, rc.ch);
            QJsonArray listen;
            // Bit k - 1 stands for listen input k: bits = 0x05 gives [1, 3].
            for (int k = 1; k <= 8; ++k)
                if (bits & (1u << (k - 1)))
                    listen.append(k);
            // Inserted for an intercom member even when empty, so a JSON reader can tell an
            // intercom with no such input from a channel that is no intercom.
            m.insert("listenInputsHearingGroup", listen);
        }
        members.append(m);
    }
    return QJsonObject{{"group", g}, {"members", members}};
}

int runGroups(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool json = takeFlag(args, QStringLiteral("--json"));
    int only = 0;
    if (!args.isEmpty()) {
        bool ok = false;
        only = args.takeFirst().toInt(&ok);
        // Once the number is taken the list must be empty, so `groups 3 4` is a usage error. 0 is
        // refused as well, because only == 0 means every group below.
        if (!ok || only < 1 || only > kMaxGroups || !args.isEmpty()) {
            ctx.err << "cvmctl groups: a group number 1..12 (or nothing for every group) is expected\n";
            return kExitUsage;
        }
    }
    Console* c = ctx.connect();
    if (!c)
        return kExitFailure;
    QJsonArray list;
    for (int g = 1; g <= kMaxGroups; ++g) {
        if (only != 0 && g != only)
            continue;
        const QJsonObject o = groupJson(*c, g);
        // A group asked for by number is listed even without members; in the full listing empty
        // groups drop out.
        if (only != 0 || !o.value("members").toArray().isEmpty())
            list.append(o);
    }
    const int def = c->model().GetDefaultMonGrp();
    if (json) {
        ctx.out << QJsonDocument(QJsonObject{{"defaultGroup", def}, {"groups", list}}).toJson(QJsonDocument::Indented);
        return kExitOk;
    }
    ctx.out << "Default monitor group: L" << def << "\n";
    for (const QJsonValue& v : list) {
        // The text form is rendered from the same JSON objects, so a key renamed in groupJson must
        // be renamed here too: a missing key silently reads as empty text or 0.
        const QJsonObject o = v.toObject();
        ctx.out << "L" << o.value("group").toInt() << ":\n";
        const QJsonArray members = o.value("members").toArray();
        if (members.isEmpty())
            ctx.out << "  (no members)\n";
        for (const QJsonValue& mv : members) {
            const QJsonObject m = mv.toObject();
            ctx.out << "  unit " << m.value("unit").toString() << "  " << m.value("slot").toString() << "  ch "
                    << m.value("ch").toString() << "  \"" << m.value("name").toString() << "\"";
            const QJsonArray l = m.value("listenInputsHearingGroup").toArray();
            if (!l.isEmpty()) {
                QStringList ks;
                for (const QJsonValue& k : l)
                    ks << QString::number(k.toInt());
                ctx.out << "  hears the group on listen inputs " << ks.join(QLatin1Char(','));
            }
            ctx.out << "\n";
        }
    }
    return kExitOk;
}

const CommandRegistration regGroups({QStringLiteral("groups"), QStringLiteral("groups [G] [--json]"),
                                     QStringLiteral("Prints the members of every group in use (or of group G), as the "
                                                    "group monitor shows them,\nand the default monitor group.\n"
                                                    "  --json   the JSON form"),
                                     false, runGroups});

} // namespace

} // namespace cvm::cli
