#pragma once
// Unit error reports and the error-dialog policy: reading the units' error queue, logging and showing each
// entry, and deciding for every error dialog of the console (unit errors, link failures, port events, clip
// warnings, optical alarms) whether it opens, where, with which icon and option, and whether it stops the
// normal polling while open. The dialogs themselves are the UI's (UiPort::openErrorDialog); this class keeps
// the registry of open tags, and the UI reports a closed dialog back through dialogClosed().

#include "base/ui_port.h"
#include "link/protocol_variant.h"
#include "monitor/error_entry.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>

namespace cvm {

class MessageTables;

// What the reporter needs from the rest of the console. A missing hook reads as "no link" / "nothing to do".
struct ErrorReporterHooks {
    // Error-status command: one pending entry [code, d1, ...] and the count still pending; -10 when the
    // unit has none; another negative code for a link failure (already reported by the link).
    std::function<int(QByteArray& entry, int& remaining)> readErrSts;
    // Error-control command: without data for the Legacy protocol, else with unit and slot (or 20 + box ID).
    std::function<int(ProtocolVariant variant, quint8 unit, quint8 slotOrBox)> sendErrorControl;
    std::function<ProtocolVariant()> protocolVariant; // fV
    FirmwareLookup firmwareOf;
    std::function<bool()> isMrx;
    // Ends a transaction left hanging (the OK of the "another transaction is outstanding" dialog), so that
    // the next command starts clean instead of taking stale bytes for its answer.
    std::function<void()> abortHangingTransaction;
    // The option of a clip warning: select the module in the device tree and put the channel on the meter.
    std::function<void(int unit, int slot, int ch)> showClipChannel;
    std::function<void(bool on)> setErrorDialogBlocks;
};

enum class ErrorDialogClose { Ok, Option, Other };

// What the stability check learns from reading the whole queue.
struct PendingErrors {
    int read = 0;           // entries read
    bool failed = false;    // an entry other than the ignorable ones was pending
    bool bounded = false;   // the read stopped at the bound with entries still pending
    QByteArray lastFailing; // the last such entry; it has been reported
};

class ErrorReporter {
public:
    // Error queues hold at most a byte's worth of entries; a unit that keeps delivering is not followed past it.
    static constexpr int kMaxPendingReads = 256;
    static constexpr int kDialogWidth = 500;

    ErrorReporter(UiPort& ui, const MessageTables& texts, ErrorReporterHooks hooks);

    // Logs one entry and opens its dialog; true only for code 32 with d2 = 255.
    bool MakeErrMsgAndShowDialog(const QByteArray& entry);
    // Reads and reports one entry. `errNo` = its code (+1 when the report passes it on), 255 when none was
    // pending; `refresh` = the entry asks for the system to be read again.
    int RdErrDetails(int& errNo, bool& refresh);
    // Reads every pending entry for the stability check: codes 2, 3, 8, 9, 10, 12, 13 and 32 with d2 = 255
    // are ignored, 15 is reported at once, any other fails the check and the last of those is reported at the
    // end. An entry that lacks bytes is logged at once and the read goes on. A link failure is returned.
    int RdAllErrDetails(PendingErrors& out);

    void ShowErrorDialog(const QString& mainText, const QString& supplement, const QString& tag);
    // Closes every open unit-error dialog (tags starting with "E").
    void CloseErrorDialogs();
    // Closes the dialogs of failed exchanges and port checks (tags "S18" and up), once the link works again.
    void closeLinkFailureDialogs();
    // Message boxes turn this off before they show and on afterwards, so that they appear above.
    void SetErrDialogTopMost(bool on);
    int errorDialogOptionButton(const QString& tag);
    // Reads up to three "-"-ended decimal numbers of one to three digits from `tag` at `start`: unit, slot,
    // channel; limit 2 stops after the unit, limit 1 after the slot. Returns how many were read; the outs
    // not read are -1.
    static int DecodeUSCh(const QString& tag, int start, int& unit, int& slot, int& ch, int limit);

    // The UI reports a closed dialog: runs the OK or option action and forgets the tag. Returns the option
    // action's result (1 = done), 0 otherwise. A tag that is not open is ignored.
    int dialogClosed(const QString& tag, ErrorDialogClose how);
    // A dialog moved by hand: its position is remembered for the next cascade.
    void dialogMoved(QPoint position);

    bool isDialogOpen(const QString& tag) const { return open_.count(tag) != 0; }
    QStringList openTags() const;
    bool errorDialogBlocks() const { return blockingOpen_ > 0; }

    QPoint errorDialogPos() const { return errorDialogPos_; }
    void setErrorDialogPos(QPoint p) { errorDialogPos_ = p; }
    QPoint nextErrorDialogPos() const { return nextErrorDialogPos_; }
    quint16 boxRemovedFlag(int unit) const;
    // Unit errors reported since the start, by (unit ID or -1 when the entry names none, code): what a
    // monitoring system counts.
    const std::map<std::pair<int, int>, quint64>& reportedErrors() const { return reported_; }

    // Label lines of the dialog text for its height (at least 3): split at line feeds, a line holding only a
    // carriage return counts one, every other line as many as `wrappedLines` says it wraps into, and an
    // empty last line after a carriage-return line not at all.
    static int dialogLabelLines(const QString& text, const std::function<int(const QString& line)>& wrappedLines);

private:
    struct OpenDialog {
        QString mainText;
        bool blocking = false;
    };
    void log(const QString& text, const QString& colour);
    void forget(std::map<QString, OpenDialog>::iterator it);
    int optionE21(const QString& tag);
    int optionE32(const QString& tag);
    ProtocolVariant variant() const;

    UiPort& ui_;
    const MessageTables& texts_;
    ErrorReporterHooks hooks_;
    std::map<QString, OpenDialog> open_;
    int blockingOpen_ = 0;
    std::map<std::pair<int, int>, quint64> reported_;
    QPoint errorDialogPos_{100, 100};
    QPoint nextErrorDialogPos_{100, 100};
    std::array<quint16, 16> boxRemovedFlag_{};
};

} // namespace cvm
