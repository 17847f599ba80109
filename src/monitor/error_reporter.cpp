/*
 * Takes error entries from a unit's queue through the hooks, has them decoded, logs them and turns
 * them into dialogs, one per tag. ShowErrorDialog registers a tag in open_ before the UI opens the
 * dialog, and forget() takes it out again; both keep blockingOpen_ in step, which drives the
 * setErrorDialogBlocks hook. When the UI reports a close through dialogClosed, the option action
 * may send a command to the unit. An accepted box removal can set a bit in boxRemovedFlag_, which
 * ShowErrorDialog uses up to hold back the absence report that follows.
 */
#include "monitor/error_reporter.h"
#include "base/log_line.h"
#include "base/port_com_texts.h"
#include "base/status_texts.h"

#include "base/message_tables.h"
#include "model/const_data.h"
#include "model/type_text.h"

namespace cvm {

namespace {

// Means an empty queue, not a failure, so both readers test for it before they treat a result
// other than 1 as an error.
constexpr int kNoEntry = -10;

// The dash in each prefix keeps "E7-" from matching a code 70. E32 blocks only if its location
// text holds the literal word "Slot"; ShowErrorDialog tests the same word for the option button,
// so the two must change together.
bool isBlockingTag(const QString& tag, const QString& supplement)
{
    return tag.startsWith(QLatin1String("E7-")) || tag.startsWith(QLatin1String("E21-")) ||
           (tag.startsWith(QLatin1String("E32-")) && supplement.contains(QLatin1String("Slot")));
}

ErrorDialogKind dialogKind(const QString& tag)
{
    if (tag.startsWith(QLatin1Char('E')) || tag.startsWith(QLatin1Char('S')) ||
        (tag.startsWith(QLatin1Char('F')) && !tag.startsWith(QLatin1String("F0"))))
        return ErrorDialogKind::Error;
    return ErrorDialogKind::Warning;
}

// Entries the stability check lets pass: transient link, supply and box-presence reports.
bool ignoredWhileStabilising(const QByteArray& e)
{
    // The caller must rule out an empty entry first. The cast matters where char is signed: byte
    // 255 would otherwise read as -1.
    const int c = static_cast<quint8>(e.at(0));
    // An entry of code 32 too short to hold d2 is not ignored, so it counts as failing.
    if (c == 32)
        return e.size() > 2 && static_cast<quint8>(e.at(2)) == 255;
    return c == 2 || c == 3 || c == 8 || c == 9 || c == 10 || c == 12 || c == 13;
}

} // namespace

// The UI and the message tables are kept by reference and must outlive the reporter.
ErrorReporter::ErrorReporter(UiPort& ui, const MessageTables& texts, ErrorReporterHooks hooks)
    : ui_(ui), texts_(texts), hooks_(std::move(hooks))
{
}

void ErrorReporter::log(const QString& text, const QString& colour)
{
    ui_.AddStatusComment(text, LogMode::FullLine, colour);
}

ProtocolVariant ErrorReporter::variant() const
{
    return hooks_.protocolVariant ? hooks_.protocolVariant() : ProtocolVariant::Legacy;
}

bool ErrorReporter::MakeErrMsgAndShowDialog(const QByteArray& entry)
{
    const bool mrx = hooks_.isMrx && hooks_.isMrx();
    const ErrorReport r = decodeErrorEntry(entry, texts_, mrx, hooks_.firmwareOf);
    // Counted before the dialog policy runs, so a report whose dialog is already open or held back
    // still counts. A pair seen for the first time starts from 0.
    ++reported_[{errorEntryUnit(entry), r.code}];
    log(r.logLine, LogColour::OrangeRed);
    ShowErrorDialog(r.dialogText, r.location, r.tag);
    return r.passOn;
}

int ErrorReporter::RdErrDetails(int& errNo, bool& refresh)
{
    // 255 stays in place for an empty queue, a link failure and an answer without a code. An empty
    // queue also returns 1, so the return value alone does not show that an entry was reported.
    errNo = 255;
    refresh = false;
    if (!hooks_.readErrSts)
        return -9;
    QByteArray entry;
    int remaining = 0;
    const int res = hooks_.readErrSts(entry, remaining);
    if (res == kNoEntry)
        return 1;
    if (res != 1)
        return res;
    if (entry.isEmpty()) {
        // An answer without a code: still on record, but nothing to act upon.
        log(decodeErrorEntry(entry, texts_, false, {}).logLine, LogColour::OrangeRed);
        return 1;
    }
    errNo = static_cast<quint8>(entry.at(0));
    refresh = errNo == 14 && entry.size() > 1 && static_cast<quint8>(entry.at(1)) == 15;
    if (MakeErrMsgAndShowDialog(entry))
        ++errNo;
    return 1;
}

int ErrorReporter::RdAllErrDetails(PendingErrors& out)
{
    out = PendingErrors{};
    if (!hooks_.readErrSts)
        return -9;
    for (;;) {
        // Tested before each read, so a unit that keeps delivering cannot hold the loop; a failing
        // entry found up to then is still reported below.
        if (out.read >= kMaxPendingReads) {
            out.bounded = true;
            break;
        }
        QByteArray entry;
        int remaining = 0;
        const int res = hooks_.readErrSts(entry, remaining);
        if (res == kNoEntry)
            break;
        if (res != 1)
            return res;
        ++out.read;
        const ErrorReport r = decodeErrorEntry(entry, texts_, hooks_.isMrx && hooks_.isMrx(), hooks_.firmwareOf);
        if (!r.complete)
            log(r.logLine, LogColour::OrangeRed); // a damaged entry must not vanish, nor stop the rest being read
        // The empty test has to come first, because ignoredWhileStabilising reads byte 0.
        if (entry.isEmpty() || ignoredWhileStabilising(entry))
            continue;
        if (r.code == 15) {
            MakeErrMsgAndShowDialog(entry);
            continue;
        }
        out.failed = true;
        // A later failing entry replaces an earlier one. With codes 7, 15, 21 and 2 queued, 15
        // opens its dialog inside the loop, 2 is skipped, and 21 is the one reported at the end,
        // with read = 4.
        out.lastFailing = entry;
    }
    if (out.failed)
        MakeErrMsgAndShowDialog(out.lastFailing);
    return 1;
}

void ErrorReporter::ShowErrorDialog(const QString& mainText, const QString& supplement, const QString& tag)
{
    // A repeated report only raises the dialog already there; its new texts are dropped.
    if (isDialogOpen(tag)) {
        ui_.bringErrorDialogToFront(tag);
        return;
    }
    if (tag.startsWith(QLatin1String("E32-"))) {
        // The operator released this box through the dialog; its absence report that follows is expected.
        int unit = -1, slot = -1, box = -1;
        if (DecodeUSCh(tag, 4, unit, slot, box, 0) == 3 && unit < kMaxUnits && box < kMaxBoxesPerUnit) {
            quint16& flags = boxRemovedFlag_[static_cast<size_t>(unit)];
            // "E32-0-5-3-" read from position 4 gives unit 0, slot 5, box 3, hence bit 8. The
            // range tests above must precede both the array index and the shift.
            const quint16 bit = static_cast<quint16>(1u << box);
            if (flags & bit) {
                // The flag works once: the next absence report for this box opens a dialog again.
                flags = static_cast<quint16>(flags & ~bit);
                return;
            }
        }
    }

    ErrorDialogSpec spec;
    spec.tag = tag;
    spec.mainText = mainText;
    spec.supplement = supplement;
    spec.text = mainText + QStringLiteral("\r\n\r\n") + supplement;
    spec.kind = dialogKind(tag);
    spec.blocking = isBlockingTag(tag, supplement);
    if (tag.startsWith(QLatin1String("E21-")) ||
        (tag.startsWith(QLatin1String("E32-")) && supplement.contains(QLatin1String("Slot")))) {
        spec.optionVisible = true;
        spec.optionText = texts_.text(MsgTable::ErrorDialogTexts, 0);
    } else if (tag.startsWith(QLatin1String("W0"))) {
        spec.optionVisible = true;
        spec.optionText = texts_.text(MsgTable::ErrorDialogTexts, 1);
    }

    // A new cascade starts at the remembered position only when no dialog is open.
    if (open_.empty())
        nextErrorDialogPos_ = errorDialogPos_;
    spec.position = nextErrorDialogPos_;
    // Each axis stops by itself near the screen edge. On a 1920 x 1080 screen, starting at 100, x
    // stops growing at 1400 and y at 880, so later dialogs move only sideways and finally stack.
    const QSize screen = ui_.screenSize();
    if (nextErrorDialogPos_.x() < screen.width() - 520)
        nextErrorDialogPos_.rx() += 10;
    if (nextErrorDialogPos_.y() < screen.height() - 200)
        nextErrorDialogPos_.ry() += 10;

    // Registered before opening: a modal dialog reports its closing from inside openErrorDialog.
    open_[tag] = OpenDialog{mainText, spec.blocking};
    // Only the first blocking dialog switches the hook on. The count is raised before the hook is
    // tested, so it stays right without one.
    if (spec.blocking && ++blockingOpen_ == 1 && hooks_.setErrorDialogBlocks)
        hooks_.setErrorDialogBlocks(true);
    ui_.openErrorDialog(spec);
}

void ErrorReporter::forget(std::map<QString, OpenDialog>::iterator it)
{
    // Copied first, because erase invalidates the iterator. The hook goes off only when the last
    // blocking dialog leaves.
    const bool blocking = it->second.blocking;
    open_.erase(it);
    if (blocking && --blockingOpen_ == 0 && hooks_.setErrorDialogBlocks)
        hooks_.setErrorDialogBlocks(false);
}

void ErrorReporter::CloseErrorDialogs()
{
    // Walks a copy of the tags, since forget() erases from open_; each tag is looked up again in
    // case closing another dialog removed it.
    for (const QString& tag : openTags()) {
        if (!tag.startsWith(QLatin1Char('E')))
            continue;
        auto it = open_.find(tag);
        if (it == open_.end())
            continue;
        // Forgotten before the UI closes it, so a close reported back through dialogClosed finds
        // no tag and cannot lower blockingOpen_ twice.
        forget(it);
        ui_.closeErrorDialog(tag);
    }
}

void ErrorReporter::closeLinkFailureDialogs()
{
    // The link's own failures have dialog numbers from 18 (10 - result for -8 and below); the units' error
    // answers have lower ones, except code 16 (30) and 221 (31), which a working link ends as well.
    for (const QString& tag : openTags()) {
        bool isNumber = false;
        // The whole rest of the tag must be a number: "S18" is closed, while "S17" and a tag with
        // other text after the S stay open.
        const int n = tag.startsWith(QLatin1Char('S')) ? tag.mid(1).toInt(&isNumber) : -1;
        if (!isNumber || n < 18)
            continue;
        auto it = open_.find(tag);
        if (it == open_.end())
            continue;
        forget(it);
        ui_.closeErrorDialog(tag);
    }
}

void ErrorReporter::SetErrDialogTopMost(bool on)
{
    for (const QString& tag : openTags())
        if (!tag.startsWith(QLatin1String("E7")))
            ui_.setErrorDialogTopMost(tag, on);
}

int ErrorReporter::dialogClosed(const QString& tag, ErrorDialogClose how)
{
    auto it = open_.find(tag);
    if (it == open_.end())
        return 0;
    int result = 0;
    // The action runs while the tag is still registered, so a blocking dialog keeps blocking until
    // its command has been answered.
    if (how == ErrorDialogClose::Ok) {
        // An empty table entry would match every text.
        const QString hanging = texts_.text(MsgTable::portComErrMsgs, PortComText::StillWaiting);
        if (!hanging.isEmpty() && it->second.mainText.startsWith(hanging) && hooks_.abortHangingTransaction)
            hooks_.abortHangingTransaction();
    } else if (how == ErrorDialogClose::Option) {
        result = errorDialogOptionButton(tag);
    }
    it = open_.find(tag); // the action may have closed dialogs
    if (it != open_.end())
        forget(it);
    return result;
}

void ErrorReporter::dialogMoved(QPoint position)
{
    // nextErrorDialogPos_ is left alone, so a cascade in progress keeps its course.
    errorDialogPos_ = position;
}

QStringList ErrorReporter::openTags() const
{
    QStringList tags;
    for (const auto& [tag, d] : open_)
        tags << tag;
    return tags;
}

quint16 ErrorReporter::boxRemovedFlag(int unit) const
{
    return (unit >= 0 && unit < kMaxUnits) ? boxRemovedFlag_[static_cast<size_t>(unit)] : 0;
}

int ErrorReporter::DecodeUSCh(const QString& tag, int start, int& unit, int& slot, int& ch, int limit)
{
    unit = slot = ch = -1;
    // A limit of 1 wants two numbers, unit and slot; a limit of 0 wants all three.
    const int wanted = limit == 2 ? 1 : (limit == 1 ? 2 : 3);
    std::array<int*, 3> outs{&unit, &slot, &ch};
    if (start < 0)
        return 0;
    qsizetype pos = start;
    int got = 0;
    while (got < wanted) {
        int value = 0;
        int digits = 0;
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give
        // nonsense, hence the ASCII test.
        while (pos < tag.size() && tag.at(pos).isDigit() && tag.at(pos).unicode() < 128) {
            if (++digits > 3)
                return got;
            value = value * 10 + (tag.at(pos).unicode() - '0');
            ++pos;
        }
        // A number counts only once its dash is seen: "2-5-" gives 2 and 5, but "2-5" gives 2
        // alone and leaves the slot at -1.
        if (digits == 0 || pos >= tag.size() || tag.at(pos) != QLatin1Char('-'))
            return got;
        ++pos;
        *outs[static_cast<size_t>(got++)] = value;
    }
    return got;
}

int ErrorReporter::errorDialogOptionButton(const QString& tag)
{
    if (tag.startsWith(QLatin1String("W0"))) {
        int unit, slot, ch;
        // Reading starts right behind "W0", so "W01-2-3-" means unit 1, slot 2, channel 3.
        if (DecodeUSCh(tag, 2, unit, slot, ch, 0) == 3 && unit < kMaxUnits && slot < kMaxSlots &&
            ch < kMaxModuleChannels && hooks_.showClipChannel)
            hooks_.showClipChannel(unit, slot, ch);
        return 0;
    }
    if (tag.startsWith(QLatin1String("E21-")))
        return optionE21(tag);
    if (tag.startsWith(QLatin1String("E32-")))
        return optionE32(tag);
    return 0;
}

int ErrorReporter::optionE21(const QString& tag)
{
    int unit, slot, unused;
    if (DecodeUSCh(tag, 4, unit, slot, unused, 1) != 2 || unit >= kMaxUnits || slot >= kMaxSlots)
        return 0;
    if (!hooks_.sendErrorControl)
        return -9;
    const int res = hooks_.sendErrorControl(variant(), static_cast<quint8>(unit), static_cast<quint8>(slot));
    // IDs count from 0 but the log shows units from 1: unit 0, slot 5 appears as unit 1, slot F.
    if (res == 1)
        log(texts_.text(MsgTable::CurrStsStrs, StatusText::ModuleRemovalAccepted) + QStringLiteral(": ") +
                InSqar(QStringLiteral("Unit Id: ") + QString::number(unit + 1)) +
                InSqar(QStringLiteral("Slot: ") + errorSlotLetter(slot)),
            LogColour::Yellow);
    return res;
}

int ErrorReporter::optionE32(const QString& tag)
{
    int unit, slot, box;
    // The slot is not range-checked because only the box goes into the command.
    if (DecodeUSCh(tag, 4, unit, slot, box, 0) != 3 || unit >= kMaxUnits || box >= kMaxBoxesPerUnit)
        return 0;
    if (!hooks_.sendErrorControl)
        return -9;
    const ProtocolVariant v = variant();
    const int res = hooks_.sendErrorControl(v, static_cast<quint8>(unit), static_cast<quint8>(kBoxSlotBase + box));
    if (res != 1)
        return res;
    log(texts_.text(MsgTable::CurrStsStrs, StatusText::BoxRemovalAccepted) + QStringLiteral(": ") +
            InSqar(QStringLiteral("Unit Id: ") + QString::number(unit + 1)) +
            InSqar(QStringLiteral("Box: ") + BoxIdStr(box)),
        LogColour::Yellow);
    // Only units that take the box address learn which box went; for them the absence report that follows
    // is expected and not shown.
    if (v != ProtocolVariant::Legacy) {
        // Set only after the unit accepted the command. Each box has its own bit, so several boxes
        // of one unit can await their reports together.
        quint16& flags = boxRemovedFlag_[static_cast<size_t>(unit)];
        flags = static_cast<quint16>(flags | (1u << box));
    }
    return res;
}

// For "A\r\n\r\nB", the shape ShowErrorDialog builds, the parts are "A\r", "\r" and "B", which
// makes three lines if none wraps.
int ErrorReporter::dialogLabelLines(const QString& text, const std::function<int(const QString& line)>& wrappedLines)
{
    const QStringList parts = text.split(QLatin1Char('\n'));
    int lines = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& p = parts.at(i);
        if (p == QLatin1String("\r")) {
            ++lines;
            continue;
        }
        if (p.isEmpty() && i == parts.size() - 1 && i > 0 && parts.at(i - 1).endsWith(QLatin1Char('\r')))
            continue;
        QString line = p;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // An empty line that measures as 0 still takes up one line.
        lines += wrappedLines ? qMax(1, wrappedLines(line)) : 1;
    }
    return qMax(3, lines);
}

} // namespace cvm
