#pragma once
// The editor busy token (`editToken`): every editing action takes it first, so that polling and other
// editing actions stay out while it runs. The token is held until the action that took it ends, also
// while the action's own dialogs are open (a dialog's event loop going idle must not hand the link back
// to the polling cycle in the middle of an action). BusyToken is the guard that pairs taking and giving.
// Threads: user-interface thread only.

namespace cvm {

struct ConsoleState;

class BusyGate {
public:
    explicit BusyGate(ConsoleState& state) : s_(state) {}

    // Busy when the console is on-line and not in steady polling, or when an editing action holds the
    // token. Otherwise, with `take`, the token is taken (give it back with releaseBusy) and false returned.
    bool CheckAndGetBusy(bool take);
    void releaseBusy();
    // The user interface became idle: a token nobody holds (the flag was set without the gate) is
    // cleared; a held one stays until its action ends.
    void Application_Idle();
    bool held() const { return held_; }

private:
    ConsoleState& s_;
    bool held_ = false;
};

// Takes the token on construction when it is free; gives it back on destruction.
class BusyToken {
public:
    explicit BusyToken(BusyGate& gate) : gate_(gate), acquired_(!gate.CheckAndGetBusy(true)) {}
    ~BusyToken()
    {
        if (acquired_)
            gate_.releaseBusy();
    }
    BusyToken(const BusyToken&) = delete;
    BusyToken& operator=(const BusyToken&) = delete;

    // False: the console was busy and the action must not run.
    bool acquired() const { return acquired_; }
    explicit operator bool() const { return acquired_; }

private:
    BusyGate& gate_;
    bool acquired_;
};

} // namespace cvm
