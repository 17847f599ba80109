#pragma once
// A small system in the model and a fake link for the routing engines' tests: the link records every
// request and answers acknowledgements (or a scripted answer / failure), the texts are the English
// resource file.

#include "base/message_loader.h"
#include "base/message_tables.h"
#include "link/command_channel.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "routing/gpi_routing.h"
#include "routing/group_routing.h"
#include "routing/routing_edits.h"
#include "routing/routing_numbers.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// link/commands.h cannot share this translation unit with the type tables, so the fixture owns the
// Commands object through a factory in routing_fixture.cpp.
namespace cvm {
class Commands;
}

namespace cvm::test {

using Bytes = std::vector<uint8_t>;

class FakeLink final : public CommandChannel {
public:
    // An empty answer is a link failure (-12); the default acknowledges everything.
    std::function<Bytes(const Frame&)> handler;
    std::vector<Frame> requests;
    int HandleSendCommand(Frame& frame, uint8_t) override
    {
        sealFrame(frame);
        requests.push_back(frame);
        const Bytes a = handler ? handler(frame) : Bytes{0x00, 0x80, 0x80};
        if (a.empty())
            return -12;
        buf_.fill(0);
        std::copy(a.begin(), a.begin() + std::min(a.size(), buf_.size()), buf_.begin());
        return 1;
    }
    const ResponseBuffer& rcvCmd() const override { return buf_; }
    // Requests without their checksum byte.
    std::vector<Bytes> sent(uint8_t code) const
    {
        std::vector<Bytes> out;
        for (const Frame& f : requests)
            if (f.size() >= 3 && f[1] == code)
                out.emplace_back(f.begin(), f.end() - 1);
        return out;
    }

private:
    ResponseBuffer buf_{};
};

std::unique_ptr<Commands> makeCommands(CommandChannel& ch);
void deleteCommands(Commands* c);

class RoutingTest : public ::testing::Test {
protected:
    RoutingTest();
    ~RoutingTest() override;

    // A unit with firmware `fw` (e.g. 362); modules are added with mod().
    VxbUnit& unit(uint8_t id, int fw = 362);
    Module& mod(uint8_t id, int slot, uint8_t type, uint8_t chnum);
    CcsBox& box(uint8_t unitId, uint8_t type, uint8_t boxId, uint8_t chnum, uint8_t rev = 0);
    void offline() { state.mode = 0; }
    void online() { state.mode = 2; }
    QStringList lines(const QString& colour = QString()) const;
    int32_t rebuildAll();

    SystemModel model;
    ConsoleState state;
    FakeLink link;
    std::unique_ptr<Commands, void (*)(Commands*)> cmd;
    RecordingUiPort ui;
    MessageTables texts;
    ChangeFeed feed;
    RoutingNumbers rn;
    GroupRouting groups{rn};
    GpiRouting gpi{rn};
    RoutingEdits edits{rn, groups, gpi};
};

} // namespace cvm::test
