#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace nimbrel {

// SIGTERM (what the end of a session sends) and SIGINT end the program the
// orderly way: the handler only writes a byte into a pipe, and the event
// loop runs the given quit path when it reads it. Made first thing, so no
// signal finds the default action; signals that come before Listen() (the
// start, with its own short event loops) wait in the pipe. One per process.
class SignalQuit final : public QObject {
    Q_OBJECT
  public:
    explicit SignalQuit(QObject* parent = nullptr);
    ~SignalQuit() override;
    SignalQuit(const SignalQuit&) = delete;
    SignalQuit& operator=(const SignalQuit&) = delete;

    // Called as the main event loop starts: quitting makes sense only there.
    void Listen(std::function<void()> quit);

  private:
    void OnSignal();

    std::function<void()> m_quit;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace nimbrel
