#pragma once
// The part of the link an update uses: text commands and raw writes of the program file. The
// transaction engine provides it; tests script it.

#include "link/link_engine.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace cvm {

class FirmwareLink {
public:
    virtual ~FirmwareLink() = default;
    // A text command and its answer: 1, or the link's negative code (text in `errText`).
    virtual int sendText(const QString& text, QString& errText) = 0;
    // Raw bytes of the file: 1, or -1 .. -7 as the port errors.
    virtual int writeBlock(const uint8_t* data, size_t n, QString& errText) = 0;
    // A transaction left hanging must not block the dialogue.
    virtual void releaseTransaction() {}
};

class EngineFirmwareLink final : public FirmwareLink {
public:
    explicit EngineFirmwareLink(LinkEngine& engine) : engine_(engine) {}
    int sendText(const QString& text, QString& errText) override { return engine_.SendDbgCmd(text, errText); }
    int writeBlock(const uint8_t* data, size_t n, QString& errText) override
    {
        return engine_.WriteToSerialPort(engine_.serialPort(), data, n, errText);
    }
    void releaseTransaction() override { engine_.releaseTransaction(); }

private:
    LinkEngine& engine_;
};

} // namespace cvm
