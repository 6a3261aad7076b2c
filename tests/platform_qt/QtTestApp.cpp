/*
 * Gives tests a Qt application object and ways to run its event loop, so that timers and other
 * queued events are delivered while a test waits.
 */
#include "tests/platform_qt/QtTestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace nimbrel::test {

void EnsureQtApp() {
    // QCoreApplication keeps references to these, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "nimbrel-tests";
    static char* argv[] = {name, nullptr};
    static const std::unique_ptr<QCoreApplication> app = [] {
        return QCoreApplication::instance() ? nullptr : std::make_unique<QCoreApplication>(argc, argv);
    }();
}

namespace {

// Lets the event loop run for a short slice, sleeping while nothing happens.
void RunSlice(std::chrono::milliseconds slice) {
    QEventLoop loop;
    QTimer::singleShot(slice, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero timeout.
    while (!condition()) {
        if (clock.elapsed() >= timeout.count())
            return false;
        RunSlice(std::chrono::milliseconds(10));
    }
    return true;
}

void RunEventsFor(std::chrono::milliseconds duration) {
    RunSlice(duration);
}

} // namespace nimbrel::test
