#pragma once
// The add / copy dialog of the off-line editor: the new unit's number and name (with the copy options),
// or the new box's id (with the commentary box options). The editor decides what it offers
// (AddDialogSpec); the dialog returns what the operator chose.

#include "base/add_dialog.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace cvm {
class MessageTables;
}

namespace cvm::ui {

class AddDialog : public QDialog {
    Q_OBJECT
public:
    AddDialog(const AddDialogSpec& spec, const MessageTables& texts, QWidget* parent = nullptr);
    AddDialogChoice choice() const;

    QComboBox* ids() const { return cbxAddId_; }
    QLineEdit* name() const { return txtAddName_; }
    QCheckBox* copyParams() const { return chkAddP_; }
    QCheckBox* copyNames() const { return chkAddNm_; }
    QCheckBox* copyBoxes() const { return chkAddBx_; }

private:
    QComboBox* cbxAddId_;
    QLineEdit* txtAddName_ = nullptr;
    QCheckBox* chkAddP_ = nullptr;
    QCheckBox* chkAddNm_ = nullptr;
    QCheckBox* chkAddBx_ = nullptr;
    QRadioButton* two_ = nullptr;
    QCheckBox* fader_ = nullptr;
};

} // namespace cvm::ui
