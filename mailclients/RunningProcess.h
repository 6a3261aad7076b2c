#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nimbrel {

// True when a live process of the current user runs one of `names`, by its
// kernel name (/proc/PID/comm, cut to 15 characters) or its executable's
// file name. `procRoot` is /proc; tests pass a folder of their own.
bool UserProcessRunning(const std::vector<std::string>& names,
                        const std::filesystem::path& procRoot = "/proc");

} // namespace nimbrel
