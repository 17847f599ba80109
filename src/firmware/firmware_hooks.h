#pragma once
// What the update asks of its window (the dialog of the desktop console, the progress bar of cvmctl):
// the file choice, the texts it shows, the progress, the buttons. Every hook has a harmless default, so
// the update runs headless.
//
// Threads: called from FirmwareUpdate's operations only (the user-interface thread).

#include <QString>

namespace cvm {

class FirmwareHooks {
public:
    virtual ~FirmwareHooks() = default;

    // The open-file dialog with `filter`; "" when the operator cancelled.
    virtual QString chooseFile(const QString& filter)
    {
        (void)filter;
        return QString();
    }
    // Text appended to the dialogue's log.
    virtual void textAppended(const QString& text) { (void)text; }
    // One complete line the unit sent.
    virtual void unitLine(const QString& line) { (void)line; }
    // The progress bar (0..100) and the label beside it.
    virtual void progressChanged(int value, const QString& label)
    {
        (void)value;
        (void)label;
    }
    virtual void buttonsChanged(bool startEnabled, const QString& startText, bool cancelEnabled)
    {
        (void)startEnabled;
        (void)startText;
        (void)cancelEnabled;
    }
    // The blinking activity picture.
    virtual void activity() {}
    // Repaint the window now, and the main windows now and then during a long transfer.
    virtual void redrawWindow() {}
    virtual void refreshMainWindows() {}
    // The update is over (finished, failed or cancelled): close the window.
    virtual void closeWindow() {}
};

} // namespace cvm
