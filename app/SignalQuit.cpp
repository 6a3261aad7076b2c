/*
 * Turns SIGTERM and SIGINT into an ordinary call on the event loop, by way of a non-blocking pipe
 * and a socket notifier. The pipe is opened before the handlers go in and closed after they come
 * out, so the handler has a descriptor to write to.
 */
#include "app/SignalQuit.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace nimbrel {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
// Written by the handler, read by the event loop; the handler may only
// make async-signal-safe calls.
int g_pipe[2] = {-1, -1};

extern "C" void WriteSignalByte(int signalNumber) {
    // write() may change errno, and the interrupted code may be just about to read it.
    const int saved = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

SignalQuit::SignalQuit(QObject* parent) : QObject(parent) {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("nimbrel: no pipe for SIGTERM and SIGINT");
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    // Stays off until Listen has stored m_quit: calling an empty std::function throws.
    m_notifier->setEnabled(false);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { OnSignal(); });
    struct sigaction action {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        sigaction(number, &action, nullptr);
}

SignalQuit::~SignalQuit() {
    if (g_pipe[0] < 0)
        return;
    for (const int number : kSignals)
        std::signal(number, SIG_DFL);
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
    // Emptying the pipe keeps the notifier from firing again for old bytes, so signals that piled
    // up cause one quit call.
    char bytes[16];
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    m_quit();
}

} // namespace nimbrel
