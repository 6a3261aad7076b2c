#include "platform/TextFile.h"

#include <algorithm>
#include <array>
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

// Code points of Windows-1252 bytes 0x80..0x9F; the five unassigned bytes map
// to the C1 control of the same value.
constexpr std::array<char32_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// Where the run of ASCII bytes from `from` on ends; eight bytes at a time, as
// most text is ASCII.
std::size_t EndOfAscii(std::string_view s, std::size_t from) {
    std::size_t i = from;
    for (std::uint64_t word = 0; i + sizeof word <= s.size(); i += sizeof word) {
        std::memcpy(&word, s.data() + i, sizeof word);
        if (word & 0x8080808080808080ull)
            break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    return i;
}

} // namespace

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            i = EndOfAscii(s, i);
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            AppendUtf8(out, kCp1252High[c - 0x80]);
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string DecodeText(std::string_view bytes) {
    return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::string EndLinesWith(std::string_view text, std::string_view lineEnd) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    // Each kind of break is searched for once over the whole text.
    std::size_t nextLf = text.find('\n');
    std::size_t nextCr = text.find('\r');
    std::size_t start = 0;
    while (start < text.size()) {
        if (nextLf < start)
            nextLf = text.find('\n', start);
        if (nextCr < start)
            nextCr = text.find('\r', start);
        const std::size_t end = std::min(nextLf, nextCr);
        if (end == std::string_view::npos) {
            out.append(text.substr(start)).append(lineEnd);
            break;
        }
        out.append(text.substr(start, end - start)).append(lineEnd);
        start = end + (end == nextCr && end + 1 == nextLf ? 2 : 1);
    }
    return out;
}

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

std::string ReadRegularFile(const fs::path& path, std::uintmax_t maxBytes) {
    // Non-blocking, so opening a FIFO without a writer returns at once.
    const UniqueFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.Get() < 0)
        throw FileError("Cannot open", path, errno);
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0)
        throw FileError("Cannot read", path, errno);
    if (!S_ISREG(st.st_mode))
        throw Refused(path, "it is not a regular file");
    const std::string tooLarge = "it is larger than " + SizeText(maxBytes);
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        throw Refused(path, tooLarge);
    // A file that grew since it was measured is noticed by reading on.
    const auto named = [&path] { return path; };
    if (std::optional<std::string> bytes = ReadToEnd(file.Get(), named, static_cast<std::size_t>(st.st_size),
                                                     static_cast<std::size_t>(maxBytes)))
        return std::move(*bytes);
    throw Refused(path, tooLarge);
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

std::string ReadTextEndingLinesWith(const fs::path& path, std::string_view lineEnd) {
    return EndOwnedLinesWith(DecodeOwnedText(ReadFileBytes(path)), lineEnd);
}

FolderReader::FolderReader(fs::path folder) : m_folder(std::move(folder)) {}

std::string FolderReader::ReadTextEndingLinesWith(const std::string& name, std::string_view lineEnd) const {
    const auto named = [&] { return m_folder.Path() / name; };
    if (m_folder.Error() != 0)
        throw FileError("Cannot open", named(), m_folder.Error());
    const UniqueFd file{::openat(m_folder.Descriptor(), name.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.Get() < 0)
        throw FileError("Cannot open", named(), errno);
    std::string bytes = ReadOpenFile(file.Get(), named);
    return EndOwnedLinesWith(DecodeOwnedText(std::move(bytes)), lineEnd);
}

void CopyFileAtomic(const fs::path& from, const fs::path& to) {
    WriteFileAtomic(to, ReadFileBytes(from));
}

} // namespace nimbrel
