#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Text.h"
#include "platform/FileReplacement.h"
#include "platform/PosixFile.h"

namespace nimbrel {

// Throws std::runtime_error naming the file when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
std::vector<std::string> ReadTextLines(const std::filesystem::path& path);
// The decoded text with every line ended by `lineEnd`.
std::string ReadTextEndingLinesWith(const std::filesystem::path& path, std::string_view lineEnd);

// Files of one folder read by name: each is opened from the folder held
// open, without a walk along the folder's path. Only a regular file of the
// folder is read, or a link to a regular file that lies inside the folder:
// a link cannot make it read a file from elsewhere, and a FIFO, device or
// folder is refused without waiting on it, and so is a file larger than
// kMaxProgramFileBytes. Safe to share between threads.
class FolderReader {
  public:
    explicit FolderReader(std::filesystem::path folder);
    // ReadTextEndingLinesWith of the folder's file `name`. Throws
    // std::runtime_error naming the file and why it was not read.
    std::string ReadTextEndingLinesWith(const std::string& name, std::string_view lineEnd) const;

  private:
    UniqueFd OpenFile(const std::string& name) const;
    UniqueFd OpenLinkedFile(const std::string& name) const;

    OpenFolder m_folder;
};

inline constexpr std::uintmax_t kMiB = 1024 * 1024;
// The largest file of the program folder that is read (station lists,
// templates, cookies, documents): far above any real one, low enough that
// a huge file or a device cannot take the memory.
inline constexpr std::uintmax_t kMaxProgramFileBytes = 64 * kMiB;

// Reads a file that must be a regular file of at most maxBytes bytes, for
// files that someone else may have put in place: a FIFO, device or folder, or
// a link to one, is refused without waiting on it, and a larger file without
// reading it all. Throws std::runtime_error naming the file and the reason.
std::string ReadRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes);
// Reads any file that can be opened, a pipe or /dev/stdin too, but refuses
// one of more than maxBytes bytes without reading past them: for files the
// user names on the command line. Throws std::runtime_error naming the file.
std::string ReadFileWithin(const std::filesystem::path& path, std::uintmax_t maxBytes);
// ReadTextLines of a file read as ReadRegularFile reads it.
std::vector<std::string> ReadRegularTextLines(const std::filesystem::path& path, std::uintmax_t maxBytes);

void CopyFileAtomic(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace nimbrel
