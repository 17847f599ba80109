#include "ui/editor/unit_page_model.h"

namespace cvm::ui {

namespace {
constexpr uint8_t kFpgaBypass = 21;
}

QStringList unitFormatEntries(uint8_t fver)
{
    QStringList out{QStringLiteral("RS422"), QStringLiteral("ARCNET (2.5M)"), QStringLiteral("ARCNET (5M)"),
                    QStringLiteral("ARCNET (10M)"), QStringLiteral("SBUS")};
    if (fver >= kFpgaBypass)
        out << QStringLiteral("Bypass");
    out << QStringLiteral("unknown");
    return out;
}

int unknownFormatIndex(uint8_t fver)
{
    return fver >= kFpgaBypass ? 6 : 5;
}

bool hostListEnabled(int formatIndex, uint8_t fver)
{
    const bool arcnet = formatIndex >= 1 && formatIndex <= 3;
    return !(arcnet && fver >= kFpgaBypass) && formatIndex < 5;
}

QColor switchColour(bool ticked, bool current)
{
    return ticked != current ? QColor(0x90, 0xEE, 0x90) : QColor();
}

} // namespace cvm::ui
