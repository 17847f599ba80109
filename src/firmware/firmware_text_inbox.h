#pragma once
// Texts the units send during a program update, handed from the port's receive thread to the thread
// that runs the update. The receive side only appends and returns; the update takes everything in the
// order it came. One inbox lives as long as the console, so the receive thread never posts into an
// object that is gone.

#include <QString>
#include <QStringList>
#include <mutex>

namespace cvm {

class FirmwareTextInbox {
public:
    // Port thread.
    void post(const QString& text)
    {
        std::lock_guard g(m_);
        texts_.append(text);
    }
    // Update thread.
    QStringList take()
    {
        std::lock_guard g(m_);
        QStringList out;
        out.swap(texts_);
        return out;
    }
    void clear()
    {
        std::lock_guard g(m_);
        texts_.clear();
    }

private:
    std::mutex m_;
    QStringList texts_;
};

} // namespace cvm
