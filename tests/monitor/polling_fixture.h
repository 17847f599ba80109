/*
 * Drives a real PollingCycle one tick at a time, without a port, windows or a running clock.
 * PollingTest owns the state, the texts, the recorded log and both fakes, and its SetUp connects
 * them to a new cycle for each test. A test puts the state in place, scripts the results, calls
 * tick() and then compares the recorded calls, the log and the state. Scripted queues are used up
 * from the front and fall back to a default when empty, while plain result fields keep answering
 * the same.
 */
#pragma once
// Fakes for the polling cycle's steps and the mode change's windows: they record what was called, in
// order, and answer with scripted results.

#include "base/message_tables.h"
#include "monitor/console_state.h"
#include "monitor/mode_system.h"
#include "monitor/polling_cycle.h"
#include "monitor/polling_steps.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvm::test {

using Entry = std::vector<uint8_t>;

// The const overrides, such as portOpen() and programEnding(), leave no entry in calls, and
// updatesAllowed() only sets updateMenus. Tests that compare the whole list therefore see steps
// and actions but not these questions.
class FakeSteps : public PollingSteps {
public:
    // --- link
    int portCheck() override { return take(portResults, portDefault, "portCheck"); }
    bool portOpen() const override { return open; }
    void forgetPort() override { note("forgetPort"); }
    void discardPortOutput() override { note("discardPortOutput"); }

    // --- stability
    int readStatusFlags(uint8_t& flags) override
    {
        note("readStatusFlags");
        // An empty queue means no flags. Flags and results are separate queues, so a test that
        // scripts only flags still gets result 1 for each check.
        flags = statusFlags.empty() ? 0 : statusFlags.front();
        if (!statusFlags.empty())
            statusFlags.pop_front();
        // No name is passed because the call was noted above; a second entry would double the
        // number of checks that tests count.
        return take(statusResults, 1, nullptr);
    }
    int readErrorEntry(Entry& entry) override
    {
        note("readErrorEntry");
        // This branch never runs dry, so only the caller's own limit ends the loop. Code 2 is
        // among those that do not restart the stability count.
        if (endlessErrors) {
            entry = {2, 0};
            return 1;
        }
        // -10 tells the reader that no entry is left. It is not a failed check: after it the
        // stability count can still go up.
        if (errorEntries.empty())
            return -10;
        entry = errorEntries.front();
        errorEntries.pop_front();
        return 1;
    }
    void reportErrorEntry(const Entry& entry) override
    {
        note("reportErrorEntry");
        // The content is kept apart from calls, which holds names only. clear() does not empty
        // this list.
        reported.push_back(entry);
    }

    // --- full read
    int fullRead(uint8_t& flags) override
    {
        note("fullRead");
        flags = fullReadFlags;
        return fullReadResult;
    }
    void fullReadSucceeded(bool cameFromOffLine) override
    {
        note(cameFromOffLine ? "fullReadSucceeded(offline)" : "fullReadSucceeded");
        // Runs after the call is noted, so whatever a nested tick records comes behind it in the
        // list.
        if (onFullReadSucceeded)
            onFullReadSucceeded();
    }

    // --- steady polling
    int levelMeters() override { return take(meterResults, 1, "levelMeters"); }
    int boxSwitches() override { return take(switchResults, 1, "boxSwitches"); }
    int selectedParams() override { return take(paramResults, 1, "selectedParams"); }
    int optics(bool logDue) override
    {
        note(logDue ? "optics(log)" : "optics");
        return opticsResult;
    }
    int systemStatus(uint8_t& flags) override
    {
        note("systemStatus");
        flags = systemFlags;
        return systemResult;
    }
    int readErrorDetails(int& errNo, bool& refresh) override
    {
        note("readErrorDetails");
        // Runs before the results are filled in, like a modal dialog opened in the middle of the
        // read: ticks delivered here find the outer step still running.
        if (onReadErrorDetails)
            onReadErrorDetails();
        errNo = detailErrNo;
        refresh = detailRefresh;
        return detailResult;
    }
    void refreshChannelList() override { note("refreshChannelList"); }
    bool fileLoaded() const override { return loaded; }
    void markConfigChanged() override { note("markConfigChanged"); }

    // --- suspended tick
    int readPresence(uint16_t& presence) override
    {
        note("readPresence");
        presence = presenceBits;
        return presenceResult;
    }
    // The bits become part of the name as a decimal number, for example "showTopologyOnly:5" for
    // 0x0005.
    void showTopologyOnly(uint16_t presence) override { note("showTopologyOnly:" + std::to_string(presence)); }
    void closeErrorDialogs() override { note("closeErrorDialogs"); }

    // --- windows
    void staticDataReset(bool resetTabs) override { note(resetTabs ? "staticDataReset(tabs)" : "staticDataReset"); }
    void closeWindows() override { note("closeWindows"); }
    void takeOverLoadedModel() override { note("takeOverLoadedModel"); }
    QString loadedFileName() const override { return fileName; }
    QString loadedRtNameFileName() const override { return rtNameFileName; }
    void forgetLoadedFile() override { note("forgetLoadedFile"); }
    void layoutDefaultWindows() override { note("layoutDefaultWindows"); }
    void refreshSystemPage() override { note("refreshSystemPage"); }
    void openStartFile(const QString& name) override { note("openStartFile:" + name.toStdString()); }
    void showOpticalMetersIfPreferred() override { note("showOpticalMetersIfPreferred"); }
    void updatesAllowed(bool on) override { updateMenus = on; }
    void recoveryOffered() override { note("recoveryOffered"); }
    bool hasMrx72() const override { return mrx; }
    bool programEnding() const override { return ending; }
    QDateTime now() const override { return wallClock; }

    // Calls since the last clear, the ones that read or act in steady polling only.
    std::vector<std::string> calls;
    // Empties the recorded calls only. Scripted queues, hooks, reported entries and flags stay as
    // they are and must be set again by the test.
    void clear() { calls.clear(); }
    // Compares the full name, so "staticDataReset" does not find "staticDataReset(tabs)".
    bool called(const std::string& name) const
    {
        for (const std::string& c : calls) {
            if (c == name)
                return true;
        }
        return false;
    }

    // 0 keeps the port search going once portResults is used up.
    int portDefault = 0;
    std::deque<int> portResults;
    bool open = true;
    std::deque<uint8_t> statusFlags;
    std::deque<int> statusResults;
    std::deque<Entry> errorEntries;
    bool endlessErrors = false;
    std::vector<Entry> reported;
    int fullReadResult = 1;
    uint8_t fullReadFlags = 0;
    std::function<void()> onFullReadSucceeded;
    std::deque<int> meterResults, switchResults, paramResults;
    int opticsResult = 1;
    int systemResult = 1;
    uint8_t systemFlags = 0;
    int detailResult = 1;
    // With 255 the cycle does nothing after reading the details, so a test that leaves it alone
    // sees no follow-up calls.
    int detailErrNo = 255;
    bool detailRefresh = false;
    std::function<void()> onReadErrorDetails;
    bool loaded = false;
    int presenceResult = 1;
    uint16_t presenceBits = 0;
    QString fileName;
    QString rtNameFileName;
    bool updateMenus = true;
    bool mrx = false;
    bool ending = false;
    // Stands still unless a test moves it, which keeps due times exact to the second.
    QDateTime wallClock = QDateTime(QDate(2024, 5, 1), QTime(12, 0));

private:
    void note(std::string c) { calls.push_back(std::move(c)); }
    // Notes the call first, so it is recorded even when the fallback answers. With {-30, 0, 1}
    // queued, three calls return these in turn and the fourth returns the fallback. A null name
    // records nothing.
    int take(std::deque<int>& q, int fallback, const char* name)
    {
        if (name)
            note(name);
        if (q.empty())
            return fallback;
        const int r = q.front();
        q.pop_front();
        return r;
    }
};

// Has its own call list and its own port flag, closed by default, whereas FakeSteps starts with
// the port open. Setting one fake does not change the other.
class FakeModeSystem : public ModeSystem {
public:
    bool routingNamesChanged() const override { return namesChanged; }
    // Follows from the name, so a test sets only file; in FakeSteps the loaded flag and the file
    // name are set separately.
    bool fileLoaded() const override { return !file.isEmpty(); }
    QString loadedFileName() const override { return file; }
    bool saveConfiguration() override
    {
        note("saveConfiguration");
        return saveOk;
    }
    void clearRoutingNames() override { note("clearRoutingNames"); }
    bool unitsPresent() const override { return units; }
    void clearUnitSelection() override { note("clearUnitSelection"); }
    void forgetLoadedFile() override { note("forgetLoadedFile"); }
    void checkGroupMembersWithoutRtNo() override { note("checkGroupMembers"); }
    void prepareEmptyOffLineSystem() override { note("prepareEmptyOffLineSystem"); }
    void resetPendingValues() override { note("resetPendingValues"); }
    void defaultMadiChannels(bool force) override { note(force ? "defaultMadi(force)" : "defaultMadi"); }
    bool portOpen() const override { return open; }

    bool called(const std::string& name) const
    {
        for (const std::string& c : calls) {
            if (c == name)
                return true;
        }
        return false;
    }

    std::vector<std::string> calls;
    bool namesChanged = false;
    QString file;
    bool saveOk = true;
    bool units = true;
    bool open = false;

private:
    void note(std::string c) { calls.push_back(std::move(c)); }
};

// Each text carries its own index, so a log line shows which message was used: entry 46 of
// CurrStsStrs reads "CS46".
inline void fillPollingTexts(MessageTables& t)
{
    for (int i = 0; i <= 60; ++i) {
        t.set(MsgTable::CurrStsStrs, i, QStringLiteral("CS%1").arg(i));
        t.set(MsgTable::WarMsgs, i, QStringLiteral("WM%1").arg(i));
    }
    // Has to come after the loop, which also writes entry 50 and would put "CS50" back.
    t.set(MsgTable::CurrStsStrs, 50, QStringLiteral("VXB firmware update finished"));
    t.set(MsgTable::VxbStdText, 0, QStringLiteral("firmware"));
    t.set(MsgTable::VxbStdText, 1, QStringLiteral("FPGA program"));
}

class PollingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fillPollingTexts(texts);
        cycle = std::make_unique<PollingCycle>(state, ui, texts, steps, hooks);
    }

    // On-line in steady polling at this tick count, past the first on-line tick.
    void steady(uint8_t tick)
    {
        // Both modes are on-line, so a full read started from here is not taken as coming from
        // OFF-LINE.
        state.mode = 1;
        state.last_mode = 1;
        state.sysSts = PollState::Steady;
        state.tickCnt = tick;
        state.online4the1stTime = false;
        // A step still marked as running would keep the next tick from starting one.
        state.stepRunning = false;
    }
    void tick() { cycle->tick(); }

    QStringList logTexts() const
    {
        QStringList l;
        for (const LogLine& x : ui.log)
            l.append(x.text);
        return l;
    }

    ConsoleState state;
    RecordingUiPort ui;
    MessageTables texts;
    FakeSteps steps;
    FakeModeSystem hooks;
    // Declared last and so destroyed first, while the state and the fakes it works with still
    // exist.
    std::unique_ptr<PollingCycle> cycle;
};

} // namespace cvm::test
