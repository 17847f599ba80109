// A unit that answers only in its boot loader, over a real pseudo-terminal whose cable is pulled and
// plugged back: after "No" to the update offer the console does not ask again every few seconds, and the
// device plugged back in is searched for afresh and asked about once more.

#include "app/console.h"
#include "support/console_rig.h"
#include "support/pty_rig.h"
#include "support/recording_ui_port.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace cvm::test {
namespace {

TEST(ReplugConsole, ARefusingUnitIsAskedAboutOncePerPlugIn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    sim::PtyOptions options;
    options.linkPath = dir.filePath(QStringLiteral("cvm-link"));
    options.pullCableAfterMs = 5000;
    options.reconnectAfterMs = 4000;
    SimOnPty pty(sim::demoTopology(), options);
    pty.system().enterBootLoader();
    QString error;
    ASSERT_TRUE(pty.start(&error)) << error.toStdString();

    RecordingUiPort ui;
    for (int i = 0; i < 8; ++i)
        ui.answers.push_back(DialogResult::No);
    ConsoleOnPort rig(ui, options.linkPath);
    ASSERT_TRUE(rig.start(&error)) << error.toStdString();
    const QString offer = rig->texts().text(MsgTable::WarMsgs, 14);
    auto offers = [&] {
        int n = 0;
        for (const WarningCall& w : ui.warnings)
            n += w.message == offer ? 1 : 0;
        return n;
    };

    // Plugged in (5 s), pulled (4 s), plugged back (about 8 s more), at the polling cycle's own pace.
    QElapsedTimer t;
    t.start();
    int offersBeforePull = -1;
    rig.tickUntil(
        [&] {
            if (offersBeforePull < 0 && t.elapsed() > 4500)
                offersBeforePull = offers();
            return t.elapsed() > 17000;
        },
        20000, 3000);
    EXPECT_EQ(offersBeforePull, 1) << "not asked again while the same device stays";
    EXPECT_EQ(offers(), 2) << "asked once more about the device plugged back in";
    EXPECT_EQ(rig->state().sysSts, PollState::Searching);
}

} // namespace
} // namespace cvm::test
