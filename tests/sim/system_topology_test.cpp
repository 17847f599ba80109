// Topology descriptions: the demo system, the JSON form, the example files and the messages for bad files.

#include "system_fixture.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace simtest;

TEST(SystemTopology, DemoShowsEveryModuleAndBoxFamily)
{
    const sim::SimTopology t = sim::demoTopology();
    QString err;
    // Validation comes first and stops the test on failure, because the counts below say little
    // about a topology the simulator would reject.
    ASSERT_TRUE(sim::validateTopology(t, &err)) << err.toStdString();
    EXPECT_EQ(t.units.size(), 3u);
    EXPECT_EQ(t.system.clockMaster, 0);
    EXPECT_EQ(t.system.fs, 0);
    // Sets gather the type numbers over all units, so a type used several times counts once and
    // the checks below ask only whether it occurs at all.
    QSet<int> modules;
    QSet<int> boxes;
    bool eightIn = false;
    bool eightOut = false;
    bool namedChannel = false;
    for (const auto& u : t.units) {
        for (const auto& s : u.slots) {
            modules.insert(s.type);
            for (const auto& n : s.names)
                namedChannel = namedChannel || !n.isEmpty();
        }
        for (const auto& b : u.boxes) {
            boxes.insert(b.type);
            // Both eight-channel audio boxes share one type number, so the set of types cannot
            // tell them apart. The channel byte does: 0x08 is the 8-in box and any other value
            // counts as 8-out here, such as the 0x80 found in mixed.json.
            eightIn = eightIn || (b.type == sim::box::Audio8 && b.chnum == 8);
            eightOut = eightOut || (b.type == sim::box::Audio8 && b.chnum != 8);
        }
    }
    // These are expectations rather than assertions, so one run lists every missing type instead
    // of stopping at the first.
    for (int m : {1, 2, 3, 4, 5, 7, 6, 12, 13, 22, 23, 24})
        EXPECT_TRUE(modules.contains(m)) << "module type " << m;
    for (int b : {1, 2, 4, 8})
        EXPECT_TRUE(boxes.contains(b)) << "box type " << b;
    EXPECT_TRUE(eightIn && eightOut);
    EXPECT_TRUE(namedChannel);
}

TEST(SystemTopology, JsonRoundTripKeepsEverything)
{
    const sim::SimTopology demo = sim::demoTopology();
    QString err;
    // The comparison goes through text and back, so a field that the writer or the reader forgets
    // shows up as a difference, provided the topology's equality operator compares it and its
    // value is not the default. A new field therefore belongs in that operator too.
    const auto back = sim::parseTopologyJson(sim::topologyToJson(demo), &err);
    // The result is dereferenced next, so a failed parse has to end the test here, with the
    // parser's own message.
    ASSERT_TRUE(back) << err.toStdString();
    EXPECT_TRUE(*back == demo);
    // The second topology runs the same path with different contents, including values that the
    // demo system may not use.
    const sim::SimTopology small = smallTopology();
    const auto back2 = sim::parseTopologyJson(sim::topologyToJson(small), &err);
    ASSERT_TRUE(back2) << err.toStdString();
    EXPECT_TRUE(*back2 == small);
}

TEST(SystemTopology, ExampleFilesLoad)
{
    for (const char* name : {"small.json", "mixed.json", "full16.json"}) {
        // The trace adds the file name to a failure. The assertion in this loop ends the whole
        // test, so files after a broken one are not tried.
        SCOPED_TRACE(name);
        QString err;
        const auto t = sim::loadTopologyJson(QStringLiteral(CVM_SOURCE_DIR "/sim/topologies/") + name, &err);
        ASSERT_TRUE(t) << err.toStdString();
        EXPECT_FALSE(t->units.empty());
    }
    QString err;
    const auto full = sim::loadTopologyJson(QStringLiteral(CVM_SOURCE_DIR "/sim/topologies/full16.json"), &err);
    ASSERT_TRUE(full);
    // Sixteen is the full system: unit IDs run from 0 to 15, as the range message in the
    // malformed-file cases shows.
    EXPECT_EQ(full->units.size(), 16u);
    EXPECT_TRUE(full->system.loop);
    const auto mixed = sim::loadTopologyJson(QStringLiteral(CVM_SOURCE_DIR "/sim/topologies/mixed.json"), &err);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->system.clockSource, 1);
    EXPECT_EQ(mixed->units[0].boxes[0].chnum, 0x21);
    EXPECT_EQ(mixed->units[2].boxes[2].chnum, 0x80) << "an 8-out box by its file name";
}

TEST(SystemTopology, MalformedFilesAreReportedWithTheirPlace)
{
    // Each case pairs a faulty text with the part of the message that locates the fault. Faults
    // within one object give a key path with indices from 0, such as units[0].slots[0].routing[1]
    // for the second routing number. Conflicts between objects name IDs instead: "unit 0 box 1" is
    // the box with ID 1, although it stands at index 0.
    struct Case {
        const char* json;
        const char* message; // expected part of the message
    };
    // Ranges are those of the stored values, not of the displayed ones. Microphone gain runs from
    // 101 to 156 for 17 to 72 dB, an offset of 84, so 99 is refused. The ID 1e300 does not fit an
    // integer and must be reported as out of range, not converted to some other ID.
    const Case cases[] = {
        {"{ \"units\": [ { \"id\": 0 ", "line 1, column"},
        {"[1, 2]", "one JSON object"},
        {"{ \"units\": [] }", "units: the system needs at least one unit"},
        {"{ \"units\": [ { \"type\": \"VXB-64\" } ] }", "units[0].id: the unit ID is missing"},
        {"{ \"units\": [ { \"id\": 0, \"type\": \"VXB-32\" } ] }", "units[0].type: \"VXB-32\" is neither"},
        {"{ \"units\": [ { \"id\": 0, \"colour\": 1 } ] }", "units[0]: unknown key \"colour\""},
        {"{ \"units\": [ { \"id\": 0, \"slots\": [ { \"type\": \"MIC OUT\" } ] } ] }",
         "units[0].slots[0].type: unknown module type \"MIC OUT\""},
        {"{ \"units\": [ { \"id\": 0, \"slots\": [ { \"type\": 1, \"routing\": [1, 300] } ] } ] }",
         "units[0].slots[0].routing[1]: 300 is outside 0..256"},
        {"{ \"units\": [ { \"id\": 0, \"type\": \"VXB-16\", \"slots\": [ { \"slot\": 7, \"type\": 1 } ] } ] }",
         "units[0].slots[0].slot: 7 is outside 0..5"},
        {"{ \"units\": [ { \"id\": 0, \"slots\": [ { \"type\": 1, \"mic\": [ { \"gain\": 99 } ] } ] } ] }",
         "units[0].slots[0].mic[0].gain: 99 is outside 101..156"},
        {"{ \"units\": [ { \"id\": 0, \"slots\": [ { \"type\": \"GPI\", \"routing\": [200] } ] } ] }",
         "GPI number 200 is outside 0..128"},
        {"{ \"units\": [ { \"id\": 2 }, { \"id\": 2 } ] }", "unit ID 2 is used twice"},
        {"{ \"units\": [ { \"id\": 0, \"boxes\": [ { \"id\": 1, \"type\": \"CMT BOX\", \"slot\": 0 } ] } ] }",
         "unit 0 box 1: slot 0 holds no communication interface"},
        {"{ \"units\": [ { \"id\": 0, \"slots\": [ { \"type\": \"COMM.\" } ], \"boxes\": [ { \"id\": 1, \"type\": "
         "\"AUD BOX\", \"position\": 1 } ] } ] }",
         "audio boxes sit at position 0 or 2"},
        {"{ \"units\": [ { \"id\": 0, \"slots\": [ { \"type\": \"COMM.\" } ], \"boxes\": [ { \"id\": 1, \"type\": "
         "\"RMT BOX\", \"position\": 0 }, { \"id\": 2, \"type\": \"RMT BOX\", \"position\": 1 } ] } ] }",
         "use the same channel address"},
        {"{ \"units\": [ { \"id\": 0, \"slots\": [ { \"type\": \"COMM.\" } ], \"boxes\": [ { \"id\": 1, \"type\": "
         "\"RMT BOX\", \"position\": 3 } ] } ] }",
         "unit 0 box 1: intercom channel 5 has no address at position 3"},
        {"{ \"units\": [ { \"id\": 0, \"slots\": [ { \"type\": \"COMM.\" } ], \"boxes\": [ { \"id\": 1, \"type\": "
         "\"CMT BOX\", \"channels\": \"0x91\" } ] } ] }",
         "channel-count byte 0x91 names more than 8 channels"},
        {"{ \"system\": { \"clockMaster\": 4 }, \"units\": [ { \"id\": 0 } ] }", "the clock master 4 is not a unit"},
        {"{ \"system\": { \"rate\": 44 }, \"units\": [ { \"id\": 0 } ] }", "system.rate: 44 is outside 48..96"},
        {"{ \"system\": { \"clockSource\": \"XTAL\" }, \"units\": [ { \"id\": 0 } ] }",
         "system.clockSource: \"XTAL\" is not INT"},
        {"{ \"units\": [ { \"id\": 0, \"firmware\": \"3.6\" } ] }", "units[0].firmware: a version such as"},
        {"{ \"nameEncoding\": \"klingon\", \"units\": [ { \"id\": 0 } ] }", "unknown code page"},
        {"{ \"units\": [ { \"id\": 1e300 } ] }", "units[0].id: 1e+300 is outside 0..15"},
        {"{ \"units\": [ { \"id\": 0, \"slots\": [ { \"type\": \"LINE IN\", \"channels\": 16 } ] } ] }",
         "unit 0 slot 0: an audio module has at most 8 channels, not 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh string for each case keeps a message left by an earlier one from satisfying the
        // check.
        QString err;
        EXPECT_FALSE(sim::parseTopologyJson(QByteArray(c.json), &err));
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
    }
}

TEST(SystemTopology, UnreadableFileNamesThePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The directory is new and this name is never created in it, so opening must fail whatever the
    // machine holds.
    const QString missing = dir.filePath(QStringLiteral("nope.json"));
    QString err;
    EXPECT_FALSE(sim::loadTopologyJson(missing, &err));
    EXPECT_TRUE(err.startsWith(missing + QStringLiteral(": cannot open"))) << err.toStdString();
    const QString bad = dir.filePath(QStringLiteral("bad.json"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The trailing comma stands on the third line of the text, which is the line number the
    // message must give.
    f.write("{\n  \"units\": [\n    { \"id\": 0, }\n  ]\n}\n");
    // Closing flushes the buffered text to disk; without it the loader could read an empty file
    // and report another place.
    f.close();
    EXPECT_FALSE(sim::loadTopologyJson(bad, &err));
    // The error string is reused from the missing file, but a stale message could not pass,
    // because it would start with the other path.
    EXPECT_TRUE(err.startsWith(bad + QStringLiteral(": line 3"))) << err.toStdString();
}

TEST(SystemTopology, VirtualSlotsAreHandedOutInterfaceByInterface)
{
    const sim::SimTopology t = sim::demoTopology();
    // The map answers two questions: entries gives the virtual slots that each interface slot
    // received, and boxChannels gives the virtual slot and channel where each box channel ended
    // up.
    sim::UnitVirtualMap m;
    QString err;
    // Unit 2: audio 4-in/4-out boxes at positions 0 and 2 on slot 3, 8-in and 8-out boxes on slot 4.
    ASSERT_TRUE(sim::buildVirtualMap(t.units[2], &m, &err)) << err.toStdString();
    EXPECT_EQ(m.entries[3][0], 0);
    EXPECT_EQ(m.entries[3][1], 1);
    // The value 255 marks an entry that is not used. Two 4-in/4-out boxes have eight inputs and
    // eight outputs together, which fill exactly two virtual slots, so slot 3 needs no third.
    EXPECT_EQ(m.entries[3][2], 255);
    // Numbering carries on from the previous interface rather than starting again: slot 3 took 0
    // and 1, so slot 4 gets 2 and 3.
    EXPECT_EQ(m.entries[4][0], 2);
    EXPECT_EQ(m.entries[4][1], 3);
    // The second audio box's inputs at virtual channels 4..7 of the first entry, outputs in the second.
    EXPECT_EQ(m.boxChannels[1][0].vslot, 0);
    EXPECT_EQ(m.boxChannels[1][0].vch, 4);
    // A box's inputs come before its outputs. Channel 7 of this 4-in/4-out box is its output 3,
    // and with the first box holding virtual channels 0 to 3 it lands on 4 + 3 = 7.
    EXPECT_EQ(m.boxChannels[1][7].vslot, 1);
    EXPECT_EQ(m.boxChannels[1][7].vch, 7);
}
