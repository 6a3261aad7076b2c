#include "mailclients/SetupLock.h"

#include <cerrno>
#include <cstdint>
#include <sys/file.h>
#include <thread>

#include "platform/Paths.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

fs::path LockFolder() {
    return DataHome() / "nimbrel" / "mail-setup" / "locks";
}

// A file name for any path: the path's last part (for whoever looks) and a
// hash of the whole, as paths can be longer than a name may be.
std::string FileLockName(const fs::path& file) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : file.string()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = "file-";
    for (int shift = 60; shift >= 0; shift -= 4)
        name += kHex[(hash >> shift) & 0xf];
    return name + ".lock";
}

// The path the client's file is known by, whatever way it is named: a link
// or "../" in it must not give a second lock for one file.
fs::path OneName(const fs::path& file) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(file, ec);
    return ec ? file.lexically_normal() : canonical;
}

} // namespace

SetupLock::SetupLock(const fs::path& folder, std::string_view name, std::string_view holder,
                     std::chrono::milliseconds wait) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    const fs::path file = folder / std::string(name);
    m_fd = UniqueFd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (m_fd.Get() < 0)
        throw FileError("Cannot lock", file, errno);
    const auto until = std::chrono::steady_clock::now() + wait;
    while (::flock(m_fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            throw FileError("Cannot lock", file, errno);
        if (std::chrono::steady_clock::now() >= until)
            throw SetupBusyError("Another set-up or undo of " + std::string(holder) +
                                 " is running; nothing was changed. Try again when it has finished.");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SetupLock SetupLock::ForRecord(std::string_view clientId, std::string_view holder,
                               std::chrono::milliseconds wait) {
    return SetupLock(LockFolder(), std::string(clientId) + ".lock", holder, wait);
}

SetupLock SetupLock::ForFile(const fs::path& file, std::string_view holder, std::chrono::milliseconds wait) {
    return SetupLock(LockFolder(), FileLockName(OneName(file)), holder, wait);
}

} // namespace nimbrel
