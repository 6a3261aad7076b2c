#include "app/WindowActivation.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>

#include "platform/X11Activation.h"
#include "platform/X11Connection.h"
#include "platform/wayland/WaylandSession.h"

namespace nimbrel {

namespace {

constexpr qsizetype kMaxTokenLength = 512;
// A user who opened the tray menu may take a while to pick an item.
constexpr std::chrono::seconds kTokenLifetime{30};

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

bool IsActivationToken(const QString& token) {
    if (token.isEmpty() || token.size() > kMaxTokenLength)
        return false;
    return std::all_of(token.begin(), token.end(),
                       [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

QString ActivationTokenOfThisStart() {
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QString token = qEnvironmentVariable(variable);
        if (IsActivationToken(token))
            return token;
    }
    return {};
}

// A token of the compositor's is of use only where the toolkit itself
// speaks Wayland; through XWayland the window manager wants X11 times.
QString ActivationTokenFromCompositor() {
    if (!OnWayland())
        return {};
    const std::unique_ptr<WaylandSession> session = WaylandSession::Connect();
    if (!session)
        return {};
    const QString token = QString::fromStdString(session->RequestActivationToken("nimbrel"));
    return IsActivationToken(token) ? token : QString();
}

WindowActivation& WindowActivation::Instance() {
    static WindowActivation instance;
    return instance;
}

WindowActivation::WindowActivation() = default;

bool WindowActivation::NeedsToken() {
    return OnWayland();
}

void WindowActivation::Offer(const QString& token) {
    if (!IsActivationToken(token))
        return;
    m_token = token;
    m_offeredAt = std::chrono::steady_clock::now();
    // The window the token is for may be one that is about to open.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

QString WindowActivation::TakeToken() {
    qApp->removeEventFilter(this);
    QString token;
    if (std::chrono::steady_clock::now() - m_offeredAt <= kTokenLifetime)
        token = m_token;
    m_token.clear();
    return token;
}

void WindowActivation::Activate(QWidget& widget) {
    if (widget.isMinimized())
        widget.setWindowState(widget.windowState() & ~Qt::WindowMinimized);
    widget.show();
    widget.raise();
    QWindow* window = widget.windowHandle();
    if (!window)
        return;
    if (window->isExposed()) {
        RequestActivate(*window);
        return;
    }
    // Compositors ignore a request for a surface they do not show yet.
    m_awaited = window;
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

void WindowActivation::RequestActivate(QWindow& window) {
    QString token = TakeToken();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !token.isEmpty()) {
        // A startup id: the window manager weighs the launch's time.
        const QByteArray id = token.toLatin1();
        if (ActivateX11WindowForStartup(
                DisplayFromEnvironment(), static_cast<std::uint32_t>(window.winId()),
                std::string_view(id.constData(), static_cast<std::size_t>(id.size()))))
            return;
    }
    if (OnWayland()) {
        // A host that hands over no token (waybar, for one) leaves the
        // decision to the compositor: it is asked for a token of its own.
        if (token.isEmpty())
            token = ActivationTokenFromCompositor();
        // The toolkit's Wayland plugin spends this variable on the next request.
        if (!token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toLatin1());
    }
    window.requestActivate();
}

// The first exposure of the awaited window, or of any window while a token
// waits: the window is drawn once the toolkit has handled the event, and the
// request comes after that, when the compositor shows it.
bool WindowActivation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Expose)
        return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !window->isExposed() || (m_awaited && window != m_awaited) ||
        window->type() == Qt::Popup || window->type() == Qt::ToolTip || window->type() == Qt::SplashScreen)
        return false;
    if (!m_awaited && m_token.isEmpty())
        return false;
    m_awaited.clear();
    qApp->removeEventFilter(this);
    QPointer<QWindow> target = window;
    QTimer::singleShot(0, this, [this, target] {
        if (target && target->isExposed())
            RequestActivate(*target);
    });
    return false;
}

} // namespace nimbrel
