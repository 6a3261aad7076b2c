#pragma once

#include <filesystem>

#include "core/SystemState.h"

namespace nimbrel {

// The machine as Linux shows it: processes under /proc, programs on PATH,
// Flatpak applications in the user's and the system's installation, Snaps
// under /snap.
class LinuxSystemState final : public SystemState {
  public:
    bool UserProcessRunning(const std::vector<std::string>& names) const override;
    std::optional<ProcessNames> NamesOfProcess(int pid) const override;
    bool ProgramOnPath(std::string_view program) const override;
    bool FlatpakInstalled(std::string_view appId) const override;
    bool SnapInstalled(std::string_view name) const override;
};

} // namespace nimbrel
