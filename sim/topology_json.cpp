// Reading and writing the JSON form of a topology. Every value is checked on the way in; a bad file gives a
// message that names the entry ("units[1].slots[3].routing[2]: ...") instead of a half-built system.

#include "sim/topology.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringConverter>

namespace sim {

namespace {

struct NamedCode {
    const char* name;
    uint8_t code;
};

// Names must match exactly, including case and punctuation. The writer emits the numeric code
// instead, and namedCode accepts both forms.
constexpr NamedCode kModuleNames[] = {
    {"None", 0},       {"MIC IN", 1},    {"LINE IN", 2},    {"LINE OUT", 3}, {"AES3 IN", 4},    {"AES3 OUT", 5},
    {"INTCM 2W", 6},   {"AES3 I/O", 7},  {"Main", 8},       {"Power", 9},    {"DB48 Main", 10}, {"DB48 Sub", 11},
    {"INTCM 2Wd", 12}, {"INTCM 4W", 13}, {"Ext.TB In", 16}, {"PGM Out", 17}, {"Cr Moni", 18},   {"Std Moni", 19},
    {"DSP Out", 20},   {"DSP In", 21},   {"COMM.", 22},     {"MADI", 23},    {"GPI", 24},
};
// The two AU8 entries share code 8, so only their place in the table tells them apart. box() tests
// for index 4, which means the order of this table matters.
constexpr NamedCode kBoxNames[] = {{"CMT BOX", 1}, {"RMT BOX", 2}, {"AUD BOX", 4}, {"AU8 IN", 8}, {"AU8 OUT", 8}};
// The index is the stored clockSource value. Both the reader's loop and the writer's mask count on
// exactly four entries.
constexpr const char* kClockSources[] = {"INT", "WORD", "AES3", "BB"};

// Walks the JSON tree and builds the topology. Its methods do not throw or stop at a bad value:
// they record an error and return a default, so the caller has to test ok() before using any
// result. Paths are passed down and extended on the way, which is how a message can name the exact
// entry.
class Reader {
public:
    QString error;
    bool ok() const { return error.isEmpty(); }

    void fail(const QString& path, const QString& msg)
    {
        // The first error wins. Later ones may only be consequences of the defaults returned after
        // it.
        if (error.isEmpty())
            error = path + QStringLiteral(": ") + msg;
    }

    // A misspelt key is an error instead of being ignored, so a key added to a reader or writer
    // method must be added to its list here too. An absent object arrives empty and passes.
    void checkKeys(const QJsonObject& o, const QString& path, std::initializer_list<const char*> known)
    {
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool found = false;
            for (const char* k : known)
                found = found || it.key() == QLatin1String(k);
            if (!found)
                fail(path, QStringLiteral("unknown key \"%1\"").arg(it.key()));
        }
    }

    // An integer from a number or a text such as "0x21"; `def` when absent.
    int integer(const QJsonValue& v, const QString& path, int lo, int hi, int def)
    {
        // Null counts as absent. The default is returned without a range check, so it must itself
        // be valid for the field.
        if (v.isUndefined() || v.isNull())
            return def;
        long long n = 0;
        if (v.isDouble()) {
            const double d = v.toDouble();
            // Tested before the cast below, because converting a double that does not fit into
            // long long is undefined.
            if (d < -1e12 || d > 1e12) {
                fail(path, QStringLiteral("%1 is outside %2..%3").arg(d).arg(lo).arg(hi));
                return def;
            }
            // A fraction is lost in the cast and shows up as a difference: 2.5 becomes 2 and is
            // refused, while 3.0 passes.
            if (d != double(static_cast<long long>(d))) {
                fail(path, QStringLiteral("%1 is not a whole number").arg(d));
                return def;
            }
            n = static_cast<long long>(d);
        } else if (v.isString()) {
            bool okNum = false;
            // Base 0 takes the base from the prefix: "0x21" gives 33, and a leading zero means
            // octal, so "010" gives 8.
            n = v.toString().trimmed().toLongLong(&okNum, 0);
            if (!okNum) {
                fail(path, QStringLiteral("\"%1\" is not a number").arg(v.toString()));
                return def;
            }
        } else {
            fail(path, QStringLiteral("a number is expected"));
            return def;
        }
        // Callers narrow the result to uint8_t or uint16_t without another check, so `hi` must fit
        // the field being filled.
        if (n < lo || n > hi) {
            fail(path, QStringLiteral("%1 is outside %2..%3").arg(n).arg(lo).arg(hi));
            return def;
        }
        return int(n);
    }

    bool boolean(const QJsonValue& v, const QString& path, bool def)
    {
        if (v.isUndefined() || v.isNull())
            return def;
        // Only real JSON booleans pass; 0, 1 and "true" are refused.
        if (!v.isBool()) {
            fail(path, QStringLiteral("true or false is expected"));
            return def;
        }
        return v.toBool();
    }

    QString text(const QJsonValue& v, const QString& path, const QString& def)
    {
        if (v.isUndefined() || v.isNull())
            return def;
        if (!v.isString()) {
            fail(path, QStringLiteral("a text is expected"));
            return def;
        }
        return v.toString();
    }

    QJsonArray array(const QJsonValue& v, const QString& path, int maxSize)
    {
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray()) {
            fail(path, QStringLiteral("a list is expected"));
            return {};
        }
        const QJsonArray a = v.toArray();
        if (a.size() > maxSize)
            fail(path, QStringLiteral("%1 entries; at most %2").arg(a.size()).arg(maxSize));
        return a;
    }

    QJsonObject object(const QJsonValue& v, const QString& path)
    {
        // An absent object comes back empty, so the field readers that follow find nothing and
        // fall back to their defaults without special handling.
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isObject()) {
            fail(path, QStringLiteral("an object is expected"));
            return {};
        }
        return v.toObject();
    }

    // Overwrites the leading entries of a container that already has its size; it never grows it.
    // Entries past the end of the list keep their earlier value, whereas a null inside the list
    // becomes 0. The loop also stops at the end of `out`, whatever maxSize allows.
    template <typename Container>
    void numbers(const QJsonValue& v, const QString& path, Container& out, int lo, int hi, int maxSize)
    {
        const QJsonArray a = array(v, path, maxSize);
        for (int i = 0; i < a.size() && i < int(out.size()); ++i)
            out[size_t(i)] = static_cast<typename Container::value_type>(
                integer(a[i], path + QStringLiteral("[%1]").arg(i), lo, hi, 0));
    }

    QStringList names(const QJsonValue& v, const QString& path, int maxSize)
    {
        QStringList r;
        const QJsonArray a = array(v, path, maxSize);
        for (int i = 0; i < a.size(); ++i)
            r.append(text(a[i], path + QStringLiteral("[%1]").arg(i), QString()));
        return r;
    }

    // Accepts three or four parts; with three, the derivative keeps its default. An absent value
    // cannot have three parts and so fails, which is why unit() calls this only when the key
    // exists.
    SimVersion version(const QJsonValue& v, const QString& path)
    {
        SimVersion r;
        const QStringList parts = text(v, path, QString()).split(QLatin1Char('.'));
        if (parts.size() < 3 || parts.size() > 4) {
            fail(path, QStringLiteral("a version such as \"3.6.2\" or \"3.6.2.1\" is expected"));
            return r;
        }
        const int limits[] = {255, 15, 15, 255};
        uint8_t* fields[] = {&r.major, &r.middle, &r.minor, &r.derivative};
        // Each part goes through integer() as text, so it gets the same parsing and range check as
        // any number. "3.16.0" fails because the second part may not exceed 15, and "3..2" fails
        // on its empty part.
        for (int i = 0; i < parts.size(); ++i)
            *fields[i] = uint8_t(integer(QJsonValue(parts[i]), path, 0, limits[i], 0));
        return r;
    }

    // Resolves a value to a code, first as a table name, then as a number or numeric text up to
    // `hi`. `variant` receives the table index only on a name match, so a numeric code leaves the
    // caller's initial value in place.
    uint8_t namedCode(const QJsonValue& v, const QString& path, const NamedCode* table, size_t n, int hi,
                      const char* what, int* variant = nullptr)
    {
        if (v.isString()) {
            const QString s = v.toString();
            for (size_t i = 0; i < n; ++i)
                if (s == QLatin1String(table[i].name)) {
                    if (variant)
                        *variant = int(i);
                    return table[i].code;
                }
            bool isNum = false;
            // This only asks whether the text is numeric, to choose the better message; the value
            // itself is parsed and checked by integer() at the end.
            s.toInt(&isNum, 0);
            if (!isNum) {
                fail(path, QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(what), s));
                return 0;
            }
        }
        // Only a missing key is reported here. An explicit null goes on to integer() and becomes
        // 0.
        if (v.isUndefined()) {
            fail(path, QStringLiteral("the %1 is missing").arg(QLatin1String(what)));
            return 0;
        }
        return uint8_t(integer(v, path, 0, hi, 0));
    }

    SimHeadAmp headAmp(const QJsonValue& v, const QString& path)
    {
        const QJsonObject o = object(v, path);
        checkKeys(o, path, {"phantom", "pad", "limiter", "gain"});
        SimHeadAmp h;
        h.phantom = boolean(o.value("phantom"), path + ".phantom", false);
        h.pad = boolean(o.value("pad"), path + ".pad", false);
        h.limiter = boolean(o.value("limiter"), path + ".limiter", false);
        // Gains run from 101 to 156, and an absent one takes the lowest.
        h.gain = uint8_t(integer(o.value("gain"), path + ".gain", 101, 156, 101));
        return h;
    }

    // The order matters: the type decides the default channel count, both are needed by
    // normaliseSlot, and the lists below are filled and limited by the sizes found after that
    // call. Reading any list earlier would lose it or leave it without room.
    SimSlot slot(const QJsonObject& o, const QString& path)
    {
        checkKeys(o, path,
                  {"slot", "type", "channels", "version", "names", "routing", "groups", "mic", "intercom", "src",
                   "emphasis", "errors", "madi", "gpiOutputs", "interface"});
        SimSlot s;
        s.type = namedCode(o.value("type"), path + ".type", kModuleNames, std::size(kModuleNames), 24, "module type");
        if (!isKnownModuleType(s.type))
            fail(path + ".type", QStringLiteral("module type %1 is not a known type").arg(s.type));
        s.channels = uint8_t(
            integer(o.value("channels"), path + ".channels", 0, kMaxModuleChannels, defaultChannelCount(s.type)));
        s.version = uint8_t(integer(o.value("version"), path + ".version", 0, 255, s.type == mod::None ? 0 : 20));
        normaliseSlot(s);
        // More names than the slot holds is an error; fewer leave the remaining names as
        // normaliseSlot set them.
        const QStringList n = names(o.value("names"), path + ".names", s.names.size());
        for (int i = 0; i < n.size() && i < s.names.size(); ++i)
            s.names[i] = n[i];
        const bool gpi = s.type == mod::Gpi;
        const QJsonArray rt = array(o.value("routing"), path + ".routing", s.channels);
        for (int i = 0; i < rt.size() && i < int(s.rtno.size()); ++i) {
            const QString p = path + QStringLiteral(".routing[%1]").arg(i);
            const int num = integer(rt[i], p, 0, gpi ? 255 : 256, 0);
            // GPI numbers are 0..128 or 255, which one range cannot express. 200 passes the check
            // above and is refused here, while other modules accept 0..256.
            if (gpi && num > 128 && num != 255)
                fail(p, QStringLiteral("GPI number %1 is outside 0..128 (255 = faulty output)").arg(num));
            s.rtno[size_t(i)] = num;
        }
        numbers(o.value("groups"), path + ".groups", s.groups, 0, 12, int(s.groups.size()));
        const QJsonArray mic = array(o.value("mic"), path + ".mic", int(s.mic.size()));
        for (int i = 0; i < mic.size() && i < int(s.mic.size()); ++i)
            s.mic[size_t(i)] = headAmp(mic[i], path + QStringLiteral(".mic[%1]").arg(i));
        const QJsonObject ic = object(o.value("intercom"), path + ".intercom");
        checkKeys(ic, path + ".intercom", {"routing", "gains", "twoWireType", "linePower", "termination"});
        numbers(ic.value("routing"), path + ".intercom.routing", s.intcmRtno, 0, 256, 18);
        // The defaults go in before the file's gains, so a short list changes only the entries it
        // gives. Entries 0 and 9 are limited to 24 and the others to 60, matching the split
        // between 12 and 48.
        if (isIntercomModule(s.type))
            for (int i = 0; i < 18; ++i)
                s.intcmGain[size_t(i)] = i % 9 == 0 ? 12 : 48;
        const QJsonArray gains = array(ic.value("gains"), path + ".intercom.gains", 18);
        for (int i = 0; i < gains.size(); ++i)
            s.intcmGain[size_t(i)] =
                uint8_t(integer(gains[i], path + QStringLiteral(".intercom.gains[%1]").arg(i), 0, i % 9 ? 60 : 24, 0));
        s.twoWireType = uint8_t(integer(ic.value("twoWireType"), path + ".intercom.twoWireType", 0, 255, 0));
        s.linePower = uint8_t(integer(ic.value("linePower"), path + ".intercom.linePower", 0, 3, 0));
        s.termination = uint8_t(integer(ic.value("termination"), path + ".intercom.termination", 0, 3, 0));
        // These keys are accepted on any module type, though slotJson writes them only for AES3
        // inputs and bidirectional modules. The same holds for the groups of keys below.
        s.src = uint8_t(integer(o.value("src"), path + ".src", 0, 255, 0));
        s.emphasis = uint8_t(integer(o.value("emphasis"), path + ".emphasis", 0, 255, 0));
        s.aesErrors = uint8_t(integer(o.value("errors"), path + ".errors", 0, 255, 0));
        const QJsonObject madi = object(o.value("madi"), path + ".madi");
        checkKeys(madi, path + ".madi", {"legacy", "optical", "src"});
        s.madiLegacy = boolean(madi.value("legacy"), path + ".madi.legacy", false);
        s.madiOptical = boolean(madi.value("optical"), path + ".madi.optical", false);
        s.madiSrc = boolean(madi.value("src"), path + ".madi.src", false);
        numbers(o.value("gpiOutputs"), path + ".gpiOutputs", s.gpiOutput, 0, 1, int(s.gpiOutput.size()));
        // Without an interface object the setting is 0 and the thresholds are 128 and 255.
        // monitorThreshold is 16 bits wide, the other two values 8.
        const QJsonObject itf = object(o.value("interface"), path + ".interface");
        checkKeys(itf, path + ".interface", {"setting", "faderThreshold", "monitorThreshold"});
        s.ifSetting = uint8_t(integer(itf.value("setting"), path + ".interface.setting", 0, 255, 0));
        s.faderThreshold =
            uint8_t(integer(itf.value("faderThreshold"), path + ".interface.faderThreshold", 0, 255, 128));
        s.monitorThreshold =
            uint16_t(integer(itf.value("monitorThreshold"), path + ".interface.monitorThreshold", 0, 65535, 255));
        return s;
    }

    SimBox box(const QJsonObject& o, const QString& path)
    {
        checkKeys(o, path,
                  {"id", "type", "slot", "position", "channels", "revision", "noFader", "names", "routing", "groups",
                   "intercomRouting", "intercomGains", "mic", "switches"});
        SimBox b;
        // Stays -1 unless the type is given by name.
        int variant = -1;
        b.id = uint8_t(integer(o.value("id"), path + ".id", 0, 15, 0));
        b.type = namedCode(o.value("type"), path + ".type", kBoxNames, std::size(kBoxNames), 8, "box type", &variant);
        // The default channel byte follows the type. AU8 IN and AU8 OUT differ only by name,
        // giving 0x08 and 0x80; a bare type 8 is taken as the input form, so an output box written
        // with a number must also state its channels.
        const uint8_t defCh = b.type == box::Commentary ? 0x21
                              : b.type == box::Remote   ? 0x88
                              : b.type == box::Audio44  ? 0x44
                              : variant == 4            ? 0x80
                                                        : 0x08;
        // This range is the general maximum, not the slot count of the unit the box belongs to,
        // which is not known in this method.
        b.slot = uint8_t(integer(o.value("slot"), path + ".slot", 0, kMaxSlots - 1, 0));
        b.position = uint8_t(integer(o.value("position"), path + ".position", 0, 3, 0));
        b.chnum = uint8_t(integer(o.value("channels"), path + ".channels", 0, 255, defCh));
        b.revision = uint8_t(integer(o.value("revision"), path + ".revision", 0, 7, 0));
        b.noFader = boolean(o.value("noFader"), path + ".noFader", false);
        b.names = names(o.value("names"), path + ".names", 10);
        numbers(o.value("routing"), path + ".routing", b.rtno, 0, 256, 8);
        numbers(o.value("groups"), path + ".groups", b.grp, 0, 12, 10);
        numbers(o.value("intercomRouting"), path + ".intercomRouting", b.intcmRtno, 0, 256, 72);
        // Filled before the list is read, so gains missing from the file stay at 48. There are 64
        // gains against 72 routing numbers, so the two lists have different lengths.
        b.intcmGain.fill(48);
        numbers(o.value("intercomGains"), path + ".intercomGains", b.intcmGain, 0, 60, 64);
        const QJsonArray mic = array(o.value("mic"), path + ".mic", 8);
        for (int i = 0; i < mic.size(); ++i)
            b.mic[size_t(i)] = headAmp(mic[i], path + QStringLiteral(".mic[%1]").arg(i));
        const QJsonObject sw = object(o.value("switches"), path + ".switches");
        checkKeys(sw, path + ".switches", {"monitor", "talk", "cutFader", "second"});
        b.monitorSw = uint8_t(integer(sw.value("monitor"), path + ".switches.monitor", 0, 255, 0));
        b.talkSw = uint8_t(integer(sw.value("talk"), path + ".switches.talk", 0, 255, 0));
        b.cutFader = uint8_t(integer(sw.value("cutFader"), path + ".switches.cutFader", 0, 255, 0));
        b.secondFlags = uint8_t(integer(sw.value("second"), path + ".switches.second", 0, 255, 0));
        return b;
    }

    // Reads the unit's type before its slots, because slotCount() sizes the slot list and limits
    // the slot numbers that are accepted.
    SimUnit unit(const QJsonObject& o, const QString& path)
    {
        checkKeys(o, path,
                  {"id", "type", "name", "firmware", "mrx", "fpga", "auxPresent", "auxVersion", "powerVersion",
                   "keyLock", "serial", "e2Mask", "levelThresholds", "slots", "boxes"});
        SimUnit u;
        // Tested separately because integer() would silently turn a missing id into 0, which is a
        // valid unit.
        if (o.value("id").isUndefined())
            fail(path + ".id", QStringLiteral("the unit ID is missing"));
        u.id = uint8_t(integer(o.value("id"), path + ".id", 0, 15, 0));
        // An absent type keeps the default of SimUnit and is then checked like a given one.
        u.type = text(o.value("type"), path + ".type", u.type);
        if (u.type != QLatin1String("VXB-16") && u.type != QLatin1String("VXB-64"))
            fail(path + ".type", QStringLiteral("\"%1\" is neither \"VXB-16\" nor \"VXB-64\"").arg(u.type));
        u.name = text(o.value("name"), path + ".name", QString());
        if (o.contains("firmware"))
            u.firmware = version(o.value("firmware"), path + ".firmware");
        // The field stays unset when the key is absent, and the writer then leaves the key out
        // again.
        if (o.contains("mrx"))
            u.mrx = version(o.value("mrx"), path + ".mrx");
        // Fields that pass their own current value as the default keep what SimUnit was
        // constructed with when the key is absent.
        u.fpgaVersion = uint8_t(integer(o.value("fpga"), path + ".fpga", 0, 255, u.fpgaVersion));
        u.auxPresent = uint8_t(integer(o.value("auxPresent"), path + ".auxPresent", 0, 255, u.auxPresent));
        u.auxVersion = uint8_t(integer(o.value("auxVersion"), path + ".auxVersion", 0, 255, u.auxVersion));
        u.powerVersion = uint8_t(integer(o.value("powerVersion"), path + ".powerVersion", 0, 255, u.powerVersion));
        u.keyLock = boolean(o.value("keyLock"), path + ".keyLock", false);
        u.serial = uint8_t(integer(o.value("serial"), path + ".serial", 0, 255, 0));
        u.e2mask = uint8_t(integer(o.value("e2Mask"), path + ".e2Mask", 0, 255, 0xFF));
        if (o.contains("levelThresholds"))
            numbers(o.value("levelThresholds"), path + ".levelThresholds", u.levelThresholds, 0, 65535, 3);
        u.slots.resize(size_t(u.slotCount()));
        QSet<int> seen;
        const QJsonArray slots = array(o.value("slots"), path + ".slots", u.slotCount());
        // Stops at the first error. This also means a list longer than slotCount() is never
        // entered, since array() has already failed it.
        for (int i = 0; i < slots.size() && ok(); ++i) {
            const QString sp = path + QStringLiteral(".slots[%1]").arg(i);
            const QJsonObject so = object(slots[i], sp);
            // Without a "slot" key an entry takes its place in the list. If the first entry names
            // slot 1 and the second names none, both land on 1 and the second is refused as a
            // duplicate.
            const int idx = integer(so.value("slot"), sp + ".slot", 0, u.slotCount() - 1, i);
            if (seen.contains(idx))
                fail(sp + ".slot", QStringLiteral("slot %1 is described twice").arg(idx));
            seen.insert(idx);
            u.slots[size_t(idx)] = slot(so, sp);
        }
        const QJsonArray boxes = array(o.value("boxes"), path + ".boxes", kMaxBoxesPerUnit);
        for (int i = 0; i < boxes.size() && ok(); ++i) {
            const QString bp = path + QStringLiteral(".boxes[%1]").arg(i);
            u.boxes.push_back(box(object(boxes[i], bp), bp));
        }
        return u;
    }

    // Units are read before the system section, because the id of the first unit is the default
    // for clockMaster and connectedUnit.
    SimTopology topology(const QJsonObject& root)
    {
        SimTopology t;
        checkKeys(root, QStringLiteral("(top level)"), {"nameEncoding", "system", "units"});
        t.nameEncoding = text(root.value("nameEncoding"), "nameEncoding", t.nameEncoding);
        // Kept in a local because QStringEncoder is given a pointer into it. The encoder is built
        // only to find out whether Qt knows the name.
        const QByteArray codec = t.nameEncoding.toLatin1();
        if (!QStringEncoder(codec.constData()).isValid())
            fail("nameEncoding", QStringLiteral("unknown code page \"%1\"").arg(t.nameEncoding));
        const QJsonArray units = array(root.value("units"), "units", kMaxUnits);
        // Covers both an absent list and an empty one.
        if (units.isEmpty())
            fail("units", QStringLiteral("the system needs at least one unit"));
        for (int i = 0; i < units.size() && ok(); ++i) {
            const QString up = QStringLiteral("units[%1]").arg(i);
            t.units.push_back(unit(object(units[i], up), up));
        }
        const QJsonObject sys = object(root.value("system"), "system");
        checkKeys(sys, "system", {"clockMaster", "clockSource", "rate", "connectedUnit", "loop", "pendingErrors"});
        // The unit list can be empty after an error, and front() would then be undefined.
        const int firstId = t.units.empty() ? 0 : t.units.front().id;
        t.system.clockMaster = uint8_t(integer(sys.value("clockMaster"), "system.clockMaster", 0, 255, firstId));
        const QJsonValue src = sys.value("clockSource");
        t.system.clockSource = 0;
        // A text must be one of the four names, so "1" is refused here although integer() would
        // take it; the plain number 1 is accepted and means WORD.
        if (src.isString()) {
            bool found = false;
            for (int i = 0; i < 4; ++i)
                if (src.toString() == QLatin1String(kClockSources[i])) {
                    t.system.clockSource = uint8_t(i);
                    found = true;
                }
            if (!found)
                fail("system.clockSource", QStringLiteral("\"%1\" is not INT, WORD, AES3 or BB").arg(src.toString()));
        } else {
            t.system.clockSource = uint8_t(integer(src, "system.clockSource", 0, 3, 0));
        }
        const int rate = integer(sys.value("rate"), "system.rate", 48, 96, 48);
        // The range above still lets 88 through, so the two allowed rates are checked by value.
        // Only the flag is stored: 1 for 96, 0 for 48.
        if (rate != 48 && rate != 96)
            fail("system.rate", QStringLiteral("%1 is neither 48 nor 96").arg(rate));
        t.system.fs = rate == 96 ? 1 : 0;
        t.system.connectedUnit = uint8_t(integer(sys.value("connectedUnit"), "system.connectedUnit", 0, 15, firstId));
        t.system.loop = boolean(sys.value("loop"), "system.loop", false);
        const QJsonArray errs = array(sys.value("pendingErrors"), "system.pendingErrors", 64);
        for (int i = 0; i < errs.size(); ++i) {
            const QString ep = QStringLiteral("system.pendingErrors[%1]").arg(i);
            const QJsonObject eo = object(errs[i], ep);
            checkKeys(eo, ep, {"code", "details"});
            SimError e;
            e.code = uint8_t(integer(eo.value("code"), ep + ".code", 0, 255, 0));
            // Up to four detail bytes are accepted per error, and the stored list is exactly as
            // long as the one in the file.
            const QJsonArray d = array(eo.value("details"), ep + ".details", 4);
            for (int k = 0; k < d.size(); ++k)
                e.details.push_back(uint8_t(integer(d[k], ep + QStringLiteral(".details[%1]").arg(k), 0, 255, 0)));
            t.system.pendingErrors.push_back(e);
        }
        return t;
    }
};

QJsonArray toArray(const auto& values)
{
    QJsonArray a;
    for (auto v : values)
        a.append(int(v));
    return a;
}

// Four parts are written even when the derivative is 0, a form version() reads back.
QString versionText(const SimVersion& v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.middle).arg(v.minor).arg(v.derivative);
}

QJsonObject headAmpJson(const SimHeadAmp& h)
{
    return QJsonObject{{"phantom", h.phantom}, {"pad", h.pad}, {"limiter", h.limiter}, {"gain", h.gain}};
}

// The keys must be ones that slot() knows, or a saved file would be refused on loading.
// Type-specific groups are written only for the modules that use them; on loading, the others fall
// back to the reader's defaults.
QJsonObject slotJson(int index, const SimSlot& s)
{
    QJsonObject o{{"slot", index}, {"type", s.type}, {"channels", s.channels}, {"version", s.version}};
    if (s.type == mod::None)
        return o;
    o["names"] = QJsonArray::fromStringList(s.names);
    o["routing"] = toArray(s.rtno);
    o["groups"] = toArray(s.groups);
    if (!s.mic.empty()) {
        QJsonArray m;
        for (const auto& h : s.mic)
            m.append(headAmpJson(h));
        o["mic"] = m;
    }
    if (isIntercomModule(s.type))
        o["intercom"] = QJsonObject{{"routing", toArray(s.intcmRtno)},
                                    {"gains", toArray(s.intcmGain)},
                                    {"twoWireType", s.twoWireType},
                                    {"linePower", s.linePower},
                                    {"termination", s.termination}};
    if (s.type == mod::Aes3In || s.type == mod::Aes3Bid) {
        o["src"] = s.src;
        o["emphasis"] = s.emphasis;
        o["errors"] = s.aesErrors;
    }
    if (s.type == mod::Madi)
        o["madi"] = QJsonObject{{"legacy", s.madiLegacy}, {"optical", s.madiOptical}, {"src", s.madiSrc}};
    if (s.type == mod::Gpi)
        o["gpiOutputs"] = toArray(s.gpiOutput);
    if (s.type == mod::CommIf)
        o["interface"] = QJsonObject{
            {"setting", s.ifSetting}, {"faderThreshold", s.faderThreshold}, {"monitorThreshold", s.monitorThreshold}};
    return o;
}

// The type goes out as a number, which drops the difference between AU8 IN and AU8 OUT. Writing
// the channel byte as well keeps it: an output box comes back with 0x80 and not the default 0x08.
QJsonObject boxJson(const SimBox& b)
{
    QJsonArray mic;
    for (const auto& h : b.mic)
        mic.append(headAmpJson(h));
    return QJsonObject{
        {"id", b.id},
        {"type", b.type},
        {"slot", b.slot},
        {"position", b.position},
        {"channels", b.chnum},
        {"revision", b.revision},
        {"noFader", b.noFader},
        {"names", QJsonArray::fromStringList(b.names)},
        {"routing", toArray(b.rtno)},
        {"groups", toArray(b.grp)},
        {"intercomRouting", toArray(b.intcmRtno)},
        {"intercomGains", toArray(b.intcmGain)},
        {"mic", mic},
        {"switches",
         QJsonObject{
             {"monitor", b.monitorSw}, {"talk", b.talkSw}, {"cutFader", b.cutFader}, {"second", b.secondFlags}}},
    };
}

} // namespace

// Goes from text to a checked topology in four steps: JSON syntax, field by field reading,
// normalising, then validation. Each step can end the load with a message; `error` may be null and
// is left untouched on success.
std::optional<SimTopology> parseTopologyJson(const QByteArray& json, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError) {
        const QByteArray head = json.left(pe.offset);
        const int line = int(head.count('\n')) + 1;
        const int col = int(pe.offset - (head.lastIndexOf('\n') + 1)) + 1;
        if (error)
            *error = QStringLiteral("line %1, column %2: %3").arg(line).arg(col).arg(pe.errorString());
        return std::nullopt;
    }
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("the file must hold one JSON object with a \"units\" list");
        return std::nullopt;
    }
    Reader r;
    SimTopology t = r.topology(doc.object());
    // After an error the topology is only partly filled, so it must not go any further.
    if (!r.ok()) {
        if (error)
            *error = r.error;
        return std::nullopt;
    }
    normaliseTopology(t);
    QString verr;
    if (!validateTopology(t, &verr)) {
        if (error)
            *error = verr;
        return std::nullopt;
    }
    return t;
}

std::optional<SimTopology> loadTopologyJson(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot open: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    // A topology is a few kilobytes; refuse anything absurd instead of reading it into memory.
    if (f.size() > 16 * 1024 * 1024) {
        if (error)
            *error = QStringLiteral("%1: the file is larger than 16 MB").arg(path);
        return std::nullopt;
    }
    // The parser's message is caught here so that the file path can be put in front of it.
    QString inner;
    auto t = parseTopologyJson(f.readAll(), &inner);
    if (!t && error)
        *error = path + QStringLiteral(": ") + inner;
    return t;
}

// Writes the form that parseTopologyJson reads. Slot and box details come from slotJson and
// boxJson, and unit keys must match the list in unit().
QByteArray topologyToJson(const SimTopology& t)
{
    QJsonArray units;
    for (const auto& u : t.units) {
        QJsonObject o{{"id", u.id},
                      {"type", u.type},
                      {"name", u.name},
                      {"firmware", versionText(u.firmware)},
                      {"fpga", u.fpgaVersion},
                      {"auxPresent", u.auxPresent},
                      {"auxVersion", u.auxVersion},
                      {"powerVersion", u.powerVersion},
                      {"keyLock", u.keyLock},
                      {"serial", u.serial},
                      {"e2Mask", u.e2mask},
                      {"levelThresholds", toArray(u.levelThresholds)}};
        if (u.mrx)
            o["mrx"] = versionText(*u.mrx);
        QJsonArray slots;
        // Empty slots are skipped, and the index stored with each entry keeps the gaps. The demo's
        // Booth unit writes slots 0 to 5, and on loading 6 to 10 stay as the resize left them.
        for (int s = 0; s < int(u.slots.size()); ++s)
            if (u.slots[size_t(s)].type != mod::None)
                slots.append(slotJson(s, u.slots[size_t(s)]));
        o["slots"] = slots;
        QJsonArray boxes;
        for (const auto& b : u.boxes)
            boxes.append(boxJson(b));
        o["boxes"] = boxes;
        units.append(o);
    }
    QJsonArray errs;
    for (const auto& e : t.system.pendingErrors)
        errs.append(QJsonObject{{"code", e.code}, {"details", toArray(e.details)}});
    // The mask keeps the lookup inside the four names, so a stored value of 5 would be written as
    // WORD.
    QJsonObject sys{{"clockMaster", t.system.clockMaster},
                    {"clockSource", QLatin1String(kClockSources[t.system.clockSource & 3])},
                    {"rate", t.system.fs ? 96 : 48},
                    {"connectedUnit", t.system.connectedUnit},
                    {"loop", t.system.loop},
                    {"pendingErrors", errs}};
    QJsonObject root{{"nameEncoding", t.nameEncoding}, {"system", sys}, {"units", units}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace sim
