#pragma once
// `--log FILE`: one JSON object a line per exchange, for tests and benchmarks:
//   {"t_ms":12.500,"request":"000202","answer":"008081","faults":["badsum"],"unfaulted":"008080"}
// `t_ms` counts from the log's start, the byte strings are lower-case hex, `faults` lists what the line did
// to the answer and `unfaulted` (only when faults changed it) is what the unit itself answered.

#include "sim/responder.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class ExchangeLog {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    ExchangeLog() = default;
    ~ExchangeLog();
    ExchangeLog(const ExchangeLog&) = delete;
    ExchangeLog& operator=(const ExchangeLog&) = delete;

    // Creates (or truncates) the file; times count from `start`.
    bool open(const QString& path, TimePoint start, QString* error);
    bool isOpen() const;
    void close();

    // `sent` is what went onto the line; `faults` the FaultKind bits behind any difference.
    void write(TimePoint at, const Exchange& e, const std::vector<uint8_t>& sent, uint8_t faults);

    // The line as written (without the newline); public so that its layout can be checked on its own.
    static std::string formatLine(double tMs, const Exchange& e, const std::vector<uint8_t>& sent, uint8_t faults);

private:
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    TimePoint start_{};
};

} // namespace sim
