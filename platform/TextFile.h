#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// Text as the program keeps it: UTF-8. Bytes that are not valid UTF-8 are
// taken as Windows-1252, so files made on Windows still read right.
std::string DecodeText(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);

// Lines end at CR, LF or CR LF; a final line break opens no further line.
std::vector<std::string> SplitLines(std::string_view text);
// Every line followed by CR LF, the last one too.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);
// JoinLinesCrLf(SplitLines(text)) without making the lines.
std::string ToCrLfLines(std::string_view text);
// The same with any line end.
std::string EndLinesWith(std::string_view text, std::string_view lineEnd);

// Throws std::runtime_error naming the file when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
std::vector<std::string> ReadTextLines(const std::filesystem::path& path);
// The decoded text with every line ended by CR LF, as JoinLinesCrLf gives it.
std::string ReadTextCrLf(const std::filesystem::path& path);
// The decoded text with every line ended by `lineEnd`.
std::string ReadTextEndingLinesWith(const std::filesystem::path& path, std::string_view lineEnd);

inline constexpr std::uintmax_t kMiB = 1024 * 1024;

// Reads a file that must be a regular file of at most maxBytes bytes, for
// files that someone else may have put in place: a FIFO, device or folder, or
// a link to one, is refused without waiting on it, and a larger file without
// reading it all. Throws std::runtime_error naming the file and the reason.
std::string ReadRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

// Writes a temporary file in the same folder and renames it over the target,
// so a reader sees the old or the new content, never a mix, and a crash never
// leaves a truncated file. Throws std::runtime_error on failure.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
void CopyFileAtomic(const std::filesystem::path& from, const std::filesystem::path& to);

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
