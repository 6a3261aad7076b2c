#pragma once

#include <filesystem>
#include <string>
#include <vector>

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
// Best effort: a file that cannot be copied keeps what the user's folder
// holds and is tried again at the next start, and the rest goes on. Answers
// a text for each file that could not be brought up to date.
std::vector<std::string> SyncInstalledData(const std::filesystem::path& installed,
                                           const std::filesystem::path& user);

} // namespace nimbrel
