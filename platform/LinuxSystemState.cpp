/*
 * Answers each question from the file system and environment at the time of the call, with no
 * result kept between calls. The two process queries pass /proc to shared helpers. The program,
 * Flatpak and Snap lookups first refuse a name that is not a single path component, then probe for
 * a path, and a failed probe counts as not found.
 */
#include "platform/LinuxSystemState.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>

#include "platform/Paths.h"
#include "platform/RunningProcess.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// A plain name only: "../x" or "a/b" would look outside the folders meant.
bool IsPlainName(std::string_view name) {
    // A leading '/' matters too: path's operator/ would drop the folder before an absolute name.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

bool IsExecutableFile(const fs::path& file) {
    std::error_code ec;
    // Folders usually carry the execute bit as well, so access() alone would accept them.
    return fs::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

} // namespace

bool LinuxSystemState::UserProcessRunning(const std::vector<std::string>& names) const {
    return nimbrel::UserProcessRunning(names, "/proc");
}

std::optional<ProcessNames> LinuxSystemState::NamesOfProcess(int pid) const {
    return LiveProcessNames(fs::path("/proc") / std::to_string(pid));
}

bool LinuxSystemState::ProgramOnPath(std::string_view program) const {
    if (!IsPlainName(program))
        return false;
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    // Empty entries are skipped: "/usr/bin::/bin" searches two folders, not the current one.
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && IsExecutableFile(fs::path(folder) / program))
            return true;
    return false;
}

bool LinuxSystemState::FlatpakInstalled(std::string_view appId) const {
    if (!IsPlainName(appId))
        return false;
    std::error_code ec;
    for (const fs::path& installation : {DataHome() / "flatpak", fs::path("/var/lib/flatpak")})
        if (fs::is_directory(installation / "app" / appId / "current", ec))
            return true;
    return false;
}

bool LinuxSystemState::SnapInstalled(std::string_view name) const {
    std::error_code ec;
    // exists() follows links, so a dangling "current" counts as not installed.
    return IsPlainName(name) && fs::exists(fs::path("/snap") / name / "current", ec);
}

} // namespace nimbrel
