#pragma once

#include <string>

#include "core/AppContext.h"
#include "platform/Paths.h"
#include "platform/SqliteStore.h"
#include "platform/XdgAutostart.h"

namespace nimbrel {

// The ports a shell shows the program through; it keeps them alive longer
// than the ProgramContext it hands them to.
struct ShellPorts {
    Ui& UserInterface;
    Clock& WallClock;
    MainView& View;
    SystemState& System;
};

// The settings store and the process-wide state of one running Nimbrel,
// wired alike for the tray program, nimbrel-cli and the settings harness.
// Qt-free, so the quick commands of nimbrel-cli can use it.
class ProgramContext {
  public:
    // programFile: the tray executable the start-up entry runs.
    ProgramContext(const AppPaths& paths, ShellPorts shell, std::string programFile);
    ProgramContext(const ProgramContext&) = delete;
    ProgramContext& operator=(const ProgramContext&) = delete;

    AppContext& Context() { return m_ctx; }
    SqliteStore& SettingsStore() { return m_store; }
    const AppPaths& Paths() const { return m_paths; }

  private:
    AppPaths m_paths;
    SqliteStore m_store;
    XdgAutostart m_autostart;
    AppContext m_ctx;
};

} // namespace nimbrel
