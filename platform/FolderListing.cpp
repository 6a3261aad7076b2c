/*
 * Reads a folder into entries with their kinds, then filters such a listing into sorted names.
 * ListFolder does the file system work; VisibleRegularFiles and VisibleNonFolders only pass a test
 * to SortedVisibleNames, so one listing can serve both.
 */
#include "platform/FolderListing.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace nimbrel {

namespace {

struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The look at the file follows links, so a link to a regular file counts and a dangling link,
// where fstatat fails, does not.
bool IsRegularFile(DIR* dir, const dirent& entry) {
    if (entry.d_type == DT_REG)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return ::fstatat(::dirfd(dir), entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// Links are not followed here. A link to a folder is thus neither a regular file nor a folder, and
// VisibleNonFolders includes it.
bool IsFolder(DIR* dir, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat st {};
    return ::fstatat(::dirfd(dir), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> SortedVisibleNames(const std::optional<std::vector<FolderEntry>>& listing,
                                            bool (*wanted)(const FolderEntry&)) {
    std::vector<std::string> names;
    if (!listing)
        return names;
    names.reserve(listing->size());
    for (const FolderEntry& entry : *listing)
        if (wanted(entry) && !entry.Name.starts_with('.'))
            names.push_back(entry.Name);
    // Sorts by byte value, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

// A name such as "..a" is a real entry and stays. Each test runs only if the one before it held,
// so nothing past the terminator is read.
bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

std::optional<std::vector<FolderEntry>> ListFolder(const std::filesystem::path& folder) {
    const std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
    if (!dir)
        return std::nullopt;
    std::vector<FolderEntry> entries;
    // The next readdir may overwrite the entry, so its name is copied and its kind settled within
    // the same pass.
    while (const dirent* entry = ::readdir(dir.get()))
        if (!IsDotOrDotDot(entry->d_name))
            entries.push_back({entry->d_name, IsRegularFile(dir.get(), *entry), IsFolder(dir.get(), *entry)});
    return entries;
}

std::vector<std::string> VisibleRegularFiles(const std::optional<std::vector<FolderEntry>>& listing) {
    return SortedVisibleNames(listing, [](const FolderEntry& entry) { return entry.IsRegularFile; });
}

std::vector<std::string> VisibleNonFolders(const std::optional<std::vector<FolderEntry>>& listing) {
    return SortedVisibleNames(listing, [](const FolderEntry& entry) { return !entry.IsFolder; });
}

} // namespace nimbrel
