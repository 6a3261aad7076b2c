/*
 * Finds out from a proc file system which names a process goes by, and whether one of the user's
 * own processes bears a wanted name. Processes may end during the scan, so a name that cannot be
 * read becomes empty instead of an error.
 */
#include "platform/RunningProcess.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// Folders of processes are named by number alone, which leaves out entries such as "self" or
// "meminfo".
bool IsPidFolder(const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

bool OwnedByUser(const fs::path& folder) {
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && st.st_uid == ::getuid();
}

std::string KernelName(const fs::path& folder) {
    try {
        const auto lines = SplitLines(ReadFileBytes(folder / "comm"));
        return lines.empty() ? std::string() : lines.front();
    } catch (const std::exception&) {
        return {}; // ended meanwhile
    }
}

ProcessNames NamesOf(const fs::path& folder) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink(folder / "exe", ec);
    return {KernelName(folder), ec ? std::string() : exe.filename().string()};
}

bool Matches(const fs::path& folder, const std::vector<std::string>& names) {
    const ProcessNames process = NamesOf(folder);
    // The wanted name is cut like the kernel's: "nimbrel-settings" (16 characters) is compared as
    // "nimbrel-setting", while the executable's name must match in full.
    for (const std::string& name : names)
        if (process.Kernel == name.substr(0, 15) ||
            (!process.Executable.empty() && process.Executable == name))
            return true;
    return false;
}

} // namespace

std::optional<ProcessNames> LiveProcessNames(const fs::path& processFolder) {
    std::error_code ec;
    if (!fs::exists(processFolder, ec))
        return std::nullopt;
    return NamesOf(processFolder);
}

bool UserProcessRunning(const std::vector<std::string>& names, const fs::path& procRoot) {
    std::error_code ec;
    // If procRoot cannot be opened, the loop has no entries and the answer is false.
    for (const auto& entry : fs::directory_iterator(procRoot, ec)) {
        if (IsPidFolder(entry) && OwnedByUser(entry.path()) && Matches(entry.path(), names))
            return true;
    }
    return false;
}

} // namespace nimbrel
