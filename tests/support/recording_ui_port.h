/*
 * Plays the user interface for code that talks to a UiPort. Calls that show, change or ask
 * something are added to public lists in the order they arrive, and those that need a reply take
 * it at once from a queue or flag the test has set beforehand. A mutex guards the recording, so
 * calls may come from several threads. The lists themselves are read without it, so a test should
 * look at them only when no other thread can still be calling.
 */
#pragma once
// A UiPort for tests: records every call and answers message boxes from a queue (Ok when empty).

#include "base/ui_port.h"

#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace cvm::test {

struct LogLine {
    QString text;
    int mode = 0;
    QString colour;
};
struct ErrorDialogCall {
    QString text;
    QString supplement;
    QString tag;
};
// `wait` is only recorded: ShowWarningDialog returns at once whatever its value.
struct WarningCall {
    QString message;
    DialogButtons buttons;
    DialogIcon icon;
    bool wait;
};

class RecordingUiPort : public UiPort {
public:
    void AddStatusComment(const QString& text, int mode, const QString& colour) override
    {
        std::lock_guard g(m_);
        log.append({text, mode, colour});
    }
    void ShowErrorDialog(const QString& text, const QString& supplement, const QString& tag) override
    {
        std::lock_guard g(m_);
        errorDialogs.append({text, supplement, tag});
    }
    DialogResult ShowWarningDialog(const QString& message, DialogButtons buttons, DialogIcon icon, bool wait) override
    {
        // One lock covers both the record and the taking of the answer, so a warning and its
        // answer stay paired when two threads ask. With a single No queued, the first warning
        // returns No and the second Ok.
        std::lock_guard g(m_);
        warnings.append({message, buttons, icon, wait});
        if (answers.empty())
            return DialogResult::Ok;
        DialogResult r = answers.front();
        answers.pop_front();
        return r;
    }

    void appendStatusText(const QString& text, const QString& colour) override
    {
        std::lock_guard g(m_);
        statusTexts.append({text, 0, colour});
    }
    void openErrorDialog(const ErrorDialogSpec& spec) override
    {
        {
            std::lock_guard g(m_);
            openedDialogs.append(spec);
        }
        // Outside the lock: a test plays a modal dialog by closing it from here.
        if (onOpenErrorDialog)
            onOpenErrorDialog(spec);
    }
    void bringErrorDialogToFront(const QString& tag) override
    {
        std::lock_guard g(m_);
        broughtToFront.append(tag);
    }
    // Only notes the tag; the entry in openedDialogs stays, so what is still open follows from
    // comparing the two lists.
    void closeErrorDialog(const QString& tag) override
    {
        std::lock_guard g(m_);
        closedDialogs.append(tag);
    }
    void setErrorDialogTopMost(const QString& tag, bool on) override
    {
        std::lock_guard g(m_);
        topMostCalls.append({tag, on});
    }
    QSize screenSize() const override { return screen; }
    // The mode change's questions: recorded by name ("leaveEditMode", "offerSave") and answered from the
    // two flags.
    bool askLeaveRoutingEditMode() override
    {
        std::lock_guard g(m_);
        questions.append(QStringLiteral("leaveEditMode"));
        return leaveEditAnswer;
    }
    bool askSaveOffLineSystem() override
    {
        std::lock_guard g(m_);
        questions.append(QStringLiteral("offerSave"));
        return offerSaveAnswer;
    }
    // The add dialog: answered from `addChoices` (cancelled when empty).
    std::optional<AddDialogChoice> askAddDialog(const AddDialogSpec& spec) override
    {
        std::lock_guard g(m_);
        addSpecs.push_back(spec);
        if (addChoices.empty())
            return std::nullopt;
        AddDialogChoice c = addChoices.front();
        addChoices.pop_front();
        return c;
    }

    QList<LogLine> log;
    QList<ErrorDialogCall> errorDialogs;
    QList<WarningCall> warnings;
    std::deque<DialogResult> answers;
    QList<LogLine> statusTexts; // appendStatusText (mode unused)
    QList<ErrorDialogSpec> openedDialogs;
    QStringList broughtToFront;
    QStringList closedDialogs;
    QList<QPair<QString, bool>> topMostCalls;
    QSize screen{1920, 1080};
    // Runs on the thread that opened the dialog, after the spec is recorded. It may call back into
    // this port because m_, which is not recursive, is released by then.
    std::function<void(const ErrorDialogSpec&)> onOpenErrorDialog;
    std::deque<AddDialogChoice> addChoices;
    QStringList questions;
    // Unlike the queues, these two flags are not used up: an answer holds until the test changes
    // it.
    bool leaveEditAnswer = true;
    bool offerSaveAnswer = true;
    std::vector<AddDialogSpec> addSpecs;

private:
    std::mutex m_;
};

} // namespace cvm::test
