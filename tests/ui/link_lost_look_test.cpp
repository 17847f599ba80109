// How a lost link looks: content veiled and out of reach, given back whole; the mode indicator's grey
// still reads; the banner says what happened and that the values are old.

#include "base/message_tables.h"
#include "ui/link_lost_look.h"
#include "ui/status_window.h"
#include "ui_test_env.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace cvm::test {
namespace {

using ui::LinkLostLook;

TEST(LinkLostLook, ContentIsVeiledAndOutOfReachWhileLostAndGivenBackWhole)
{
    uiApp();
    QWidget page;
    auto* lay = new QVBoxLayout(&page);
    auto* edit = new QLineEdit(&page);
    lay->addWidget(edit);
    page.resize(300, 200);
    page.show();

    LinkLostLook::apply(&page, true);
    LinkLostLook::apply(&page, true); // again: still one veil
    EXPECT_FALSE(edit->isEnabled());
    const auto veils = page.findChildren<QWidget*>(QStringLiteral("staleVeil"));
    ASSERT_EQ(veils.size(), 1);
    EXPECT_EQ(veils[0]->geometry(), page.rect());
    page.resize(420, 260);
    QApplication::processEvents();
    EXPECT_EQ(veils[0]->geometry(), page.rect()) << "the veil follows the page";

    LinkLostLook::apply(&page, false);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(page.findChildren<QWidget*>(QStringLiteral("staleVeil")).isEmpty());
}

TEST(LinkLostLook, TheIndicatorLosesItsModeColourAndStaysReadable)
{
    const QColor green(0x32, 0xCD, 0x32);
    EXPECT_EQ(LinkLostLook::modeBackground(green, false), green);
    const QColor grey = LinkLostLook::modeBackground(green, true);
    EXPECT_NE(grey, green);
    EXPECT_GE(ui::contrastRatio(grey, Qt::black), 4.5);
    // Black text behind the white veil comes out as this grey, on white.
    const int seen = LinkLostLook::kVeilAlpha;
    EXPECT_GE(ui::contrastRatio(QColor(seen, seen, seen), Qt::white), 4.5);
}

TEST(LinkLostLook, TheBannerSaysWhatHappenedAndThatTheValuesAreOld)
{
    MessageTables texts;
    texts.set(MsgTable::VxbCommErrMsgs, 11, QStringLiteral("The link to the units was lost; retrying"));
    texts.set(MsgTable::VxbCommErrMsgs, 12, QStringLiteral("The values shown are the last ones read."));
    EXPECT_EQ(LinkLostLook::bannerText(texts),
              QStringLiteral("The link to the units was lost; retrying\nThe values shown are the last ones read."));
}

} // namespace
} // namespace cvm::test
