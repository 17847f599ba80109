// Changes of the whole system go through one gate in the core: with the automatic backup on they keep a
// backup of the present configuration first; with it off the operator is asked to save, and the answer
// is obeyed (Cancel changes nothing, Yes saves first, No goes on). Before, the windows took the backup
// each for itself and the core's save question answered "yes" without asking anybody.

#include "app/whole_changes.h"
#include "config_file/backups.h"
#include "editor_demo_fixture.h"
#include "model/const_data.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace cvm::test {
namespace {

// Puts a table of whole changes through the gate's begin() and then runs real operations behind
// it, watching the questions asked, the files written and the model. One demo console serves the
// whole suite, so settings, files and routing carry over from test to test. That is why backups
// are counted as differences and the first test puts the switch, file name and clock back at its
// end. The second test really clears the routing, so a test that needs routing has to run before
// it.
class WholeChangesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        demo_ = new DemoConsole(2);
        ASSERT_TRUE(demo_->steady());
    }
    static void TearDownTestSuite()
    {
        delete demo_;
        demo_ = nullptr;
    }
    static Console& c() { return *demo_->console; }
    static int backupCount()
    {
        // A folder that does not exist yet lists as empty, so the count is 0 before the first
        // backup.
        return int(QDir(demo_->dir.filePath(QStringLiteral("data/csv"))).entryList(QDir::Files).size());
    }
    static DemoConsole* demo_;
};

DemoConsole* WholeChangesTest::demo_ = nullptr;

TEST_F(WholeChangesTest, SaveQuestionAndBackupBeforeEveryWholeChange)
{
    // None is a configuration without a file name and without unsaved changes; Changed has a file
    // name and changes still to be saved.
    enum class File { None, Changed };
    struct Case {
        const char* what;
        WholeChange kind;
        bool autoBackup;
        File file;
        std::vector<DialogResult> answers;
        // What the case must lead to: a question was shown, begin() allowed the change, one backup
        // was added, the named file was written.
        bool asked, goesOn, backup, saved;
    };
    using R = DialogResult;
    // With the backup on nothing is asked, and an open file with changes is still not saved. With
    // it off, clearing and initialising ask, while an apply goes on with neither question nor
    // backup. Yes without a file name has nowhere to save to, so the save counts as cancelled and
    // the change is stopped.
    const std::vector<Case> cases = {
        {"clear, backup on", WholeChange::ClearRoutings, true, File::Changed, {}, false, true, true, false},
        {"init params, backup on", WholeChange::InitChannelParams, true, File::None, {}, false, true, true, false},
        {"init names, backup on", WholeChange::InitNames, true, File::None, {}, false, true, true, false},
        {"routing list apply", WholeChange::RoutingListApply, true, File::None, {}, false, true, true, false},
        {"module apply", WholeChange::ModuleApply, true, File::None, {}, false, true, true, false},
        {"box apply", WholeChange::BoxApply, true, File::None, {}, false, true, true, false},
        {"clear, backup off, cancel",
         WholeChange::ClearRoutings,
         false,
         File::None,
         {R::Cancel},
         true,
         false,
         false,
         false},
        {"clear, backup off, no", WholeChange::ClearRoutings, false, File::None, {R::No}, true, true, false, false},
        {"init, backup off, yes saves first",
         WholeChange::InitChannelParams,
         false,
         File::Changed,
         {R::Yes},
         true,
         true,
         false,
         true},
        {"init, backup off, no file and yes: the save is cancelled",
         WholeChange::InitChannelParams,
         false,
         File::None,
         {R::Yes},
         true,
         false,
         false,
         false},
        {"apply, backup off: no question",
         WholeChange::ModuleApply,
         false,
         File::Changed,
         {},
         false,
         true,
         false,
         false},
    };
    ConfigFiles& files = c().configFiles();
    // One backup a second at most: each takes the next second of yesterday, clear of the real clock that the
    // next test's backup is named by.
    QDateTime t = QDateTime::currentDateTime().addDays(-1);
    // Each call moves the captured time on by one second, so two backups in a row never get the
    // same time.
    files.now = [&t] { return t = t.addSecs(1); };
    const QString saved = demo_->dir.filePath(QStringLiteral("saved.csv"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A file left by an earlier case would make the check for a saved file pass by mistake.
        QFile::remove(saved);
        c().backups().autoBackup = k.autoBackup;
        files.filename = k.file == File::Changed ? saved : QString();
        files.set_changed = k.file == File::Changed;
        demo_->ui.warnings.clear();
        for (R a : k.answers)
            demo_->ui.answers.push_back(a);
        const int before = backupCount();
        // This runs the gate alone and not the change: the next test still finds its routing after
        // the clears allowed here.
        EXPECT_EQ(c().wholeChanges().begin(k.kind), k.goesOn);
        EXPECT_EQ(demo_->ui.warnings.size(), k.asked ? 1 : 0);
        // The size check above does not stop the test, so the list is tested again before front()
        // is used.
        if (k.asked && !demo_->ui.warnings.isEmpty()) {
            const MessageTables& tx = c().texts();
            // The question depends on the file. Without one it is texts 7 and 20; with unsaved
            // changes it is texts 6, 7 and 19, followed by the file's path in quotes on a new
            // line.
            const QString q = k.file == File::None ? tx.text(MsgTable::WarMsgs, 7) + tx.text(MsgTable::WarMsgs, 20)
                                                   : tx.text(MsgTable::WarMsgs, 6) + tx.text(MsgTable::WarMsgs, 7) +
                                                         tx.text(MsgTable::WarMsgs, 19) + "\r'" + saved + "'";
            EXPECT_EQ(demo_->ui.warnings.front().message, q);
            EXPECT_EQ(demo_->ui.warnings.front().buttons, DialogButtons::YesNoCancel);
        }
        EXPECT_EQ(backupCount() - before, k.backup ? 1 : 0);
        // Checked in both directions: after a case without a backup the status must not still read
        // Written from the case before.
        EXPECT_EQ(c().wholeChanges().lastBackup().status == ConfigFiles::AutoBackup::Written, k.backup);
        EXPECT_EQ(QFileInfo::exists(saved), k.saved);
        // An answer that was not used up would otherwise be given to the next case's question.
        demo_->ui.answers.clear();
    }
    c().backups().autoBackup = true;
    files.filename.clear();
    files.set_changed = false;
    // The clock function refers to the local t, so it must be taken out before the test returns
    // and t is gone.
    files.now = nullptr;
}

TEST_F(WholeChangesTest, ACancelledClearLeavesTheRoutingAndAnAnsweredOneRunsIt)
{
    const int u0 = demo_->unitIdx(0);
    // Looks the number up in the model at each call, so it shows the state after the operation and
    // not a copy from before.
    auto firstNumber = [&] { return c().model().vxbs.units[size_t(u0)].VxbMod(0)->rtno[0]; };
    // Without a routing at the start, the later checks for "unchanged" and "cleared" would prove
    // nothing.
    ASSERT_NE(firstNumber(), 0);
    c().backups().autoBackup = false;
    // With the backup off and no file name the gate asks its question, and the Cancel queued next
    // is the answer it gets.
    c().configFiles().filename.clear();
    demo_->ui.answers.push_back(DialogResult::Cancel);
    EXPECT_EQ(c().wholeChanges().clearAllRoutings(false, false), WholeChanges::kCancelled);
    EXPECT_NE(firstNumber(), 0);
    // The queue is used up by the first question, so the second operation needs a Cancel of its
    // own.
    demo_->ui.answers.push_back(DialogResult::Cancel);
    EXPECT_EQ(c().wholeChanges().initAllChannelParams(false), WholeChanges::kCancelled);

    c().backups().autoBackup = true;
    const int before = backupCount();
    // With the backup on no answer is queued: the clear runs straight through, returns 1 instead
    // of kCancelled and adds exactly one backup.
    EXPECT_EQ(c().wholeChanges().clearAllRoutings(false, false), 1);
    EXPECT_EQ(firstNumber(), 0);
    EXPECT_EQ(backupCount(), before + 1);
    // The backup holds the routing as it was before the clear.
    QFile f(c().wholeChanges().lastBackup().path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("ART"));
}

} // namespace
} // namespace cvm::test
