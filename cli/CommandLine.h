#pragma once

#include <map>
#include <string>

#include "cli/Commands.h"

namespace nimbrel {

using Command = int (*)(const Args&);
using CommandTable = std::map<std::string, Command>;

// The commands that need Qt (the network, the daemon's event loop, dates in
// the tray's formats) live in a helper executable beside nimbrel-cli, so the
// quick commands that mail clients run for every message never load Qt.
inline constexpr const char* kQtHelperName = "nimbrel-cli-qt";

// --help, usage errors and errors of the command, for argv as given to main.
// `elsewhere` handles a command that is not in the table; it answers -1 when
// it does not know the command either.
int RunCommandLine(int argc, char** argv, const CommandTable& table, int (*elsewhere)(char** argv) = nullptr);

} // namespace nimbrel
