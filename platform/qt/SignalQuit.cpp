#include "platform/qt/SignalQuit.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace nimbrel {

namespace {

// Written by the handler, read by the event loop; the handler may only
// make async-signal-safe calls.
int g_pipe[2] = {-1, -1};

extern "C" void WriteSignalByte(int signalNumber) {
    const int saved = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

SignalQuit::SignalQuit() {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_pipeError = errno;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    m_notifier->setEnabled(false);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { OnSignal(); });
    struct sigaction action {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &m_oldTerm);
    sigaction(SIGINT, &action, &m_oldInt);
}

SignalQuit::~SignalQuit() {
    if (g_pipe[0] < 0)
        return;
    sigaction(SIGTERM, &m_oldTerm, nullptr);
    sigaction(SIGINT, &m_oldInt, nullptr);
    m_notifier.reset();
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void SignalQuit::Listen(std::function<void()> quit) {
    m_quit = std::move(quit);
    if (m_notifier)
        m_notifier->setEnabled(true);
}

void SignalQuit::OnSignal() {
    char bytes[16];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    m_quit();
}

} // namespace nimbrel
