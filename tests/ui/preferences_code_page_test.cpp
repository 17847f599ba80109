// The code page of unit names in the Preferences window: the usual names are offered, any name the
// platform's converter knows may be typed, and an unknown one is refused with a message and changes nothing.

#include "app/console.h"
#include "link/commands.h"
#include "ui/preferences_window.h"
#include "ui/settings_store.h"
#include "ui_test_env.h"

#include <QComboBox>
#include <QSettings>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui;

namespace {

// nameCodePageChoice has three outcomes: no value means the name is refused, an empty string
// selects the default, and other text is the name to store.
TEST(NameCodePageChoice, UsualNamesAndTypedOnes)
{
    const QStringList usual = usualNameCodePages();
    ASSERT_FALSE(usual.isEmpty());
    EXPECT_EQ(usual.front(), kDefaultCodePageEntry);
    EXPECT_TRUE(usual.contains(QStringLiteral("windows-1252")));
    EXPECT_TRUE(usual.contains(QStringLiteral("shift_jis")));
    // The first entry is the default label, already checked above, so the loop starts at the
    // second and requires each offered name to be accepted as if it were typed.
    for (const QString& n : usual.mid(1))
        EXPECT_TRUE(nameCodePageChoice(n).has_value()) << n.toStdString();

    // Accepted names lose their surrounding blanks but keep their spelling: " cp932 " gives
    // "cp932", while "Shift_JIS" keeps its capitals.
    const struct {
        const char* typed;
        std::optional<QString> sets;
    } cases[] = {
        {"", QString()},
        {"(default of the language)", QString()},
        {" cp932 ", QStringLiteral("cp932")},
        {"Shift_JIS", QStringLiteral("Shift_JIS")},
        {"ISO-8859-2", QStringLiteral("ISO-8859-2")},
        {"klingon", std::nullopt},
        {"windows-9999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The optionals are compared whole, so a default (a value holding an empty string) does
        // not pass for a refusal (no value).
        EXPECT_EQ(nameCodePageChoice(QString::fromUtf8(c.typed)), c.sets);
    }
}

class PreferencesCodePageTest : public ::testing::Test, public test::UiFixture {};

TEST_F(PreferencesCodePageTest, TheWindowSetsTheCodePageAndRefusesAnUnknownOne)
{
    auto w = makeWindow(options());
    w->tickOnce();
    PreferencesWindow* p = w->preferencesWindow();
    ASSERT_NE(p, nullptr);
    p->open(PreferencesFocus::None);
    EXPECT_EQ(p->nameCodePage()->currentText(), kDefaultCodePageEntry);
    // Taken before the refused attempt, so the codec can be shown to be unchanged afterwards.
    const QString before = w->console().commands().nameCodec().codePage();

    p->nameCodePage()->setCurrentText(QStringLiteral("klingon"));
    // The answer has to be queued before applyAndClose, because the message is raised and answered
    // inside that call.
    answers.queue = {WarningResult::Ok};
    p->applyAndClose();
    EXPECT_TRUE(p->isVisible()) << "refused: the window stays open";
    ASSERT_FALSE(answers.shown.empty());
    EXPECT_TRUE(answers.shown.back().text.contains(QStringLiteral("\"klingon\" is not known")));
    EXPECT_EQ(w->console().commands().nameCodec().codePage(), before);
    EXPECT_TRUE(w->settings().nameCodePage.isEmpty());

    p->nameCodePage()->setCurrentText(QStringLiteral("shift_jis"));
    p->applyAndClose();
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(w->settings().nameCodePage, QStringLiteral("shift_jis"));
    // The unit-name frame now carries Shift_JIS bytes: "日" is 0x93 0xFA.
    const auto bytes = w->console().commands().nameCodec().encodeName(QStringLiteral("日"));
    EXPECT_EQ(bytes[0], 0x93);
    EXPECT_EQ(bytes[1], 0xFA);

    // Kept for the next run.
    w->close();
    // The window is destroyed before the INI file is opened again, so the last check reads what
    // was stored and not the state of a live window.
    w.reset();
    QSettings s(settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(SettingsStore::LoadRegistryKeys(s).nameCodePage, QStringLiteral("shift_jis"));
}

} // namespace
