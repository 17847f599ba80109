/*
 * Shows one of three presets as switches and a gain box, with a grid of tick boxes for the mic
 * channels, and passes both to the model on Apply. The widgets hold a working copy: showPreset()
 * loads it, shownValue() packs it again, and it reaches the stored preset through Store or a
 * successful full Apply. The frames follow the model's unit order, which apply() relies on, and
 * are rebuilt when units or names change and when the window is shown. The mode and polling state
 * decide which buttons are enabled.
 */
#include "ui/editor/ha_control_window.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "app/console.h"
#include "monitor/polling_busy.h"
#include "monitor/polling_cycle.h"
#include "params/param_parts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cvm::ui::editor {

namespace {
// The switch index means the same in this table, in kSwitchNames, switches_ and switchOn_, and in
// the argument order used by shownValue(); a change of order has to be made in all of them.
constexpr std::array<int, 3> kSwitchBits{HaControlModel::kPhantom, HaControlModel::kPad, HaControlModel::kLimiter};
const std::array<QString, 3> kSwitchNames{QStringLiteral("+48"), QStringLiteral("PAD"), QStringLiteral("Lmt")};
constexpr int kFramesPerRow = 4;
} // namespace

HaControlWindow::HaControlWindow(Console& console, QWidget* parent)
    : QWidget(parent, Qt::Window), c_(console), model_(console)
{
    setObjectName(QStringLiteral("haControlWindow"));
    setWindowTitle(QStringLiteral(" Cvm V2 - HA Control"));
    auto* v = new QVBoxLayout(this);
    auto* presetRow = new QHBoxLayout;
    for (int i = 0; i < HaControlModel::kPresets; ++i) {
        presetButtons_[size_t(i)] = new QRadioButton(QStringLiteral("Preset Memory: %1").arg(i + 1), this);
        presetRow->addWidget(presetButtons_[size_t(i)]);
        // Changing the selection toggles two radio buttons, the one going off and the one coming
        // on; only the latter loads its preset.
        connect(presetButtons_[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                showPreset(i);
        });
    }
    presetRow->addStretch(1);
    v->addLayout(presetRow);
    auto* params = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        params->addWidget(new QLabel(kSwitchNames[size_t(i)], this));
        switches_[size_t(i)] = new QPushButton(this);
        switches_[size_t(i)]->setFixedWidth(52);
        params->addWidget(switches_[size_t(i)]);
        // The window's switches only change what is shown; nothing is sent until Apply.
        connect(switches_[size_t(i)], &QPushButton::clicked, this,
                [this, i] { setSwitchLook(i, !switchOn_[size_t(i)]); });
    }
    params->addWidget(new QLabel(QStringLiteral("Gain"), this));
    gain_ = new QSpinBox(this);
    // The same limits as in clampPreset(), so a gain entered here is not altered when it is stored
    // or sent.
    gain_->setRange(HaControlModel::kGainMinDb, HaControlModel::kGainMaxDb);
    gain_->setSuffix(QStringLiteral(" dB"));
    params->addWidget(gain_);
    store_ = new QPushButton(caption(1, QStringLiteral("Store Preset")), this);
    params->addWidget(store_);
    params->addStretch(1);
    v->addLayout(params);
    auto* actions = new QHBoxLayout;
    selectAll_ = new QCheckBox(QStringLiteral("Select or Deselect all channels"), this);
    apply_ = new QPushButton(caption(0, QStringLiteral("Apply")), this);
    only48_ = new QPushButton(caption(3, QStringLiteral("+48V Only")), this);
    actions->addWidget(selectAll_);
    actions->addStretch(1);
    actions->addWidget(only48_);
    actions->addWidget(apply_);
    v->addLayout(actions);
    auto* scroll = new QScrollArea(this);
    // Lets the host widget follow the size of its grid as frames come and go.
    scroll->setWidgetResizable(true);
    unitsHost_ = new QWidget;
    unitsGrid_ = new QGridLayout(unitsHost_);
    scroll->setWidget(unitsHost_);
    v->addWidget(scroll, 1);

    // Store touches no unit: it copies the shown values into the selected preset and hands all
    // presets to whoever keeps them.
    connect(store_, &QPushButton::clicked, this, [this] {
        model_.setPreset(selected_, shownValue());
        Q_EMIT presetsChanged(model_.presets());
    });
    connect(apply_, &QPushButton::clicked, this, [this] { runApply(false); });
    connect(only48_, &QPushButton::clicked, this, [this] { runApply(true); });
    // Works through each frame's own box, whose toggled signal passes the state on to the
    // channels.
    connect(selectAll_, &QCheckBox::toggled, this, [this](bool on) {
        for (Frame& f : frames_)
            f.all->setChecked(on);
    });
    // Rebuilding ends with refreshEnabling(), so the first branch covers the buttons as well; a
    // mode or polling change leaves the frames and their ticks alone.
    sub_ = c_.feed().subscribe([this](const Change& ch) {
        if (ch.what == ChangeKind::Units || ch.what == ChangeKind::Names)
            rebuildUnits();
        else if (ch.what == ChangeKind::Mode || ch.what == ChangeKind::PollState)
            refreshEnabling();
    });
    presetButtons_[0]->setChecked(true);
    showPreset(0);
    rebuildUnits();
    resize(900, 520);
}

// Takes the caption from the loaded text tables. An id without a case leaves the text empty and so
// ends at the fallback, as does an entry that is blank after trimming.
QString HaControlWindow::caption(int id, const QString& fallback) const
{
    QString t;
    switch (id) {
    case 0:
        t = c_.texts().text(MsgTable::VxbStdText, 8);
        break;
    case 1:
        // Drops the Japanese word for overwriting, which the button does without; the trim below
        // removes a space left at either end.
        t = c_.texts().text(MsgTable::MenuTexts, 11).remove(QStringLiteral("上書き"));
        break;
    case 2:
        t = c_.texts().text(MsgTable::TextOther, 4);
        break;
    case 3:
        t = c_.texts().text(MsgTable::TextOther, 9);
        break;
    }
    t = t.trimmed();
    return t.isEmpty() ? fallback : t;
}

// Keeps the remembered state and the look together: shownValue() reads switchOn_, not the button's
// text. Index 0, +48, lights red, the others green.
void HaControlWindow::setSwitchLook(int i, bool on)
{
    switchOn_[size_t(i)] = on;
    QPushButton* b = switches_[size_t(i)];
    b->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    b->setStyleSheet(on ? QStringLiteral("QPushButton { font-weight: bold; color: ivory; background-color: %1; }")
                              .arg(i == 0 ? QStringLiteral("darkred") : QStringLiteral("darkgreen"))
                        : QStringLiteral("QPushButton { font-weight: normal; color: black; }"));
}

void HaControlWindow::showPreset(int i)
{
    selected_ = std::clamp(i, 0, HaControlModel::kPresets - 1);
    const int v = model_.preset(selected_);
    for (int k = 0; k < 3; ++k)
        setSwitchLook(k, v & kSwitchBits[size_t(k)]);
    // The low byte is the gain in dB; the switch bits above it were handled in the loop.
    gain_->setValue(v & 0xFF);
}

void HaControlWindow::selectPreset(int i)
{
    // The button's toggled signal does the loading. If the preset is already selected no signal
    // comes, and values changed in the window but not stored stay as they are.
    presetButtons_[size_t(std::clamp(i, 0, HaControlModel::kPresets - 1))]->setChecked(true);
}

void HaControlWindow::setPresets(const std::array<int, HaControlModel::kPresets>& v)
{
    // The model comes first because showPreset() reads from it. presetsChanged is not emitted
    // here, so presets handed in from outside are not reported back as a new store.
    model_.setPresets(v);
    showPreset(selected_);
}

int HaControlWindow::shownValue() const
{
    return HaControlModel::presetValue(gain_->value(), switchOn_[0], switchOn_[1], switchOn_[2]);
}

void HaControlWindow::rebuildUnits()
{
    // Ticks survive a rebuild for the channels that are still there.
    std::vector<std::vector<bool>> before;
    // The ticks must be read before the boxes are deleted below.
    for (const Frame& f : frames_) {
        std::vector<bool> t;
        for (QCheckBox* b : f.channels)
            t.push_back(b->isChecked());
        before.push_back(t);
    }
    // A layout item does not own its widget, so both are deleted; the group box takes its check
    // boxes with it.
    while (QLayoutItem* it = unitsGrid_->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    // The old frames point to deleted check boxes from here on, so they go before anything can
    // read them.
    frames_.clear();
    const std::vector<HaUnit> units = model_.units();
    for (size_t u = 0; u < units.size(); ++u) {
        auto* g = new QGroupBox(units[u].title, unitsHost_);
        g->setMinimumWidth(200);
        auto* gl = new QVBoxLayout(g);
        Frame f;
        f.all = new QCheckBox(caption(2, QStringLiteral("Select all")), g);
        gl->addWidget(f.all);
        for (int ch = 0; ch < units[u].channels.size(); ++ch) {
            auto* b = new QCheckBox(units[u].channels[ch], g);
            b->setToolTip(units[u].channels[ch]);
            // Old ticks are looked up by frame and channel position; the bounds tests leave
            // entries beyond the old lists unticked.
            if (u < before.size() && size_t(ch) < before[u].size())
                b->setChecked(before[u][size_t(ch)]);
            gl->addWidget(b);
            f.channels.push_back(b);
        }
        gl->addStretch(1);
        // The handler needs its own copy of the pointers, since f is local to this pass. The boxes
        // share the group box with f.all, so they live as long as the signal's sender.
        const std::vector<QCheckBox*> chs = f.channels;
        connect(f.all, &QCheckBox::toggled, this, [chs](bool on) {
            for (QCheckBox* b : chs)
                b->setChecked(on);
        });
        // Fills rows of four: frame 5 lands in row 1, column 1.
        unitsGrid_->addWidget(g, int(u) / kFramesPerRow, int(u) % kFramesPerRow);
        frames_.push_back(f);
    }
    refreshEnabling();
}

void HaControlWindow::refreshEnabling()
{
    apply_->setEnabled(model_.applyEnabled());
    only48_->setEnabled(model_.only48Enabled());
}

// Collects one tick list per frame, in frame order. The model asks for its units again and matches
// by position, so the frames must still reflect the current units.
void HaControlWindow::runApply(bool only48)
{
    std::vector<std::vector<bool>> ticked;
    for (const Frame& f : frames_) {
        std::vector<bool> t;
        for (QCheckBox* b : f.channels)
            t.push_back(b->isChecked());
        ticked.push_back(t);
    }
    // Read once, so that the value sent and the value stored are the same.
    const int value = shownValue();
    if (!model_.apply(value, ticked, only48))
        return;
    // The whole preset is stored as the selected one; +48 only leaves the stored preset alone.
    if (!only48) {
        model_.setPreset(selected_, value);
        Q_EMIT presetsChanged(model_.presets());
    }
}

QCheckBox* HaControlWindow::channelBox(int unitFrame, int ch) const
{
    if (unitFrame < 0 || size_t(unitFrame) >= frames_.size() || ch < 0 ||
        size_t(ch) >= frames_[size_t(unitFrame)].channels.size())
        return nullptr;
    return frames_[size_t(unitFrame)].channels[size_t(ch)];
}

QCheckBox* HaControlWindow::unitSelectAll(int unitFrame) const
{
    return unitFrame >= 0 && size_t(unitFrame) < frames_.size() ? frames_[size_t(unitFrame)].all : nullptr;
}

void HaControlWindow::showEvent(QShowEvent* e)
{
    // Reuses the console window's text and swaps in this window's name.
    params::logLine(c_.ui(),
                    c_.texts()
                        .text(MsgTable::CurrStsStrs, StatusText::ConsoleWindowOpened)
                        .replace(QStringLiteral("VXB-CVM"), QStringLiteral("HA Control")),
                    LogColour::WhiteSmoke);
    rebuildUnits();
    QWidget::showEvent(e);
}

void HaControlWindow::closeEvent(QCloseEvent* e)
{
    // Closing only hides the window, and not while an editing action holds the busy token.
    if (c_.polling().busyGate().held()) {
        e->ignore();
        return;
    }
    params::logLine(c_.ui(),
                    c_.texts()
                        .text(MsgTable::CurrStsStrs, StatusText::ConsoleWindowClosed)
                        .replace(QStringLiteral("VXB-CVM"), QStringLiteral("HA Control")),
                    LogColour::WhiteSmoke);
    // An accepted close event would let Qt carry on with its own closing of the widget; hiding it
    // by hand keeps the presets and ticks for the next show.
    e->ignore();
    hide();
}

} // namespace cvm::ui::editor
