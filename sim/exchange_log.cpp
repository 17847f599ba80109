/*
 * Writes each exchange with the simulator as one line of JSON to a file. open() fixes the zero
 * point of the times, write() turns an exchange into text with formatLine() and appends it, and
 * close() or the destructor ends the file. One mutex guards the file and the start time, so these
 * calls may come from different threads. Without an open file, write() does nothing.
 */
#include "sim/exchange_log.h"

#include "sim/fault_injector.h"

#include <QFile>
#include <cerrno>
#include <cstring>

namespace sim {

namespace {

std::string hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 0x0F]);
    }
    return s;
}

} // namespace

ExchangeLog::~ExchangeLog()
{
    close();
}

bool ExchangeLog::open(const QString& path, TimePoint start, QString* error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Opening again closes the earlier file first; if the new one then fails, the log stays
    // closed.
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    const QByteArray name = QFile::encodeName(path);
    // Mode "w" empties an existing file.
    file_ = std::fopen(name.constData(), "w");
    if (!file_) {
        if (error)
            *error = QStringLiteral("cannot write the exchange log %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    start_ = start;
    return true;
}

bool ExchangeLog::isOpen() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return file_ != nullptr;
}

void ExchangeLog::close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

std::string ExchangeLog::formatLine(double tMs, const Exchange& e, const std::vector<uint8_t>& sent, uint8_t faults)
{
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", tMs);
    std::string line = "{\"t_ms\":";
    line += t;
    line += ",\"request\":\"" + hex(e.request) + "\",\"answer\":\"" + hex(sent) + "\",\"faults\":[";
    bool first = true;
    // The names follow this fixed order, whatever order the faults arose in.
    for (FaultKind k : {FaultDrop, FaultEcho, FaultBadSum, FaultGarbage}) {
        if (!(faults & k))
            continue;
        if (!first)
            line += ',';
        line += '"';
        line += FaultInjector::name(k);
        line += '"';
        first = false;
    }
    line += ']';
    // "answer" is what was really sent; the answer before the faults is added only if there were
    // any.
    if (faults != FaultNone)
        line += ",\"unfaulted\":\"" + hex(e.answer) + '"';
    line += '}';
    return line;
}

void ExchangeLog::write(TimePoint at, const Exchange& e, const std::vector<uint8_t>& sent, uint8_t faults)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_)
        return;
    // Milliseconds since open(), negative if the exchange lies before the start.
    const double tMs = std::chrono::duration<double, std::milli>(at - start_).count();
    const std::string line = formatLine(tMs, e, sent, faults) + '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
    // A reader (a test, a benchmark) follows the file while the simulator runs.
    std::fflush(file_);
}

} // namespace sim
