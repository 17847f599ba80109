#pragma once
// The device-side protocol of a whole simulated system behind one unit, free of any transport: bytes from
// the console go in, answers come out. The transports (pseudo-terminal, in-memory pair) and the fault
// injection wrap it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sim {

struct Exchange {
    std::vector<uint8_t> request; // the complete request as received (frame, text line or file block)
    std::vector<uint8_t> answer;  // the bytes the unit sends back (may be empty: no answer)
};

class Responder {
public:
    using AnswerSink = std::function<void(const Exchange&)>;
    virtual ~Responder() = default;
    // Bytes from the console, in any chunking. Every complete request yields one call of the sink (an
    // exchange with an empty answer when the unit stays silent). Unsolicited texts (progress of a firmware
    // update) come through the sink with an empty request.
    virtual void feed(const uint8_t* data, size_t n) = 0;
    // Simulated time passes: meters move, an update makes progress.
    virtual void advance(int ms) = 0;
    void setAnswerSink(AnswerSink s) { sink_ = std::move(s); }

protected:
    void emit(const Exchange& e)
    {
        if (sink_)
            sink_(e);
    }

private:
    AnswerSink sink_;
};

} // namespace sim
