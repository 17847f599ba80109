/*
 * Turns operator text into parameter values: a key finds its row in the shared table, and that row
 * then decides which words a toggle or choice accepts.
 */
#include "params/param_keys.h"

#include <algorithm>

namespace cvm::params {

int readTypedInt(QStringView text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Full-width digits map by offset, so U+FF15 gives '5'; the signs and the wide space
        // become ASCII so that trimmed() and toInt() see plain text.
        if (u >= 0xFF10 && u <= 0xFF19)
            s.append(QChar(char16_t(u'0' + (u - 0xFF10))));
        else if (u == 0xFF0D || u == 0x2212)
            s.append(QLatin1Char('-'));
        else if (u == 0xFF0B)
            s.append(QLatin1Char('+'));
        else if (u == 0x3000)
            s.append(QLatin1Char(' '));
        else
            s.append(c);
    }
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : kUnreadableValue;
}

const ParamKey* findParamKey(QStringView key)
{
    for (const ParamKey& k : kParamKeys) {
        if (key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

std::optional<bool> parseToggle(const ParamKey& key, QStringView value)
{
    if (value.compare(QLatin1String(key.on), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String(key.off), Qt::CaseInsensitive) == 0)
        return false;
    // Only a Toggle also takes 1/0 and true/false; a Choice such as "direction" accepts just its
    // own two texts, "out" for true and "in" for false.
    if (key.kind == ParamKind::Toggle) {
        if (value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (value == u"0" || value.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

} // namespace cvm::params
