#include "ui/preferences_window.h"

#include "app/console.h"
#include "link/commands.h"
#include "model/const_data.h"
#include "monitor/meters_display.h"
#include "monitor/status_reader.h"
#include "ui/main_window.h"
#include "ui/ui_texts.h"

#include <QCheckBox>
#include <QCloseEvent>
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

constexpr int kNotRead = 65535;

int lvlIndex(int32_t level)
{
    const LevelTable& t = LvlTbl();
    const auto it = std::find(t.begin(), t.end(), level);
    return it == t.end() ? -1 : int(it - t.begin());
}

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

PreferencesWindow::PreferencesWindow(MainWindow& main, Console& console, QWidget* parent)
    : QWidget(parent, Qt::Window), main_(main), c_(console)
{
    setObjectName(QStringLiteral("FormPref"));
    setWindowTitle(kShortAppName + QStringLiteral(" - Preference"));
    build();
    hide();
}

void PreferencesWindow::build()
{
    const MessageTables& t = c_.texts();
    auto mt = [&t](int i, const char* fb) { return tableText(t, MsgTable::MenuTexts, i, QString::fromLatin1(fb)); };
    auto box = [this](const QString& name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(name);
        return c;
    };

    auto* g1 = new QGroupBox(mt(37, "CvmV2 Parameters"), this);
    auto* l1 = new QVBoxLayout(g1);
    chkPrfE2m_ = box(QStringLiteral("chkPrfE2m"), mt(1, "Display E2 Mask status"));
    chkPrfClip_ = box(QStringLiteral("chkPrfClip"), mt(2, "Enable Clip Detection"));
    chkPrfFud_ = box(QStringLiteral("chkPrfFud"), mt(3, "Enable Program Updates"));
    chkPrfOpt_ = box(QStringLiteral("chkPrfOpt"), mt(4, "Optical Power/Temperature: Meter Display"));
    chkPrfMic_ = box(QStringLiteral("chkPrfMic"), mt(5, "Enable HA Control from Output channel"));
    chkPrfCpCpg_ = box(QStringLiteral("chkPrfCpCpg"), mt(8, "Copy Crosspoint Gain too"));
    chkPrfAtBu_ = box(QStringLiteral("chkPrfAtBu"), mt(34, "Enable Auto Backup"));
    for (QCheckBox* c : {chkPrfE2m_, chkPrfClip_, chkPrfFud_, chkPrfOpt_, chkPrfMic_, chkPrfCpCpg_, chkPrfAtBu_})
        l1->addWidget(c);

    auto* g2 = new QGroupBox(mt(38, "CvmV2 && VXB Parameters"), this);
    auto* l2 = new QVBoxLayout(g2);
    chkPrfKlk_ = box(QStringLiteral("chkPrfKlk"), mt(0, "Key Lock"));
    l2->addWidget(chkPrfKlk_);
    auto* rn = new QHBoxLayout;
    rn->addWidget(new QLabel(mt(6, "Auto-assigned Routing No."), this));
    txtPrfAARn_ = new QLineEdit(this);
    txtPrfAARn_->setObjectName(QStringLiteral("txtPrfAARn"));
    txtPrfAARn_->setMaximumWidth(60);
    rn->addWidget(txtPrfAARn_);
    l2->addLayout(rn);
    chkPrfAARn_ = box(QStringLiteral("chkPrfAARn"), mt(7, "write to VXB"));
    l2->addWidget(chkPrfAARn_);
    l2->addStretch();

    auto* g3 = new QGroupBox(mt(39, "VXB Parameters (threshold values / positions)"), this);
    auto* l3 = new QHBoxLayout(g3);
    // Fader on
    auto* c1 = new QVBoxLayout;
    c1->addWidget(new QLabel(QStringLiteral("Fader On"), this));
    chkPrfFdr_ = box(QStringLiteral("chkPrfFdr"), QStringLiteral("set"));
    c1->addWidget(chkPrfFdr_);
    auto* f1 = new QHBoxLayout;
    barPrfFdr_ = new QSlider(Qt::Vertical, this);
    barPrfFdr_->setObjectName(QStringLiteral("barPrfFdr"));
    barPrfFdr_->setRange(0, 100);
    barPrfFdr_->setTickInterval(10);
    barPrfFdr_->setTickPosition(QSlider::TicksBothSides);
    barPrfFdr_->setValue(70);
    barPrfFdr_->setMinimumHeight(120);
    f1->addWidget(barPrfFdr_);
    auto* fl = new QVBoxLayout;
    fl->addWidget(new QLabel(QStringLiteral("100 %"), this));
    fl->addStretch();
    fl->addWidget(new QLabel(QStringLiteral("0 %"), this));
    f1->addLayout(fl);
    c1->addLayout(f1);
    lblPrfFdrOn_ = new QLabel(QStringLiteral("On: --"), this);
    lblPrfFdrOff_ = new QLabel(QStringLiteral("Off: --"), this);
    c1->addWidget(lblPrfFdrOn_);
    c1->addWidget(lblPrfFdrOff_);
    // Monitor call on
    auto* c2 = new QVBoxLayout;
    c2->addWidget(new QLabel(QStringLiteral("Monitor Call On"), this));
    chkPrfMon_ = box(QStringLiteral("chkPrfMon"), QStringLiteral("set"));
    c2->addWidget(chkPrfMon_);
    auto* m1 = new QHBoxLayout;
    barPrfMon_ = new QSlider(Qt::Vertical, this);
    barPrfMon_->setObjectName(QStringLiteral("barPrfMon"));
    barPrfMon_->setRange(0, 61);
    barPrfMon_->setTickInterval(6);
    barPrfMon_->setTickPosition(QSlider::TicksBothSides);
    barPrfMon_->setValue(50);
    barPrfMon_->setMinimumHeight(120);
    m1->addWidget(barPrfMon_);
    auto* ml = new QVBoxLayout;
    ml->addWidget(new QLabel(QStringLiteral("\u221e dB"), this));
    ml->addStretch();
    ml->addWidget(new QLabel(QStringLiteral("-60 dB"), this));
    m1->addLayout(ml);
    c2->addLayout(m1);
    lblPrfMonVal_ = new QLabel(QStringLiteral("-- dB"), this);
    c2->addWidget(lblPrfMonVal_);
    // Level indicator
    auto* c3 = new QVBoxLayout;
    c3->addWidget(new QLabel(QStringLiteral("Level Indicator"), this));
    chkPrfLvl_ = box(QStringLiteral("chkPrfLvl"), QStringLiteral("set"));
    c3->addWidget(chkPrfLvl_);
    auto* grid = new QGridLayout;
    const std::array<QColor, 3> patches{QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::green)};
    std::array<QSpinBox**, 3> spins{&nudPrfRed_, &nudPrfYel_, &nudPrfGrn_};
    const std::array<const char*, 3> names{"nudPrfRed", "nudPrfYel", "nudPrfGrn"};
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
    ok->setObjectName(QStringLiteral("btnPrfOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tableText(t, MsgTable::VxbStdText, 10, QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("btnPrfCc"));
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

    connect(barPrfFdr_, &QSlider::valueChanged, this, [this](int v) {
        // The units accept fader-on positions between 50 % and 90 %.
        const int snapped = std::clamp(v, 50, 90);
        if (snapped != v) {
            barPrfFdr_->setValue(snapped);
            return;
        }
        lblPrfFdrOn_->setText(QStringLiteral("On: %1 %").arg(v));
        lblPrfFdrOff_->setText(QStringLiteral("Off: %1 %").arg(100 - v));
    });
    connect(barPrfMon_, &QSlider::valueChanged, this, [this](int v) {
        lblPrfMonVal_->setText(v >= 61 ? QStringLiteral("\u221e dB") : QStringLiteral("%1 dB").arg(v - 60));
    });
    connect(chkPrfAARn_, &QCheckBox::toggled, this, [](bool) {});
}

QCheckBox* PreferencesWindow::check(const QString& name) const
{
    return findChild<QCheckBox*>(name);
}

int PreferencesWindow::connectedVersion() const
{
    return c_.model().FirmwareVersion(255, c_.model().sysParams.PcConnectedUnit);
}

void PreferencesWindow::logLine(int index)
{
    QString text = c_.texts().text(MsgTable::CurrStsStrs, index);
    text.replace(QStringLiteral("VXB-CVM"), QStringLiteral("Preference"));
    c_.ui().AddStatusComment(text, 17, QStringLiteral("Whitesmoke"));
}

void PreferencesWindow::OpenPrefWindow(int atNoFdrThr)
{
    logLine(60);
    const int mask = main_.prefSwitchMask();
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    chkPrfKlk_->setChecked(mask & 0x0001);
    chkPrfE2m_->setChecked(mask & 0x0002);
    chkPrfClip_->setChecked(mask & 0x0004);
    chkPrfFud_->setChecked(mask & 0x0008);
    chkPrfOpt_->setChecked(mask & 0x0010);
    chkPrfMic_->setChecked(mask & 0x0020);
    chkPrfCpCpg_->setChecked(mask & 0x0040);
    chkPrfAtBu_->setChecked(mask & 0x0080);
    txtPrfAARn_->setText(QString::number(c_.model().AutoAssignNo + 1));
    for (QCheckBox* c : {chkPrfFdr_, chkPrfMon_, chkPrfLvl_, chkPrfAARn_})
        c->setChecked(false);
    showThresholds();
    updateEnabledStates();
    QString aarn = tableText(c_.texts(), MsgTable::MenuTexts, 7, QStringLiteral("write to VXB"));
    if (c_.model().isMrx72System())
        aarn.replace(QStringLiteral("VXB"), QStringLiteral("MRX"));
    chkPrfAARn_->setText(aarn);
    move(main_.settings().preferencesPos);
    show();
    shown_ = true;
    raise();
    if (atNoFdrThr == 1) {
        txtPrfAARn_->setFocus();
    } else if (atNoFdrThr == 2) {
        if (barPrfFdr_->isEnabled())
            barPrfFdr_->setFocus();
        else if (barPrfMon_->isEnabled())
            barPrfMon_->setFocus();
        else if (nudPrfRed_->isEnabled())
            nudPrfRed_->setFocus();
    }
}

void PreferencesWindow::updateEnabledStates()
{
    const uint8_t mode = c_.state().mode;
    const int ver = connectedVersion();
    const bool onLine = mode == 1 || mode == 2;
    chkPrfAARn_->setEnabled(mode == 2 && ver >= 330);
    const bool lvl = onLine && ver >= 360;
    const int boxes = faderChangeableBoxExists();
    const bool fdr = lvl && (boxes & 1);
    const bool mon = lvl && (boxes & 2);
    for (QWidget* w : std::initializer_list<QWidget*>{chkPrfLvl_, nudPrfRed_, nudPrfYel_, nudPrfGrn_})
        w->setEnabled(lvl);
    for (QWidget* w : std::initializer_list<QWidget*>{chkPrfFdr_, barPrfFdr_})
        w->setEnabled(fdr);
    for (QWidget* w : std::initializer_list<QWidget*>{chkPrfMon_, barPrfMon_})
        w->setEnabled(mon);
    for (QCheckBox* c : {chkPrfFdr_, chkPrfMon_, chkPrfLvl_, chkPrfAARn_})
        if (!c->isEnabled())
            c->setChecked(false);
}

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

FaderThresholdView PreferencesWindow::faderThreshold() const
{
    FaderThresholdView v{QStringLiteral("On: --"), QStringLiteral("Off: --"), 0};
    int value = -1;
    bool various = false;
    for (const VxbUnit& u : c_.model().vxbs.units) {
        if (u.fdrthr == kNotRead)
            continue;
        if (value >= 0 && value != u.fdrthr)
            various = true;
        value = u.fdrthr;
    }
    if (various) {
        v.onText = QStringLiteral("On: various");
    } else if (value >= 0) {
        const int p = (value * 100 + 255) / 256; // rounded up
        v.onText = QStringLiteral("On: %1 %").arg(p);
        v.offText = QStringLiteral("Off: %1 %").arg(100 - p);
        v.scale = p;
    }
    return v;
}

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
            v.text = QStringLiteral("%1 dB").arg(-(i - 1));
            v.scale = 60 - (i - 1);
        }
    }
    return v;
}

LevelThresholdView PreferencesWindow::levelThresholds() const
{
    LevelThresholdView v;
    const SystemInfo& s = c_.model().sysParams;
    for (int k = 0; k < 3; ++k) {
        const int i = lvlIndex(s.LvlThr[size_t(k)]);
        v.dB[size_t(k)] = i <= 0 ? 0 : -(i - 1);
        v.varies[size_t(k)] = (s.lvlThrVariBM >> k) & 1;
    }
    return v;
}

void PreferencesWindow::showThresholds()
{
    const FaderThresholdView f = faderThreshold();
    barPrfFdr_->blockSignals(true);
    barPrfFdr_->setValue(f.scale);
    barPrfFdr_->blockSignals(false);
    lblPrfFdrOn_->setText(f.onText);
    lblPrfFdrOff_->setText(f.offText);
    const MonCallThresholdView m = monitorCallThreshold();
    barPrfMon_->blockSignals(true);
    barPrfMon_->setValue(m.scale);
    barPrfMon_->blockSignals(false);
    lblPrfMonVal_->setText(m.text);
    const LevelThresholdView l = levelThresholds();
    const std::array<QSpinBox*, 3> boxes{nudPrfRed_, nudPrfYel_, nudPrfGrn_};
    for (int k = 0; k < 3; ++k) {
        boxes[size_t(k)]->setValue(l.dB[size_t(k)]);
        boxes[size_t(k)]->setStyleSheet(l.varies[size_t(k)] ? QStringLiteral("color: white; background: black;")
                                                            : QStringLiteral("color: black; background: white;"));
    }
}

int PreferencesWindow::faderCode(int percent)
{
    const int c = percent * 255 / 100;
    return c >= 255 ? 255 : c + 1;
}

void PreferencesWindow::applyAndClose()
{
    int mask = 0;
    const std::array<std::pair<QCheckBox*, int>, 8> switches{{{chkPrfKlk_, 0x0001},
                                                              {chkPrfE2m_, 0x0002},
                                                              {chkPrfClip_, 0x0004},
                                                              {chkPrfFud_, 0x0008},
                                                              {chkPrfOpt_, 0x0010},
                                                              {chkPrfMic_, 0x0020},
                                                              {chkPrfCpCpg_, 0x0040},
                                                              {chkPrfAtBu_, 0x0080}}};
    for (const auto& [box, bit] : switches)
        if (box->isChecked())
            mask |= bit;
    const std::array<int, 3> levels{nudPrfRed_->value(), nudPrfYel_->value(), nudPrfGrn_->value()};
    // Colour thresholds only make sense in order: green below yellow below red.
    if (chkPrfLvl_->isChecked() && levels[2] < levels[1] && levels[1] < levels[0])
        mask |= 0x1000;
    if (chkPrfMon_->isChecked())
        mask |= 0x2000;
    if (chkPrfFdr_->isChecked())
        mask |= 0x4000;
    if (chkPrfAARn_->isChecked())
        mask |= 0x8000;
    bool ok = false;
    const int number = txtPrfAARn_->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    updatePrefValues(mask, number - 1, barPrfFdr_->value(), barPrfMon_->value(), levels);
    hide();
    logLine(61);
}

void PreferencesWindow::updatePrefValues(int mask, int aaNoMinusOne, int fader, int monitor, std::array<int, 3> levels)
{
    main_.SetPrefMenuChkStatus(mask & 0x00FF);
    const int aaNo = ((aaNoMinusOne % 256) + 256) % 256;
    SystemModel& m = c_.model();
    m.AutoAssignNo = aaNo;
    const uint8_t mode = c_.state().mode;
    if (mode != 1 && mode != 2)
        return;
    const int ver = connectedVersion();
    Commands& cmd = c_.commands();
    if (mode == 2 && (mask & 0x8000) && ver >= 330) {
        uint16_t units = 0;
        for (const VxbUnit& u : m.vxbs.units)
            if (u.firmwareNumber() >= 330 && u.id < 16)
                units |= uint16_t(1u << u.id);
        cmd.cmdSet1stRtNoByGrpRtng(uint8_t(aaNo), units);
    }
    if (ver < 360)
        return;
    if (mask & 0x4000) {
        const int code = faderCode(fader);
        if (cmd.cmdSetFdrOnThr(uint8_t(code)) == 1)
            for (VxbUnit& u : m.vxbs.units)
                if (u.firmwareNumber() >= 360 && hasBoxOfType(u, BoxType::Commentary, false))
                    u.fdrthr = code;
    }
    if (mask & 0x2000) {
        const int idx = std::clamp(61 - monitor, 0, kLvlTblSize - 1);
        const int32_t level = LvlTbl()[size_t(idx)];
        if (cmd.cmdSetMonCallThr(uint16_t(level)) == 1)
            for (VxbUnit& u : m.vxbs.units)
                if (u.firmwareNumber() >= 360 && hasBoxOfType(u, BoxType::Remote, false))
                    u.monthr = level;
    }
    if (mask & 0x1000) {
        std::array<uint16_t, 3> l{};
        for (int k = 0; k < 3; ++k)
            l[size_t(k)] = uint16_t(LvlTbl()[size_t(std::clamp(1 - levels[size_t(k)], 0, kLvlTblSize - 1))]);
        if (cmd.cmdSetLvlColThr(l[0], l[1], l[2]) == 1)
            c_.status().GetLvlLedColorThr(m.sysParams.lvlThrVariBM, m.sysParams.LvlThr);
    }
}

void PreferencesWindow::cancelAndClose()
{
    hide();
    logLine(61);
}

void PreferencesWindow::closeEvent(QCloseEvent* e)
{
    e->ignore();
    cancelAndClose();
}

} // namespace cvm::ui
