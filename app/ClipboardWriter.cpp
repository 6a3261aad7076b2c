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
#include <cstdio>
#include <functional>

#include "app/WindowActivation.h"
#include "platform/wayland/WaylandSession.h"

namespace nimbrel {

namespace {

// How long the focus window waits for the focus, and how long the
// compositor is given to announce the new selection.
constexpr int kFocusWaitMs = 2000;
constexpr int kAnnouncementWaitMs = 1000;
constexpr int kSettleMs = 100;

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
    layout->setSizeConstraint(QLayout::SetFixedSize);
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
    if (!ToolkitOnWayland()) {
        // On X11 the toolkit asks the server at once who owns the selection;
        // a platform of the program alone has no owner to ask.
        const bool shared = QGuiApplication::platformName() == QLatin1String("xcb");
        return (!shared || clipboard->ownsClipboard()) && clipboard->text() == text;
    }
    // A compositor that takes the selection announces it to the client with
    // the focus, this one; one that refuses cancels it or says nothing.
    int announced = 0;
    const QMetaObject::Connection counting =
        connect(clipboard, &QClipboard::dataChanged, this, [&announced] { ++announced; });
    if (WaitUntil([&announced] { return announced > 0; }, kAnnouncementWaitMs)) {
        // KWin has been seen to cancel a few milliseconds after taking it.
        WaitUntil([] { return false; }, kSettleMs);
    }
    disconnect(counting);
    return announced > 0 && clipboard->ownsClipboard() && clipboard->text() == text;
}

} // namespace nimbrel
