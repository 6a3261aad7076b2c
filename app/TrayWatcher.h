#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace nimbrel {

class X11TrayWatch;

// Tells when an XEmbed system tray appears after the program started
// without one, as at log-on when the panel comes up after the autostart
// entry ran, and when it goes away with its panel. It sleeps on the display
// connection until the tray announces itself or its window is destroyed.
class TrayWatcher final : public QObject {
    Q_OBJECT
  public:
    explicit TrayWatcher(QObject* parent = nullptr);
    ~TrayWatcher() override;

    // Whether there is a display to watch at all.
    bool Watching() const;

  signals:
    // A tray is there and Qt can show an icon in it.
    void appeared();
    // The tray went away.
    void vanished();

  private:
    void OnActivity();
    void Announce();

    std::unique_ptr<X11TrayWatch> m_watch;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace nimbrel
