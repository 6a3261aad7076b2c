#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// The names a process goes by: its kernel name (cut to 15 characters) and
// its executable's file name, empty where we may not read it.
struct ProcessNames {
    std::string Kernel;
    std::string Executable;
};

// What the mail-client set-ups read of the machine beyond the user's files:
// the programs that run and the programs installed. Handed in, so what
// happens to run or be installed where the tests run never changes a result.
class SystemState {
  public:
    virtual ~SystemState() = default;

    // A live process of the current user runs one of `names`, by its kernel
    // name or its executable's file name.
    virtual bool UserProcessRunning(const std::vector<std::string>& names) const = 0;
    // The names of process `pid`; nothing when no such process runs.
    virtual std::optional<ProcessNames> NamesOfProcess(int pid) const = 0;
    // An executable of this name is in a folder of PATH.
    virtual bool ProgramOnPath(std::string_view program) const = 0;
    // A Flatpak application of this id is installed, for the user or the system.
    virtual bool FlatpakInstalled(std::string_view appId) const = 0;
    // A Snap of this name is installed.
    virtual bool SnapInstalled(std::string_view name) const = 0;
};

} // namespace nimbrel
