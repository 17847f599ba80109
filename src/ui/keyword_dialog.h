#pragma once
// The keyword selection of a load: one check box per section of the file, enabled for the
// sections the file holds; "Keep this setting"; OK loads the checked sections, the names-only button
// loads routing-number names only, Cancel loads nothing.

#include "base/message_tables.h"
#include "base/ui_port.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;

namespace cvm::ui {

class KeywordDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSections = 14;

    // `present` the file's sections, `checked` the initial check marks, `keep` and `keepEnabled` the
    // state of "Keep this setting" (disabled while a kept selection is offered unchanged).
    KeywordDialog(const MessageTables& texts, uint16_t present, uint16_t checked, bool keep, bool keepEnabled,
                  QWidget* parent = nullptr);

    uint16_t selection() const;
    bool keep() const;
    // Ok, Yes (names only) or Cancel, once the dialog has ended.
    DialogResult answer() const { return answer_; }
    // Ends the dialog as its buttons do (tests press them through these).
    void pressOk() { finish(DialogResult::Ok); }
    void pressNamesOnly() { finish(DialogResult::Yes); }
    void pressCancel() { finish(DialogResult::Cancel); }

    QCheckBox* sectionBox(int bit) const;
    QCheckBox* keepBox() const { return keepBox_; }
    QPushButton* namesOnlyButton() const { return namesOnlyButton_; }

private:
    void finish(DialogResult r);
    void selectionChanged();

    std::array<QCheckBox*, kSections> boxes_{};
    QCheckBox* keepBox_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* namesOnlyButton_ = nullptr;
    uint16_t initial_ = 0;
    bool keepLocked_ = false;
    DialogResult answer_ = DialogResult::Cancel;
};

} // namespace cvm::ui
