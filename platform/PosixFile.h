#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace nimbrel {

// "WHAT PATH: reason", the form every file error of the program takes.
inline std::runtime_error FileError(const char* what, const std::filesystem::path& path, int err) {
    return std::runtime_error(std::string(what) + " " + path.string() + ": " + std::strerror(err));
}

// An open descriptor, closed when it goes out of scope.
class UniqueFd {
  public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    ~UniqueFd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    // Closes now, so a failure to close (a late write error) is seen.
    int Close() { return ::close(std::exchange(m_fd, -1)); }

  private:
    int m_fd;
};

// A folder held open: every name is resolved from it, so a file in it costs
// no walk along the folder's whole path.
class OpenFolder {
  public:
    explicit OpenFolder(std::filesystem::path path)
        : m_path(std::move(path)), m_fd(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        struct stat st {};
        if (m_fd.Get() < 0 || ::fstat(m_fd.Get(), &st) != 0)
            m_error = errno;
        m_device = st.st_dev;
    }

    const std::filesystem::path& Path() const { return m_path; }
    int Descriptor() const { return m_fd.Get(); }
    dev_t Device() const { return m_device; }
    // errno of opening the folder, 0 when it is open.
    int Error() const { return m_error; }

  private:
    std::filesystem::path m_path;
    UniqueFd m_fd;
    dev_t m_device = 0;
    int m_error = 0;
};

} // namespace nimbrel
