#pragma once

#include <QWidget>

class QLabel;

namespace nimbrel {

// The splash window: borderless, always on top, centred, 380 x 112, the
// splash picture with the product title. While it exists the application
// shows the busy pointer. It reports the first time it stops being the
// active window (the deactivated signal); its owner then lets it go.
class SplashScreen final : public QWidget {
    Q_OBJECT
  public:
    explicit SplashScreen(QWidget* parent = nullptr);
    ~SplashScreen() override;
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    void SetTitle(const QString& title);
    QString Title() const;
    // Shows the window and paints it at once, before the event loop runs.
    void ShowNow();

  signals:
    void deactivated();

  protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void RestorePointer();

    bool m_busyPointer = false;
    QLabel* m_progLabel = nullptr;
    bool m_wasActive = false;
};

} // namespace nimbrel
