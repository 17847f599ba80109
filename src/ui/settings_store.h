#pragma once
// The per-user settings of the desktop console: read once when the main window is built, written once when
// it has closed. On Windows QSettings("Belmara", "CvmV2") is the registry key HKCU\Software\Belmara\CvmV2,
// elsewhere an INI file; booleans are kept as the texts "True" and "False" so that both stores hold the
// same values. A value that is absent, cannot be read as its type, or lies outside its range takes its
// default.

#include "model/box_order.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class QSettings;

namespace cvm {
class VxbUnit;
}

namespace cvm::ui {

inline constexpr int kRecentFiles = 10;
inline constexpr int kUnitIds = 16;
inline constexpr int kBoxIds = kBoxOrderIds;
using cvm::BoxOrder;
using cvm::kNoBoxOrder;

struct ConsoleSettings {
    // InitValue
    int mode = 0; // 0 OFF-LINE, 1 MONITOR, 2 CONTROL
    bool padAdded = false;
    std::array<int, 3> usrSet{17, 17, 17};
    bool keyLock = false;
    bool e2mask = false;
    bool clip = true;
    bool firmwareUpdateMenu = false;
    int aaNo = 0;
    bool optMeter = false;
    bool micRmt = false;
    bool autoBackup = true;
    // Window
    QRect mainWindowRect{25, 6, 973, 730};
    int splDstc = 263;
    QRect routingWindowRect{45, 26, 973, 700};
    QPoint groupWindowPos{65, 46};
    QPoint preferencesPos{65, 100};
    QPoint haControlPos{520, 46};
    QPoint errorDialogPos{125, 106};
    // RecentFile
    std::array<QString, kRecentFiles> recent;
    // UnitPosi: x = -1 while a unit has no place on the topology map.
    std::array<QPoint, kUnitIds> unitPosi;
    // BoxOdr: (communication slot x 16) + display position, 255 = none.
    std::array<BoxOrder, kUnitIds> boxOdr;
    // Culture
    QString culture;
    // Culture/namecodepage: the code page of unit names ("" = the culture's default); only a name the
    // platform's converter knows is kept.
    QString nameCodePage;

    ConsoleSettings();
};

// What the console was doing when it closed, for the values that are written only on-line.
struct SaveContext {
    bool onLine = false;
    // The box display order of every connected unit (unit ID, value per box ID).
    std::vector<std::pair<uint8_t, BoxOrder>> boxOrders;
};

class SettingsStore {
public:
    static ConsoleSettings LoadRegistryKeys(QSettings& store);
    // The stored culture name, "" when absent or not a culture name.
    static QString LdCultRegistryKeys(QSettings& store);
    static void SaveRegistryKeys(QSettings& store, const ConsoleSettings& values, const SaveContext& context);

    // The stored display order of one unit's boxes, from the unit's communication modules.
    static BoxOrder boxOrderOf(const VxbUnit& unit);

    // A stored window point stays when it lies on one of the screens at least 10 pixels inside its right
    // and bottom edges; otherwise the fallback is used, so that no window opens where nobody can see it.
    static QPoint keepOnScreens(QPoint stored, const std::vector<QRect>& screens, QPoint fallback);
    // The error dialog's stored point inside the primary screen: x at most width - 520, y at most
    // height - 200, neither negative.
    static QPoint clampErrorDialog(QPoint stored, QRect primary);
};

} // namespace cvm::ui
