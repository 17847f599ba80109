#pragma once
// The reads the parameter engines need after a change: the status reader's slot and box reads (which
// decode the answers into the model, on-line and off-line alike) and the system-setting reads. An
// interface, so that the engines stay in their own layer; status_reader_adapter.h implements it over
// the console's StatusReader.

#include "monitor/status_reader_types.h"

#include <cstdint>

namespace cvm {

class ParamReader {
public:
    virtual ~ParamReader() = default;
    virtual int UpdateChParams(int listIdx, int slot, ReadOccasion occasion) = 0;
    virtual int UpdateBoxChParams(int listIdx, int boxIdx, ReadOccasion occasion) = 0;
    virtual int RdSysSts(int option, uint8_t& flags, uint16_t& presence) = 0;
    virtual int RdExtraSts() = 0;
    virtual int RdClkSts() = 0;
    virtual int ReadSerialSetting() = 0;
    virtual int ReadE2MaskSetting() = 0;
};

} // namespace cvm
