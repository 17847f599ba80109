#pragma once
// A UiPort for tests: records every call and answers message boxes from a queue (Ok when empty).

#include "base/ui_port.h"

#include <QList>
#include <QString>
#include <deque>
#include <mutex>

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
    DialogResult ShowWarningDialog(const QString& message, DialogButtons buttons, DialogIcon icon,
                                   bool wait) override
    {
        std::lock_guard g(m_);
        warnings.append({message, buttons, icon, wait});
        if (answers.empty())
            return DialogResult::Ok;
        DialogResult r = answers.front();
        answers.pop_front();
        return r;
    }

    QList<LogLine> log;
    QList<ErrorDialogCall> errorDialogs;
    QList<WarningCall> warnings;
    std::deque<DialogResult> answers;

private:
    std::mutex m_;
};

} // namespace cvm::test
