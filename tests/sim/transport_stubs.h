#pragma once
// Small stand-ins for the transport tests: a responder that acknowledges frames and a device end that
// records what the unit sent.

#include "link/device_end.h"
#include "sim/responder.h"
#include "support/server_run.h"

#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace simtest {

using Bytes = std::vector<uint8_t>;

// Binary frames (first byte below '0') are DBC + 3 bytes; command 0x07 gets a data answer 01 87 42 CA,
// everything else the acknowledgement 00 80 80. A text line (ending in CR) gets "ok\r\n".
class StubResponder : public sim::Responder {
public:
    void feed(const uint8_t* data, size_t n) override
    {
        for (size_t i = 0; i < n; ++i) {
            buf_.push_back(data[i]);
            if (buf_[0] >= 0x30) {
                if (buf_.back() == 13)
                    finish(Bytes{'o', 'k', 13, 10});
            } else if (buf_.size() == size_t(buf_[0]) + 3) {
                finish(buf_[1] == 0x07 ? Bytes{0x01, 0x87, 0x42, 0xCA} : Bytes{0x00, 0x80, 0x80});
            }
        }
    }
    void advance(int ms) override
    {
        advanced += ms;
        if (progressAfterMs > 0 && advanced >= progressAfterMs && !progressSent) {
            progressSent = true;
            emit(sim::Exchange{{}, Bytes{'5', '0', '%', 13, 10}});
        }
    }

    std::atomic<long long> advanced{0};
    std::atomic<int> requests{0};
    int progressAfterMs = 0; // > 0: one unsolicited text once that much time has passed
    bool progressSent = false;

private:
    void finish(Bytes answer)
    {
        ++requests;
        emit(sim::Exchange{buf_, std::move(answer)});
        buf_.clear();
    }
    Bytes buf_;
};

class StubDeviceEnd : public cvm::DeviceEnd {
public:
    void send(const uint8_t* data, size_t n) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.insert(received_.end(), data, data + n);
        }
        cv_.notify_all();
    }
    void setReceiver(Receiver r) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        receiver_ = std::move(r);
    }
    bool consoleOpen() const override { return true; }

    // What the console writes; handed to the receiver on this (the "console's") thread.
    void consoleWrite(const Bytes& bytes)
    {
        Receiver r;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            r = receiver_;
        }
        if (r)
            r(bytes.data(), bytes.size());
    }
    bool hasReceiver()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return bool(receiver_);
    }
    // Waits (generously bounded) until at least n bytes have come from the unit.
    Bytes waitFor(size_t n, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return received_.size() >= n; });
        return received_;
    }
    Bytes received()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    Receiver receiver()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return receiver_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    Receiver receiver_;
    Bytes received_;
};

// The servers run on a thread of their own (tests/support).
using cvm::test::ServerRun;

} // namespace simtest
