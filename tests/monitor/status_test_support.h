#pragma once
// A fake link for the status reader's tests: a handler answers each request with hand-written bytes, every
// request is recorded, and a fixture wires the reader to it with a recording UI and a recorded change feed.

#include "base/message_tables.h"
#include "link/commands.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "monitor/status_reader.h"
#include "support/recording_feed.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace cvm::test {

using Bytes = std::vector<uint8_t>;

// An answer frame: DBC, code, the data bytes as given, checksum.
inline Bytes answer(uint8_t code, const Bytes& data)
{
    Bytes f{static_cast<uint8_t>(data.size()), code};
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(frameChecksum(f.data(), data.size()));
    return f;
}

// Data bytes of a response, indexed by frame byte (frame byte i is data[i - 2]).
class Layout {
public:
    explicit Layout(size_t dbc) : d_(dbc, 0) {}
    Layout& at(size_t frameByte, uint8_t v)
    {
        d_.at(frameByte - 2) = v;
        return *this;
    }
    Bytes frame(uint8_t code) const { return answer(code, d_); }

private:
    Bytes d_;
};

class FakeUnits final : public CommandChannel {
public:
    // Returns the answer to a sealed request; an empty answer is a link failure (-12, no answer).
    std::function<Bytes(const Frame&)> handler;
    std::vector<Frame> requests;

    int HandleSendCommand(Frame& frame, uint8_t /*retry*/) override
    {
        sealFrame(frame);
        requests.push_back(frame);
        const Bytes a = handler ? handler(frame) : Bytes{};
        if (a.empty())
            return -12;
        buf_.fill(0);
        std::copy(a.begin(), a.begin() + std::min(a.size(), buf_.size()), buf_.begin());
        return 1;
    }
    const ResponseBuffer& rcvCmd() const override { return buf_; }

    std::vector<uint8_t> codes() const
    {
        std::vector<uint8_t> c;
        for (const Frame& f : requests)
            c.push_back(f.size() > 1 ? f[1] : 0);
        return c;
    }
    // Requests with this command code, without DBC, code and checksum.
    std::vector<Bytes> dataOf(uint8_t code) const
    {
        std::vector<Bytes> out;
        for (const Frame& f : requests) {
            if (f.size() >= 3 && f[1] == code)
                out.emplace_back(f.begin() + 2, f.end() - 1);
        }
        return out;
    }

private:
    ResponseBuffer buf_{};
};

class StatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.mode = 1; // MONITOR: on-line
        state.fV = ProtocolVariant::Firmware3;
        texts.set(MsgTable::WarMsgs, 11, "Firmware too old");
        texts.set(MsgTable::WarMsgs, 23, "Firmware 3.0.x");
        texts.set(MsgTable::CurrStsStrs, 6, "Channel parameters read");
        texts.set(MsgTable::CurrStsStrs, 59, "Ready");
    }
    // A unit list of these IDs, as the system status rebuilds it.
    void units(std::initializer_list<uint8_t> ids)
    {
        model.vxbs.Clear();
        for (uint8_t id : ids)
            model.vxbs.Add(QString(), id);
        model.RebuildIdxOfUid();
    }
    VxbUnit& unit(int idx) { return model.vxbs.units.at(size_t(idx)); }
    QList<LogLine> linesIn(const QString& colour) const
    {
        QList<LogLine> out;
        for (const LogLine& l : ui.log)
            if (l.colour == colour)
                out.append(l);
        return out;
    }

    SystemModel model;
    ConsoleState state;
    FakeUnits link;
    Commands cmd{link};
    RecordingUiPort ui;
    MessageTables texts;
    ChangeFeed feed;
    RecordingFeed changes{feed};
    StatusReader reader{model, state, cmd, ui, texts, feed};
};

} // namespace cvm::test
