#pragma once

#include <memory>

#include "cli/ConsoleUi.h"
#include "cli/ConsoleView.h"
#include "core/AppContext.h"
#include "core/AppFolders.h"
#include "platform/LinuxSystemState.h"
#include "runtime/ProgramContext.h"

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

    AppContext& Context() { return m_program.Context(); }
    ConsoleUi& UiPort() { return m_ui; }
    Store& StorePort() { return m_program.SettingsStore(); }
    ConsoleView& View() { return m_view; }

  private:
    std::unique_ptr<Clock> m_clock;
    ConsoleUi m_ui;
    ConsoleView m_view;
    LinuxSystemState m_system;
    ProgramContext m_program;
};

// What the tray has at start: the settings loaded and the catalogue seeded
// from the templates folder.
AppContext& StartLikeTheTray(CliApp& app);

} // namespace nimbrel
