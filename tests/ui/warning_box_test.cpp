// The message box: button sets, default buttons, icons and titles by code, and how it holds stepRunning.

#include "monitor/console_state.h"
#include "ui/ui_texts.h"
#include "ui/warning_box.h"
#include "ui/widget_ui_port.h"
#include "ui_test_env.h"

#include <QCursor>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui;

namespace {

// Checks the mapping from numeric button and icon codes to Qt's message box settings and back to
// result codes, then the behaviour of WidgetUiPort around a box. No real box needs an operator: a
// runner set on the port looks at the prepared box and returns the answer. The later tests share
// the one application object from uiApp and watch two things the port must hand back correctly,
// the stepRunning flag and the wait cursor.
TEST(WarningBox, ButtonsDefaultsIconsAndTitlesByCode)
{
    struct Case {
        int btn, icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton def;
        QMessageBox::Icon ic;
        QString title;
    };
    // The last rows cover the fallbacks. Button code 9 gives the same Yes/No box with No as
    // default as code 3, and icon codes 0 and 7 give no icon but still the warning title. Code 5
    // differs from 3 in its default, Yes.
    const Case cases[] = {
        {1, 1, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Warning, warningTitle()},
        {2, 2, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Information,
         informationTitle()},
        {4, 4, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Critical,
         errorTitle()},
        {5, 0, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::NoIcon, warningTitle()},
        {3, 7, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::NoIcon, warningTitle()},
        {9, 1, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Warning, warningTitle()},
    };
    for (const Case& c : cases) {
        // Both codes in one number: buttons 4 with icon 4 is traced as 44.
        SCOPED_TRACE(c.btn * 10 + c.icon);
        const WarningBoxSpec s = warningBoxSpec(c.btn, c.icon);
        EXPECT_EQ(s.buttons, c.buttons);
        EXPECT_EQ(s.defaultButton, c.def);
        EXPECT_EQ(s.icon, c.ic);
        EXPECT_EQ(s.title, c.title);
    }
    EXPECT_EQ(warningTitle(), QStringLiteral(" Corvane MANAGER V2 - Warning !"));
    // The numbers are those of the Windows results IDOK, IDCANCEL, IDYES and IDNO, not Qt's own
    // button values.
    EXPECT_EQ(resultCode(QMessageBox::Ok), 1);
    EXPECT_EQ(resultCode(QMessageBox::Cancel), 2);
    EXPECT_EQ(resultCode(QMessageBox::Yes), 6);
    EXPECT_EQ(resultCode(QMessageBox::No), 7);
    // The core's Yes/No questions are asked with No as default.
    EXPECT_EQ(warningBoxSpec(buttonsCode(DialogButtons::YesNo), 1).defaultButton, QMessageBox::No);
}

TEST(WarningBox, WaitHoldsStepRunningOnlyWhenItIsFree)
{
    test::uiApp();
    ConsoleState st;
    WidgetUiPort port;
    port.setState(&st);
    bool busyWhileShown = false;
    port.setMessageBoxRunner([&](QMessageBox& box) {
        // The port has to turn "\r\n" into "\n". With any other text the runner returns before it
        // samples the flag, so a wrong conversion shows as busyWhileShown staying false. The later
        // box "x" takes this early way on purpose.
        if (box.text() != QStringLiteral("line 1\nline 2"))
            return WarningResult::Yes;
        // Sampled while the box is open, the one moment at which the port should be holding the
        // flag.
        busyWhileShown = st.stepRunning;
        return WarningResult::Yes;
    });
    EXPECT_EQ(
        port.ShowWarningDialog(QStringLiteral("line 1\r\nline 2"), DialogButtons::YesNo, DialogIcon::Warning, true),
        DialogResult::Yes);
    EXPECT_TRUE(busyWhileShown);
    EXPECT_FALSE(st.stepRunning);

    // Held by an operation below on this thread: the box shows at once and leaves the flag to its holder.
    st.stepRunning = true;
    // The runner's Yes comes through although the box has just an Ok button: the port passes the
    // answer on as it is.
    EXPECT_EQ(port.showWarning(QStringLiteral("x"), WarningButtons::Ok, 1, true), WarningResult::Yes);
    EXPECT_TRUE(st.stepRunning);
}

TEST(WarningBox, NestedWaitCursorsRestoreOnlyAtTheOutermost)
{
    test::uiApp();
    WidgetUiPort port;
    // The depth goes 1, 2, 1, 0. The cursor must still be the wait cursor at 1 and be gone at 0.
    port.SetWaitCursor(true);
    port.SetWaitCursor(true);
    port.SetWaitCursor(false);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    port.SetWaitCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    port.SetWaitCursor(false); // one too many does not pop someone else's cursor
    EXPECT_EQ(port.waitCursorDepth(), 0);
}

} // namespace
