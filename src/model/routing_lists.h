#pragma once
// The per-channel routing, GPI and group numbers of the model, inverted into lists indexed by number:
// the routing list (entry n - 1 = routing number n), the GPI list (entry n - 1 = GPI number n, plus one
// entry for outputs a unit reports as faulty) and the group list (entry g - 1 = group g).

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace cvm {

inline constexpr int kMaxRtNo = 256;
inline constexpr int kMaxGpiNo = 128;
// The GPI list entry collecting GPI outputs reported with the value 255 (faulty).
inline constexpr int kFaultyGpiEntry = 128;
inline constexpr int kGpiListSize = 129;
inline constexpr int kMaxGroups = 12;
inline constexpr int kMaxGroupMembers = 9;

struct ChAddr {
    uint8_t unit = 255;
    uint8_t slot = 255; // 0..10, or 20 + box ID
    uint8_t ch = 255;

    ChAddr() = default;
    ChAddr(uint8_t u, uint8_t s, uint8_t c) : unit(u), slot(s), ch(c) {}
    void Init() { unit = slot = ch = 255; }
    uint8_t Unit() const { return unit; }
    uint8_t Slot() const { return slot; }
    uint8_t Ch() const { return ch; }
    bool isSet() const { return unit != 255; }
    bool operator==(const ChAddr&) const = default;
};

struct DsnCh {
    ChAddr ch;
    uint8_t subch = 255; // 255 plain output; 0..7 listen input 1..8 of an intercom channel or port

    DsnCh() = default;
    DsnCh(uint8_t u, uint8_t s, uint8_t c, uint8_t sub) : ch(u, s, c), subch(sub) {}
    const ChAddr& Ch() const { return ch; }
    uint8_t SubCh() const { return subch; }
    bool operator==(const DsnCh&) const = default;
};

// Everything that carries one number: at most one source, any number of destinations.
class Routing {
public:
    ChAddr src;
    std::vector<DsnCh> dsns;
    QString name;
    QString caughtErrStr;

    void AddSrc(uint8_t unit, uint8_t slot, uint8_t ch) { src = ChAddr(unit, slot, ch); }
    void ClearSrc() { src.Init(); }
    void AddDsn(const DsnCh& d) { dsns.push_back(d); }
    void AddDsn(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t sub) { dsns.emplace_back(unit, slot, ch, sub); }
    // Removes the first destination equal in all four fields; false when there is none.
    bool RemoveDsn(const DsnCh& d);
    bool RemoveDsn(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t sub)
    {
        return RemoveDsn(DsnCh(unit, slot, ch, sub));
    }
    void RemoveDsn() { dsns.clear(); }
    void ClearDsn() { dsns.clear(); }
    const ChAddr& Src() const { return src; }
    const std::vector<DsnCh>& Dsns() const { return dsns; }
    // The full count: a number can reach more than 255 outputs (several MADI modules), so this is not
    // cut to a byte.
    int dNum() const { return static_cast<int>(dsns.size()); }
    const QString& Name() const { return name; }
    bool hasSrc() const { return src.isSet(); }
};

class RtList {
public:
    std::vector<Routing> rtgs;

    RtList() = default;
    explicit RtList(int entries) : rtgs(static_cast<size_t>(entries > 0 ? entries : 0)) {}
    void Add() { rtgs.emplace_back(); }
    void Clear() { rtgs.clear(); }
    std::vector<Routing>& Rtgs() { return rtgs; }
    const std::vector<Routing>& Rtgs() const { return rtgs; }
    // Entry at a 0-based index, nullptr outside the list.
    Routing* at(int idx);
    const Routing* at(int idx) const;
    // Entry of number n (1-based), nullptr outside the list.
    Routing* byNumber(int n) { return at(n - 1); }
    const Routing* byNumber(int n) const { return at(n - 1); }
    // Clears every entry's source and destinations (names stay): the first step of a rebuild.
    void clearConnections();
};

// The GPI list entry for a GPI number a unit reports: 1..128 -> 0..127, 255 (faulty output) -> 128,
// -1 for anything else (0 = no number).
int gpiListIndex(int32_t gpiNo);

struct GrpMem {
    uint8_t uid = 255; // 255 = empty
    uint8_t slot = 255;
    uint8_t ch = 255; // encoded, see encodeBoxMemberCh
    int32_t rtno = 0;
    bool operator==(const GrpMem&) const = default;
};

// Box channels are stored in a member in a form that keeps microphones and intercom channels apart:
// a box microphone channel c (0, 1) as c + 200, an intercom channel c (c >= 2) as c - 2, an audio-box
// channel as it is. Module channels are stored as they are.
uint8_t encodeBoxMemberCh(uint8_t boxType, uint8_t ch);
uint8_t decodeBoxMemberCh(uint8_t boxType, uint8_t encoded);

struct RtGroup {
    uint8_t grpno = 0;
    uint8_t numOfmem = 0; // members 0 .. numOfmem - 1 are valid, packed at the front
    std::array<GrpMem, kMaxGroupMembers> grpmem{};

    RtGroup() = default;
    explicit RtGroup(uint8_t no) : grpno(no) {}
    uint8_t No() const { return grpno; }
    uint8_t NumOfmem() const { return numOfmem; }
    // A valid member, nullptr outside 0 .. numOfmem - 1.
    const GrpMem* Member(int i) const;
};

class GrpList {
public:
    std::vector<RtGroup> grps;

    void Add(const RtGroup& g) { grps.push_back(g); }
    void Add(uint8_t grpno) { grps.emplace_back(grpno); }
    bool Remove(const RtGroup* g);
    bool Remove(uint8_t grpno); // the first group with that number
    void Clear() { grps.clear(); }
    std::vector<RtGroup>& Grps() { return grps; }
    const std::vector<RtGroup>& Grps() const { return grps; }
    // Group g (1-based), nullptr when the list has no entry for it.
    RtGroup* group(int g);
    const RtGroup* group(int g) const;

    // 1, or -2 for group 0, -3 for a group above 12 (or one the list lacks), -1 when it is full.
    int32_t AddGrpMember(int grp, uint8_t uid, uint8_t slot, uint8_t ch, int32_t rtno);
    // 1, or -2 when the group has no such member (or does not exist). The later members move up.
    int32_t DelGrpMember(int grp, uint8_t uid, uint8_t slot, uint8_t ch);
    void GrpMemberNumZero(int grp);
    uint8_t NumOfMemberOfTheGroup(int grp) const;
};

} // namespace cvm
