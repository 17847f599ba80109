#include "ui/keyword_dialog.h"

#include "config_file/csv_cells.h"
#include "ui/ui_texts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cvm::ui {

namespace {

// The description of each section, by section bit, in the dialog's table.
constexpr std::array<int, KeywordDialog::kSections> kDescription{1, 3, 4, 15, 5, 6, 7, 8, 9, 10, 11, 13, 14, 2};
constexpr std::array<const char*, KeywordDialog::kSections> kBoxNames{
    "chkKeyCFG", "chkKeyCLK", "chkKeyART", "chkKeyGPN", "chkKeyMIC", "chkKeyAIN", "chkKeyIC4",
    "chkKeyIC2", "chkKeyCBX", "chkKeyABX", "chkKeyGRP", "chkKeyMAD", "chkKeyNRN", "chkKeyGPD"};

} // namespace

KeywordDialog::KeywordDialog(const MessageTables& texts, uint16_t present, uint16_t checked, bool keep,
                             bool keepEnabled, QWidget* parent)
    : QDialog(parent), initial_(static_cast<uint16_t>(checked & present)), keepLocked_(!keepEnabled)
{
    setObjectName(QStringLiteral("keywordDialog"));
    setWindowTitle(kAppName + QStringLiteral(" - Keyword"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    auto* heading = new QLabel(
        tableText(texts, MsgTable::KeywordTexts, 0, QStringLiteral("The following keywords were detected.")), this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < kSections; ++i) {
        const uint16_t bit = static_cast<uint16_t>(1u << i);
        const QString keyword = QString::fromLatin1(kSectionKeywords[size_t(i)]);
        auto* b = new QCheckBox(
            keyword + QStringLiteral(": ") + texts.text(MsgTable::KeywordTexts, kDescription[size_t(i)]), this);
        b->setObjectName(QString::fromLatin1(kBoxNames[size_t(i)]));
        const bool there = (present & bit) != 0;
        b->setEnabled(there);
        b->setChecked(there && (checked & bit) != 0);
        connect(b, &QCheckBox::toggled, this, &KeywordDialog::selectionChanged);
        boxes_[size_t(i)] = b;
        grid->addWidget(b, i % 7, i / 7);
    }
    keepBox_ = new QCheckBox(tableText(texts, MsgTable::KeywordTexts, 16, QStringLiteral("Keep this setting")), this);
    keepBox_->setObjectName(QStringLiteral("chkKeySave"));
    keepBox_->setChecked(keep);
    keepBox_->setEnabled(keepEnabled);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("btnKeyOK"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(tableText(texts, MsgTable::VxbStdText, 10, QStringLiteral("Cancel")), this);
    cancelButton_->setObjectName(QStringLiteral("btnKeyCc"));
    namesOnlyButton_ = new QPushButton(
        tableText(texts, MsgTable::KeywordTexts, 17, QStringLiteral("Load Routing No. Names Only")), this);
    namesOnlyButton_->setObjectName(QStringLiteral("btnKeyNRN"));
    namesOnlyButton_->setEnabled((present & Section::NRN) != 0);
    connect(okButton_, &QPushButton::clicked, this, [this] { finish(DialogResult::Ok); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { finish(DialogResult::Cancel); });
    connect(namesOnlyButton_, &QPushButton::clicked, this, [this] { finish(DialogResult::Yes); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(namesOnlyButton_);
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(heading);
    lay->addLayout(grid);
    lay->addWidget(keepBox_);
    lay->addLayout(buttons);
}

QCheckBox* KeywordDialog::sectionBox(int bit) const
{
    return bit >= 0 && bit < kSections ? boxes_[size_t(bit)] : nullptr;
}

uint16_t KeywordDialog::selection() const
{
    uint16_t sel = 0;
    for (int i = 0; i < kSections; ++i)
        if (boxes_[size_t(i)]->isEnabled() && boxes_[size_t(i)]->isChecked())
            sel = static_cast<uint16_t>(sel | (1u << i));
    return sel;
}

bool KeywordDialog::keep() const
{
    return keepBox_->isChecked();
}

void KeywordDialog::selectionChanged()
{
    // A kept selection is offered with "Keep this setting" fixed; once the operator changes the
    // selection he may decide again whether to keep it.
    if (keepLocked_ && selection() != initial_) {
        keepLocked_ = false;
        keepBox_->setEnabled(true);
    }
}

void KeywordDialog::finish(DialogResult r)
{
    answer_ = r;
    if (r == DialogResult::Cancel)
        reject();
    else
        accept();
}

} // namespace cvm::ui
