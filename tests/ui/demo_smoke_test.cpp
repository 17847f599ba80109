// The console against the in-process simulated system: the tree shows its units, the status window the
// connection lines, the level meter moves for a chosen channel. Also makes the README's screenshot.

#include "app/console.h"
#include "model/const_data.h"
#include "monitor/meters.h"
#include "ui/device_tree.h"
#include "ui/level_meter.h"
#include "ui/status_window.h"
#include "ui_test_env.h"

#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSettings>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>
#include <set>

using namespace cvm;
using namespace cvm::ui;

namespace {

class DemoSmokeTest : public ::testing::Test, public test::UiFixture {};

TEST_F(DemoSmokeTest, AWorkingConsoleOnTheSimulatedSystem)
{
    {
        QSettings s(settingsPath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("InitValue/mode"), 1);
    }
    auto o = options();
    o.demo = true;
    auto w = makeWindow(o);
    ASSERT_TRUE(tickUntil(
        *w, [&] { return w->console().steady(); }, 60000))
        << "the demo system was not read";

    const SystemModel& m = w->console().model();
    ASSERT_GT(m.vxbs.uNum(), 0);
    QAbstractItemModel* tree = w->deviceTree()->view()->model();
    ASSERT_EQ(tree->rowCount(), int(m.vxbs.uNum()));
    EXPECT_TRUE(tree->index(0, 0).data().toString().startsWith(QStringLiteral("ID")));
    EXPECT_EQ(w->portLabel()->text(), QStringLiteral("DEMO"));
    EXPECT_EQ(w->modeButton()->text(), QStringLiteral("MONITOR"));
    const QString connected = w->console().texts().text(MsgTable::CurrStsStrs, 2);
    ASSERT_FALSE(connected.isEmpty());
    EXPECT_TRUE(w->statusWindow()->plainText().contains(connected));

    // Select an input channel that carries a signal and put it on the meter through the meter's menu.
    int unitIdx = -1, slot = -1, channel = -1;
    tickUntil(
        *w,
        [&] {
            for (int ui = 0; ui < int(m.vxbs.uNum()); ++ui)
                for (int s = 0; s < m.vxbs.units[size_t(ui)].nos; ++s) {
                    const Module* mod = m.vxbs.units[size_t(ui)].VxbMod(s);
                    if (!mod || ConstData::ioType(mod->type) != IoClass::Input)
                        continue;
                    for (size_t c = 0; c < mod->peak.size() && c < mod->chnum; ++c)
                        if (mod->peak[c] != 0) {
                            unitIdx = ui, slot = s, channel = int(c);
                            return true;
                        }
                }
            return false;
        },
        20000);
    ASSERT_GE(channel, 0) << "no input of the demo system carries a signal";
    ASSERT_TRUE(w->deviceTree()->selectNode(TreeNodeRef{NodeKind::Slot, unitIdx, slot, 255}));
    QMenu* channels = w->levelMeter()->channelMenu();
    ASSERT_GT(channels->actions().size(), channel);
    channels->actions()[channel]->trigger();
    EXPECT_NE(w->levelMeter()->caption(), QStringLiteral("CH: Not selected"));
    int maxLit = 0;
    std::set<int> seen;
    tickUntil(
        *w,
        [&] {
            seen.insert(w->levelMeter()->litDots());
            maxLit = std::max(maxLit, w->levelMeter()->litDots());
            return seen.size() >= 3;
        },
        20000);
    EXPECT_GT(maxLit, 0);
    EXPECT_GE(seen.size(), 2u) << "the meter did not move";

    // The README's picture of the demo.
    w->resize(1100, 760);
    // The tree as wide as its longest node text, as an operator would drag it.
    w->treeSubWindow()->resize(230, w->treeSubWindow()->height());
    w->deviceTree()->view()->expandAll();
    w->ResizeAllForms(0);
    QApplication::processEvents();
    const QPixmap shot = w->grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(CVM_BINARY_DIR) + QStringLiteral("/screenshot-demo.png")));
    if (qEnvironmentVariableIsSet("CVM_UPDATE_SCREENSHOTS")) {
        EXPECT_TRUE(shot.save(QStringLiteral(CVM_SOURCE_DIR) + QStringLiteral("/docs/screenshot-demo.png")));
    }
}

} // namespace
