#pragma once
// A scripted serial port for unit tests of the engine. Every write that triggers answers with the next
// scripted reply: bytes in one or several pieces (several frames at once, a frame cut in two, nothing at
// all). The first piece arrives with the write; each further piece arrives while the receiver waits for
// more. A write returns only after the data-received handler (on the port's own thread) has dealt with
// the reply, so tests run deterministically with a ManualClock. Failures of writes, buffer discards,
// reads and the open state can be planned, and everything written is recorded.

#include "link/buffered_port.h"

#include <QByteArray>
#include <array>
#include <optional>
#include <vector>

namespace cvm {

using Bytes = std::vector<uint8_t>;

struct ScriptedReply {
    std::vector<Bytes> pieces;
    // Triggered only by a write that ends a text line (CR), so a text sent byte by byte is answered once
    // it is complete.
    bool onLineEnd = false;
    // The pieces after the first are held back until the next write: the receiver stays waiting for
    // them across the end of the transaction (a late answer).
    bool holdRest = false;
    // The port marks a byte of this reply as received with a parity error.
    bool damaged = false;
};

class ScriptedPort final : public BufferedPort {
public:
    // The port starts open under the name "SCRIPTED".
    ScriptedPort();
    ~ScriptedPort() override;

    // --- script
    void add(ScriptedReply r);
    void reply(const Bytes& bytes) { add({{bytes}, false, false}); }
    void replyPieces(std::vector<Bytes> pieces) { add({std::move(pieces), false, false}); }
    void replyText(const QByteArray& text, bool onLineEnd = true);
    void noReply() { add({{}, false, false}); }
    // An answer with a byte the port received with a parity error.
    void replyDamaged(const Bytes& bytes) { add({{bytes}, false, false, true}); }
    // The first piece now, the rest only with the next write.
    void replyHeld(std::vector<Bytes> pieces) { add({std::move(pieces), false, true}); }
    // The next call of `op` fails with `e` (one shot; several calls queue up in order per operation).
    void failNext(PortOp op, PortError e, const QString& text = QString());
    // What isOpen() reports; writes and reads fail while it is false.
    void setOpenState(bool open);
    // Unsolicited bytes from the unit; returns once the handler has dealt with them.
    void inject(const Bytes& bytes);

    // --- record
    std::vector<Bytes> writes() const;
    Bytes written() const;
    int discardCount() const;
    size_t repliesLeft() const;

    PortResult write(const uint8_t* data, size_t n) override;
    uint64_t inputErrors() const override;

protected:
    PortResult injected(PortOp op) override;
    bool onStarved(std::unique_lock<std::mutex>& lock) override;

private:
    void deliverLocked(std::unique_lock<std::mutex>& lock);

    std::deque<ScriptedReply> script_;
    std::deque<Bytes> pending_; // pieces on their way, in order
    std::vector<Bytes> held_;   // pieces kept back until the next write
    bool gateClosed_ = false;   // the receiver is kept waiting for held_
    bool parked_ = false;       // the handler is waiting at the closed gate
    std::array<std::deque<PortResult>, 6> failures_;
    std::vector<Bytes> writes_;
    int discards_ = 0;
    uint64_t inputErrors_ = 0;
};

} // namespace cvm
