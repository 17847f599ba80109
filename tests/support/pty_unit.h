#pragma once
// A unit played by the test on the master side of a pseudo-terminal: the console's port opens
// slavePath() and every request it writes is answered by the test's function. For tests of the port and
// the engine below the simulator.

#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cvm::test {

// The unit: reads requests from the master side and answers them with `answer` (empty: no answer).
// Binary frames are complete by their byte count, text lines by their CR.
class PtyUnit {
public:
    using Bytes = std::vector<uint8_t>;
    using Answer = std::function<std::vector<Bytes>(const Bytes& request)>;

    PtyUnit()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            slavePath_ = QString::fromLocal8Bit(::ptsname(master_));
    }
    ~PtyUnit()
    {
        stop();
        closeMaster();
    }

    QString slavePath() const { return slavePath_; }
    void start(Answer a)
    {
        answer_ = std::move(a);
        thread_ = std::thread([this] { run(); });
    }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    void closeMaster()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }
    int requests() const { return requests_.load(); }
    // The pause after each piece of an answer (default 3 ms).
    void setGap(std::function<std::chrono::microseconds()> g) { gap_ = std::move(g); }

private:
    void run()
    {
        Bytes in;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            uint8_t buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                continue;
            in.insert(in.end(), buf, buf + n);
            for (;;) {
                size_t len = 0;
                if (!in.empty() && in[0] <= 47 && in[0] != 13) {
                    if (in.size() >= size_t(in[0]) + 3)
                        len = size_t(in[0]) + 3;
                } else {
                    auto cr = std::find(in.begin(), in.end(), uint8_t(13));
                    if (cr != in.end())
                        len = size_t(cr - in.begin()) + 1;
                }
                if (len == 0)
                    break;
                const Bytes req(in.begin(), in.begin() + len);
                in.erase(in.begin(), in.begin() + len);
                ++requests_;
                for (const Bytes& piece : answer_(req)) {
                    [[maybe_unused]] ssize_t w = ::write(master_, piece.data(), piece.size());
                    std::this_thread::sleep_for(gap_ ? gap_()
                                                     : std::chrono::microseconds(3000)); // the pieces arrive apart
                }
            }
        }
    }

    int master_ = -1;
    QString slavePath_;
    Answer answer_;
    std::function<std::chrono::microseconds()> gap_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

} // namespace cvm::test
