#pragma once
// A small system for the parameter engines: unit ID 2 (a VXB-64) with a mic input, a line output, a 2-wire
// intercom, an AES3 input, a MADI module, a GPI module and an interface carrying a commentary box and an
// audio 4in/4out box. The link is a recorder that acknowledges every command (or fails a chosen one);
// the reader records the read-backs and, like the off-line emulation, makes pending values current.

#include "base/clock.h"
#include "base/message_tables.h"
#include "link/commands.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "params/intercom_params.h"
#include "params/mic_params.h"
#include "params/names.h"
#include "params/param_reader.h"
#include "params/unit_settings.h"
#include "support/recording_feed.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace cvm::test {

using Bytes = std::vector<uint8_t>;

// The bytes given followed by the low byte of their sum.
inline Bytes sealed(std::initializer_list<int> b)
{
    Bytes r;
    unsigned s = 0;
    for (int v : b) {
        r.push_back(uint8_t(v));
        s += uint8_t(v);
    }
    r.push_back(uint8_t(s));
    return r;
}

class AckLink final : public CommandChannel {
public:
    std::vector<Bytes> frames;
    int failCode = 0; // the result for a frame with this command code
    uint8_t failCommand = 0;

    int HandleSendCommand(Frame& frame, uint8_t) override
    {
        sealFrame(frame);
        frames.push_back(frame);
        if (failCommand != 0 && frame.size() > 1 && frame[1] == failCommand)
            return failCode;
        buf_.fill(0);
        buf_[0] = 0;
        buf_[1] = 0x80;
        return 1;
    }
    const ResponseBuffer& rcvCmd() const override { return buf_; }
    // Command codes of the frames sent.
    std::vector<uint8_t> codes() const
    {
        std::vector<uint8_t> c;
        for (const Bytes& f : frames)
            c.push_back(f.size() > 1 ? f[1] : 0);
        return c;
    }

private:
    ResponseBuffer buf_{};
};

struct Read {
    bool box;
    int listIdx;
    int where;
    ReadOccasion occasion;
};

class FakeReader final : public ParamReader {
public:
    explicit FakeReader(SystemModel& m) : model(m) {}
    int UpdateChParams(int listIdx, int slot, ReadOccasion occasion) override
    {
        reads.push_back({false, listIdx, slot, occasion});
        if (VxbUnit* u = model.vxbs.unitAt(listIdx)) {
            if (Module* m = u->VxbMod(slot)) {
                m->ptm_emp_pow_bxt = m->ptm_emp_pow_bxtT;
                m->pad_src_trm_nob = m->pad_src_trm_nobT;
                m->lmt_err_typ_rmt = m->lmt_err_typT;
                for (size_t i = 0; i < m->grp_exslt_dir.size(); ++i)
                    m->grp_exslt_dir[i] = m->grp_exslt_dirT[i];
            }
        }
        return rc;
    }
    int UpdateBoxChParams(int listIdx, int boxIdx, ReadOccasion occasion) override
    {
        reads.push_back({true, listIdx, boxIdx, occasion});
        return rc;
    }
    int RdSysSts(int, uint8_t&, uint16_t&) override { return other("sys"); }
    int RdExtraSts() override { return other("extra"); }
    int RdClkSts() override { return other("clock"); }
    int ReadSerialSetting() override { return other("serial"); }
    int ReadE2MaskSetting() override { return other("e2"); }

    SystemModel& model;
    std::vector<Read> reads;
    QStringList otherReads;
    int rc = 1;

private:
    int other(const char* what)
    {
        otherReads << QString::fromLatin1(what);
        return 1;
    }
};

// Slots of the fixture unit.
inline constexpr int kMic = 0, kLineOut = 1, kIntcm = 2, kAesIn = 3, kMadi = 4, kGpi = 5, kCommIf = 6, kLineIn = 7;
inline constexpr int kUnit = 2;

struct ParamsRig {
    ParamsRig()
    {
        state.mode = 2; // CONTROL
        texts.set(MsgTable::CurrStsStrs, 19, QStringLiteral("GPI routed"));
        texts.set(MsgTable::CurrStsStrs, 38, QStringLiteral("Channel name changed"));
        texts.set(MsgTable::CurrStsStrs, 42, QStringLiteral("Unit name changed"));
        texts.set(MsgTable::CurrStsStrs, 43, QStringLiteral("Parameter changed"));
        texts.set(MsgTable::CurrStsStrs, 54, QStringLiteral("Invalid gain"));
        texts.set(MsgTable::CurrStsStrs, 55, QStringLiteral("Invalid cross-point gain"));
        texts.set(MsgTable::VxbStdText, 4, QStringLiteral("Mic"));

        model.vxbs.Add(QStringLiteral("VXB-16"), 0)->SetNos(6);
        VxbUnit& u = *model.vxbs.Add(QStringLiteral("VXB-64"), kUnit);
        u.SetNos(11);
        u.name = u.nameT = QStringLiteral("Stage");
        u.fver = 22;
        u.sver_maj = 3, u.sver_mid = 6, u.sver_min = 2;
        u.InitUnitConfig(kMic, 1, 4);
        u.InitUnitConfig(kLineOut, 3, 4);
        u.InitUnitConfig(kIntcm, 12, 2);
        u.InitUnitConfig(kAesIn, 4, 8);
        u.InitUnitConfig(kMadi, 23, 128);
        u.InitUnitConfig(kGpi, 24, 4);
        u.InitUnitConfig(kCommIf, 22, 4);
        u.InitUnitConfig(kLineIn, 2, 4);
        Module& mic = *u.VxbMod(kMic);
        for (int c = 0; c < 4; ++c)
            mic.gain_bxi[size_t(c)] = mic.gain_bxiT[size_t(c)] = 120;
        mic.lmt_err_typ_rmt = mic.lmt_err_typT = 0x04; // limiter on at channel 2

        CcsBox& cb = *u.Add(1, 1, kCommIf, 0); // commentary box, ID 1
        cb.chnum = 0x24;                       // two intercom channels
        cb.vslt = {5, 5, 6, 6, 255, 255, 255, 255, 255, 255};
        cb.vch = {2, 3, 0, 1, 0, 0, 0, 0, 0, 0};
        cb.gain[0] = cb.gainT[0] = 120;
        CcsBox& ab = *u.Add(4, 3, kCommIf, 1); // audio 4in/4out box, ID 3
        ab.chnum = 0x44;
        ab.vslt = {7, 7, 7, 7, 7, 7, 7, 7, 255, 255};
        ab.vch = {4, 5, 6, 7, 4, 5, 6, 7, 0, 0};
        for (int c = 0; c < 4; ++c)
            ab.gain[size_t(c)] = ab.gainT[size_t(c)] = 110;
        model.RebuildIdxOfUid();
        model.ClearAvailableLrn();
    }

    VxbUnit& unit() { return *model.unitById(kUnit); }
    Module& mod(int slot) { return *unit().VxbMod(slot); }
    CcsBox& box(int idx) { return unit().boxes[size_t(idx)]; }
    // Routing number n from `src` to the output channel (unit 2, slot, rtIndex).
    void route(int n, ChAddr src, int slot, int rtIndex)
    {
        model.rtlst.byNumber(n)->AddSrc(src.unit, src.slot, src.ch);
        mod(slot).rtno[size_t(rtIndex)] = n;
        model.rtlst.byNumber(n)->AddDsn(uint8_t(kUnit), uint8_t(slot), uint8_t(rtIndex), 255);
    }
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
    AckLink link;
    Commands cmd{link};
    RecordingUiPort ui;
    MessageTables texts;
    FakeReader reader{model};
    ChangeFeed feed;
    RecordingFeed hooks{feed};
    ManualClock clock;
    ParamParts parts{model, state, cmd, ui, texts, reader, feed, clock};
    IntercomParams intercom{parts};
    MicParams mic{parts, intercom};
    Names names{parts};
    UnitSettings settings{parts, names};
};

class ParamsTest : public ::testing::Test, public ParamsRig {};

} // namespace cvm::test
