/*
 * Builds an add dialog from a spec and afterwards reports what the user picked. The constructor
 * creates the name field, the copy options and the commentary options only when the spec asks for
 * them. choice() tests the pointers of those optional widgets, so the fields of a group that was
 * not built keep the defaults of AddDialogChoice. It reads the widgets as they stand and does not
 * check whether the dialog was accepted, which is left to the caller.
 */
#include "ui/add_dialog.h"

#include "base/message_tables.h"
#include "ui/ui_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cvm::ui {

AddDialog::AddDialog(const AddDialogSpec& spec, const MessageTables& texts, QWidget* parent)
    : QDialog(parent), cbxAddId_(new QComboBox(this))
{
    setObjectName(QStringLiteral("addDialog"));
    setWindowTitle(kAppName + spec.titleSuffix);
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbxAddId_->setObjectName(QStringLiteral("cbxAddId"));
    cbxAddId_->addItems(spec.ids);
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs low <=
    // high. With five IDs, a selection of 9 becomes 4.
    cbxAddId_->setCurrentIndex(std::clamp(spec.selected, 0, std::max<int>(0, int(spec.ids.size()) - 1)));
    form->addRow(QStringLiteral("ID"), cbxAddId_);
    if (spec.unitDialog) {
        txtAddName_ = new QLineEdit(spec.name, this);
        txtAddName_->setObjectName(QStringLiteral("txtAddName"));
        form->addRow(QStringLiteral("Name"), txtAddName_);
    }
    lay->addLayout(form);
    if (spec.copyOptions) {
        // Qt shows the doubled ampersand as a single one; one alone would mark a shortcut key.
        chkAddP_ = new QCheckBox(QStringLiteral("Copy Ch Parameters && Output Routing Nos."), this);
        chkAddNm_ = new QCheckBox(QStringLiteral("Copy Ch Names"), this);
        chkAddBx_ = new QCheckBox(QStringLiteral("Copy Boxes"), this);
        // Must match the unchecked start of chkAddP_, because toggled fires only on a change.
        chkAddNm_->setEnabled(false);
        // Hidden rather than left out, so choice() can still read it.
        chkAddBx_->setVisible(spec.copyBoxesVisible);
        // Names are copied only with the parameters.
        connect(chkAddP_, &QCheckBox::toggled, this, [this](bool on) {
            // Clearing the tick as well as disabling the box matters, because choice() reads
            // isChecked() even on a disabled box.
            chkAddNm_->setEnabled(on);
            if (!on)
                chkAddNm_->setChecked(false);
        });
        lay->addWidget(chkAddP_);
        lay->addWidget(chkAddNm_);
        lay->addWidget(chkAddBx_);
    }
    if (spec.commentaryOptions) {
        auto* g = new QGroupBox(QStringLiteral("Box Options"), this);
        auto* gl = new QVBoxLayout(g);
        two_ = new QRadioButton(QStringLiteral("2 Monitor Channels"), g);
        // Needs no member: radio buttons with the same parent exclude each other, so two_ alone
        // tells which is chosen.
        auto* four = new QRadioButton(QStringLiteral("4 Monitor Channels"), g);
        four->setChecked(true);
        fader_ = new QCheckBox(QStringLiteral("Fader"), g);
        gl->addWidget(two_);
        gl->addWidget(four);
        gl->addWidget(fader_);
        lay->addWidget(g);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* add = buttons->addButton(tableText(texts, MsgTable::TextOther, 0, QStringLiteral("Add")),
                                          QDialogButtonBox::AcceptRole);
    add->setDefault(true);
    buttons->addButton(tableText(texts, MsgTable::VxbStdText, 10, QStringLiteral("Cancel")),
                       QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
}

AddDialogChoice AddDialog::choice() const
{
    AddDialogChoice c;
    c.id = cbxAddId_->currentText();
    if (txtAddName_)
        c.name = txtAddName_->text();
    // The three copy boxes are created together, so this one test covers them all.
    if (chkAddP_) {
        c.copyParams = chkAddP_->isChecked();
        c.copyNames = chkAddNm_->isChecked();
        c.copyBoxes = chkAddBx_->isChecked();
    }
    // fader_ is created together with two_, so it needs no test of its own.
    if (two_) {
        c.monitorChannels = two_->isChecked() ? 2 : 4;
        c.fader = fader_->isChecked();
    }
    return c;
}

} // namespace cvm::ui
