#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace nimbrel {

// A file is replaced through a temporary "." + its name + "." + six letters
// or digits beside it (mkstemp's pattern); a crash between the two steps
// leaves that temporary behind.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};

// Removes our temporaries left in `folder` by a crash: a regular file (not
// a link) of the pattern above, owned by this user, untouched for at least
// `minAge`, whose own file is one of `targets` or exists in the folder. The
// last condition keeps other programs' dot files of a similar shape alone.
// `inUse` names temporaries of the caller's own, passed over without a look.
// Answers how many were removed; errors are ignored, as this is tidying.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& folder, std::span<const std::string> targets,
                                   std::chrono::seconds minAge = kStaleTemporaryAge,
                                   std::span<const std::string> inUse = {});

// The same, at most once a minute per folder in this process, so a run that
// writes many files lists their folder once.
void TidyFolderBeforeWriting(const std::filesystem::path& folder, std::span<const std::string> targets,
                             std::span<const std::string> inUse = {});

} // namespace nimbrel
