#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/SystemState.h"

namespace nimbrel {

// The names of the process whose folder under the proc file system is
// `processFolder`; nothing when no such process runs.
std::optional<ProcessNames> LiveProcessNames(const std::filesystem::path& processFolder);

// True when a live process of the current user runs one of `names`, by its
// kernel name (comm, cut to 15 characters) or its executable's file name.
// `procRoot` is /proc for LinuxSystemState; tests pass a folder of their own.
bool UserProcessRunning(const std::vector<std::string>& names, const std::filesystem::path& procRoot);

} // namespace nimbrel
