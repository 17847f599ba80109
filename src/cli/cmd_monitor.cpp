// cvmctl monitor: steady polling, one line per reading and every status-log line.

#include "app/console.h"
#include "cli/cli_command.h"
#include "cli/cli_ui_port.h"
#include "link/link_engine.h"
#include "model/const_data.h"
#include "monitor/box_switches.h"
#include "monitor/meters.h"
#include "monitor/optics.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace cvm::cli {

namespace {

const char kLedLetters[] = "wrgyb";

// Codes 0 to 4 pick the letter at that index, so 1 gives r; a code beyond the table shows as w.
// One letter per code keeps a letter's position equal to the channel's place in the module.
QString ledText(uint8_t code)
{
    return QString(QLatin1Char(code < 5 ? kLedLetters[code] : 'w'));
}

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Writes the readings as text lines or as one JSON object a line. runMonitor drives it from two
// sides: the status-log listener calls line(), and the tick hook calls afterTick(), which picks
// the readings that are due. It keeps references only, so the context and the console must outlive
// it.
class Printer {
public:
    Printer(CliContext& ctx, Console& c, bool json) : ctx_(ctx), c_(c), json_(json) {}

    void line(const QString& text, const QString& colour)
    {
        if (json_)
            emitJson(QJsonObject{{"kind", "log"}, {"colour", colour}, {"text", text}});
        else
            ctx_.out << now() << "  log     " << text << "\n";
        ctx_.out.flush();
    }

    // The polling cycle reads the meters on every 20th tick and the switch states on the 7th of 20.
    void afterTick()
    {
        const ConsoleState& s = c_.state();
        // Outside steady polling no readings are printed; log lines still come through line().
        if (s.sysSts != PollState::Steady)
            return;
        // Remainder 1 holds at ticks 1, 21, 41 and remainder 8 at 8, 28, 48, one past the ticks
        // named above, so levels and switches never fall on the same tick.
        if (s.tickCnt % 20 == 1)
            levels();
        if (s.tickCnt % 20 == 8)
            switches();
        // The slower values come at ticks 1, 51, 101. At 1 and 101 the levels are due too and are
        // printed first.
        if (s.tickCnt % 50 == 1) {
            optics();
            link();
        }
    }

private:
    // Takes its own copy of the object, so the time can be added without changing the caller's.
    // The compact form has no line breaks, which keeps one object to a line. Flushing is left to
    // the callers.
    void emitJson(QJsonObject o)
    {
        o.insert("time", now());
        ctx_.out << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
    }

    void levels()
    {
        for (const VxbUnit& u : c_.model().vxbs.units) {
            QJsonObject slots;
            QStringList text;
            for (int s = 0; s < u.nos; ++s) {
                const Module* m = u.VxbMod(s);
                // An empty slot, or a module without peak values, gets no entry at all rather than
                // an empty one.
                if (!m || m->type == 0 || m->peak.empty())
                    continue;
                QJsonArray codes;
                QString leds;
                for (uint8_t p : m->peak) {
                    codes.append(int(p));
                    leds += ledText(p);
                }
                slots.insert(ConstData::slotLetter(s), codes);
                text << ConstData::slotLetter(s) + QLatin1Char(' ') + leds;
            }
            // The line comes even when no slot had levels. Unit IDs count from 0 and are shown
            // from 1.
            if (json_)
                emitJson(QJsonObject{{"kind", "levels"}, {"unit", int(u.id) + 1}, {"slots", slots}});
            else
                ctx_.out << now() << "  levels  unit " << (u.id + 1) << "  " << text.join(QStringLiteral("  ")) << "\n";
        }
        const Meters& m = c_.meters();
        // Either condition is enough; the meter line is left out only when the meter is not
        // visible and lvlUnit is 255.
        if (m.meterVisible() || c_.model().lvlUnit != 255) {
            if (json_)
                emitJson(QJsonObject{{"kind", "meter"}, {"caption", m.meterCaption()}, {"value", m.meterValue()}});
            else
                ctx_.out << now() << "  meter   " << m.meterCaption() << "  " << m.meterValue() << "/20\n";
        }
        ctx_.out.flush();
    }

    // The console reads the switch register of the interface its editor shows; every box is shown here,
    // so every interface with switch boxes is read (register 80) before its boxes are printed.
    void switches()
    {
        // Interfaces are collected before the first one is read, and the boxes are printed only
        // after the last read, in unit and box order.
        std::vector<std::pair<uint8_t, int>> interfaces;
        for (const VxbUnit& u : c_.model().vxbs.units) {
            for (int slot = 0; slot < u.nos; ++slot) {
                if (BoxSwitches::carriesSwitchBoxes(u, slot))
                    interfaces.emplace_back(u.id, slot);
            }
        }
        std::vector<std::pair<uint8_t, int>> read;
        for (const auto& [id, slot] : interfaces) {
            // Only a result of 1 counts as read. The boxes of another interface are left out of
            // this round and get a new chance at the next one.
            if (c_.boxSwitches().readInterface(id, slot) == 1)
                read.emplace_back(id, slot);
        }
        for (const VxbUnit& u : c_.model().vxbs.units) {
            for (const CcsBox& b : u.boxes) {
                if (b.type != 1 && b.type != 2)
                    continue;
                // What was not read is not printed: zeros would look like switches that are off.
                if (std::find(read.begin(), read.end(), std::pair<uint8_t, int>(u.id, b.comm_slt)) == read.end())
                    continue;
                // JSON carries the bit maps as plain numbers, while the text shows talk and
                // monitor in binary and cut/fader in hex: a talk value of 5 is 5 in JSON and 101
                // in text.
                if (json_)
                    emitJson(QJsonObject{{"kind", "switches"},
                                         {"unit", int(u.id) + 1},
                                         {"box", int(b.id)},
                                         {"talk", int(b.taksw_bm)},
                                         {"monitor", int(b.monsw_bm)},
                                         {"cutFader", int(b.cutsw_fdr)}});
                else
                    ctx_.out << now() << "  switch  unit " << (u.id + 1) << " box " << b.id << "  talk "
                             << QString::number(b.taksw_bm, 2) << "  monitor " << QString::number(b.monsw_bm, 2)
                             << "  cut/fader " << QString::number(b.cutsw_fdr, 16) << "\n";
            }
        }
        ctx_.out.flush();
    }

    void link()
    {
        const LinkStats& st = c_.engine().linkStats();
        if (json_) {
            QJsonObject o = st.toJson();
            o.insert("kind", "link");
            emitJson(o);
        } else {
            ctx_.out << now() << "  link    " << st.summary() << "\n";
        }
        ctx_.out.flush();
    }

    void optics()
    {
        const auto& readings = c_.optics().readings();
        for (const VxbUnit& u : c_.model().vxbs.units) {
            // The readings are indexed by unit ID, not by position in the unit list, so the bound
            // must be checked before the valid flag.
            if (u.id >= readings.size() || !readings[u.id].valid)
                continue;
            const OpticalReading& r = readings[u.id];
            // No light (minus infinity) is null: JSON has no infinity.
            auto power = [](double v) { return std::isfinite(v) ? QJsonValue(v) : QJsonValue(); };
            // In the text branch the first arg() fills %1 to %4 in one call; the two that follow
            // then take the lowest markers left, %5 and %6, so their order matters.
            if (json_)
                emitJson(QJsonObject{{"kind", "optics"},
                                     {"unit", int(u.id) + 1},
                                     {"rxUp", power(r.rxUp)},
                                     {"rxDown", power(r.rxDown)},
                                     {"txUp", power(r.txUp)},
                                     {"txDown", power(r.txDown)},
                                     {"tempUp", r.tempUp},
                                     {"tempDown", r.tempDown}});
            else
                ctx_.out << now() << "  optics  unit " << (u.id + 1)
                         << QStringLiteral("  rx up %1 down %2 dBm  tx up %3 down %4 dBm  temp up %5 down %6 C")
                                .arg(optValueText(r.rxUp), optValueText(r.rxDown), optValueText(r.txUp),
                                     optValueText(r.txDown))
                                .arg(r.tempUp, 0, 'f', 1)
                                .arg(r.tempDown, 0, 'f', 1)
                         << "\n";
        }
        ctx_.out.flush();
    }

    CliContext& ctx_;
    Console& c_;
    bool json_;
};

int runMonitor(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool json = takeFlag(args, QStringLiteral("--json"));
    QString secondsText;
    if (!takeOption(args, QStringLiteral("--seconds"), secondsText)) {
        ctx.err << "cvmctl monitor: --seconds needs a number\n";
        return kExitUsage;
    }
    int seconds = 0;
    if (!secondsText.isEmpty()) {
        bool ok = false;
        seconds = secondsText.toInt(&ok);
        // Zero must be refused here, because seconds == 0 stands for no time limit further down.
        if (!ok || seconds <= 0) {
            ctx.err << "cvmctl monitor: --seconds takes a positive number\n";
            return kExitUsage;
        }
    }
    if (!args.isEmpty()) {
        ctx.err << "cvmctl monitor: unexpected argument " << args.front() << "\n";
        return kExitUsage;
    }
    Console* c = ctx.connect();
    if (!c)
        return kExitFailure;
    Printer printer(ctx, *c, json);
    // Installed only after connecting, so the printer reports nothing of the connection phase.
    // Both callbacks refer to the local printer.
    ctx.ui.setLineListener([&](const QString& text, const QString& colour) { printer.line(text, colour); });
    ctx.onTick = [&] { printer.afterTick(); };
    // Without a limit, run() is repeated in slices of an hour until it returns false, as it does
    // on Ctrl+C. Both ways out count as success.
    if (seconds > 0)
        ctx.run(seconds * 1000);
    else
        while (ctx.run(3600 * 1000)) {
        }
    // Both callbacks must be gone before printer leaves scope, or a later tick or log line would
    // call into a destroyed object.
    ctx.onTick = nullptr;
    ctx.ui.setLineListener({});
    return kExitOk;
}

const CommandRegistration reg({
    QStringLiteral("monitor"),
    QStringLiteral("monitor [--seconds N] [--json]"),
    QStringLiteral("Reads the system, then keeps polling: one line per reading of the level meters (LED colours\n"
                   "w white, r red, g green, y yellow, b blue per channel), box switch and fader states, optical\n"
                   "power and temperature, and every status-log line, until N seconds have passed or Ctrl+C.\n"
                   "  --seconds N   stop after N seconds\n"
                   "  --json        one JSON object a line"),
    false,
    runMonitor,
});

} // namespace

} // namespace cvm::cli
