/*
 * Each override hands its arguments unchanged to the same method of the wrapped port and returns
 * what that port answers. A derived class replaces just the calls it wants to answer and can still
 * reach the wrapped port through inner_. Calls that the wrapped port makes on itself do not pass
 * through the derived class, so an override here affects only callers that hold the wrapper.
 */
#pragma once
// A UiPort that passes every call on to another one; a part of the core that answers a few questions
// itself (the file engine's dialogs, the mode change's save offer) derives from it and overrides those.

#include "base/ui_port.h"

namespace cvm {

class ForwardingUiPort : public UiPort {
public:
    // The port is referenced, not owned, so it must outlive this object. Being explicit, the
    // constructor cannot wrap a port by silent conversion.
    explicit ForwardingUiPort(UiPort& inner) : inner_(inner) {}

    void AddStatusComment(const QString& text, int mode, const QString& colour) override
    {
        inner_.AddStatusComment(text, mode, colour);
    }
    void ShowErrorDialog(const QString& text, const QString& supplement, const QString& tag) override
    {
        inner_.ShowErrorDialog(text, supplement, tag);
    }
    DialogResult ShowWarningDialog(const QString& message, DialogButtons buttons, DialogIcon icon, bool wait) override
    {
        return inner_.ShowWarningDialog(message, buttons, icon, wait);
    }
    void SetWaitCursor(bool on) override { inner_.SetWaitCursor(on); }
    void appendStatusText(const QString& text, const QString& colour) override
    {
        inner_.appendStatusText(text, colour);
    }
    void openErrorDialog(const ErrorDialogSpec& spec) override { inner_.openErrorDialog(spec); }
    void bringErrorDialogToFront(const QString& tag) override { inner_.bringErrorDialogToFront(tag); }
    void closeErrorDialog(const QString& tag) override { inner_.closeErrorDialog(tag); }
    void setErrorDialogTopMost(const QString& tag, bool on) override { inner_.setErrorDialogTopMost(tag, on); }
    QSize screenSize() const override { return inner_.screenSize(); }
    QString askFileName(bool save, const QString& filter, const QString& initialPath, int* filterIndex) override
    {
        return inner_.askFileName(save, filter, initialPath, filterIndex);
    }
    QString askFirmwareFile(const QString& filter) override { return inner_.askFirmwareFile(filter); }
    // checked and keep refer to the caller's own variables, so whatever the wrapped port writes
    // there reaches the caller without copying back.
    DialogResult selectKeywords(uint16_t present, uint16_t& checked, bool& keep, bool keepEnabled) override
    {
        return inner_.selectKeywords(present, checked, keep, keepEnabled);
    }
    bool askLeaveRoutingEditMode() override { return inner_.askLeaveRoutingEditMode(); }
    bool askSaveOffLineSystem() override { return inner_.askSaveOffLineSystem(); }
    std::optional<AddDialogChoice> askAddDialog(const AddDialogSpec& spec) override
    {
        return inner_.askAddDialog(spec);
    }

protected:
    // Protected so that an override can still pass a call on, for instance with other arguments.
    UiPort& inner_;
};

} // namespace cvm
