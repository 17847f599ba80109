#pragma once
// The one rule for a write whose answer was lost or garbled (writeOutcomeUnknown): the unit may have
// carried it out, so before anything else is sent the value it changed is read back into the model, the
// windows are told, and the log says what the unit now holds. When the unit holds what the write asked
// for, the write counts as done (1) and the engine that sent it goes on as after any success; otherwise
// its failure stands. Every engine's writes reach it through Commands, so the console's editors, a
// loaded file's apply and cvmctl behave alike.

#include "link/frame.h"

#include <QString>
#include <cstdint>

namespace cvm {

class ChangeFeed;
class Commands;
class MessageTables;
class MicParams;
class RoutingNumbers;
class StatusReader;
class SystemModel;
class UiPort;

class WriteReadBack {
public:
    struct Parts {
        SystemModel& model;
        Commands& cmd;
        StatusReader& status;
        MicParams& mic;
        RoutingNumbers& routing;
        UiPort& ui;
        const MessageTables& texts;
        ChangeFeed& feed;
    };
    explicit WriteReadBack(const Parts& parts) : p_(parts) {}

    // `write` failed with `rc`: 1 when the read-back shows the change made, else `rc`.
    int resolve(const Frame& write, int rc);

private:
    enum class Held { Yes, No, Unknown };
    struct Outcome {
        bool read = false; // the value was read back
        Held held = Held::Unknown;
        QString where; // "[ Unit Id: 1 ][ Slot: A ][ Ch: 3 ]"
    };
    Outcome channelParam(const Frame& w);
    Outcome unitName(const Frame& w);
    Outcome routingNumbers(const Frame& w);
    Outcome clock(const Frame& w);
    void report(const Outcome& o, int rc);

    Parts p_;
    bool busy_ = false; // a read-back's own commands are reads; this only guards against a loop
};

} // namespace cvm
