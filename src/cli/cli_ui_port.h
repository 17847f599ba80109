#pragma once
// The UiPort of cvmctl: no windows. Log lines go to the --log file (with their time and colour) and,
// for failures and warnings, to stderr; questions are answered from --yes / --no, and without either
// they are refused: the question is printed and the command fails.

#include "base/ui_port.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

namespace cvm::cli {

enum class Answers { Refuse, Yes, No };

class CliUiPort : public UiPort {
public:
    CliUiPort(Answers answers, bool verbose);
    Answers answers() const { return answers_; }

    // Opens the --log file (appending); false with a message when it cannot be written.
    bool openLog(const QString& path, QString* error);

    void AddStatusComment(const QString& text, int mode, const QString& colour) override;
    void appendStatusText(const QString& text, const QString& colour) override;
    void ShowErrorDialog(const QString& text, const QString& supplement, const QString& tag) override;
    void openErrorDialog(const ErrorDialogSpec& spec) override;
    DialogResult ShowWarningDialog(const QString& message, DialogButtons buttons, DialogIcon icon, bool wait) override;

    // A question with exactly this text is answered Yes whatever --yes/--no say: the command asked for
    // what the question offers (the firmware command and the update offer).
    void agreeTo(const QString& question) { agreed_ = question; }
    // A question was refused because neither --yes nor --no was given.
    bool refusedQuestion() const { return !refused_.isEmpty(); }
    QString refusedText() const { return refused_; }
    // Error dialogs of unit errors ("E" tags) seen during the run, with their texts.
    struct Seen {
        QString tag;
        QString text;
    };
    const QList<Seen>& unitErrors() const { return unitErrors_; }
    // Every log line as it was appended (for `monitor`).
    void setLineListener(std::function<void(const QString& text, const QString& colour)> f)
    {
        listener_ = std::move(f);
    }

private:
    void emitLine(const QString& text, const QString& colour);

    Answers answers_;
    bool verbose_;
    std::unique_ptr<QFile> logFile_;
    QString refused_;
    QString agreed_;
    QList<Seen> unitErrors_;
    QString pending_; // a line started but not yet ended
    std::function<void(const QString&, const QString&)> listener_;
};

} // namespace cvm::cli
