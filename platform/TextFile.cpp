#include "platform/TextFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/StaleTemporaries.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// Code points of Windows-1252 bytes 0x80..0x9F; the five unassigned bytes map
// to the C1 control of the same value.
constexpr std::array<char32_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::runtime_error FileError(const char* what, const fs::path& path, int err) {
    return std::runtime_error(std::string(what) + " " + path.string() + ": " + std::strerror(err));
}

// An open descriptor, closed when it goes out of scope.
struct FdCloser {
    explicit FdCloser(int descriptor) : fd(descriptor) {}
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            ::close(fd);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
};

void WriteAll(int fd, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError("Cannot write", path, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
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
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        out.append(text.substr(start, i - start)).append(lineEnd);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        out.append(text.substr(start)).append(lineEnd);
    return out;
}

std::string ToCrLfLines(std::string_view text) {
    return EndLinesWith(text, "\r\n");
}

std::string ReadFileBytes(const fs::path& path) {
    const FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    const int fd = file.fd;
    if (fd < 0)
        throw FileError("Cannot open", path, errno);
    struct stat st {};
    std::string bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0)
            return bytes;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError("Cannot read", path, errno);
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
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
    const FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0)
        throw FileError("Cannot open", path, errno);
    struct stat st{};
    if (::fstat(file.fd, &st) != 0)
        throw FileError("Cannot read", path, errno);
    if (!S_ISREG(st.st_mode))
        throw Refused(path, "it is not a regular file");
    const std::string tooLarge = "it is larger than " + SizeText(maxBytes);
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        throw Refused(path, tooLarge);
    // One byte more than the size found, to notice a file that grew since.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                throw Refused(path, tooLarge);
            bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(bytes.size() * 2, maxBytes + 1)));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError("Cannot read", path, errno);
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

std::vector<std::string> ReadTextLines(const fs::path& path) {
    return SplitLines(DecodeText(ReadFileBytes(path)));
}

std::string ReadTextEndingLinesWith(const fs::path& path, std::string_view lineEnd) {
    return EndLinesWith(DecodeText(ReadFileBytes(path)), lineEnd);
}

std::string ReadTextCrLf(const fs::path& path) {
    return ReadTextEndingLinesWith(path, "\r\n");
}

namespace {

fs::path FolderOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// A temporary file beside its target, renamed over the target on Commit and
// removed again when the replacement does not complete.
class PendingReplacement {
public:
    PendingReplacement(const fs::path& target, std::string_view bytes) : m_target(target) {
        std::string tmpl = (FolderOf(target) / ("." + target.filename().string() + ".XXXXXX")).string();
        m_fd = ::mkstemp(tmpl.data());
        if (m_fd < 0)
            throw FileError("Cannot write", target, errno);
        m_temp = tmpl;
        try {
            // mkstemp makes the file private; a replacement keeps the target's rights.
            struct stat st{};
            ::fchmod(m_fd, ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
            WriteAll(m_fd, bytes, target);
            if (::fstat(m_fd, &st) != 0)
                throw FileError("Cannot write", target, errno);
            m_device = st.st_dev;
        } catch (...) {
            Discard();
            throw;
        }
    }
    ~PendingReplacement() { Discard(); }

    PendingReplacement(const PendingReplacement&) = delete;
    PendingReplacement& operator=(const PendingReplacement&) = delete;

    dev_t Device() const { return m_device; }
    int Descriptor() const { return m_fd; }

    // Lets a batch of any size stay within the limit of open files.
    void Close() {
        if (::close(std::exchange(m_fd, -1)) != 0)
            throw FileError("Cannot write", m_target, errno);
    }

    // The data must reach the disk before the rename, so a crash leaves the
    // old or the new file, never a truncated one: with `flushed` the caller
    // has already flushed the whole file system.
    void Commit(bool flushed = false) {
        if (!flushed)
            FlushData();
        if (m_fd >= 0)
            Close();
        if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
            throw FileError("Cannot replace", m_target, errno);
        m_temp.clear();
    }

private:
    void FlushData() {
        const int fd = m_fd >= 0 ? m_fd : ::open(m_temp.c_str(), O_RDONLY | O_CLOEXEC);
        const bool flushed = fd >= 0 && ::fdatasync(fd) == 0;
        const int error = errno;
        if (fd >= 0 && fd != m_fd)
            ::close(fd);
        if (!flushed)
            throw FileError("Cannot write", m_target, error);
    }

    void Discard() {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
        if (!m_temp.empty())
            ::unlink(m_temp.c_str());
        m_temp.clear();
    }

    fs::path m_target;
    std::string m_temp;
    int m_fd = -1;
    dev_t m_device = 0;
};

// Temporaries a crash left beside these targets go before new ones come.
void TidyFoldersOf(const std::vector<fs::path>& targets) {
    std::map<fs::path, std::vector<std::string>> targetsByFolder;
    for (const fs::path& target : targets)
        targetsByFolder[FolderOf(target)].push_back(target.filename().string());
    for (const auto& [folder, names] : targetsByFolder)
        TidyFolderBeforeWriting(folder, names);
}

} // namespace

void WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    const std::string name = path.filename().string();
    TidyFolderBeforeWriting(FolderOf(path), std::span(&name, 1));
    PendingReplacement(path, bytes).Commit();
}

struct FileReplacementBatch::Pending {
    std::vector<std::unique_ptr<PendingReplacement>> files; // empty where writing failed
    std::vector<fs::path> targets;                          // every file added, for tidying
    std::map<dev_t, int> flushDescriptors;                  // one per file system
};

FileReplacementBatch::FileReplacementBatch() : m_pending(std::make_unique<Pending>()) {}

FileReplacementBatch::~FileReplacementBatch() {
    for (const auto& [device, fd] : m_pending->flushDescriptors)
        ::close(fd);
}

bool FileReplacementBatch::Add(const fs::path& target, std::string_view bytes) {
    std::unique_ptr<PendingReplacement> file;
    try {
        file = std::make_unique<PendingReplacement>(target, bytes);
        if (!m_pending->flushDescriptors.contains(file->Device())) {
            const int fd = ::dup(file->Descriptor());
            if (fd >= 0)
                m_pending->flushDescriptors.emplace(file->Device(), fd);
        }
        file->Close();
    } catch (const std::exception&) {
        file.reset();
    }
    m_pending->files.push_back(std::move(file));
    m_pending->targets.push_back(target);
    return m_pending->files.back() != nullptr;
}

std::vector<bool> FileReplacementBatch::Commit() {
    // This batch's own temporaries are fresh, so only a crash's leftovers go.
    TidyFoldersOf(std::exchange(m_pending->targets, {}));
    std::set<dev_t> flushed;
    for (const auto& [device, fd] : std::exchange(m_pending->flushDescriptors, {})) {
        if (::syncfs(fd) == 0)
            flushed.insert(device);
        ::close(fd);
    }
    std::vector<bool> replaced;
    for (auto& file : std::exchange(m_pending->files, {})) {
        bool done = false;
        try {
            if (file) {
                // Where the file system could not be flushed, each file is.
                file->Commit(flushed.contains(file->Device()));
                done = true;
            }
        } catch (const std::exception&) {
        }
        replaced.push_back(done);
    }
    return replaced;
}

std::vector<bool> ReplaceFilesAtomic(std::span<const PendingFile> files) {
    FileReplacementBatch batch;
    for (const PendingFile& file : files)
        batch.Add(file.Target, file.Bytes);
    return batch.Commit();
}

void CopyFileAtomic(const fs::path& from, const fs::path& to) { WriteFileAtomic(to, ReadFileBytes(from)); }

} // namespace nimbrel
