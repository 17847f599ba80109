/*
 * Builds the page of system-wide actions and runs them: master clock, serial protocol,
 * initialising parameters and names, and clearing routings. Each button handler opens an
 * ActionBracket, reads the controls, calls the console's service and ends the bracket. fill() then
 * loads the controls from the model again and drops any choice not carried out. Enabling has two
 * sources, the rules handed to setEnabling() and the limits fill() works out in fs96_ and
 * arcnetEnabled_, and applyEnabling() combines them.
 */
#include "ui/editor/system_page.h"
#include "base/warning_texts.h"

#include "app/console.h"
#include "app/whole_changes.h"
#include "config_file/backups.h"
#include "config_file/config_files.h"
#include "model/system_model.h"
#include "monitor/status_reader.h"
#include "params/names.h"
#include "params/unit_settings.h"
#include "routing/group_routing.h"
#include "routing/routing_edits.h"
#include "ui/editor/action_bracket.h"
#include "ui/editor/system_page_model.h"
#include "ui/ui_texts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace cvm::ui {

namespace {

// The return value that handlers report as a change; other results count as unchanged.
constexpr int kOk = 1;

// The position in each of these lists is the button ID, and fill() and the handlers exchange that
// ID with the model. Reordering a list would change what is set, and applyEnabling() also expects
// 96 kHz at 1 and the ARCNET rates at 1 to 3.
const char* const kSourceTexts[] = {"Internal (Xtal)", "Ext Word", "Ext AES3id", "Ext Video (BB)"};
const char* const kRateTexts[] = {"48.0 kHz", "96.0 kHz"};
const char* const kProtocolTexts[] = {"RS422", "ARCNET (2.5M)", "ARCNET (5.0M)", "ARCNET (10.0M)", "SBUS"};

// Adds n radio buttons with IDs 0 to n - 1 to the layout and returns their group. Object names are
// the given name plus the ID, such as "clockRate1".
QButtonGroup* radioColumn(QWidget* owner, QVBoxLayout* into, const char* const* texts, int n, const QString& name)
{
    auto* g = new QButtonGroup(owner);
    g->setExclusive(true);
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(texts[i]), owner);
        b->setObjectName(name + QString::number(i));
        g->addButton(b, i);
        into->addWidget(b);
    }
    return g;
}

// Ticks button `id` of an exclusive group, or none for -1.
void tick(QButtonGroup* g, int id)
{
    // An exclusive group does not let its ticked button be cleared, so exclusivity is lifted while
    // the states are set. With ID 2 only button 2 ends up ticked; with -1 none matches and all are
    // cleared.
    g->setExclusive(false);
    for (QAbstractButton* b : g->buttons())
        b->setChecked(g->id(b) == id);
    g->setExclusive(true);
}

} // namespace

SystemPage::SystemPage(Console& console, QWidget* parent) : QWidget(parent), c_(console)
{
    setObjectName(QStringLiteral("systemPage"));
    // The page scrolls rather than clipping its captions in a narrow window.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(6, 6, 6, 6);

    // Each group is titled with its action; its button runs it.
    auto button = [this](int textIndex, const char* fallback) {
        // All action buttons share the same caption. textIndex serves as tooltip text, object name
        // and position in buttons_, which the connections below and actionButton() use.
        auto* b = new QPushButton(text(23, "Execute"), this);
        b->setToolTip(text(textIndex, fallback));
        b->setObjectName(QStringLiteral("sysAction%1").arg(textIndex));
        buttons_[size_t(textIndex)] = b;
        return b;
    };
    auto check = [this](int textIndex, const char* fallback) {
        auto* b = new QCheckBox(text(textIndex, fallback), this);
        b->setObjectName(QStringLiteral("sysOption%1").arg(textIndex));
        return b;
    };

    // --- master clock
    auto* clock = new QGroupBox(text(2, "Set Master Clock"), this);
    auto* cl = new QGridLayout(clock);
    master_ = new QComboBox(clock);
    master_->setObjectName(QStringLiteral("clockMaster"));
    master_->setMinimumContentsLength(14);
    cl->addWidget(master_, 0, 0, 1, 2);
    auto* srcCol = new QVBoxLayout;
    source_ = radioColumn(clock, srcCol, kSourceTexts, 4, QStringLiteral("clockSource"));
    auto* rateCol = new QVBoxLayout;
    rate_ = radioColumn(clock, rateCol, kRateTexts, 2, QStringLiteral("clockRate"));
    rateCol->addStretch(1);
    cl->addLayout(srcCol, 1, 0);
    cl->addLayout(rateCol, 1, 1);
    cl->addWidget(button(2, "Set Master Clock"), 2, 0, 1, 2);
    grid->addWidget(clock, 0, 0, 2, 1);

    // --- serial protocol
    auto* serial = new QGroupBox(text(4, "Set Serial Protocol"), this);
    auto* sl = new QVBoxLayout(serial);
    protocol_ = radioColumn(serial, sl, kProtocolTexts, 5, QStringLiteral("protocol"));
    protocolNote_ = new QLabel(serial);
    protocolNote_->setObjectName(QStringLiteral("protocolNote"));
    protocolNote_->setWordWrap(true);
    sl->addWidget(protocolNote_);
    sl->addStretch(1);
    sl->addWidget(button(4, "Set Serial Protocol"));
    grid->addWidget(serial, 0, 1, 2, 1);

    // --- initialising
    auto* init = new QGroupBox(text(1, "Initialize All Channel Parameters"), this);
    auto* il = new QVBoxLayout(init);
    initCpg_ = check(6, "Cross-point gains too");
    il->addWidget(initCpg_);
    il->addWidget(button(1, "Initialize All Channel Parameters"));
    grid->addWidget(init, 0, 2);

    auto* names = new QGroupBox(text(3, "Initialize Names"), this);
    auto* nl = new QVBoxLayout(names);
    nameUnit_ = check(7, "Unit Name");
    nameCh_ = check(8, "Channel Name");
    nameRtno_ = check(9, "Routing No. Name");
    nl->addWidget(nameUnit_);
    nl->addWidget(nameCh_);
    nl->addWidget(nameRtno_);
    nl->addWidget(button(3, "Initialize Names"));
    grid->addWidget(names, 1, 2);

    auto* clear = new QGroupBox(text(0, "Clear All Routings and Group Settings"), this);
    auto* rl = new QVBoxLayout(clear);
    clrIntercom_ = check(5, "Intercom and box connections too");
    clrGpi_ = check(26, "GPI numbers too");
    clrGroupOnly_ = check(10, "Clear only Group No.");
    rl->addWidget(clrIntercom_);
    rl->addWidget(clrGpi_);
    rl->addWidget(clrGroupOnly_);
    rl->addWidget(button(0, "Clear All Routings and Group Settings"));
    grid->addWidget(clear, 0, 3, 2, 1);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(2, 1);

    // "Clear only Group No." excludes the other two.
    connect(clrGroupOnly_, &QCheckBox::toggled, this, [this](bool on) {
        // Only ticking acts on the other boxes. Clearing them emits toggled(false), which the
        // handlers ignore, so the two rules cannot call each other endlessly.
        if (on) {
            clrIntercom_->setChecked(false);
            clrGpi_->setChecked(false);
        }
    });
    for (QCheckBox* b : {clrIntercom_, clrGpi_})
        connect(b, &QCheckBox::toggled, this, [this](bool on) {
            if (on)
                clrGroupOnly_->setChecked(false);
        });

    // The buttons exist only after the groups above have been built, so the connections have to
    // follow them.
    connect(buttons_[2], &QPushButton::clicked, this, &SystemPage::setMasterClock);
    connect(buttons_[4], &QPushButton::clicked, this, &SystemPage::setSerialProtocol);
    connect(buttons_[1], &QPushButton::clicked, this, &SystemPage::initAllChannelParams);
    connect(buttons_[3], &QPushButton::clicked, this, &SystemPage::initNames);
    connect(buttons_[0], &QPushButton::clicked, this, &SystemPage::clearAllRoutings);
    // The file's clock master is the one shown here.
    c_.configFiles().clockMasterSelection = [this]() -> uint8_t {
        // The row in the combo box is used as the index into the unit list. If no unit is found
        // for it, 255 is returned.
        const VxbUnit* u = c_.model().vxbs.unitAt(master_->currentIndex());
        return u ? u->id : uint8_t(255);
    };
    // Needs all the controls created above, so it ends the constructor.
    fill();
}

QString SystemPage::text(int index, const char* fallback) const
{
    return tableText(c_.texts(), MsgTable::EditorTexts, index, QString::fromUtf8(fallback));
}

QCheckBox* SystemPage::optionBox(int index) const
{
    // The cases are the text indexes given to check() in the constructor; the two must be kept in
    // step. Other numbers give null.
    switch (index) {
    case 5:
        return clrIntercom_;
    case 6:
        return initCpg_;
    case 7:
        return nameUnit_;
    case 8:
        return nameCh_;
    case 9:
        return nameRtno_;
    case 10:
        return clrGroupOnly_;
    case 26:
        return clrGpi_;
    default:
        return nullptr;
    }
}

QPushButton* SystemPage::actionButton(int textIndex) const
{
    // Only 0 to 4 are actions; any other index gives null rather than reaching outside the array.
    return textIndex >= 0 && textIndex < 5 ? buttons_[size_t(textIndex)] : nullptr;
}

void SystemPage::updateSystemParams(bool updSer, bool updClk)
{
    // The requested settings are read from the units before fill() copies the model into the
    // controls. With both flags false the page is simply filled again.
    if (updClk) {
        c_.status().RdExtraSts();
        c_.status().RdClkSts();
    }
    if (updSer)
        c_.status().ReadSerialSetting();
    fill();
}

void SystemPage::fill()
{
    const SystemModel& m = c_.model();
    const bool onLine = c_.state().mode == 1 || c_.state().mode == 2;
    {
        // Clearing and refilling the list changes the current index several times; the blocker
        // keeps those steps from being signalled. The row must be set last, because clear() loses
        // it.
        const QSignalBlocker block(master_);
        master_->clear();
        master_->addItems(clockMasterEntries(m));
        master_->setCurrentIndex(clockMasterRow(m));
    }
    // A value outside the list leaves every button clear: 2 ticks "Ext AES3id", while 4 or more
    // ticks nothing. The sample rate below works the same way.
    tick(source_, m.sysParams.ClkSrc <= 3 ? m.sysParams.ClkSrc : -1);
    tick(rate_, m.sysParams.Fs <= 1 ? m.sysParams.Fs : -1);
    // Options last for one action only. Handlers must therefore read them before they call fill().
    for (QCheckBox* b : {initCpg_, nameUnit_, nameCh_, nameRtno_, clrIntercom_, clrGpi_, clrGroupOnly_})
        b->setChecked(false);
    // In MONITOR mode the 96 kHz choice keeps its state.
    if (c_.state().mode != 1)
        fs96_ = fs96Allowed(m, onLine);

    tick(protocol_, tickedProtocol(m));
    // The choices decide three things: whether the protocol buttons and their action appear at
    // all, whether the ARCNET rates may be picked, and which warning is shown. A negative
    // noteWarning means no note.
    const ProtocolChoices pc = protocolChoices(m, onLine);
    protocolShown_ = pc.shown;
    arcnetEnabled_ = pc.arcnetEnabled;
    for (QAbstractButton* b : protocol_->buttons())
        b->setVisible(pc.shown);
    buttons_[4]->setVisible(pc.shown);
    protocolNote_->setVisible(pc.noteWarning >= 0);
    if (pc.noteWarning >= 0)
        protocolNote_->setText(c_.texts().text(MsgTable::WarMsgs, pc.noteWarning));
    // Must follow the ticking above, since whether a radio button is enabled depends on whether it
    // is ticked.
    applyEnabling();
}

void SystemPage::setEnabling(const EditorEnabling& e)
{
    // Kept, because fill() applies the same rules again after each action.
    enabling_ = e;
    applyEnabling();
}

void SystemPage::applyEnabling()
{
    const EditorEnabling& e = enabling_;
    master_->setEnabled(e.editing);
    for (QAbstractButton* b : source_->buttons())
        b->setEnabled(e.clockChoice(b->isChecked()));
    for (QAbstractButton* b : rate_->buttons()) {
        const bool is96 = rate_->id(b) == 1;
        // 96 kHz needs fs96_, unless it is the rate already ticked. With 48 kHz ticked and fs96_
        // false the 96 kHz button is grey; with 96 kHz ticked only clockChoice() decides.
        b->setEnabled(e.clockChoice(b->isChecked()) && (!is96 || fs96_ || b->isChecked()));
    }
    for (QAbstractButton* b : protocol_->buttons()) {
        const int id = protocol_->id(b);
        // IDs 1 to 3 are the ARCNET rates, which also need arcnetEnabled_. RS422 and SBUS depend
        // on protocolChoice() alone.
        const bool arcnet = id >= 1 && id <= 3;
        b->setEnabled(e.protocolChoice(b->isChecked()) && (!arcnet || arcnetEnabled_));
    }
    buttons_[4]->setEnabled(e.protocolAction());
    for (int i : {0, 1, 2, 3})
        buttons_[size_t(i)]->setEnabled(e.systemActions());
    for (QCheckBox* b : {initCpg_, nameUnit_, nameCh_, nameRtno_, clrIntercom_, clrGpi_})
        b->setEnabled(e.systemActions());
    const uint8_t mode = c_.state().mode;
    // This option has a rule of its own instead of systemActions(): available in mode 0, in mode 2
    // only if the version check with 330 succeeds, and not in mode 1.
    clrGroupOnly_->setEnabled(mode == 0 || (mode == 2 && c_.model().ChkAllUnitsVersionNew(330)));
}

void SystemPage::setMasterClock()
{
    ActionBracket action(c_, ActionId::MasterClock);
    // If the bracket refuses the action, nothing is sent and the controls keep the user's choices,
    // because fill() is not reached.
    if (!action)
        return;
    // checkedId() is -1 for a group with nothing ticked, and that value is passed on as it is.
    const int rc =
        c_.unitSettings().changeClockSetting(master_->currentIndex(), source_->checkedId(), rate_->checkedId());
    action.end(rc == kOk ? ActionResult::Changed : ActionResult::Unchanged);
    fill();
    Q_EMIT systemChanged();
}

void SystemPage::setSerialProtocol()
{
    ActionBracket action(c_, ActionId::SerialProtocol);
    if (!action)
        return;
    // With no protocol ticked the ID is -1 and nothing is sent, though the bracket is still ended
    // and the page refilled.
    if (protocol_->checkedId() >= 0)
        c_.unitSettings().SetSerialProtocol(protocol_->checkedId());
    action.end(ActionResult::Unchanged);
    fill();
}

void SystemPage::initAllChannelParams()
{
    ActionBracket action(c_, ActionId::InitChannelParams);
    if (!action)
        return;
    // The option is read here because the fill() below clears it.
    c_.wholeChanges().initAllChannelParams(initCpg_->isChecked());
    action.end(ActionResult::Unchanged);
    fill();
    Q_EMIT systemChanged();
}

void SystemPage::initNames()
{
    ActionBracket action(c_, ActionId::InitNames);
    if (!action)
        return;
    // One bit per kind of name: channel 1, unit 2, routing number 4. Unit and routing number names
    // together give 6.
    const int bits =
        (nameCh_->isChecked() ? 1 : 0) | (nameUnit_->isChecked() ? 2 : 0) | (nameRtno_->isChecked() ? 4 : 0);
    // With no box ticked the call is skipped and the result 0 counts as unchanged.
    const int rc = bits ? c_.wholeChanges().initNames(bits) : 0;
    action.end(rc == kOk ? ActionResult::Changed : ActionResult::Unchanged);
    fill();
    Q_EMIT systemChanged();
}

void SystemPage::clearAllRoutings()
{
    ActionBracket action(c_, ActionId::ClearRoutings);
    if (!action)
        return;
    // Clearing only the group numbers is a separate path that does not look at the intercom and
    // GPI options; otherwise both are passed on as ticked.
    if (clrGroupOnly_->isChecked())
        c_.wholeChanges().clearGroupNumbers();
    else
        c_.wholeChanges().clearAllRoutings(clrIntercom_->isChecked(), clrGpi_->isChecked());
    action.end(ActionResult::Unchanged);
    fill();
    Q_EMIT systemChanged();
}

} // namespace cvm::ui
