#pragma once

#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// The files of one change in a SetupJournal's folder, named by the
// change's index and these suffixes, and what writes them.
namespace nimbrel::setup_journal {

inline constexpr const char* kOriginal = ".orig";   // the file before the first set-up
inline constexpr const char* kWritten = ".new";     // the bytes the latest set-up wrote
inline constexpr const char* kEdits = ".edits";     // the settings changed
inline constexpr const char* kTouched = ".touched"; // changed by others since
// A change recorded but not known to be in the file yet.
inline constexpr const char* kPending = ".pending";
inline constexpr const char* kPendingEdits = ".pending-edits";
inline constexpr const char* kPendingTouched = ".pending-touched";

// A copy that keeps the original's access rights, so a backup of a private
// file stays private.
void WriteWithMode(const std::filesystem::path& path, std::string_view bytes, mode_t mode);
mode_t ModeOf(const std::filesystem::path& path);
void RemoveEmptyFolders(const std::vector<std::filesystem::path>& folders);

} // namespace nimbrel::setup_journal
