#pragma once
// A console's model with the off-line editor on it, the texts its log lines use, and hooks that count
// what was refreshed.

#include "base/message_tables.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "offline/offline_editor.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <deque>

namespace cvm::test {

class CountingOfflineHooks : public OfflineHooks {
public:
    std::optional<AddDialogChoice> showAddDialog(const AddDialogSpec& spec) override
    {
        specs.push_back(spec);
        if (choices.empty())
            return std::nullopt;
        AddDialogChoice c = choices.front();
        choices.pop_front();
        return c;
    }
    void rebuildTree() override { ++treeRebuilds; }
    void markConfigChanged() override { ++changed; }
    void refreshRoutingLists(bool msgout) override { routingRefreshes.push_back(msgout); }
    void mrxPresentation(bool mrx) override { mrxCalls.push_back(mrx); }

    std::deque<AddDialogChoice> choices;
    std::vector<AddDialogSpec> specs;
    int treeRebuilds = 0;
    int changed = 0;
    std::vector<bool> routingRefreshes;
    std::vector<bool> mrxCalls;
};

class OfflineFixture : public ::testing::Test {
protected:
    OfflineFixture()
    {
        texts.set(MsgTable::CurrStsStrs, 35, QStringLiteral("Module changed"));
        texts.set(MsgTable::CurrStsStrs, 63, QStringLiteral(" added"));
        texts.set(MsgTable::CurrStsStrs, 64, QStringLiteral("Unit copied (XXX ) from"));
        texts.set(MsgTable::CurrStsStrs, 65, QStringLiteral(" removed"));
        texts.set(MsgTable::CurrStsStrs, 70, QStringLiteral("ID changed"));
        texts.set(MsgTable::TextOther, 5, QStringLiteral(" +Parameters"));
        texts.set(MsgTable::TextOther, 6, QStringLiteral(" +Names"));
        texts.set(MsgTable::TextOther, 7, QStringLiteral(" +Boxes"));
        texts.set(MsgTable::WarMsgs, 31, QStringLiteral("No COMM. module at 96 kHz"));
        state.mode = 0;
    }

    VxbUnit& unit(int id)
    {
        VxbUnit* u = model.unitById(id);
        EXPECT_NE(u, nullptr) << "unit id " << id;
        return *u;
    }
    Module& mod(int id, int slot)
    {
        Module* m = unit(id).VxbMod(slot);
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // Adds a unit with modules put in by menu code, slot by slot.
    void build(int kind, int number, const QString& name, std::initializer_list<std::pair<int, int>> slotCodes)
    {
        ASSERT_EQ(editor.addUnitAt(kind, number, name), OflResult::Ok);
        for (auto [slot, code] : slotCodes)
            ASSERT_EQ(editor.setModuleAt(number - 1, slot, code), OflResult::Ok) << "slot " << slot;
    }
    QStringList logTexts() const
    {
        QStringList out;
        for (const auto& l : ui.log)
            out << l.text;
        return out;
    }
    int boxCount() const
    {
        int n = 0;
        for (const VxbUnit& u : model.vxbs.units)
            n += u.bNum();
        return n;
    }

    SystemModel model;
    ConsoleState state;
    RecordingUiPort ui;
    MessageTables texts;
    CountingOfflineHooks hooks;
    OfflineEditor editor{model, state, ui, texts, hooks};
};

} // namespace cvm::test
