#pragma once
// Runs one of the simulator's servers (PtyServer, TcpServer) for any responder on a thread of its own and
// collects its status lines ("device NAME", "ready", "cable pulled", ...).

#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cvm::test {

template <class Server, class Options> class ServerRun {
public:
    template <class Responder> ServerRun(Responder& r, Options o) : server(r, std::move(o))
    {
        server.setEventSink([this](const QString& line) {
            std::lock_guard<std::mutex> lock(mutex);
            events.append(line);
            cv.notify_all();
        });
    }
    ~ServerRun() { stop(); }
    ServerRun(const ServerRun&) = delete;
    ServerRun& operator=(const ServerRun&) = delete;

    bool start(QString* error)
    {
        if (!server.open(error))
            return false;
        thread = std::thread([this] { rc = server.serve(&serveError); });
        return true;
    }
    void stop()
    {
        if (thread.joinable()) {
            server.requestStop();
            thread.join();
        }
    }
    // Waits (generously) until `line` has been announced `count` times.
    bool waitEvent(const QString& line, int count = 1)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return events.count(line) >= count; });
    }
    QStringList eventsSoFar()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }

    Server server;
    std::thread thread;
    int rc = -1;
    QString serveError;
    std::mutex mutex;
    std::condition_variable cv;
    QStringList events;
};

} // namespace cvm::test
