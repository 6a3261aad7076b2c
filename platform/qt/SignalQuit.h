#pragma once

#include <QSocketNotifier>
#include <csignal>
#include <functional>
#include <memory>

namespace nimbrel {

// SIGTERM (what the end of a session sends) and SIGINT end the program the
// orderly way: the handler only writes a byte into a pipe, and the event
// loop runs the given quit path when it reads it. Made first thing, so no
// signal finds the default action; signals that come before Listen() (the
// start, with its own short event loops) wait in the pipe. One per process;
// its end gives the signals back the actions they had.
class SignalQuit {
  public:
    SignalQuit();
    ~SignalQuit();
    SignalQuit(const SignalQuit&) = delete;
    SignalQuit& operator=(const SignalQuit&) = delete;

    // The errno of the pipe that could not be made, 0 while the signals are
    // watched.
    int PipeError() const { return m_pipeError; }

    // Called as the main event loop starts: quitting makes sense only there.
    void Listen(std::function<void()> quit);

  private:
    void OnSignal();

    std::function<void()> m_quit;
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_oldTerm {};
    struct sigaction m_oldInt {};
    int m_pipeError = 0;
};

} // namespace nimbrel
