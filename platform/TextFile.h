#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileReplacement.h"
#include "platform/PosixFile.h"

namespace nimbrel {

// Text as the program keeps it: UTF-8. Bytes that are not valid UTF-8 are
// taken as Windows-1252, so files made on Windows still read right.
std::string DecodeText(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);
// One code point (at most U+10FFFF) in UTF-8 after `out`.
void AppendUtf8(std::string& out, char32_t cp);

// Lines end at CR, LF or CR LF; a final line break opens no further line.
std::vector<std::string> SplitLines(std::string_view text);
// Every line followed by CR LF, the last one too.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);
// The same with any line end.
std::string EndLinesWith(std::string_view text, std::string_view lineEnd);

// Throws std::runtime_error naming the file when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
std::vector<std::string> ReadTextLines(const std::filesystem::path& path);
// The decoded text with every line ended by `lineEnd`.
std::string ReadTextEndingLinesWith(const std::filesystem::path& path, std::string_view lineEnd);

// Files of one folder read by name: each is opened from the folder held
// open, without a walk along the folder's path. Safe to share between threads.
class FolderReader {
  public:
    explicit FolderReader(std::filesystem::path folder);
    // ReadTextEndingLinesWith of the folder's file `name`.
    std::string ReadTextEndingLinesWith(const std::string& name, std::string_view lineEnd) const;

  private:
    OpenFolder m_folder;
};

inline constexpr std::uintmax_t kMiB = 1024 * 1024;

// Reads a file that must be a regular file of at most maxBytes bytes, for
// files that someone else may have put in place: a FIFO, device or folder, or
// a link to one, is refused without waiting on it, and a larger file without
// reading it all. Throws std::runtime_error naming the file and the reason.
std::string ReadRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

void CopyFileAtomic(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace nimbrel
