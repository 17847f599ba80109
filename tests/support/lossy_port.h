#pragma once
// A port between the console and the in-process simulated system that loses what a test asks it to.

#include "link/serial_port.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace cvm::test {

// Passes everything through, except that the answer to the next request with a chosen command code is
// lost on its way back (and, when asked, the request on its way out), or, while the cable is cut, every
// request and answer.
class LossyPort final : public SerialPort {
public:
    explicit LossyPort(SerialPort& inner) : inner_(inner)
    {
        inner_.setDataReceivedHandler([this] {
            if (swallowing_.load()) {
                uint8_t buf[256];
                size_t got = 0;
                while (inner_.read(buf, sizeof buf, got).ok() && got > 0) {
                }
                return;
            }
            std::lock_guard g(m_);
            if (handler_)
                handler_();
        });
    }
    ~LossyPort() override { inner_.setDataReceivedHandler({}); }

    void setCut(bool cut)
    {
        cut_.store(cut);
        swallowing_.store(cut);
    }
    void loseNextAnswerTo(uint8_t code, bool requestToo)
    {
        code_ = code;
        requestToo_ = requestToo;
    }
    // Command codes of the frames written, in order.
    std::vector<uint8_t> codes() const
    {
        std::lock_guard g(m_);
        return codes_;
    }
    void clearCodes()
    {
        std::lock_guard g(m_);
        codes_.clear();
    }

    PortResult open(const QString& name) override { return inner_.open(name); }
    void close() override { inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    QString name() const override { return inner_.name(); }
    PortResult write(const uint8_t* data, size_t n) override
    {
        const bool frame = n >= 2 && data[0] == n - 3;
        if (cut_.load())
            return PortResult{};
        swallowing_.store(false);
        if (frame) {
            std::lock_guard g(m_);
            codes_.push_back(data[1]);
        }
        if (frame && code_ != 0 && data[1] == code_) {
            code_ = 0;
            swallowing_.store(true);
            if (requestToo_)
                return PortResult{};
        }
        return inner_.write(data, n);
    }
    PortResult discardInput() override { return inner_.discardInput(); }
    PortResult discardOutput() override { return inner_.discardOutput(); }
    PortResult bytesToRead(size_t& n) override
    {
        if (swallowing_.load()) {
            n = 0;
            return PortResult{};
        }
        return inner_.bytesToRead(n);
    }
    PortResult read(uint8_t* buf, size_t max, size_t& got) override
    {
        if (swallowing_.load()) {
            got = 0;
            return PortResult{};
        }
        return inner_.read(buf, max, got);
    }
    bool waitForData(int ms, Clock& clock) override { return !swallowing_.load() && inner_.waitForData(ms, clock); }
    void setDataReceivedHandler(DataReceivedHandler h) override
    {
        std::lock_guard g(m_);
        handler_ = std::move(h);
    }

private:
    SerialPort& inner_;
    mutable std::mutex m_;
    DataReceivedHandler handler_;
    std::vector<uint8_t> codes_;
    std::atomic<bool> swallowing_{false};
    std::atomic<bool> cut_{false};
    uint8_t code_ = 0;
    bool requestToo_ = false;
};

} // namespace cvm::test
