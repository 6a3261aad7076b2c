#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// Writes a temporary file in the same folder and renames it over the target,
// so a reader sees the old or the new content, never a mix, and a crash never
// leaves a truncated file. Throws std::runtime_error on failure.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Makes the names in `folder` durable: the renames and removals done in it
// survive a crash or power cut once this returns. Throws std::runtime_error.
void SyncFolder(const std::filesystem::path& folder);

// Creates a new file as WriteFileAtomic writes one, but never over an
// existing file: false, and nothing written, when the name is taken, also
// by a file that appears meanwhile. `beforeRename` runs once the content is
// on the disk, right before the file appears under its name; what it throws
// cancels the file. Throws std::runtime_error on failure.
bool CreateFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                      const std::function<void()>& beforeRename = {});

struct PendingFile {
    std::filesystem::path Target;
    std::string Bytes;
};

// Replaces many files as WriteFileAtomic does each, with one flush of each
// file system for all of them instead of one per file: Add writes the new
// content to a temporary file beside its target at once, so only names are
// kept however many files there are; Commit flushes, then renames every
// file over its target. A failed file does not stop the others; temporary
// files of a batch that is never committed are removed.
class FileReplacementBatch {
  public:
    FileReplacementBatch();
    ~FileReplacementBatch();
    FileReplacementBatch(const FileReplacementBatch&) = delete;
    FileReplacementBatch& operator=(const FileReplacementBatch&) = delete;

    // False when the temporary file could not be written.
    bool Add(const std::filesystem::path& target, std::string_view bytes);
    // Per file added since the last Commit, in order, whether it was replaced.
    std::vector<bool> Commit();

  private:
    struct Pending;
    std::unique_ptr<Pending> m_pending;
};

// The files of the span as one FileReplacementBatch.
std::vector<bool> ReplaceFilesAtomic(std::span<const PendingFile> files);

} // namespace nimbrel
