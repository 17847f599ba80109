#pragma once
// The routing-number table: reading every module's and box's routing, group and GPI numbers into the
// model (answered from the model OFF-LINE), inverting them into the routing list, the free-number map and
// automatic assignment, source look-ups, routing-number names and their propagation to channel names,
// and sending one channel's number (command 0x19, or the model directly OFF-LINE).
//
// Every operation returns the link's result code (1 = success) unless it says otherwise, and runs on the
// user-interface thread like every command.

#include "base/change_feed.h"
#include "model/routing_lists.h"
#include "routing/routing_choices.h"
#include "routing/routing_link.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace cvm {

class Commands;
class MessageTables;
class SystemModel;
class UiPort;
class VxbList;
struct ConsoleState;

// Position codes of a channel holding an invalid number: ((unit index * 100 + slot) * 1000 + channel)
// * 10 + k, k the intercom entry (0 for plain channels). The channel field has three digits so that MADI
// channels 100..127 stay apart from the slot; the largest code (15351278) stays below kRebuildComplete.
inline constexpr int32_t kRebuildComplete = 100000000;
int32_t encodeRtPosition(int unitIdx, int slotOrBox, int ch, int k);
void decodeRtPosition(int32_t code, int& unitIdx, int& slotOrBox, int& ch, int& k);

// Results of the look-ups.
inline constexpr int32_t kRtNoModule = -10;
inline constexpr int32_t kRtIsOutput = -11;
inline constexpr int32_t kRtOdd4WireWithButton = -12;
inline constexpr int32_t kRtOdd4Wire = -13;
// NextUnusedRtNo when every number is in use.
inline constexpr int32_t kNoFreeRtNo = 257;

class RoutingNumbers {
public:
    RoutingNumbers(SystemModel& model, ConsoleState& state, Commands& commands, UiPort& ui, const MessageTables& texts,
                   ChangeFeed* feed = nullptr);

    SystemModel& model() { return model_; }
    ConsoleState& state() { return state_; }
    UiPort& ui() { return ui_; }
    const MessageTables& texts() const { return texts_; }
    // Where the engines say what changed (units by ID here, published by list position), and what the
    // windows are set to.
    ChangeFeed& feed() { return *feed_; }
    const Watch& watch() const { return feed_->watch(); }
    void publishFor(ChangeKind what, int unitId, int slotOrBox = -1, uint32_t params = ParamAll, int channel = -1);
    RoutingLink& link() { return link_; }
    bool offLine() const;
    // Firmware 3.30 or newer: the console does the group routing itself.
    bool unitFwNew(int unitId) const;
    bool connectedFwNew() const;

    // --- reading
    int CmdRdRoutingNo(uint8_t unitId, uint8_t slot, uint8_t sub);
    int UpdateRtNosMod(int unitId, int slot, RtNoRead how);
    // `parts`: 1 microphones, 2 intercom channels, 4 GPI numbers.
    int UpdateRtNosBox(int unitId, int boxIdx, int parts, RtNoRead how);
    int RdAllRtNoAndGrp(RtNoReadAll how);

    // --- the routing list and free numbers
    // kRebuildComplete, a position code for a number outside 1..256, or 0 with `onlyClear`.
    int32_t RestructRoutingList(const VxbList& units, RoutingListRebuild how);
    int32_t RestructRoutingList() { return RestructRoutingList(liveUnits(), RoutingListRebuild{}); }
    int32_t NextUnusedRtNo();
    // Marks the numbers every source carries as used (the rest free).
    void RebuildAvailableLrn();

    // --- look-ups
    int32_t RtNoOfSrcChannel(int unitId, int slotOrBox, int ch, bool fourWireButton, int32_t& number,
                             int& chCount) const;
    ChAddr SrcChOfAudioOut(int32_t number, int unitId, int slot, int ch) const;
    // 1 found, 0 no source, -10 number 0 or outside 1..256, -11 the source's unit or channel is missing.
    int32_t GetSrcChName(int32_t number, QString& name) const;
    // The current name of a channel (module channel, intercom port, box channel); "" when missing.
    QString channelName(int unitId, int slotOrBox, int ch) const;

    // --- names
    void CopyNRNdata2RtLstDirectly(const QStringList& fields);
    void CopyAllChName2NRN(bool merge);
    void SetRtNoName2Channel();
    int CopyInChName2OutCh(int unitId, int slot, bool onlyNamed);
    int CopyInChName2OutChBox(int unitId, int boxIdx);
    QString strRtLst4Tip(int32_t number, bool onlyInput) const;
    void DetectAndShowInvalidRtGrpNoCh(int32_t position);

    // --- sending one channel's number (command 0x19; OFF-LINE the current value is written)
    // Module: `index` = channel; intercom modules 9 * port + k (k 0 the port, 1..8 listen inputs).
    int CmdPresetLrn(int unitId, int slot, int index, bool force, int32_t number, int32_t oldNumber);
    // Box: `index` = channel below 100; intercom entries 100 + 9 * (channel - 2) + k.
    int CmdPresetLrnBox(int unitId, int boxIdx, int index, bool force, int32_t number, int32_t oldNumber);
    // On-line command 0x17 (the log line `prefix` + CurrStsStrs[41] when `logIt`); OFF-LINE nothing.
    int executeRoutings(bool logIt, const QString& prefix = QString());
    // The start of automatic numbering (command 0x1A) when CONTROL and the connected unit is 3.30+.
    int SendAutoAssignStart();

private:
    const VxbList& liveUnits() const;
    bool editProtected(bool manual) const;

    SystemModel& model_;
    ConsoleState& state_;
    RoutingLink link_;
    UiPort& ui_;
    const MessageTables& texts_;
    ChangeFeed ownFeed_; // headless, when no feed is given
    ChangeFeed* feed_;
};

} // namespace cvm
