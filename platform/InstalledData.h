#pragma once

#include <filesystem>

namespace nimbrel {

// The record, inside the user's program folder, of the installed files that
// were once copied there as the user's own.
inline constexpr const char* kSeededRecordName = ".seeded-files";

// Brings the user's program folder up to date with the installed data folder.
// The user's own files (templates, their pictures, the cookie file) are copied
// once each, never over a file the user has: the record names every file
// already seeded, so one the user deleted stays deleted while a template a
// newer version adds still arrives. Every other file (station lists, readme,
// history, help) follows the installed copy whenever size or time differ.
// Throws std::runtime_error naming the file that cannot be copied.
void SyncInstalledData(const std::filesystem::path& installed, const std::filesystem::path& user);

} // namespace nimbrel
