#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel {

struct FolderEntry {
    std::string Name;
    bool IsRegularFile; // a link counts as what it leads to
    bool IsFolder;      // a folder itself; a link to one is not
};

// Every entry of `folder` but "." and "..", in the order the system gives
// them. One pass of readdir, without a path object per entry: the entry's
// type comes with its name, and only a link or an entry of unknown type
// costs a look at the file. Nothing when the folder cannot be read.
std::optional<std::vector<FolderEntry>> ListFolder(const std::filesystem::path& folder);

// The names of the listed regular files that are not hidden (start with no
// '.'), sorted; none from a folder that could not be read.
std::vector<std::string> VisibleRegularFiles(const std::optional<std::vector<FolderEntry>>& listing);

// The names of the listed entries that are neither hidden nor folders,
// sorted: links and special files among them, for a reader that refuses
// what it must not read and says so.
std::vector<std::string> VisibleNonFolders(const std::optional<std::vector<FolderEntry>>& listing);

} // namespace nimbrel
