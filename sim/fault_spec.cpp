#include "sim/fault_spec.h"

#include <QStringList>
#include <cmath>

namespace sim {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString FaultSpec::toString() const
{
    return QStringLiteral("drop=%1,badsum=%2,echo=%3,garbage=%4,seed=%5")
        .arg(drop, 0, 'g', 17)
        .arg(badsum, 0, 'g', 17)
        .arg(echo, 0, 'g', 17)
        .arg(garbage, 0, 'g', 17)
        .arg(seed);
}

std::optional<FaultSpec> parseFaultSpec(const QString& text, QString* error)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        setError(error, QStringLiteral("fault spec is empty (expected e.g. drop=0.05,badsum=0.01,seed=7)"));
        return std::nullopt;
    }
    FaultSpec spec;
    bool seen[5] = {false, false, false, false, false};
    const QStringList items = trimmed.split(QLatin1Char(','));
    for (const QString& rawItem : items) {
        const QString item = rawItem.trimmed();
        if (item.isEmpty()) {
            setError(error, QStringLiteral("fault spec \"%1\" has an empty item").arg(text));
            return std::nullopt;
        }
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0) {
            setError(error, QStringLiteral("fault \"%1\" has no value (expected NAME=VALUE)").arg(item));
            return std::nullopt;
        }
        const QString key = item.left(eq).trimmed();
        const QString value = item.mid(eq + 1).trimmed();
        static const char* const kKeys[5] = {"drop", "badsum", "echo", "garbage", "seed"};
        int k = -1;
        for (int i = 0; i < 5; ++i) {
            if (key == QLatin1String(kKeys[i]))
                k = i;
        }
        if (k < 0) {
            setError(error, QStringLiteral("unknown fault \"%1\" (known: drop, badsum, echo, garbage, seed)").arg(key));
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
