#include "app/ClipboardWriter.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "app/WindowActivation.h"
#include "platform/wayland/WaylandSession.h"

namespace nimbrel {

namespace {

// How long the focus window waits for the focus, and how long a compositor
// is given to refuse the selection (mutter and KWin cancel it at once).
constexpr int kFocusWaitMs = 2000;
constexpr int kRefusalWaitMs = 300;

// Runs the event loop until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(20);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        loop.exec();
    }
    return true;
}

bool ToolkitOnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// A window of the program that the compositor gives the keyboard focus
// while the text is put on the clipboard.
std::unique_ptr<QWidget> FocusWindow() {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Dialog);
    window->setObjectName(QStringLiteral("ClipboardFocusWindow"));
    window->setWindowTitle(QStringLiteral("Nimbrel"));
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLabel(QStringLiteral("Copying the signature to the clipboard ..."), window.get()));
    return window;
}

} // namespace

ClipboardWriter::ClipboardWriter(QObject* parent) : QObject(parent) {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    m_session = WaylandSession::Connect();
    if (!m_session || !m_session->OffersDataControl()) {
        m_session.reset();
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_session->Fd(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { OnSessionReadable(); });
}

ClipboardWriter::~ClipboardWriter() = default;

void ClipboardWriter::OnSessionReadable() {
    if (m_session->Dispatch())
        return;
    // The compositor went away; the toolkit's clipboard is left.
    std::fprintf(stderr, "nimbrel: the Wayland connection for the clipboard broke\n");
    m_notifier.reset();
    m_session.reset();
}

bool ClipboardWriter::PutText(const QString& text) {
    if (m_session)
        return m_session->SetClipboardText(text.toStdString());
    return PutThroughToolkit(text);
}

bool ClipboardWriter::PutThroughToolkit(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    std::unique_ptr<QWidget> focus;
    if (ToolkitOnWayland() && !QGuiApplication::focusWindow()) {
        focus = FocusWindow();
        WindowActivation::Instance().Activate(*focus);
        if (!WaitUntil([&focus] { return focus->isActiveWindow(); }, kFocusWaitMs))
            return false;
    }
    clipboard->setText(text);
    if (ToolkitOnWayland()) {
        // A compositor that refuses cancels the selection: it is no longer ours.
        WaitUntil([] { return false; }, kRefusalWaitMs);
    }
    // On a display shared with other programs the clipboard is ours only
    // while we own it; a platform of the program alone has no owner.
    const bool shared = ToolkitOnWayland() || QGuiApplication::platformName() == QLatin1String("xcb");
    return (!shared || clipboard->ownsClipboard()) && clipboard->text() == text;
}

} // namespace nimbrel
