#pragma once

#include <memory>

#include "cli/ConsoleUi.h"
#include "cli/ConsoleView.h"
#include "core/AppContext.h"
#include "core/AppFolders.h"
#include "platform/LinuxSystemState.h"
#include "platform/Paths.h"
#include "platform/SqliteStore.h"
#include "platform/XdgAutostart.h"

namespace nimbrel {

// The clock of this executable's commands, chosen by its main before a
// command runs: nimbrel-cli does without Qt, its helper for the other
// commands formats dates as the tray does. Without a choice, the system clock.
using ClockMaker = std::unique_ptr<Clock> (*)();
void ChooseCliClock(ClockMaker makeClock);

// The adapters and process-wide state of one nimbrel-cli run.
class CliApp {
  public:
    explicit CliApp(bool assumeYes = false);

    AppContext& Context() { return m_context; }
    ConsoleUi& UiPort() { return m_ui; }
    Store& StorePort() { return m_store; }
    ConsoleView& View() { return m_view; }

  private:
    AppPaths m_paths;
    SqliteStore m_store;
    std::unique_ptr<Clock> m_clock;
    ConsoleUi m_ui;
    XdgAutostart m_autostart;
    ConsoleView m_view;
    LinuxSystemState m_system;
    AppContext m_context;
};

// What the tray has at start: the settings loaded and the catalogue seeded
// from the templates folder.
AppContext& StartLikeTheTray(CliApp& app);

} // namespace nimbrel
