#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel {

// The names a process goes by: its kernel name (/proc/PID/comm, cut to 15
// characters) and its executable's file name, empty where we may not read it.
struct ProcessNames {
    std::string Kernel;
    std::string Executable;
};

// The names of the process whose folder under /proc is `processFolder`;
// nothing when no such process runs.
std::optional<ProcessNames> LiveProcessNames(const std::filesystem::path& processFolder);
std::optional<ProcessNames> LiveProcessNames(int pid);

// True when a live process of the current user runs one of `names`, by its
// kernel name (/proc/PID/comm, cut to 15 characters) or its executable's
// file name. `procRoot` is /proc; tests pass a folder of their own.
bool UserProcessRunning(const std::vector<std::string>& names,
                        const std::filesystem::path& procRoot = "/proc");

} // namespace nimbrel
