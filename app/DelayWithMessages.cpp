#include "app/DelayWithMessages.h"

#include <QEventLoop>
#include <QTimer>

namespace nimbrel {

void DelayWithMessages(const Clock& clock, std::int32_t milliseconds) {
    if (milliseconds <= 0)
        return;
    const auto wanted = static_cast<std::uint32_t>(milliseconds);
    const auto start = static_cast<std::uint32_t>(clock.TickMs());
    QEventLoop loop;
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (;;) {
        const std::uint32_t elapsed = static_cast<std::uint32_t>(clock.TickMs()) - start;
        if (elapsed >= wanted)
            return;
        // Sleeps in the event loop until the rest of the wait is over or an
        // event comes, whichever is first.
        wake.start(static_cast<int>(wanted - elapsed));
        loop.exec();
    }
}

} // namespace nimbrel
