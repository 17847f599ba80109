/*
 * Stands in for dialogs and the status window on a terminal. Pieces of status text are joined into
 * whole lines, and each line then goes to the log file, to stderr if it is verbose or alarming,
 * and to the listener. Questions never wait for input: they are settled at once from the fixed
 * answers or the agreed text, and a refusal is remembered so that the caller can ask for it later.
 */
#include "cli/cli_ui_port.h"

#include <cstdio>

namespace cvm::cli {

namespace {

void printErr(const QString& s)
{
    std::fputs(s.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

bool isAlarmColour(const QString& colour)
{
    return colour.compare(QLatin1String("OrangeRed"), Qt::CaseInsensitive) == 0 ||
           colour.compare(QLatin1String("Yellow"), Qt::CaseInsensitive) == 0;
}

} // namespace

CliUiPort::CliUiPort(Answers answers, bool verbose) : answers_(answers), verbose_(verbose) {}

bool CliUiPort::openLog(const QString& path, QString* error)
{
    auto f = std::make_unique<QFile>(path);
    if (!f->open(QIODevice::Append | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("cannot write the log file %1: %2").arg(path, f->errorString());
        return false;
    }
    // Replaced only once the new file is open, so a failed call leaves an earlier log in use.
    logFile_ = std::move(f);
    return true;
}

// Without the status log in front of it (a plain caller), a line arrives whole.
void CliUiPort::AddStatusComment(const QString& text, int /*mode*/, const QString& colour)
{
    emitLine(text, colour);
}

// The status log hands over each appended piece: a carriage return ends a line, a piece without one
// continues the line (the progress dots of the stability check).
void CliUiPort::appendStatusText(const QString& text, const QString& colour)
{
    // The pieces "ab" and then "c\rd" emit the line "abc" and leave "d" in pending_ for the next
    // call. The whole line takes the colour of the piece that ends it, and an empty line is
    // dropped.
    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype cr = rest.indexOf(QLatin1Char('\r'));
        if (cr < 0) {
            pending_ += rest;
            break;
        }
        pending_ += rest.left(cr);
        rest = rest.mid(cr + 1);
        if (!pending_.isEmpty())
            emitLine(pending_, colour);
        pending_.clear();
    }
}

void CliUiPort::emitLine(const QString& text, const QString& colour)
{
    if (logFile_) {
        QTextStream ts(logFile_.get());
        ts << colour << '\t' << text << '\n';
        ts.flush();
    }
    if (verbose_ || isAlarmColour(colour))
        printErr(text);
    if (listener_)
        listener_(text, colour);
}

void CliUiPort::ShowErrorDialog(const QString& text, const QString& supplement, const QString& tag)
{
    // Tags that do not start with E are ignored here, and nothing is printed for those that do:
    // the caller reads them from unitErrors().
    if (tag.startsWith(QLatin1Char('E')))
        unitErrors_.append({tag, supplement.isEmpty() ? text : text + QStringLiteral(" (") + supplement + ')'});
}

void CliUiPort::openErrorDialog(const ErrorDialogSpec& spec)
{
    ShowErrorDialog(spec.mainText, spec.supplement, spec.tag);
}

DialogResult CliUiPort::ShowWarningDialog(const QString& message, DialogButtons buttons, DialogIcon /*icon*/,
                                          bool /*wait*/)
{
    const bool question = buttons == DialogButtons::YesNo || buttons == DialogButtons::YesNoCancel ||
                          buttons == DialogButtons::OkCancel || buttons == DialogButtons::RetryCancel;
    QString flat = message;
    // The pair is replaced first, so that "\r\n" becomes one space and leaves no stray line feed
    // behind.
    flat.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (!question) {
        printErr(flat);
        return DialogResult::Ok;
    }
    // Compared with the original message, not the flattened one, because agreeTo() was given the
    // exact text. It comes before the switch so that it wins over --no too.
    if (!agreed_.isEmpty() && message == agreed_ && buttons == DialogButtons::YesNo) {
        printErr(flat + QStringLiteral(" -> yes"));
        return DialogResult::Yes;
    }
    switch (answers_) {
    case Answers::Yes:
        printErr(flat + QStringLiteral(" -> yes"));
        return buttons == DialogButtons::OkCancel      ? DialogResult::Ok
               : buttons == DialogButtons::RetryCancel ? DialogResult::Retry
                                                       : DialogResult::Yes;
    case Answers::No:
        printErr(flat + QStringLiteral(" -> no"));
        return buttons == DialogButtons::YesNo || buttons == DialogButtons::YesNoCancel ? DialogResult::No
                                                                                        : DialogResult::Cancel;
    case Answers::Refuse:
        break;
    }
    // Only the first refused question is kept; later ones are still printed.
    if (refused_.isEmpty())
        refused_ = flat;
    printErr(flat + QStringLiteral(" (refused: answer with --yes or --no)"));
    // A refusal picks Cancel where the dialog offers it; a plain Yes/No question gets No.
    return buttons == DialogButtons::YesNoCancel || buttons == DialogButtons::OkCancel ||
                   buttons == DialogButtons::RetryCancel
               ? DialogResult::Cancel
               : DialogResult::No;
}

} // namespace cvm::cli
