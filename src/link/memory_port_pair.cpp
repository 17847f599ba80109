/*
 * Joins two port ends in memory. A console write runs the device's receiver on the writing thread
 * before it returns, while device bytes go through deliver() into the BufferedPort input. The
 * device end holds no data itself; it forwards to the console end, which also stores the receiver.
 */
#include "link/memory_port_pair.h"

#include "link/buffered_port.h"

#include <mutex>

namespace cvm {

class MemoryPortPair::ConsoleSide final : public BufferedPort {
public:
    // Must happen here, while the members and overrides the port thread might use still exist.
    ~ConsoleSide() override { stopPortThread(); }

    PortResult write(const uint8_t* data, size_t n) override
    {
        if (data == nullptr && n > 0)
            return PortResult::failure(PortError::NullArgument, portErrorText(PortError::NullArgument));
        {
            std::lock_guard lk(m_);
            if (!open_)
                return PortResult::failure(PortError::InvalidOperation, portErrorText(PortError::InvalidOperation));
        }
        if (n == 0)
            return PortResult::success();
        // One writer at a time, so the device sees the writes in order; the receiver is copied out so
        // that setReceiver never waits for a running call.
        std::lock_guard order(writeOrder_);
        DeviceEnd::Receiver r;
        {
            std::lock_guard lk(receiverMutex_);
            r = receiver_;
        }
        // Runs with writeOrder_ held, so a receiver that writes to the console side from this same
        // thread would deadlock. Without a receiver the bytes are dropped and the write still
        // succeeds.
        if (r)
            r(data, n);
        return PortResult::success();
    }

    // A write already under way may still be running the old receiver after this returns.
    void setReceiver(DeviceEnd::Receiver r)
    {
        std::lock_guard lk(receiverMutex_);
        receiver_ = std::move(r);
    }

    void deliver(const uint8_t* data, size_t n) { arrive(data, n); }

private:
    std::mutex writeOrder_;
    std::mutex receiverMutex_;
    DeviceEnd::Receiver receiver_;
};

class MemoryPortPair::DeviceSide final : public DeviceEnd {
public:
    explicit DeviceSide(ConsoleSide& console) : console_(console) {}
    void send(const uint8_t* data, size_t n) override { console_.deliver(data, n); }
    void setReceiver(Receiver r) override { console_.setReceiver(std::move(r)); }
    bool consoleOpen() const override { return console_.isOpen(); }

private:
    ConsoleSide& console_;
};

// console_ is declared first, so it exists before device_ binds a reference to it and is destroyed
// after it.
MemoryPortPair::MemoryPortPair()
    : console_(std::make_unique<ConsoleSide>()), device_(std::make_unique<DeviceSide>(*console_))
{
}

// Defaulted here because unique_ptr needs the complete nested classes to delete them.
MemoryPortPair::~MemoryPortPair() = default;

SerialPort& MemoryPortPair::consoleSide()
{
    return *console_;
}

DeviceEnd& MemoryPortPair::deviceSide()
{
    return *device_;
}

} // namespace cvm
