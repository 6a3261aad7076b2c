/*
 * Turns changes of the X11 tray into the signals appeared and vanished. The constructor opens the
 * watch and ties its descriptor to a socket notifier, whose wakes go to OnActivity to read what
 * changed. An appearance passes through Announce first; a disappearance is signalled at once.
 */
#include "app/TrayWatcher.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>

#include "platform/X11TrayWatch.h"

namespace nimbrel {

TrayWatcher::TrayWatcher(QObject* parent) : QObject(parent) {
    // On other platforms m_watch stays null and Watching() answers false.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_watch = std::make_unique<X11TrayWatch>();
    if (!m_watch->Connected()) {
        m_watch.reset();
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_watch->FileDescriptor(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { OnActivity(); });
    // A tray that came up between the caller's look and this watch started
    // sent its announcement before anyone listened.
    if (m_watch->TrayPresent())
        QTimer::singleShot(0, this, [this] { Announce(); });
}

TrayWatcher::~TrayWatcher() = default;

bool TrayWatcher::Watching() const {
    return m_watch != nullptr;
}

void TrayWatcher::OnActivity() {
    if (!m_watch)
        return;
    switch (m_watch->ReadChanges()) {
    case X11TrayWatch::Change::Appeared:
        Announce();
        break;
    case X11TrayWatch::Change::Vanished:
        emit vanished();
        break;
    case X11TrayWatch::Change::None:
        break;
    }
}

// Qt has to see the tray as well before appeared() is sent. The constructor queues its call, so
// the caller can connect first.
void TrayWatcher::Announce() {
    if (m_watch && QSystemTrayIcon::isSystemTrayAvailable())
        emit appeared();
}

} // namespace nimbrel
