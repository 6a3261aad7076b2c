#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace nimbrel {

class X11TrayWatch;

// Tells when a system tray appears after the program started without one,
// as at log-on when the panel comes up after the autostart entry ran. It
// sleeps on the display connection until the tray announces itself.
class TrayWatcher final : public QObject {
    Q_OBJECT
  public:
    explicit TrayWatcher(QObject* parent = nullptr);
    ~TrayWatcher() override;

    // Whether there is a display to watch at all.
    bool Watching() const;

  signals:
    // A tray is there and Qt can show an icon in it. Emitted once.
    void appeared();

  private:
    void OnActivity();
    void Announce();

    std::unique_ptr<X11TrayWatch> m_watch;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace nimbrel
