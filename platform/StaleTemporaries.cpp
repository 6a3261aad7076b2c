/*
 * Finds temporaries that an interrupted file replacement left in a folder and deletes them. A
 * directory entry has to pass its name pattern, the caller's in-use list, file type, owner and
 * age, and last a check on the file it stands for. TidyFolderBeforeWriting puts a per-folder time
 * limit, shared by all threads, before that sweep.
 */
#include "platform/StaleTemporaries.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSuffixLength = 6;

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The name of the file a temporary of ours stands for; empty when `name` is
// not of our pattern.
std::string_view TargetOf(std::string_view name) {
    // Nine characters are the least: a dot, one character of name, a dot and the six of the
    // suffix.
    if (name.size() < 3 + kSuffixLength || name.front() != '.')
        return {};
    // The name .a.conf.Ab12Cd has 14 characters, so dot is 7, the suffix Ab12Cd and the target
    // a.conf.
    const std::size_t dot = name.size() - kSuffixLength - 1;
    const std::string_view suffix = name.substr(dot + 1);
    if (name[dot] != '.' || !std::all_of(suffix.begin(), suffix.end(), IsLetterOrDigit))
        return {};
    return name.substr(1, dot - 1);
}

// A modification time in the future gives a negative age, so that file is kept.
bool IsOldFileOfOurs(const fs::path& path, std::chrono::seconds minAge, uid_t user) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user &&
           std::time(nullptr) - st.st_mtime >= minAge.count();
}

using NameSet = std::unordered_set<std::string_view>;

bool NamesOurFile(const fs::path& folder, std::string_view target, const NameSet& targets) {
    if (targets.contains(target))
        return true;
    // symlink_status does not follow links, so a dangling link still counts as an existing file.
    std::error_code ec;
    return fs::exists(fs::symlink_status(folder / target, ec));
}

} // namespace

std::size_t RemoveStaleTemporaries(const fs::path& folder, std::span<const std::string> targets,
                                   std::chrono::seconds minAge, std::span<const std::string> inUse) {
    const NameSet targetSet(targets.begin(), targets.end());
    const NameSet inUseSet(inUse.begin(), inUse.end());
    const uid_t user = ::geteuid();
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string_view target = TargetOf(name);
        if (target.empty() || inUseSet.contains(name) || !IsOldFileOfOurs(it->path(), minAge, user) ||
            !NamesOurFile(folder, target, targetSet))
            continue;
        if (::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

void TidyFolderBeforeWriting(const fs::path& folder, std::span<const std::string> targets,
                             std::span<const std::string> inUse) {
    static std::mutex guard;
    static std::map<std::string, std::chrono::steady_clock::time_point> lastTidy;
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(guard);
        // The time is noted before the sweep, which runs after the lock is released, so other
        // threads do not wait for it. After a sweep at 0 s, a call at 59 s returns and one at 60 s
        // sweeps again.
        auto [entry, first] = lastTidy.try_emplace(folder.lexically_normal().string(), now);
        if (!first && now - entry->second < kStaleTemporaryAge)
            return;
        entry->second = now;
    }
    RemoveStaleTemporaries(folder, targets, kStaleTemporaryAge, inUse);
}

} // namespace nimbrel
