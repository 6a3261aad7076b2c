#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Data.h"
#include "core/MainView.h"
#include "core/StartupEntry.h"
#include "core/Store.h"
#include "core/SystemState.h"
#include "core/Ui.h"

namespace nimbrel {

// The platform services the core talks to. Non-owning: whoever builds the
// context (the tray application, nimbrel-cli, a test) owns the adapters.
struct Ports {
    Store& SettingsStore;
    Clock& WallClock;
    Ui& UserInterface;
    StartupEntry& Autostart;
    MainView& View;
    SystemState& System; // processes and installed programs, for the mail-client set-ups
};

// Process-wide state of one running Nimbrel.
struct AppContext {
    explicit AppContext(Ports p) : Platform(p) {}

    Ports Platform;
    std::string AppDir;      // program folder, ends with '/'
    std::string TempFolder;  // private cache folder, no trailing '/'
    std::string ProgramFile; // the tray executable the start-up entry runs
    // Run by the generator once it has written the default signatures, for
    // copies of them kept elsewhere; answers the problems to report with its
    // own. The tray and nimbrel-cli refresh the copies that sandboxed mail
    // clients read; empty, the generator keeps no copies.
    std::function<std::vector<std::string>(const Options&)> RefreshSignatureCopies;

    Options AppSettings;
    bool FirstRun = false;
    ServiceSettings Service;
    WeatherReport Report;
    RequestFlags Requests;
};

} // namespace nimbrel
