#pragma once
// The operating mode, the polling state and the flags that every part of the monitoring engine shares.
// The console owns one instance for the whole run; readers and the polling cycle get a reference.

#include <QDateTime>
#include <cstdint>

namespace cvm {

enum class OpMode : uint8_t { OffLine = 0, Monitor = 1, Control = 2, NoMode = 3 };

struct ConsoleState {
    uint8_t mode = 3; // 0 OFF-LINE, 1 MONITOR, 2 CONTROL, 3 no mode (until the first tick)
    uint8_t last_mode = 3;
    uint8_t ini_mode = 1;
    uint8_t sysSts = 0; // polling state
    uint8_t tickCnt = 0;
    uint8_t stabilityCnt = 0;
    bool stepRunning = false;
    bool editToken = false;
    bool errorDialogBlocks = false;
    uint8_t firmUp = 0;
    int32_t lastSearchResult = 0;
    bool firstConnection = true;
    bool online4the1stTime = true;
    uint8_t fV = 0; // request variant of the system-status and unit-configuration commands
    int boxTotal = 0;
    QDateTime OptLogTime;

    bool offLine() const { return mode == 0; }
    bool control() const { return mode == 2; }
};

} // namespace cvm
