/*
 * Converts a fault list between its text form and a FaultSpec. parseFaultSpec() cuts the text at
 * commas, splits each item at its first '=' and finds the key in a fixed table, whose index
 * decides how the value is read; a fail-cmd value goes on to parseAimed(). The first mistake ends
 * the parse with a message and an empty result, so a caller never receives a half-filled spec.
 * toString() writes the same keys back.
 */
#include "sim/fault_spec.h"

#include <QStringList>
#include <cmath>
#include <cstdint>

namespace sim {

namespace {

void setError(QString* error, const QString& text)
{
    // Callers may pass null when they only need to know that parsing failed.
    if (error)
        *error = text;
}

// Reads decimal, or hex after "0x", up to and including `max`: "0x17" gives 23, while "017" is
// decimal and gives 17 because the base is always passed explicitly.
std::optional<uint64_t> number(const QString& text, uint64_t max)
{
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    bool ok = false;
    const qulonglong v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toULongLong(&ok, 16)
                                                                                   : text.toULongLong(&ok, 10);
    if (!ok || v > max)
        return std::nullopt;
    return v;
}

// "C[:after=K][:drop][:code=E]"
std::optional<AimedFault> parseAimed(const QString& value, QString* error)
{
    // split() returns at least one part even without a colon, so front() is valid;
    // "0x17:after=1:drop" gives three.
    const QStringList parts = value.split(QLatin1Char(':'));
    AimedFault a;
    const auto cmd = number(parts.front().trimmed(), 255);
    if (!cmd) {
        setError(error,
                 QStringLiteral("fail-cmd \"%1\" is not a command code (0 to 255, e.g. 0x17)").arg(parts.front()));
        return std::nullopt;
    }
    a.command = int(*cmd);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        if (part == QLatin1String("drop")) {
            a.drop = true;
            continue;
        }
        const bool isAfter = part.startsWith(QLatin1String("after="));
        const bool isCode = part.startsWith(QLatin1String("code="));
        // `after` may use all 64 bits, but `code` is held to 255 so that the cast to uint8_t below
        // loses nothing. An unknown part and a bad number both leave `v` empty and share one
        // message.
        const auto v = (isAfter || isCode)
                           ? number(part.mid(part.indexOf(QLatin1Char('=')) + 1), isCode ? 255 : UINT64_MAX)
                           : std::nullopt;
        if (!v) {
            setError(error, QStringLiteral("fail-cmd part \"%1\" is not after=K, drop or code=E").arg(part));
            return std::nullopt;
        }
        if (isAfter)
            a.after = *v;
        else
            a.code = uint8_t(*v);
    }
    return a;
}

} // namespace

// Probabilities get 17 significant digits, enough for any double to read back as exactly the same
// value.
QString FaultSpec::toString() const
{
    QString s = QStringLiteral("drop=%1,badsum=%2,echo=%3,garbage=%4,seed=%5")
                    .arg(drop, 0, 'g', 17)
                    .arg(badsum, 0, 'g', 17)
                    .arg(echo, 0, 'g', 17)
                    .arg(garbage, 0, 'g', 17)
                    .arg(seed);
    // The command is padded to two hex digits (5 becomes 0x05). The code is written even beside
    // ":drop", so no field is lost on the way back.
    if (aimed.active())
        s += QStringLiteral(",fail-cmd=0x%1:after=%2%3:code=%4")
                 .arg(aimed.command, 2, 16, QLatin1Char('0'))
                 .arg(aimed.after)
                 .arg(aimed.drop ? QStringLiteral(":drop") : QString())
                 .arg(aimed.code);
    return s;
}

std::optional<FaultSpec> parseFaultSpec(const QString& text, QString* error)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        setError(error, QStringLiteral("fault spec is empty (expected e.g. drop=0.05,badsum=0.01,seed=7)"));
        return std::nullopt;
    }
    FaultSpec spec;
    // Indexed like kKeys. A repeated key is refused even with an equal value, rather than letting
    // the last one win.
    bool seen[6] = {false, false, false, false, false, false};
    const QStringList items = trimmed.split(QLatin1Char(','));
    for (const QString& rawItem : items) {
        const QString item = rawItem.trimmed();
        // A trailing comma ends up here too: "drop=0.1," splits into two items, the second one
        // empty.
        if (item.isEmpty()) {
            setError(error, QStringLiteral("fault spec \"%1\" has an empty item").arg(text));
            return std::nullopt;
        }
        // Only the first '=' separates, since an aimed fault has more of them:
        // "fail-cmd=0x17:after=1" gives the value "0x17:after=1".
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0) {
            setError(error, QStringLiteral("fault \"%1\" has no value (expected NAME=VALUE)").arg(item));
            return std::nullopt;
        }
        const QString key = item.left(eq).trimmed();
        const QString value = item.mid(eq + 1).trimmed();
        // The order matters: 0 to 3 index `fields` below, 4 is the seed and 5 the aimed fault.
        // Change them together.
        static const char* const kKeys[6] = {"drop", "badsum", "echo", "garbage", "seed", "fail-cmd"};
        int k = -1;
        for (int i = 0; i < 6; ++i) {
            if (key == QLatin1String(kKeys[i]))
                k = i;
        }
        if (k < 0) {
            setError(
                error,
                QStringLiteral("unknown fault \"%1\" (known: drop, badsum, echo, garbage, seed, fail-cmd)").arg(key));
            return std::nullopt;
        }
        if (seen[k]) {
            setError(error, QStringLiteral("fault \"%1\" is given twice").arg(key));
            return std::nullopt;
        }
        seen[k] = true;
        if (value.isEmpty()) {
            setError(error, QStringLiteral("fault \"%1\" has an empty value").arg(key));
            return std::nullopt;
        }
        if (k == 5) {
            const auto aimed = parseAimed(value, error);
            if (!aimed)
                return std::nullopt;
            spec.aimed = *aimed;
            continue;
        }
        if (k == 4) {
            bool ok = false;
            const qulonglong seed = value.toULongLong(&ok, 10);
            if (!ok || value.startsWith(QLatin1Char('-')) || value.startsWith(QLatin1Char('+'))) {
                setError(error, QStringLiteral("seed \"%1\" is not a non-negative integer").arg(value));
                return std::nullopt;
            }
            spec.seed = seed;
            continue;
        }
        bool ok = false;
        const double p = value.toDouble(&ok);
        if (!ok || !std::isfinite(p)) {
            setError(error, QStringLiteral("probability of \"%1\" is not a number: \"%2\"").arg(key, value));
            return std::nullopt;
        }
        // Both ends are allowed: FaultInjector tests a draw from [0, 1) with '<', so 0 is never
        // met and 1 always is.
        if (p < 0 || p > 1) {
            setError(error, QStringLiteral("probability of \"%1\" must be from 0 to 1, not %2").arg(key, value));
            return std::nullopt;
        }
        double* const fields[4] = {&spec.drop, &spec.badsum, &spec.echo, &spec.garbage};
        *fields[k] = p;
    }
    return spec;
}

} // namespace sim
