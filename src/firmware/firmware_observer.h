#pragma once
// What happens in an update, as it happens: the dialogue with the units grows, a unit sends a line, the
// update moves on, what the operator may do changes, the update ends. The desktop console's update
// window and cvmctl follow it and decide themselves what to show; every event has a harmless default,
// so the update runs headless. The file to send is a question to the operator (UiPort::askFirmwareFile).
//
// Threads: called from FirmwareUpdate's operations only (the user-interface thread).

#include <QString>

namespace cvm {

enum class FirmwareOutcome { Open, Finished, Failed, Cancelled, Closed };

// What the operator may do at this point of the update.
struct FirmwareActions {
    bool canStart = false;
    QString startText; // what starting (or, once the units are done, closing) is called now
    bool canCancel = true;
    bool operator==(const FirmwareActions&) const = default;
};

class FirmwareObserver {
public:
    virtual ~FirmwareObserver() = default;

    // The update's dialogue grew by `text` (CR LF line ends).
    virtual void dialogueExtended(const QString& text) { (void)text; }
    // One complete line a unit sent.
    virtual void unitLineReceived(const QString& line) { (void)line; }
    // How far the update is (0..100), and what the figure counts ("1 / 3 Unit", "4096 Byte ( 50 % )").
    virtual void progressed(int percent, const QString& label)
    {
        (void)percent;
        (void)label;
    }
    virtual void actionsChanged(const FirmwareActions& now) { (void)now; }
    // A step of the update ran: it is alive.
    virtual void stepRan() {}
    // The update is over: finished, failed or cancelled.
    virtual void ended(FirmwareOutcome outcome) { (void)outcome; }
};

} // namespace cvm
