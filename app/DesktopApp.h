#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "app/MainViewRelay.h"
#include "app/MainWindow.h"
#include "core/AppContext.h"
#include "platform/Paths.h"
#include "runtime/ProgramContext.h"
#include "runtime/ProgramServices.h"

namespace nimbrel {

class ApplicationEvents;
class SplashScreen;

// The "/minimized" switch, in any letter case; "--minimized" as Linux
// programs spell it counts as well.
bool HasMinimizedSwitch(const QStringList& arguments);

// What the tray program runs on: the services' parts and the window's.
struct DesktopParts {
    ServiceParts Services;
    MainWindowParts Window;
};

// The adapters a running program uses: Qt network, Qt timers, the updater
// opening pages in the browser, X11 windows, the real signature generator.
DesktopParts DefaultDesktopParts(AppContext& ctx);

using DesktopPartsFactory = std::function<DesktopParts(AppContext&)>;

// One running tray application: the program's context and services, and
// the windows.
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
    void Start(bool minimizedSwitch, const DesktopPartsFactory& makeParts = DefaultDesktopParts);

    AppContext& Context() { return m_program.Context(); }
    // Null before Start.
    MainWindow* Window() const { return m_mainWindow.get(); }
    // Another start asked for the running program; token: its activation
    // token, empty when it had none.
    void BringForward(const QString& token = {});
    // The desktop session ends: the main window may now close.
    void EndSession();

  private:
    void CloseSplash();

    MainViewRelay m_relay;
    ProgramContext m_program;
    AppContext& m_ctx;
    // Made by Start once the settings are loaded; outlives the main window.
    std::unique_ptr<ProgramServices> m_services;
    std::unique_ptr<SplashScreen> m_splash;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<ApplicationEvents> m_events;
};

} // namespace nimbrel
