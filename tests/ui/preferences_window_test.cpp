// The preferences window on the simulated system: its enabling follows the mode the console has just
// entered (not the one it left), and it closes when polling starts over.

#include "app/console.h"
#include "ui/preferences_window.h"
#include "ui_test_env.h"

#include <QCheckBox>
#include <QSettings>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui;

namespace {

class PreferencesTest : public ::testing::Test, public test::UiFixture {};

TEST_F(PreferencesTest, EnablingFollowsTheNewModeAndARestartOfPollingClosesIt)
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
    PreferencesWindow* p = w->preferencesWindow();
    ASSERT_NE(p, nullptr);
    p->open(PreferencesFocus::None);
    ASSERT_TRUE(p->isVisible());
    // Writing the routing number to the units is a CONTROL-mode switch (units of firmware 3.30 on).
    QCheckBox* write = p->check(QStringLiteral("writeRoutingNumber"));
    ASSERT_NE(write, nullptr);
    EXPECT_FALSE(write->isEnabled());

    ASSERT_TRUE(w->console().requestMode(2));
    ASSERT_EQ(w->console().state().mode, 2);
    EXPECT_TRUE(write->isEnabled()) << "the window must follow CONTROL, the mode just entered";
    write->setChecked(true);
    ASSERT_TRUE(tickUntil(
        *w, [&] { return w->console().steady(); }, 60000));
    ASSERT_TRUE(w->console().requestMode(1));
    EXPECT_FALSE(write->isEnabled()) << "back in MONITOR";
    EXPECT_FALSE(write->isChecked()) << "a switch that is not offered is not kept";

    w->console().feed().publish(ChangeKind::Reinitialised);
    EXPECT_FALSE(p->isVisible());
}

} // namespace
