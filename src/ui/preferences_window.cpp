/*
 * Fills a reusable window from the settings, the switch mask and the model, and writes the edits
 * back on OK. open() loads the controls and then sets which are enabled. applyAndClose() packs the
 * checkboxes into one mask, the low byte for switches and the high bits for requests to write to
 * the units, and passes it to updatePrefValues(). That stores the local values in every mode but
 * sends commands only in modes 1 and 2, depending on firmware. Levels pass through positions in
 * LvlTbl() both when shown and when sent, so the two conversions must stay matched.
 */
#include "ui/preferences_window.h"
#include "base/log_line.h"

#include "app/console.h"
#include "link/commands.h"
#include "link/name_codec.h"
#include "model/const_data.h"
#include "monitor/meters_display.h"
#include "monitor/status_reader.h"
#include "ui/main_window.h"
#include "ui/ui_texts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace cvm::ui {

namespace {

// A unit whose threshold holds this value is left out when the thresholds of all units are summed
// up for display.
constexpr int kNotRead = 65535;

// Finds the exact level in the table and returns its position, or -1 when it is not there.
// Position 0 is shown as infinity and position i as -(i - 1) dB, so 1 is 0 dB and 61 is -60 dB.
int lvlIndex(int32_t level)
{
    const LevelTable& t = LvlTbl();
    const auto it = std::find(t.begin(), t.end(), level);
    return it == t.end() ? -1 : int(it - t.begin());
}

// With needFader set, a box of the right type counts only if its nofdr flag is clear; otherwise
// the type alone decides.
bool hasBoxOfType(const VxbUnit& u, uint8_t type, bool needFader)
{
    for (const CcsBox& b : u.boxes)
        if (b.type == type && (!needFader || !b.nofdr))
            return true;
    return false;
}

QFrame* dashedLine(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFixedWidth(1);
    f->setStyleSheet(QStringLiteral("border-left: 1px dashed #404040;"));
    return f;
}

} // namespace

// The default entry is in the list even if the converter knows none of the names. Each other name
// is tried with a NameCodec first, so the list can differ between systems.
QStringList usualNameCodePages()
{
    // Western and Japanese first (the two cultures of the console), then other single- and double-byte
    // code pages a unit name may be written in.
    static const char* const kNames[] = {"windows-1252", "shift_jis",    "cp932",      "euc-jp",      "windows-1250",
                                         "windows-1251", "windows-1253", "iso-8859-1", "iso-8859-15", "gbk",
                                         "big5",         "euc-kr",       "utf-8"};
    QStringList out{kDefaultCodePageEntry};
    for (const char* n : kNames)
        if (NameCodec(QString::fromLatin1(n)).isValid())
            out << QString::fromLatin1(n);
    return out;
}

// The three results must be kept apart: an empty string selects the default, a name selects that
// code page, and nullopt means the entry is refused. Surrounding blanks are dropped before the
// comparison.
std::optional<QString> nameCodePageChoice(const QString& entry)
{
    const QString name = entry.trimmed();
    if (name.isEmpty() || name == kDefaultCodePageEntry)
        return QString();
    if (!NameCodec(name).isValid())
        return std::nullopt;
    return name;
}

// build() has to run before the subscription, because the feed callback works on the controls. A
// mode change updates the enabling even while the window is hidden, whereas a restart closes it
// only when visible, without the closing log line that cancelAndClose() writes.
PreferencesWindow::PreferencesWindow(MainWindow& main, Console& console, QWidget* parent)
    : QWidget(parent, Qt::Window), main_(main), c_(console)
{
    setObjectName(QStringLiteral("preferences"));
    setWindowTitle(kShortAppName + QStringLiteral(" - Preference"));
    build();
    hide();
    feedSub_ = c_.feed().subscribe([this](const Change& ch) {
        if (ch.what == ChangeKind::Mode)
            updateEnabledStates();
        else if (ch.what == ChangeKind::Reinitialised && isVisible())
            forceClose();
    });
}

void PreferencesWindow::build()
{
    const MessageTables& t = c_.texts();
    // Looks up a menu text by its index and passes the English wording as the fallback for
    // tableText().
    auto mt = [&t](int i, const char* fb) { return tableText(t, MsgTable::MenuTexts, i, QString::fromLatin1(fb)); };
    // The object name given here is what check() searches for, so renaming one breaks lookups by
    // name.
    auto box = [this](const QString& name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(name);
        return c;
    };

    auto* g1 = new QGroupBox(mt(37, "CvmV2 Parameters"), this);
    auto* l1 = new QVBoxLayout(g1);
    showE2Mask_ = box(QStringLiteral("showE2Mask"), mt(1, "Display E2 Mask status"));
    clipDetection_ = box(QStringLiteral("clipDetection"), mt(2, "Enable Clip Detection"));
    programUpdates_ = box(QStringLiteral("programUpdates"), mt(3, "Enable Program Updates"));
    opticalMeters_ = box(QStringLiteral("opticalMeters"), mt(4, "Optical Power/Temperature: Meter Display"));
    haFromOutput_ = box(QStringLiteral("haFromOutput"), mt(5, "Enable HA Control from Output channel"));
    copyCrosspointGain_ = box(QStringLiteral("copyCrosspointGain"), mt(8, "Copy Crosspoint Gain too"));
    autoBackup_ = box(QStringLiteral("autoBackup"), mt(34, "Enable Auto Backup"));
    for (QCheckBox* c : {showE2Mask_, clipDetection_, programUpdates_, opticalMeters_, haFromOutput_,
                         copyCrosspointGain_, autoBackup_})
        l1->addWidget(c);
    auto* cp = new QHBoxLayout;
    auto* cpLabel = new QLabel(QStringLiteral("Code page of unit names"), this);
    cp->addWidget(cpLabel);
    nameCodePage_ = new QComboBox(this);
    nameCodePage_->setObjectName(QStringLiteral("nameCodePage"));
    // Free typing is allowed, but NoInsert keeps typed names out of the list. They are checked
    // only on OK, in applyNameCodePage().
    nameCodePage_->setEditable(true);
    nameCodePage_->setInsertPolicy(QComboBox::NoInsert);
    nameCodePage_->addItems(usualNameCodePages());
    nameCodePage_->setToolTip(QStringLiteral("Unit names on the link and configuration files without a byte-order "
                                             "mark; any name the system's converter knows may be typed"));
    cpLabel->setBuddy(nameCodePage_);
    cp->addWidget(nameCodePage_, 1);
    l1->addLayout(cp);
    codePageInUse_ = new QLabel(this);
    codePageInUse_->setObjectName(QStringLiteral("codePageInUse"));
    l1->addWidget(codePageInUse_);

    auto* g2 = new QGroupBox(mt(38, "CvmV2 && VXB Parameters"), this);
    auto* l2 = new QVBoxLayout(g2);
    keyLock_ = box(QStringLiteral("keyLock"), mt(0, "Key Lock"));
    l2->addWidget(keyLock_);
    auto* rn = new QHBoxLayout;
    rn->addWidget(new QLabel(mt(6, "Auto-assigned Routing No."), this));
    routingNumber_ = new QLineEdit(this);
    routingNumber_->setObjectName(QStringLiteral("routingNumber"));
    routingNumber_->setMaximumWidth(60);
    rn->addWidget(routingNumber_);
    l2->addLayout(rn);
    writeRoutingNumber_ = box(QStringLiteral("writeRoutingNumber"), mt(7, "write to VXB"));
    l2->addWidget(writeRoutingNumber_);
    l2->addStretch();

    auto* g3 = new QGroupBox(mt(39, "VXB Parameters (threshold values / positions)"), this);
    auto* l3 = new QHBoxLayout(g3);
    // Fader on
    auto* c1 = new QVBoxLayout;
    c1->addWidget(new QLabel(QStringLiteral("Fader On"), this));
    setFaderThreshold_ = box(QStringLiteral("setFaderThreshold"), QStringLiteral("set"));
    c1->addWidget(setFaderThreshold_);
    auto* f1 = new QHBoxLayout;
    faderScale_ = new QSlider(Qt::Vertical, this);
    faderScale_->setObjectName(QStringLiteral("faderScale"));
    // The scale runs over the full 0 to 100 although the handler below narrows it to 50 to 90.
    // showThresholds() needs the 0 for the case that no common value exists.
    faderScale_->setRange(0, 100);
    faderScale_->setTickInterval(10);
    faderScale_->setTickPosition(QSlider::TicksBothSides);
    faderScale_->setValue(70);
    faderScale_->setMinimumHeight(120);
    f1->addWidget(faderScale_);
    auto* fl = new QVBoxLayout;
    fl->addWidget(new QLabel(QStringLiteral("100 %"), this));
    fl->addStretch();
    fl->addWidget(new QLabel(QStringLiteral("0 %"), this));
    f1->addLayout(fl);
    c1->addLayout(f1);
    faderOnLabel_ = new QLabel(QStringLiteral("On: --"), this);
    faderOffLabel_ = new QLabel(QStringLiteral("Off: --"), this);
    c1->addWidget(faderOnLabel_);
    c1->addWidget(faderOffLabel_);
    // Monitor call on
    auto* c2 = new QVBoxLayout;
    c2->addWidget(new QLabel(QStringLiteral("Monitor Call On"), this));
    setMonitorThreshold_ = box(QStringLiteral("setMonitorThreshold"), QStringLiteral("set"));
    c2->addWidget(setMonitorThreshold_);
    auto* m1 = new QHBoxLayout;
    monitorScale_ = new QSlider(Qt::Vertical, this);
    monitorScale_->setObjectName(QStringLiteral("monitorScale"));
    // Positions 0 to 60 stand for -60 to 0 dB in steps of one, and 61, the top, stands for
    // infinity.
    monitorScale_->setRange(0, 61);
    monitorScale_->setTickInterval(6);
    monitorScale_->setTickPosition(QSlider::TicksBothSides);
    monitorScale_->setValue(50);
    monitorScale_->setMinimumHeight(120);
    m1->addWidget(monitorScale_);
    auto* ml = new QVBoxLayout;
    ml->addWidget(new QLabel(QStringLiteral("\u221e dB"), this));
    ml->addStretch();
    ml->addWidget(new QLabel(QStringLiteral("-60 dB"), this));
    m1->addLayout(ml);
    c2->addLayout(m1);
    monitorLabel_ = new QLabel(QStringLiteral("-- dB"), this);
    c2->addWidget(monitorLabel_);
    // Level indicator
    auto* c3 = new QVBoxLayout;
    c3->addWidget(new QLabel(QStringLiteral("Level Indicator"), this));
    setLevelThresholds_ = box(QStringLiteral("setLevelThresholds"), QStringLiteral("set"));
    c3->addWidget(setLevelThresholds_);
    auto* grid = new QGridLayout;
    const std::array<QColor, 3> patches{QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::green)};
    // Holds the addresses of the member pointers, so the loop can create each spin box and store
    // it in its member. The order red, yellow, green is the same in patches, names, LvlThr and the
    // levels array.
    std::array<QSpinBox**, 3> spins{&redLevel_, &yellowLevel_, &greenLevel_};
    const std::array<const char*, 3> names{"redLevel", "yellowLevel", "greenLevel"};
    for (int k = 0; k < 3; ++k) {
        auto* patch = new QLabel(this);
        patch->setFixedSize(14, 14);
        patch->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid #404040;").arg(patches[size_t(k)].name()));
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(names[size_t(k)]));
        s->setRange(-60, 0);
        s->setValue(-40);
        *spins[size_t(k)] = s;
        grid->addWidget(patch, k, 0);
        grid->addWidget(s, k, 1);
        grid->addWidget(new QLabel(QStringLiteral("dB"), this), k, 2);
    }
    c3->addLayout(grid);
    c3->addStretch();
    l3->addLayout(c1, 1);
    l3->addWidget(dashedLine(this));
    l3->addLayout(c2, 1);
    l3->addWidget(dashedLine(this));
    l3->addLayout(c3, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tableText(t, MsgTable::VxbStdText, 10, QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, &PreferencesWindow::applyAndClose);
    connect(cancel, &QPushButton::clicked, this, &PreferencesWindow::cancelAndClose);

    auto* top = new QHBoxLayout;
    top->setSpacing(11);
    top->addWidget(g1);
    top->addWidget(g2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(g3);
    lay->addLayout(buttons);

    // A value outside the range is set again as the nearest limit, which fires this handler a
    // second time. Moving to 30 sets 50, and that second call writes "On: 50 %" and "Off: 50 %".
    // The return keeps the first call from overwriting the labels with 30 and 70.
    connect(faderScale_, &QSlider::valueChanged, this, [this](int v) {
        // The units accept fader-on positions between 50 % and 90 %.
        const int snapped = std::clamp(v, 50, 90);
        if (snapped != v) {
            faderScale_->setValue(snapped);
            return;
        }
        faderOnLabel_->setText(QStringLiteral("On: %1 %").arg(v));
        faderOffLabel_->setText(QStringLiteral("Off: %1 %").arg(100 - v));
    });
    // Position 50 reads "-10 dB" and position 61 reads infinity.
    connect(monitorScale_, &QSlider::valueChanged, this, [this](int v) {
        monitorLabel_->setText(v >= 61 ? QStringLiteral("\u221e dB") : QStringLiteral("%1 dB").arg(v - 60));
    });
    connect(writeRoutingNumber_, &QCheckBox::toggled, this, [](bool) {});
}

// Gives null when no checkbox carries that object name.
QCheckBox* PreferencesWindow::check(const QString& name) const
{
    return findChild<QCheckBox*>(name);
}

// The number is compared with 330 and 360 in this class, where 360 means firmware 3.60.
int PreferencesWindow::connectedVersion() const
{
    return c_.model().FirmwareVersion(255, c_.model().sysParams.PcConnectedUnit);
}

// Borrows a status text written for "VXB-CVM" and puts "Preference" in its place. Index 60 is used
// on opening and 61 on closing.
void PreferencesWindow::logLine(int index)
{
    QString text = c_.texts().text(MsgTable::CurrStsStrs, index);
    text.replace(QStringLiteral("VXB-CVM"), QStringLiteral("Preference"));
    c_.ui().AddStatusComment(text, LogMode::FullLine, LogColour::WhiteSmoke);
}

// Opening is logged even if the window already shows. In that case it is only raised: the controls
// are not reloaded, so unsaved edits stay, and the requested focus is ignored.
void PreferencesWindow::open(PreferencesFocus focus)
{
    logLine(60);
    const int mask = main_.prefSwitchMask();
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // These bit values must agree with the switches table in applyAndClose(), which builds the
    // mask again from the same checkboxes.
    keyLock_->setChecked(mask & 0x0001);
    showE2Mask_->setChecked(mask & 0x0002);
    clipDetection_->setChecked(mask & 0x0004);
    programUpdates_->setChecked(mask & 0x0008);
    opticalMeters_->setChecked(mask & 0x0010);
    haFromOutput_->setChecked(mask & 0x0020);
    copyCrosspointGain_->setChecked(mask & 0x0040);
    autoBackup_->setChecked(mask & 0x0080);
    // AutoAssignNo counts from 0 and the field from 1; applyAndClose() takes the 1 off again.
    routingNumber_->setText(QString::number(c_.model().AutoAssignNo + 1));
    const QString codePage = main_.settings().nameCodePage;
    // An empty setting means the default, so it is shown as the default entry, which
    // nameCodePageChoice() turns back into an empty string.
    nameCodePage_->setCurrentText(codePage.isEmpty() ? kDefaultCodePageEntry : codePage);
    codePageInUse_->setText(QStringLiteral("In use: ") + c_.commands().nameCodec().codePage());
    // The requests to write to units start unticked at each opening, so pressing OK sends nothing
    // to them unless a box was ticked this time.
    for (QCheckBox* c : {setFaderThreshold_, setMonitorThreshold_, setLevelThresholds_, writeRoutingNumber_})
        c->setChecked(false);
    showThresholds();
    // Must come before the focus is chosen below, since that choice asks which controls are
    // enabled.
    updateEnabledStates();
    // The text is fetched afresh each time, so the replacement starts from the table's wording and
    // not from an earlier result.
    QString aarn = tableText(c_.texts(), MsgTable::MenuTexts, 7, QStringLiteral("write to VXB"));
    if (c_.model().isMrx72System())
        aarn.replace(QStringLiteral("VXB"), QStringLiteral("MRX"));
    writeRoutingNumber_->setText(aarn);
    move(main_.settings().preferencesPos);
    show();
    shown_ = true;
    raise();
    // FirstThreshold tries the fader, then the monitor level, then the red level. If all three are
    // disabled, no focus is set here.
    if (focus == PreferencesFocus::RoutingNumber) {
        routingNumber_->setFocus();
    } else if (focus == PreferencesFocus::FirstThreshold) {
        if (faderScale_->isEnabled())
            faderScale_->setFocus();
        else if (monitorScale_->isEnabled())
            monitorScale_->setFocus();
        else if (redLevel_->isEnabled())
            redLevel_->setFocus();
    }
}

// Modes 1 and 2 count as on line. Writing the routing number needs mode 2 and version 330 on the
// connected unit; the thresholds need version 360. The fader and monitor groups also need a
// suitable box on some unit, so they can stay disabled while the level group is enabled.
void PreferencesWindow::updateEnabledStates()
{
    const uint8_t mode = c_.state().mode;
    const int ver = connectedVersion();
    const bool onLine = mode == 1 || mode == 2;
    writeRoutingNumber_->setEnabled(mode == 2 && ver >= 330);
    const bool lvl = onLine && ver >= 360;
    const int boxes = faderChangeableBoxExists();
    const bool fdr = lvl && (boxes & 1);
    const bool mon = lvl && (boxes & 2);
    for (QWidget* w : std::initializer_list<QWidget*>{setLevelThresholds_, redLevel_, yellowLevel_, greenLevel_})
        w->setEnabled(lvl);
    for (QWidget* w : std::initializer_list<QWidget*>{setFaderThreshold_, faderScale_})
        w->setEnabled(fdr);
    for (QWidget* w : std::initializer_list<QWidget*>{setMonitorThreshold_, monitorScale_})
        w->setEnabled(mon);
    // A disabled box is also unticked, so that a mode change while the window is open cannot leave
    // a request in the mask built on OK.
    for (QCheckBox* c : {setFaderThreshold_, setMonitorThreshold_, setLevelThresholds_, writeRoutingNumber_})
        if (!c->isEnabled())
            c->setChecked(false);
}

// The result is a mask: 1 for the fader group, 2 for the monitor group, 3 for both and 0 for
// neither. Units below firmware 360 are skipped whatever boxes they have.
int PreferencesWindow::faderChangeableBoxExists() const
{
    int bits = 0;
    for (const VxbUnit& u : c_.model().vxbs.units) {
        if (u.firmwareNumber() < 360)
            continue;
        if (hasBoxOfType(u, BoxType::Commentary, true))
            bits |= 1;
        if (hasBoxOfType(u, BoxType::Remote, false))
            bits |= 2;
    }
    return bits;
}

// Sums up all units that have a value. With none, the dashes and scale 0 remain; with differing
// ones, only the "On" text changes to "various" and the scale stays 0.
FaderThresholdView PreferencesWindow::faderThreshold() const
{
    FaderThresholdView v{QStringLiteral("On: --"), QStringLiteral("Off: --"), 0};
    int value = -1;
    bool various = false;
    for (const VxbUnit& u : c_.model().vxbs.units) {
        if (u.fdrthr == kNotRead)
            continue;
        // Comparing with the previous value is enough, because any difference in the list shows up
        // between two neighbours. The -1 start keeps the first value from counting as a
        // difference.
        if (value >= 0 && value != u.fdrthr)
            various = true;
        value = u.fdrthr;
    }
    if (various) {
        v.onText = QStringLiteral("On: various");
    } else if (value >= 0) {
        // Adding 255 before the integer division rounds up: 179 gives 18155 / 256 = 70, where
        // plain division would give 69.
        const int p = (value * 100 + 255) / 256; // rounded up
        v.onText = QStringLiteral("On: %1 %").arg(p);
        v.offText = QStringLiteral("Off: %1 %").arg(100 - p);
        v.scale = p;
    }
    return v;
}

// Works like faderThreshold(), but the common value must also be found in the level table. No
// value, differing values and an unknown level all leave the scale at 0, and only the text tells
// them apart.
MonCallThresholdView PreferencesWindow::monitorCallThreshold() const
{
    MonCallThresholdView v{QStringLiteral("-- dB"), 0};
    int value = -1;
    bool various = false;
    for (const VxbUnit& u : c_.model().vxbs.units) {
        if (u.monthr == kNotRead)
            continue;
        if (value >= 0 && value != u.monthr)
            various = true;
        value = u.monthr;
    }
    if (various) {
        v.text = QStringLiteral("various");
    } else if (value >= 0) {
        const int i = lvlIndex(value);
        if (i < 0) {
            v.text = QStringLiteral("invalid");
        } else if (i == 0) {
            v.text = QStringLiteral("\u221e dB");
            v.scale = 61;
        } else {
            // Position 11 in the table gives "-10 dB" and scale 50, the same pair the slider's
            // handler produces.
            v.text = QStringLiteral("%1 dB").arg(-(i - 1));
            v.scale = 60 - (i - 1);
        }
    }
    return v;
}

// Reads the three colour levels from the system parameters, not from the units. Bit k of
// lvlThrVariBM marks colour k as varying, with bit 0 for red.
LevelThresholdView PreferencesWindow::levelThresholds() const
{
    LevelThresholdView v;
    const SystemInfo& s = c_.model().sysParams;
    for (int k = 0; k < 3; ++k) {
        const int i = lvlIndex(s.LvlThr[size_t(k)]);
        // Position 41 gives -40. Position 0 and a level missing from the table are both shown as 0
        // dB, the upper limit of the spin boxes.
        v.dB[size_t(k)] = i <= 0 ? 0 : -(i - 1);
        v.varies[size_t(k)] = (s.lvlThrVariBM >> k) & 1;
    }
    return v;
}

// Copies the three summaries into the controls without going through the slider handlers.
void PreferencesWindow::showThresholds()
{
    const FaderThresholdView f = faderThreshold();
    // With signals on, a scale of 0 would be snapped to 50 and the labels would read "On: 50 %" in
    // place of the dashes or "various". The labels are therefore set by hand afterwards.
    faderScale_->blockSignals(true);
    faderScale_->setValue(f.scale);
    faderScale_->blockSignals(false);
    faderOnLabel_->setText(f.onText);
    faderOffLabel_->setText(f.offText);
    const MonCallThresholdView m = monitorCallThreshold();
    // Blocked for the same reason: position 0 would otherwise write "-60 dB", but the text may be
    // "various" or "invalid".
    monitorScale_->blockSignals(true);
    monitorScale_->setValue(m.scale);
    monitorScale_->blockSignals(false);
    monitorLabel_->setText(m.text);
    const LevelThresholdView l = levelThresholds();
    const std::array<QSpinBox*, 3> boxes{redLevel_, yellowLevel_, greenLevel_};
    for (int k = 0; k < 3; ++k) {
        boxes[size_t(k)]->setValue(l.dB[size_t(k)]);
        // White on black marks a level that varies; the number shown is then just the one held in
        // LvlThr.
        boxes[size_t(k)]->setStyleSheet(l.varies[size_t(k)] ? QStringLiteral("color: white; background: black;")
                                                            : QStringLiteral("color: black; background: white;"));
    }
}

// Scales the percentage to 255, drops the fraction and adds 1, so 75 gives 191 + 1 = 192. The
// limit keeps 100 at 255, which still fits the byte sent to the units.
int PreferencesWindow::faderCode(int percent)
{
    const int c = percent * 255 / 100;
    return c >= 255 ? 255 : c + 1;
}

// Gathers everything first and changes nothing until the routing number has parsed. Each early
// return leaves the window open with its edits.
void PreferencesWindow::applyAndClose()
{
    int mask = 0;
    const std::array<std::pair<QCheckBox*, int>, 8> switches{{{keyLock_, 0x0001},
                                                              {showE2Mask_, 0x0002},
                                                              {clipDetection_, 0x0004},
                                                              {programUpdates_, 0x0008},
                                                              {opticalMeters_, 0x0010},
                                                              {haFromOutput_, 0x0020},
                                                              {copyCrosspointGain_, 0x0040},
                                                              {autoBackup_, 0x0080}}};
    for (const auto& [box, bit] : switches)
        if (box->isChecked())
            mask |= bit;
    // Order is red, yellow, green. Equal neighbours fail the test below as well: -10, -20, -20
    // leaves bit 0x1000 clear, so no levels are sent while the other edits still go through.
    const std::array<int, 3> levels{redLevel_->value(), yellowLevel_->value(), greenLevel_->value()};
    // Colour thresholds only make sense in order: green below yellow below red.
    if (setLevelThresholds_->isChecked() && levels[2] < levels[1] && levels[1] < levels[0])
        mask |= 0x1000;
    if (setMonitorThreshold_->isChecked())
        mask |= 0x2000;
    if (setFaderThreshold_->isChecked())
        mask |= 0x4000;
    if (writeRoutingNumber_->isChecked())
        mask |= 0x8000;
    // Text that is not a whole number ends the call here, before the code page or any switch is
    // touched.
    bool ok = false;
    const int number = routingNumber_->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    // Comes before updatePrefValues(), so a refused code page leaves the switches, the routing
    // number and the units as they were.
    if (!applyNameCodePage())
        return;
    updatePrefValues(mask, number - 1, faderScale_->value(), monitorScale_->value(), levels);
    hide();
    logLine(61);
}

// The switches and the routing number are stored in every mode; the rest depends on mode and
// version, which are tested again here rather than taken from the state of the controls. The
// model's thresholds are changed only after a command has returned 1.
void PreferencesWindow::updatePrefValues(int mask, int aaNoMinusOne, int fader, int monitor, std::array<int, 3> levels)
{
    // Cuts off the request bits from 0x1000 up, which are not switches.
    main_.setPrefSwitchMask(mask & 0x00FF);
    // Wraps any number into 0 to 255, also negative ones: a typed 0 arrives as -1 and becomes 255,
    // and a typed 257 arrives as 256 and becomes 0.
    const int aaNo = ((aaNoMinusOne % 256) + 256) % 256;
    SystemModel& m = c_.model();
    m.AutoAssignNo = aaNo;
    const uint8_t mode = c_.state().mode;
    if (mode != 1 && mode != 2)
        return;
    const int ver = connectedVersion();
    Commands& cmd = c_.commands();
    if (mode == 2 && (mask & 0x8000) && ver >= 330) {
        // One bit for each unit id, so units 0 and 3 give 0x0009. The id test keeps the shift
        // within the 16 bits, and units below firmware 330 are not addressed.
        uint16_t units = 0;
        for (const VxbUnit& u : m.vxbs.units)
            if (u.firmwareNumber() >= 330 && u.id < 16)
                units |= uint16_t(1u << u.id);
        cmd.cmdSet1stRtNoByGrpRtng(uint8_t(aaNo), units);
    }
    if (ver < 360)
        return;
    if (mask & 0x4000) {
        // Once accepted, the code is copied to each unit of firmware 360 or later with a
        // commentary box, with or without a fader, so the next opening shows it without a new
        // read.
        const int code = faderCode(fader);
        if (cmd.cmdSetFdrOnThr(uint8_t(code)) == 1)
            for (VxbUnit& u : m.vxbs.units)
                if (u.firmwareNumber() >= 360 && hasBoxOfType(u, BoxType::Commentary, false))
                    u.fdrthr = code;
    }
    if (mask & 0x2000) {
        // Turns the slider round into a table position: 61 gives 0 (infinity), 50 gives 11 (-10
        // dB) and 0 gives 61 (-60 dB). The clamp keeps the index inside the table.
        const int idx = std::clamp(61 - monitor, 0, kLvlTblSize - 1);
        const int32_t level = LvlTbl()[size_t(idx)];
        // Only the command takes the 16-bit form. The model keeps the table's own value, which
        // lvlIndex() has to find again.
        if (cmd.cmdSetMonCallThr(uint16_t(level)) == 1)
            for (VxbUnit& u : m.vxbs.units)
                if (u.firmwareNumber() >= 360 && hasBoxOfType(u, BoxType::Remote, false))
                    u.monthr = level;
    }
    if (mask & 0x1000) {
        std::array<uint16_t, 3> l{};
        // The position is 1 minus the level, so 0 dB gives 1 and -40 dB gives 41, the reverse of
        // levelThresholds().
        for (int k = 0; k < 3; ++k)
            l[size_t(k)] = uint16_t(LvlTbl()[size_t(std::clamp(1 - levels[size_t(k)], 0, kLvlTblSize - 1))]);
        // Here the window's values are not copied into the model; its two fields are handed to
        // GetLvlLedColorThr() instead.
        if (cmd.cmdSetLvlColThr(l[0], l[1], l[2]) == 1)
            c_.status().GetLvlLedColorThr(m.sysParams.lvlThrVariBM, m.sysParams.LvlThr);
    }
}

// Returns true also when the choice equals the present setting, and then changes and logs nothing.
bool PreferencesWindow::applyNameCodePage()
{
    const QString typed = nameCodePage_->currentText();
    const std::optional<QString> choice = nameCodePageChoice(typed);
    if (!choice) {
        // The message names the code page still in use, as nothing has been changed at this point.
        c_.ui().ShowWarningDialog(QStringLiteral("The code page \"%1\" is not known to this system.\r"
                                                 "Unit names stay in %2.")
                                      .arg(typed.trimmed(), c_.commands().nameCodec().codePage()),
                                  DialogButtons::Ok, DialogIcon::Warning, true);
        nameCodePage_->setFocus();
        return false;
    }
    // A reference, so the assignment below changes the stored setting itself. The comparison has
    // to come first, or each choice would look unchanged.
    QString& setting = main_.settings().nameCodePage;
    if (*choice == setting)
        return true;
    setting = *choice;
    c_.setNameCodePage(*choice);
    // The name is read back from the codec after the switch, so the default is logged under its
    // actual code page and not as an empty text.
    c_.ui().AddStatusComment(QStringLiteral("Code page of unit names: ") + c_.commands().nameCodec().codePage(), 0x11,
                             QStringLiteral("WhiteSmoke"));
    return true;
}

// Nothing needs undoing, since edits live only in the controls and open() loads them again.
void PreferencesWindow::cancelAndClose()
{
    hide();
    logLine(61);
}

// Ignoring the event stops Qt from closing the window itself. The title bar's close button thus
// acts like Cancel, and the same object can be opened again.
void PreferencesWindow::closeEvent(QCloseEvent* e)
{
    e->ignore();
    cancelAndClose();
}

} // namespace cvm::ui
