// Pictures of the I/O Module and Box pages and of the HA control window on the demo system, for the
// documentation: written beside the tests, and into docs/ when CVM_UPDATE_SCREENSHOTS is set.

#include "editor_demo_fixture.h"
#include "ui/editor/box_page.h"
#include "ui/editor/ha_control_window.h"
#include "ui/editor/module_page.h"

#include <QCheckBox>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui::editor;

namespace {

// Takes pictures of editor pages fed by one demo console, which must have become steady before a
// page reads from it. The test builds a page for each table row, then the HA control window, and
// passes each widget to one helper. The helper shows the widget and runs the pending events before
// the grab, so that layout and painting are done. An ASSERT in the helper leaves only the helper,
// so the remaining pictures are still taken.
void save(QWidget& w, const QString& name)
{
    w.show();
    QApplication::processEvents();
    const QPixmap shot = w.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(CVM_BINARY_DIR "/") + name));
    if (qEnvironmentVariableIsSet("CVM_UPDATE_SCREENSHOTS")) {
        EXPECT_TRUE(shot.save(QStringLiteral(CVM_SOURCE_DIR "/docs/") + name));
    }
}

TEST(EditorScreenshots, PagesOfTheDemoSystem)
{
    test::DemoConsole demo(2);
    ASSERT_TRUE(demo.console && demo.steady());
    struct Shot {
        bool box;
        int unit, slotOrBox;
        const char* file;
    };
    const std::vector<Shot> shots = {
        {false, 0, 0, "editor-module-mic.png"},     {false, 1, 2, "editor-module-intercom.png"},
        {false, 0, 7, "editor-module-madi.png"},    {false, 0, 5, "editor-module-aes3-bid.png"},
        {true, 0, 20, "editor-box-commentary.png"}, {true, 2, 20, "editor-box-audio.png"},
    };
    for (const Shot& s : shots) {
        // Made anew for each row, so that nothing set on one strip shows in the next picture.
        std::unique_ptr<StripPage> page;
        if (s.box)
            page = std::make_unique<BoxPage>(*demo.console, nullptr);
        else
            page = std::make_unique<ModulePage>(*demo.console, nullptr);
        page->resize(760, 520);
        page->showChannelStrip(demo.unitIdx(s.unit), s.slotOrBox);
        save(*page, QString::fromLatin1(s.file));
    }
    HaControlWindow ha(*demo.console);
    // Ticked before the grab, so that the picture shows a chosen channel.
    ha.channelBox(0, 0)->setChecked(true);
    ha.resize(900, 520);
    save(ha, QStringLiteral("ha-control.png"));
}

} // namespace
