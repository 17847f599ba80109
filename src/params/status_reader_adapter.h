#pragma once
// ParamReader over the console's StatusReader. Header-only on purpose: it is compiled where the console
// is composed (the app, cvmctl, the end-to-end tests), so the parameter layer needs no link to the
// monitoring layer.

#include "monitor/status_reader.h"
#include "params/param_reader.h"

namespace cvm {

class StatusReaderAdapter final : public ParamReader {
public:
    explicit StatusReaderAdapter(StatusReader& reader) : r_(reader) {}
    int UpdateChParams(int listIdx, int slot, ReadOccasion occasion) override
    {
        return r_.UpdateChParams(listIdx, slot, occasion);
    }
    int UpdateBoxChParams(int listIdx, int boxIdx, ReadOccasion occasion) override
    {
        return r_.UpdateBoxChParams(listIdx, boxIdx, occasion);
    }
    int RdSysSts(int option, uint8_t& flags, uint16_t& presence) override
    {
        return r_.RdSysSts(option, flags, presence);
    }
    int RdExtraSts() override { return r_.RdExtraSts(); }
    int RdClkSts() override { return r_.RdClkSts(); }
    int ReadSerialSetting() override { return r_.ReadSerialSetting(); }
    int ReadE2MaskSetting() override { return r_.ReadE2MaskSetting(); }

private:
    StatusReader& r_;
};

} // namespace cvm
