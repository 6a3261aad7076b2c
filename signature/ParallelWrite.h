#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace nimbrel {

struct PendingFile {
    std::filesystem::path Target;
    std::string Bytes;
};

// Replaces every target atomically (WriteFileAtomic), several at a time:
// each replacement waits for its data to reach the disk, and those waits
// overlap. Answers, per file in the same order, whether it was written; a
// failed file does not stop the others.
std::vector<bool> WriteFilesAtomic(std::span<const PendingFile> files);

} // namespace nimbrel
