// The built-in demo system: three units that between them carry every module and box family, with some
// routing, a party-line group and named channels, so the console has something real to show.

#include "sim/topology.h"

namespace sim {

namespace {

// Type and channel count have to be set before normaliseSlot runs, and routing and names are
// written only after it, into the lists that call leaves in the slot. Routing numbers beyond
// `channels` are dropped; channels without a number keep what normaliseSlot gave them.
SimSlot makeSlot(uint8_t type, uint8_t channels, std::initializer_list<int> rtno = {}, const QString& prefix = {})
{
    SimSlot s;
    s.type = type;
    s.channels = channels;
    s.version = type == mod::None ? 0 : 20;
    normaliseSlot(s);
    int c = 0;
    for (int n : rtno)
        if (c < channels)
            s.rtno[size_t(c++)] = n;
    // Names count from 1, so the prefix "Vox" starts at "Vox 1". An empty prefix leaves the names
    // as normaliseSlot made them.
    if (!prefix.isEmpty())
        for (int i = 0; i < s.names.size(); ++i)
            s.names[i] = QStringLiteral("%1 %2").arg(prefix).arg(i + 1);
    return s;
}

// Port p of an intercom module: own number and listen inputs.
void setPort(SimSlot& s, int p, int own, std::initializer_list<int> listens, uint8_t group = 0)
{
    // Each port owns nine entries: its own number first, then up to eight it listens to. Port 1
    // with own number 104 and listen number 103 fills entries 9 and 10; a ninth listen number
    // would be dropped.
    s.intcmRtno[size_t(9 * p)] = own;
    int k = 1;
    for (int n : listens)
        if (k <= 8)
            s.intcmRtno[size_t(9 * p + k++)] = n;
    s.groups[size_t(p)] = group;
}

// Entries 0 and 9, the own-number positions of the two ports, get 12 and the other sixteen get 48,
// the same defaults the JSON reader applies to intercom modules.
void defaultIntercomGains(SimSlot& s)
{
    for (int i = 0; i < 18; ++i)
        s.intcmGain[size_t(i)] = i % 9 == 0 ? 12 : 48;
}

SimBox makeBox(uint8_t id, uint8_t type, uint8_t slot, uint8_t position, uint8_t chnum, uint8_t revision)
{
    SimBox b;
    b.id = id;
    b.type = type;
    b.slot = slot;
    b.position = position;
    b.chnum = chnum;
    b.revision = revision;
    b.intcmGain.fill(48);
    return b;
}

// makeSlot returns a whole new slot, so settings such as mic, groups or linePower have to come
// after the assignment or they would be overwritten.
SimUnit stageUnit()
{
    SimUnit u;
    u.id = 0;
    u.type = QStringLiteral("VXB-64");
    u.name = QStringLiteral("Stage");
    u.firmware = {3, 6, 2, 1};
    u.slots.resize(11);
    u.slots[0] = makeSlot(mod::MicIn, 4, {1, 2, 3, 4}, QStringLiteral("Vox"));
    u.slots[0].mic[0] = {true, false, false, 130};
    u.slots[0].mic[1] = {true, true, false, 140};
    u.slots[0].mic[2] = {false, false, true, 110};
    u.slots[0].mic[3] = {false, false, false, 101};
    u.slots[0].groups[3] = 2;
    u.slots[1] = makeSlot(mod::LineIn, 8, {5, 6, 7, 8, 9, 10, 11, 12}, QStringLiteral("Playback"));
    u.slots[2] = makeSlot(mod::LineOut, 8, {30, 31, 32, 33, 34, 35, 36, 37}, QStringLiteral("Monitor"));
    u.slots[3] = makeSlot(mod::Aes3In, 4, {13, 14, 15, 16}, QStringLiteral("Digital"));
    u.slots[3].src = 0x01;
    u.slots[4] = makeSlot(mod::Aes3Out, 4, {1, 2, 13, 14}, QStringLiteral("Feed"));
    u.slots[5] = makeSlot(mod::Aes3Bid, 8, {17, 18, 19, 20, 5, 6, 7, 8}, QStringLiteral("Link"));
    u.slots[5].groups[0] = 2;
    u.slots[6] = makeSlot(mod::IntcmSngl, 2, {}, QStringLiteral("Director"));
    defaultIntercomGains(u.slots[6]);
    setPort(u.slots[6], 0, 100, {101, 102}, 1);
    u.slots[6].linePower = 0x01;
    u.slots[7] = makeSlot(mod::Madi, 128);
    // The 128 channels are used as two halves of 64. For c = 7, entry 7 gets number 47 and entry
    // 71 gets number 8; the other entries stay as makeSlot left them.
    for (int c = 0; c < 8; ++c) {
        u.slots[7].rtno[size_t(c)] = 40 + c;
        u.slots[7].rtno[size_t(64 + c)] = 1 + c;
        u.slots[7].names[c] = QStringLiteral("MADI in %1").arg(c + 1);
    }
    u.slots[7].madiOptical = true;
    u.slots[8] = makeSlot(mod::Gpi, 10, {1, 2, 3, 0, 0, 1, 2, 0, 0, 0}, QStringLiteral("Tally"));
    // The last five of the ten channels become outputs. Their numbers 1 and 2 repeat those of the
    // first two inputs.
    for (int c = 5; c < 10; ++c)
        u.slots[8].gpiOutput[size_t(c)] = 1;
    u.slots[9] = makeSlot(mod::CommIf, 4);
    u.slots[9].version = 19;
    u.slots[9].ifSetting = 0x01;
    SimBox cb = makeBox(0, box::Commentary, 9, 0, 0x21, 1);
    cb.rtno = {50, 51, 1, 4, 0, 0, 0, 0};
    // Closes a ring of three: this box has 101 and hears 100 and 102, the Director port above has
    // 100 and hears 101 and 102, and the FOH party line has 102 and hears 100 and 101. All three
    // carry group 1, so change the numbers together.
    cb.intcmRtno[0] = 101;
    cb.intcmRtno[1] = 100;
    cb.intcmRtno[2] = 102;
    cb.grp[2] = 1;
    cb.mic[0] = {true, false, false, 125};
    cb.cutFader = 0x10;
    cb.names = {QStringLiteral("Commentator A"), QStringLiteral("Commentator B"), QStringLiteral("Talkback A"),
                QStringLiteral("Talkback B")};
    u.boxes.push_back(cb);
    SimBox cb2 = makeBox(1, box::Commentary, 9, 1, 0x44, 0);
    cb2.rtno[0] = 52;
    cb2.mic[0] = {false, false, false, 120};
    u.boxes.push_back(cb2);
    u.slots[10] = makeSlot(mod::None, 0);
    return u;
}

SimUnit fohUnit()
{
    SimUnit u;
    u.id = 1;
    u.type = QStringLiteral("VXB-16");
    u.name = QStringLiteral("FOH");
    u.firmware = {3, 6, 2, 1};
    u.slots.resize(6);
    u.slots[0] = makeSlot(mod::MicIn, 4, {60, 61, 62, 63}, QStringLiteral("Audience"));
    u.slots[1] = makeSlot(mod::LineOut, 4, {1, 2, 60, 61}, QStringLiteral("Desk"));
    u.slots[2] = makeSlot(mod::Intcm2W, 2, {}, QStringLiteral("Party line"));
    defaultIntercomGains(u.slots[2]);
    setPort(u.slots[2], 0, 102, {100, 101}, 1);
    u.slots[2].twoWireType = 1;
    u.slots[2].linePower = 0x01;
    u.slots[2].termination = 0x01;
    u.slots[3] = makeSlot(mod::Intcm4W, 2, {}, QStringLiteral("Panel"));
    defaultIntercomGains(u.slots[3]);
    // The two panel ports point at each other: 103 hears 104 and 104 hears 103.
    setPort(u.slots[3], 0, 103, {104});
    setPort(u.slots[3], 1, 104, {103});
    u.slots[4] = makeSlot(mod::CommIf, 4);
    SimBox rb = makeBox(2, box::Remote, 4, 0, 0x88, 0);
    rb.rtno[0] = 64;
    rb.intcmRtno[0] = 105;
    rb.mic[0] = {true, false, false, 118};
    u.boxes.push_back(rb);
    u.slots[5] = makeSlot(mod::Gpi, 4, {5, 6, 4, 1}, QStringLiteral("Cue"));
    // This replaces the whole list, so it needs one flag for each of the four channels.
    u.slots[5].gpiOutput = {0, 0, 1, 1};
    return u;
}

SimUnit boothUnit()
{
    SimUnit u;
    u.id = 2;
    u.type = QStringLiteral("VXB-64");
    u.name = QStringLiteral("Booth");
    u.firmware = {3, 6, 2, 1};
    u.slots.resize(11);
    u.slots[0] = makeSlot(mod::MicIn, 4, {70, 71, 72, 73}, QStringLiteral("Booth mic"));
    u.slots[1] = makeSlot(mod::LineIn, 4, {30, 31, 32, 33}, QStringLiteral("Player"));
    u.slots[2] = makeSlot(mod::LineOut, 8, {1, 2, 3, 4, 50, 51, 70, 71}, QStringLiteral("Record"));
    u.slots[3] = makeSlot(mod::CommIf, 4);
    // Box ids repeat between units (Stage also has a box 0) but not within one, and the two boxes
    // on each interface here sit at positions 0 and 2.
    SimBox a1 = makeBox(0, box::Audio44, 3, 0, 0x44, 0);
    a1.rtno = {80, 81, 82, 83, 1, 2, 3, 4};
    a1.mic[0] = {true, false, false, 120};
    u.boxes.push_back(a1);
    SimBox a2 = makeBox(1, box::Audio44, 3, 2, 0x44, 0);
    a2.rtno = {84, 85, 86, 87, 50, 51, 0, 0};
    u.boxes.push_back(a2);
    u.slots[4] = makeSlot(mod::CommIf, 4);
    SimBox in8 = makeBox(3, box::Audio8, 4, 0, 0x08, 0);
    in8.rtno = {90, 91, 92, 93, 94, 95, 96, 97};
    u.boxes.push_back(in8);
    // Same box type as in8; only the channel byte tells them apart, 0x08 against 0x80. Its numbers
    // 80 to 87 are the first four of each Audio44 box above.
    SimBox out8 = makeBox(4, box::Audio8, 4, 2, 0x80, 0);
    out8.rtno = {80, 81, 82, 83, 84, 85, 86, 87};
    u.boxes.push_back(out8);
    u.slots[5] = makeSlot(mod::Aes3Out, 8, {40, 41, 42, 43, 44, 45, 46, 47}, QStringLiteral("Stream"));
    for (int s = 6; s < 11; ++s)
        u.slots[size_t(s)] = makeSlot(mod::None, 0);
    return u;
}

} // namespace

SimTopology demoTopology()
{
    SimTopology t;
    t.units = {stageUnit(), fohUnit(), boothUnit()};
    // Both clockMaster and connectedUnit hold a unit id, here that of Stage. In the JSON form
    // clock source 0 is INT and fs 0 is a rate of 48.
    t.system.clockMaster = 0;
    t.system.clockSource = 0;
    t.system.fs = 0;
    t.system.connectedUnit = 0;
    normaliseTopology(t);
    return t;
}

} // namespace sim
