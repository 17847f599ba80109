#include "ui_test_env.h"

#include "app/console.h"

namespace cvm::test {

bool UiFixture::tickUntil(ui::MainWindow& w, const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        w.tickOnce();
        if (done())
            return true;
        // The interval the polling state wants, cut into slices so that events keep flowing.
        int wait = std::min(w.console().timerInterval(), 100);
        QElapsedTimer slice;
        slice.start();
        while (slice.elapsed() < wait) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
    return done();
}

} // namespace cvm::test
