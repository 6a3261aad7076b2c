#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>

class QWidget;
class QWindow;

namespace nimbrel {

// An activation token is plain visible ASCII; anything else that arrives
// (from another process or the tray host) is no token.
bool IsActivationToken(const QString& token);

// The token this start was given by whoever launched it: XDG_ACTIVATION_TOKEN
// on Wayland, DESKTOP_STARTUP_ID on X11; empty without one. Read before the
// toolkit starts, which takes the variables for itself.
QString ActivationTokenOfThisStart();
// With the toolkit on Wayland, a token the compositor issues to this process
// now; empty elsewhere or when it issues none.
QString ActivationTokenFromCompositor();

// Bringing a window to the front. A Wayland compositor raises and focuses a
// window only with a token from the client the user acted with (the tray
// host, a launcher, the second start); the token handed over last is kept
// here a short while and spent on the window the action shows: the one
// asked for, or else the next one that appears.
class WindowActivation final : public QObject {
    Q_OBJECT
  public:
    static WindowActivation& Instance();

    // A token handed over for the next window to come forward.
    void Offer(const QString& token);
    // Shows, restores and brings the window forward with the token offered
    // last; a window not yet on screen is activated once it is.
    void Activate(QWidget& window);
    // Whether the platform raises windows only with a token (Wayland).
    static bool NeedsToken();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    WindowActivation();
    QString TakeToken();
    void RequestActivate(QWindow& window);

    QString m_token;
    std::chrono::steady_clock::time_point m_offeredAt;
    QPointer<QWindow> m_awaited;
};

} // namespace nimbrel
