#pragma once

#include <QObject>
#include <functional>

namespace nimbrel {

// Hints stay this long, in milliseconds.
inline constexpr int kHintPauseMs = 9000;

// Application-wide keys and hints, as an event filter on the application:
// F1 in any window of the program opens the help; a hint, once shown, stays
// kHintPauseMs.
class ApplicationEvents final : public QObject {
    Q_OBJECT
  public:
    explicit ApplicationEvents(std::function<void()> onHelpKey, QObject* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> m_onHelpKey;
};

} // namespace nimbrel
