#include "platform/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/PosixFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// Reads an open file to its end. The buffer starts one byte larger than the
// `expected` size, so that a file read whole in one call shows its end
// without a second call. Answers nothing when more than `maxBytes` come.
// `pathOf` names the file for an error only, so a good read makes no path.
template <class PathOf>
std::optional<std::string> ReadToEnd(int fd, const PathOf& pathOf, std::size_t expected,
                                     std::size_t maxBytes) {
    const std::size_t cap = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    std::string bytes(std::min(std::max<std::size_t>(expected + 1, 4096), cap), '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled >= cap)
                return std::nullopt;
            bytes.resize(std::min(bytes.size() * 2, cap));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError("Cannot read", pathOf(), errno);
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
        if (expected > 0 && filled == expected && filled < bytes.size())
            break;
    }
    if (filled > maxBytes)
        return std::nullopt;
    bytes.resize(filled);
    return bytes;
}

// The rest of an open file; its size, when the system knows it, saves a
// call that only finds the end.
template <class PathOf> std::string ReadOpenFile(int fd, const PathOf& pathOf) {
    struct stat st {};
    const std::size_t expected =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
    return *ReadToEnd(fd, pathOf, expected, SIZE_MAX);
}

} // namespace

std::string ReadFileBytes(const fs::path& path) {
    const UniqueFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.Get() < 0)
        throw FileError("Cannot open", path, errno);
    return ReadOpenFile(file.Get(), [&path] { return path; });
}

namespace {

std::string SizeText(std::uintmax_t bytes) {
    if (bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::runtime_error Refused(const fs::path& path, const std::string& reason) {
    return std::runtime_error("Cannot read " + path.string() + ": " + reason);
}

} // namespace

namespace {

// An open file that must be a regular one of at most maxBytes bytes.
std::string ReadRegularOpenFile(int fd, const fs::path& path, std::uintmax_t maxBytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw FileError("Cannot read", path, errno);
    if (!S_ISREG(st.st_mode))
        throw Refused(path, "it is not a regular file");
    const std::string tooLarge = "it is larger than " + SizeText(maxBytes);
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        throw Refused(path, tooLarge);
    // A file that grew since it was measured is noticed by reading on.
    const auto named = [&path] { return path; };
    if (std::optional<std::string> bytes =
            ReadToEnd(fd, named, static_cast<std::size_t>(st.st_size), static_cast<std::size_t>(maxBytes)))
        return std::move(*bytes);
    throw Refused(path, tooLarge);
}

} // namespace

std::string ReadFileWithin(const fs::path& path, std::uintmax_t maxBytes) {
    const UniqueFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
    if (file.Get() < 0)
        throw FileError("Cannot open", path, errno);
    struct stat st {};
    const bool regular = ::fstat(file.Get(), &st) == 0 && S_ISREG(st.st_mode);
    const std::string tooLarge = "it is larger than " + SizeText(maxBytes);
    if (regular && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        throw Refused(path, tooLarge);
    const auto named = [&path] { return path; };
    if (std::optional<std::string> bytes =
            ReadToEnd(file.Get(), named, regular ? static_cast<std::size_t>(st.st_size) : 0,
                      static_cast<std::size_t>(maxBytes)))
        return std::move(*bytes);
    throw Refused(path, tooLarge);
}

std::string ReadRegularFile(const fs::path& path, std::uintmax_t maxBytes) {
    // Non-blocking, so opening a FIFO without a writer returns at once.
    const UniqueFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.Get() < 0)
        throw FileError("Cannot open", path, errno);
    return ReadRegularOpenFile(file.Get(), path, maxBytes);
}

namespace {

// DecodeText without a copy of text that is already UTF-8.
std::string DecodeOwnedText(std::string bytes) {
    return IsValidUtf8(bytes) ? std::move(bytes) : Windows1252ToUtf8(bytes);
}

// EndLinesWith without a copy of text whose lines already end so.
std::string EndOwnedLinesWith(std::string text, std::string_view lineEnd) {
    if (lineEnd != "\n" || text.find('\r') != std::string::npos)
        return EndLinesWith(text, lineEnd);
    if (!text.empty() && text.back() != '\n')
        text.push_back('\n');
    return text;
}

} // namespace

std::vector<std::string> ReadTextLines(const fs::path& path) {
    return SplitLines(DecodeOwnedText(ReadFileBytes(path)));
}

std::vector<std::string> ReadRegularTextLines(const fs::path& path, std::uintmax_t maxBytes) {
    return SplitLines(DecodeOwnedText(ReadRegularFile(path, maxBytes)));
}

std::string ReadTextEndingLinesWith(const fs::path& path, std::string_view lineEnd) {
    return EndOwnedLinesWith(DecodeOwnedText(ReadFileBytes(path)), lineEnd);
}

namespace {

// Non-blocking, so a FIFO without a writer opens at once and is refused.
constexpr int kReadNoWait = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

bool IsRegular(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Where an open file or folder is, all links resolved; nothing when the
// system cannot tell.
std::optional<std::string> RealPathOf(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(4096, '\0');
    const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size())
        return std::nullopt;
    path.resize(static_cast<std::size_t>(n));
    return path;
}

bool LiesInside(const std::string& path, std::string folder) {
    if (!folder.ends_with('/'))
        folder.push_back('/');
    return path.starts_with(folder);
}

} // namespace

FolderReader::FolderReader(fs::path folder) : m_folder(std::move(folder)) {}

UniqueFd FolderReader::OpenFile(const std::string& name) const {
    if (m_folder.Error() != 0)
        throw FileError("Cannot open", m_folder.Path() / name, m_folder.Error());
    UniqueFd file{::openat(m_folder.Descriptor(), name.c_str(), kReadNoWait | O_NOFOLLOW)};
    if (file.Get() < 0 && errno == ELOOP)
        return OpenLinkedFile(name);
    if (file.Get() < 0)
        throw FileError("Cannot open", m_folder.Path() / name, errno);
    if (!IsRegular(file.Get()))
        throw Refused(m_folder.Path() / name, "it is not a regular file");
    return file;
}

// The link's target is looked at before it is opened, so a device is never
// opened; what was opened is then checked, as the link may have changed.
UniqueFd FolderReader::OpenLinkedFile(const std::string& name) const {
    const fs::path path = m_folder.Path() / name;
    struct stat st {};
    if (::fstatat(m_folder.Descriptor(), name.c_str(), &st, 0) != 0)
        throw FileError("Cannot open", path, errno);
    if (!S_ISREG(st.st_mode))
        throw Refused(path, "it is a link to something that is not a regular file");
    UniqueFd file{::openat(m_folder.Descriptor(), name.c_str(), kReadNoWait)};
    if (file.Get() < 0)
        throw FileError("Cannot open", path, errno);
    if (!IsRegular(file.Get()))
        throw Refused(path, "it is a link to something that is not a regular file");
    const std::optional<std::string> target = RealPathOf(file.Get());
    const std::optional<std::string> folder = RealPathOf(m_folder.Descriptor());
    if (!target || !folder || !LiesInside(*target, *folder))
        throw Refused(path, "it is a link to a file outside " + m_folder.Path().string());
    return file;
}

std::string FolderReader::ReadTextEndingLinesWith(const std::string& name, std::string_view lineEnd) const {
    const UniqueFd file = OpenFile(name);
    std::string bytes = ReadRegularOpenFile(file.Get(), m_folder.Path() / name, kMaxProgramFileBytes);
    return EndOwnedLinesWith(DecodeOwnedText(std::move(bytes)), lineEnd);
}

void CopyFileAtomic(const fs::path& from, const fs::path& to) {
    WriteFileAtomic(to, ReadFileBytes(from));
}

} // namespace nimbrel
