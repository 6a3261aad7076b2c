#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "app/MainViewRelay.h"
#include "app/MainWindow.h"
#include "core/AppContext.h"
#include "platform/Paths.h"
#include "platform/SqliteStore.h"
#include "platform/XdgAutostart.h"

namespace nimbrel {

class ApplicationEvents;
class SplashScreen;

// The "/minimized" switch, in any letter case; "--minimized" as Linux
// programs spell it counts as well.
bool HasMinimizedSwitch(const QStringList& arguments);

using MainWindowPartsFactory = std::function<MainWindowParts(AppContext&)>;

// One running tray application: the store, the context and the windows.
// The Ui, Clock and SystemState ports come from outside, so a test answers
// the boxes and decides which mail clients run.
class DesktopApp {
  public:
    DesktopApp(const AppPaths& paths, Ui& ui, Clock& clock, SystemState& system);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Start-up after the single-instance guard, in order: settings, hint
    // pause, the splash for at least a second unless StartMin, the main
    // window and its creation, then the window shown unless it starts in the
    // tray. The caller runs the event loop.
    void Start(bool minimizedSwitch, const MainWindowPartsFactory& makeParts = DefaultMainWindowParts);

    AppContext& Context() { return m_ctx; }
    // Null before Start.
    MainWindow* Window() const { return m_mainWindow.get(); }
    // Another start asked for the running program.
    void BringForward();
    // The desktop session ends: the main window may now close.
    void EndSession();

  private:
    void CloseSplash();

    AppPaths m_paths;
    SqliteStore m_store;
    XdgAutostart m_autostart;
    MainViewRelay m_relay;
    AppContext m_ctx;
    std::unique_ptr<SplashScreen> m_splash;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<ApplicationEvents> m_events;
};

} // namespace nimbrel
