#pragma once
// A scripted unit side for the meter, switch and optics tests: answers each request (code and data bytes)
// with a response written out by hand, records what was asked, and fails requests it has no answer for.
// The model helpers build small systems; the engines publish into a feed whose changes are recorded.

#include "base/message_tables.h"
#include "link/command_channel.h"
#include "link/commands.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "support/recording_feed.h"
#include "support/recording_ui_port.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <vector>

namespace cvm::test {

// A response frame: DBC (the count of data bytes after the code), code, data, checksum.
inline std::vector<uint8_t> answer(uint8_t code, std::vector<uint8_t> data)
{
    std::vector<uint8_t> f;
    f.push_back(static_cast<uint8_t>(data.size()));
    f.push_back(code);
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(frameChecksum(f.data(), data.size()));
    return f;
}

class ScriptedUnits : public CommandChannel {
public:
    using Request = std::vector<uint8_t>; // code, data bytes
    std::map<Request, std::deque<std::vector<uint8_t>>> script;
    std::vector<Request> asked;
    int failure = -22; // the result for a request without an answer

    void on(Request request, std::vector<uint8_t> response) { script[request].push_back(std::move(response)); }

    int HandleSendCommand(Frame& frame, uint8_t /*retry*/) override
    {
        Request r(frame.begin() + 1, frame.end() - 1);
        asked.push_back(r);
        auto it = script.find(r);
        if (it == script.end() || it->second.empty())
            return failure;
        rcv_.fill(0);
        const std::vector<uint8_t>& a = it->second.front();
        std::copy(a.begin(), a.begin() + std::min(a.size(), rcv_.size()), rcv_.begin());
        if (it->second.size() > 1)
            it->second.pop_front();
        return 1;
    }
    const ResponseBuffer& rcvCmd() const override { return rcv_; }

    int count(uint8_t code) const
    {
        int n = 0;
        for (const Request& r : asked)
            n += (!r.empty() && r[0] == code) ? 1 : 0;
        return n;
    }

private:
    ResponseBuffer rcv_{};
};

// Firmware number f as major, middle, minor.
inline void setFirmware(VxbUnit& u, int f)
{
    u.sver_maj = static_cast<uint8_t>(f / 100);
    u.sver_mid = static_cast<uint8_t>(f / 10 % 10);
    u.sver_min = static_cast<uint8_t>(f % 10);
}

// A unit with `slots` slots holding the modules {slot, type, channels}.
struct ModuleSpec {
    int slot;
    uint8_t type;
    uint8_t chnum;
};
inline VxbUnit& addUnit(SystemModel& m, uint8_t id, int firmware, std::initializer_list<ModuleSpec> modules,
                        int slots = 6)
{
    VxbUnit* u = m.vxbs.Add(slots == 6 ? QStringLiteral("VXB-16") : QStringLiteral("VXB-64"), id);
    u->SetNos(slots);
    for (const ModuleSpec& s : modules)
        u->InitUnitConfig(s.slot, s.type, s.chnum);
    setFirmware(*u, firmware);
    u->name = QStringLiteral("Unit-%1").arg(id + 1);
    m.RebuildIdxOfUid();
    return *u;
}

inline MessageTables meterTestTexts()
{
    MessageTables t;
    t.set(MsgTable::WarMsgs, 0, QStringLiteral("Clipping detected"));
    t.set(MsgTable::WarMsgs, 12, QStringLiteral("Optical link alarm"));
    t.set(MsgTable::WarMsgs, 24, QStringLiteral("Lower the gain"));
    t.set(MsgTable::WarMsgs, 58, QStringLiteral("Log file error"));
    return t;
}

} // namespace cvm::test
