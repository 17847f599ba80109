/*
 * Builds the upper and lower tab pages around a splitter and keeps them in step with the console.
 * Tab and selection changes recompute the Watch, which tells the core what is showing, and then
 * redraw; change-feed events arrive in onChange, which picks the pages to redraw. The Watch also
 * carries the target of the module and box strips, so updateWatch has to run before showStrip.
 * Mode changes and link loss come through the same feed and decide what can be edited and whether
 * the pages take the link-lost look.
 */
#include "ui/editor/parameter_editor.h"

#include "app/console.h"
#include "model/system_model.h"
#include "monitor/polling_cycle.h"
#include "ui/editor/appearance_page.h"
#include "ui/editor/editor_enabling.h"
#include "ui/editor/optics_page.h"
#include "ui/editor/system_page.h"
#include "ui/editor/topology_page.h"
#include "ui/editor/unit_page.h"
#include "ui/link_lost_look.h"
#include "ui/optic_trend_chart.h"
#include "ui/settings_store.h"

#include "ui/editor/box_page.h"
#include "ui/editor/module_page.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cvm::ui {

namespace {

// Upper and lower tab positions.
constexpr int kAppearance = 0, kSystem = 1, kOptic = 2, kUnit = 3;
// Both sets of positions must match the order of the addTab calls in the constructor, because they
// are compared with currentIndex() and passed to setCurrentIndex(). Moving a tab without changing
// its number would make the Watch name the wrong page.
constexpr int kTopology = 0, kModule = 1, kBox = 2;

} // namespace

ParameterEditor::ParameterEditor(Console& console, ConsoleSettings& settings, QWidget* parent)
    : QWidget(parent), c_(console), settings_(settings), splitter_(new QSplitter(Qt::Vertical, this)),
      upper_(new QTabWidget), lower_(new QTabWidget)
{
    setObjectName(QStringLiteral("parameterEditor"));
    setWindowTitle(QStringLiteral("Parameters"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    linkBanner_ = new QLabel(this);
    linkBanner_->setObjectName(QStringLiteral("linkLostBanner"));
    // Black on amber: a warning that reads at a glance (contrast well above 4.5:1).
    linkBanner_->setStyleSheet(QStringLiteral("QLabel { background: #FFD54F; color: #000000; padding: 4px 8px; "
                                              "font-weight: bold; }"));
    linkBanner_->setWordWrap(true);
    linkBanner_->hide();
    lay->addWidget(linkBanner_);
    lay->addWidget(splitter_);
    splitter_->setObjectName(QStringLiteral("editorSplitter"));
    splitter_->setChildrenCollapsible(false);
    upper_->setObjectName(QStringLiteral("upperTabs"));
    lower_->setObjectName(QStringLiteral("lowerTabs"));
    splitter_->addWidget(upper_);
    splitter_->addWidget(lower_);

    appearance_ = new AppearancePage(c_);
    system_ = new SystemPage(c_);
    // The page gets a function rather than the value, so it reads the preference as it stands at
    // the time of the call. The function goes through settings_, which therefore has to outlive
    // the page.
    optics_ = new OpticsPage(c_, [this] { return settings_.optMeter; });
    trend_ = new OpticTrendChart(c_, optics_);
    optics_->chartArea()->addWidget(trend_);
    unit_ = new UnitPage(c_, [this] { return settings_.e2mask; });
    upper_->addTab(appearance_, QStringLiteral("Appearance"));
    upper_->addTab(system_, QStringLiteral("System"));
    upper_->addTab(optics_, QStringLiteral("Optic && Temp."));
    upper_->addTab(unit_, QStringLiteral("Unit"));

    topology_ = new TopologyPage(c_, settings_.unitPosi);
    auto* modulePage = new ModulePage(c_, nullptr);
    module_ = modulePage;
    // module_ and box_ are kept as plain QWidget pointers, so these functions hold on to the
    // concrete page types that showStrip needs for showChannelStrip.
    showModule_ = [modulePage](int u, int s) { modulePage->showChannelStrip(u, s); };
    auto* boxPage = new BoxPage(c_, nullptr);
    box_ = boxPage;
    showBox_ = [boxPage](int u, int s) { boxPage->showChannelStrip(u, s); };
    module_->setObjectName(QStringLiteral("modulePage"));
    box_->setObjectName(QStringLiteral("boxPage"));
    lower_->addTab(topology_, QStringLiteral("Topology"));
    lower_->addTab(module_, QStringLiteral("I/O Module"));
    lower_->addTab(box_, QStringLiteral("Box"));
    splitter_->setSizes({kDefaultSplitter, 300});
    // Resizing the window changes the lower pages; the upper ones keep the splitter position.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);

    // Connected only after the tabs are added: the first addTab on an empty QTabWidget already
    // emits currentChanged, and the handlers use pages from both halves. For the same reason the
    // first Watch is set by hand at the end of the constructor.
    connect(upper_, &QTabWidget::currentChanged, this, &ParameterEditor::upperTabChanged);
    connect(lower_, &QTabWidget::currentChanged, this, &ParameterEditor::lowerTabChanged);
    connect(appearance_, &AppearancePage::slotClicked, this, &ParameterEditor::selectSlotInTree);
    connect(appearance_, &AppearancePage::boxClicked, this, &ParameterEditor::selectBoxInTree);
    connect(topology_, &TopologyPage::unitChosen, this, &ParameterEditor::selectUnitInTree);
    connect(optics_, &OpticsPage::linkPressed, topology_, &TopologyPage::highlightLink);
    connect(system_, &SystemPage::systemChanged, this, &ParameterEditor::systemChanged);
    connect(unit_, &UnitPage::unitsChanged, this, &ParameterEditor::systemChanged);

    // Ctrl+C on the Appearance page copies the picture.
    auto* copy = new QShortcut(QKeySequence::Copy, appearance_);
    // Limits the shortcut to the time when the focus is on the Appearance page or a child of it,
    // so that Ctrl+C in a text box elsewhere keeps its usual meaning. The click focus policy set
    // below lets the page itself take that focus.
    copy->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QShortcut::activated, this, &ParameterEditor::copyUnitPicture);
    appearance_->setFocusPolicy(Qt::ClickFocus);

    sub_ = c_.feed().subscribe([this](const Change& ch) { onChange(ch); });
    updateWatch();
}

ParameterEditor::~ParameterEditor()
{
    // The subscription goes first, so that a change published while the Watch is being cleared
    // cannot call onChange on an editor that is being destroyed.
    sub_.reset();
    // Nothing is shown any more: the core stops the reads that served the pages (the main window ends
    // its windows before the console).
    c_.setWatch(Watch{});
}

EditorUpperTab ParameterEditor::upperTab() const
{
    switch (upper_->currentIndex()) {
    case kAppearance:
        return EditorUpperTab::Appearance;
    case kSystem:
        return EditorUpperTab::System;
    case kOptic:
        return EditorUpperTab::OpticTemp;
    case kUnit:
        return EditorUpperTab::Unit;
    default:
        return EditorUpperTab::None;
    }
}

EditorLowerTab ParameterEditor::lowerTab() const
{
    switch (lower_->currentIndex()) {
    case kTopology:
        return EditorLowerTab::Topology;
    case kModule:
        return EditorLowerTab::Module;
    case kBox:
        return EditorLowerTab::Box;
    default:
        return EditorLowerTab::None;
    }
}

void ParameterEditor::showUpperTab(EditorUpperTab tab)
{
    const int i = tab == EditorUpperTab::System      ? kSystem
                  : tab == EditorUpperTab::OpticTemp ? kOptic
                  : tab == EditorUpperTab::Unit      ? kUnit
                                                     : kAppearance;
    // Qt emits currentChanged only when the index really changes, so asking for the tab that is
    // already in front neither redraws it nor starts a read. EditorUpperTab::None ends up on
    // Appearance.
    upper_->setCurrentIndex(i);
}

void ParameterEditor::showLowerTab(EditorLowerTab tab)
{
    const int i = tab == EditorLowerTab::Module ? kModule : tab == EditorLowerTab::Box ? kBox : kTopology;
    lower_->setCurrentIndex(i);
}

int ParameterEditor::splitterPosition() const
{
    const QList<int> sizes = splitter_->sizes();
    return sizes.isEmpty() ? kDefaultSplitter : sizes.front();
}

bool ParameterEditor::setSplitterPosition(int pos)
{
    // The larger of the two heights is taken as the room to divide. With 600 pixels, positions 40
    // to 560 are accepted, which leaves at least 40 on either side; with a total of 80 or less
    // only the lower limit is checked.
    const int total = std::max(height(), splitter_->height());
    if (pos < 40 || (total > 80 && pos > total - 40))
        return false;
    splitter_->setSizes({pos, std::max(40, total - pos - splitter_->handleWidth())});
    return true;
}

bool ParameterEditor::mayRead() const
{
    // Off line counts as allowed, so a caller that must have a real link, such as the Unit page's
    // status read, has to test offLine() as well.
    return c_.state().offLine() || c_.steady();
}

void ParameterEditor::upperTabChanged()
{
    updateWatch();
    switch (upperTab()) {
    case EditorUpperTab::Appearance:
        appearance_->refresh();
        break;
    case EditorUpperTab::System:
        // Selecting the page reads both its parts again.
        if (mayRead())
            system_->updateSystemParams(true, true);
        else
            system_->fill();
        break;
    case EditorUpperTab::OpticTemp:
        optics_->refresh();
        break;
    case EditorUpperTab::Unit:
        // mayRead() is also true off line, so the second test narrows this to a steady link.
        // Otherwise the page is filled from the model without a read.
        if (mayRead() && !c_.state().offLine())
            unit_->updateUnitStatus();
        else
            unit_->fill();
        break;
    case EditorUpperTab::None:
        break;
    }
    Q_EMIT tabsChanged();
}

void ParameterEditor::lowerTabChanged()
{
    // Comes before showStrip, which takes the unit and the slot or box from the Watch; the other
    // way round the strip would show the previous target.
    updateWatch();
    if (lowerTab() == EditorLowerTab::Topology)
        topology_->refresh();
    else
        showStrip();
    Q_EMIT tabsChanged();
}

void ParameterEditor::updateWatch()
{
    // Fields the module and box pages set (the strip) are kept as they are, unless this frame knows better.
    Watch w = c_.watch();
    w.appearance = upperTab() == EditorUpperTab::Appearance;
    w.system = upperTab() == EditorUpperTab::System;
    w.optics = upperTab() == EditorUpperTab::OpticTemp;
    w.unitPage = upperTab() == EditorUpperTab::Unit;
    w.topology = lowerTab() == EditorLowerTab::Topology;
    const SystemModel& m = c_.model();
    // IdxOfUid turns a unit ID into its position in the unit list, which is what the Watch and the
    // strip pages use. An ID of 16 or more becomes -1 without touching the table, and the range
    // tests below then leave the strip empty.
    const int listIdx = m.seldUnit < 16 ? m.IdxOfUid[m.seldUnit] : -1;
    if (lowerTab() == EditorLowerTab::Module && m.seldSlot != 255 && listIdx >= 0 && listIdx < 16) {
        w.strip = Watch::Strip::Module;
        w.unit = listIdx;
        w.slotOrBox = m.seldSlot;
    } else if (lowerTab() == EditorLowerTab::Box && m.seldBoxIdx != 255 && listIdx >= 0 && listIdx < 16) {
        const VxbUnit* u = m.unitById(m.seldUnit);
        const CcsBox* b = u ? u->box(m.seldBoxIdx) : nullptr;
        w.strip = b ? Watch::Strip::Box : Watch::Strip::None;
        w.unit = listIdx;
        // Slots and boxes share one number: boxes are stored as 20 plus their ID, so box 3 becomes
        // 23. This is the ID and not the position in the unit's box list that seldBoxIdx holds;
        // StripModel takes the same 20 off again.
        w.slotOrBox = b ? 20 + b->id : -1;
    } else {
        w.strip = Watch::Strip::None;
        w.unit = w.slotOrBox = -1;
    }
    // An unchanged Watch is not set again, so repeated calls for the same tabs and selection cost
    // the core nothing.
    if (!(w == c_.watch()))
        c_.setWatch(w);
}

void ParameterEditor::showStrip()
{
    // With Strip::None neither page is called, so a strip page keeps what it last showed.
    const Watch& w = c_.watch();
    if (w.strip == Watch::Strip::Module && showModule_)
        showModule_(w.unit, w.slotOrBox);
    else if (w.strip == Watch::Strip::Box && showBox_)
        showBox_(w.unit, w.slotOrBox);
}

void ParameterEditor::selectionChanged()
{
    const SystemModel& m = c_.model();
    // The lower page follows what was selected, unless the topology is showing.
    if (lowerTab() == EditorLowerTab::Module && m.seldBoxIdx != 255)
        showLowerTab(EditorLowerTab::Box);
    else if (lowerTab() == EditorLowerTab::Box && m.seldBoxIdx == 255 && m.seldSlot != 255)
        showLowerTab(EditorLowerTab::Module);
    // A tab switch above has already run these two steps through lowerTabChanged. They are
    // repeated for the case where the tab stays and only the selected unit, slot or box differs,
    // since no tab signal comes then.
    updateWatch();
    showStrip();
    if (const VxbUnit* u = m.unitById(m.seldUnit)) // seldUnit is a unit ID, not a list position
        trend_->showUnit(u->id);
    refresh();
}

void ParameterEditor::refresh()
{
    // Only Appearance and the optical page are redrawn among the upper ones. System and Unit get
    // their contents through fill() or a read, when their tab is chosen or the feed reports a
    // change that concerns them.
    switch (upperTab()) {
    case EditorUpperTab::Appearance:
        appearance_->refresh();
        break;
    case EditorUpperTab::OpticTemp:
        optics_->refresh();
        break;
    default:
        break;
    }
    if (lowerTab() == EditorLowerTab::Topology)
        topology_->refresh();
}

void ParameterEditor::onChange(const Change& ch)
{
    switch (ch.what) {
    case ChangeKind::Units:
    case ChangeKind::Names:
        // A change of units or names redraws these three even while they are hidden, whereas
        // System and Unit are filled only when in front; upperTabChanged fills them when they are
        // chosen later.
        appearance_->refresh();
        optics_->refresh();
        topology_->refresh();
        if (upperTab() == EditorUpperTab::System)
            system_->fill();
        if (upperTab() == EditorUpperTab::Unit)
            unit_->fill();
        break;
    case ChangeKind::ModuleParams:
    case ChangeKind::BoxParams:
    case ChangeKind::Routing:
    case ChangeKind::Groups:
    case ChangeKind::BoxSwitches:
        if (upperTab() == EditorUpperTab::Appearance)
            appearance_->refresh();
        break;
    // Bringing the page to the front needs no refresh here, because the tab signal leads to
    // upperTabChanged, which does it. With the page already in front no signal would come, so the
    // second branch redraws it directly.
    case ChangeKind::Optics:
        // An optical alarm (its code in `number`) brings the optical page to the front.
        if (ch.number > 1 && upperTab() != EditorUpperTab::OpticTemp)
            showUpperTab(EditorUpperTab::OpticTemp);
        else if (upperTab() == EditorUpperTab::OpticTemp)
            optics_->refresh();
        break;
    case ChangeKind::Topology:
        topology_->refresh();
        break;
    case ChangeKind::SystemSettings:
        if (upperTab() == EditorUpperTab::System)
            system_->fill();
        break;
    case ChangeKind::UnitSettings:
        if (upperTab() == EditorUpperTab::Unit)
            unit_->fill();
        break;
    case ChangeKind::Mode:
        applyEnabling(c_.state().mode);
        applyLinkState();
        break;
    case ChangeKind::LinkState:
        applyLinkState();
        break;
    default:
        break;
    }
}

void ParameterEditor::applyLinkState()
{
    const bool lost = c_.linkLost();
    linkBanner_->setText(LinkLostLook::bannerText(c_.texts()));
    linkBanner_->setVisible(lost);
    // The pages, not the tab bars: the operator can still look at every page of what was last read.
    for (QTabWidget* tabs : {upper_, lower_})
        for (int i = 0; i < tabs->count(); ++i)
            LinkLostLook::apply(tabs->widget(i), lost);
}

void ParameterEditor::applyEnabling(uint8_t mode, bool locked)
{
    mode_ = mode;
    const SystemModel& m = c_.model();
    // The rules depend on the firmware of the unit the PC is connected to as well as on the mode.
    // A lock then takes away only the editing flag and leaves the other rules as forMode set them.
    EditorEnabling e = EditorEnabling::forMode(mode, m.FirmwareVersion(255, m.sysParams.PcConnectedUnit));
    if (locked)
        e.editing = false;
    system_->setEnabling(e);
    unit_->setEnabling(e);
    system_->fill();
}

QPixmap ParameterEditor::unitPicture() const
{
    return appearance_->picture();
}

bool ParameterEditor::copyUnitPicture()
{
    if (!copyPictureEnabled())
        return false;
    // A null picture is refused here so that the clipboard keeps its earlier contents instead of
    // being overwritten with nothing.
    const QPixmap pm = unitPicture();
    if (pm.isNull())
        return false;
    QApplication::clipboard()->setPixmap(pm);
    return true;
}

bool ParameterEditor::copyPictureEnabled() const
{
    return upperTab() == EditorUpperTab::Appearance && c_.model().vxbs.uNum() > 0;
}

} // namespace cvm::ui
