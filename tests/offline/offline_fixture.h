#pragma once
// A console's model with the off-line editor on it, the texts its log lines use, and a record of what
// the editor published.

#include "base/message_tables.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "offline/offline_editor.h"
#include "support/recording_feed.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <deque>

namespace cvm::test {

// What the editor tells the rest of the console: the changes it publishes, the routing re-reads (with
// their logging flag) and how often it marks the configuration changed.
struct EditorWiring {
    void attach(OfflineEditor& e)
    {
        e.rereadRouting = [this](bool log) { routingRereads.push_back(log); };
        e.markConfigChanged = [this] { ++changed; };
    }

    ChangeFeed feed;
    RecordingFeed published{feed};
    std::vector<bool> routingRereads;
    int changed = 0;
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
        wiring.attach(editor);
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
    EditorWiring wiring;
    OfflineEditor editor{model, state, ui, texts, wiring.feed};
};

} // namespace cvm::test
