/*
 * Forks a child that runs Xvfb and learns through a pipe which display number the server took. The
 * constructor waits for that number and the destructor ends the child and reaps it. Name() stays
 * empty when no server came up, so a test has to check it first.
 */
#pragma once

#include <csignal>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace nimbrel {

// A private X server for the test; skipped where Xvfb is not installed.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int fds[2];
        if (!std::filesystem::exists("/usr/bin/Xvfb") || ::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                    "320x240x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        m_name = ReadDisplayNumber(fds[0]);
        ::close(fds[0]);
    }
    ~VirtualDisplay() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::optional<std::string>& Name() const { return m_name; }

  private:
    static std::optional<std::string> ReadDisplayNumber(int fd) {
        std::string number;
        pollfd p{fd, POLLIN, 0};
        char c = 0;
        // Each wait is limited to ten seconds, so a silent server cannot hang the test. If exec
        // fails, the child's exit closes the last write end and read returns 0.
        while (::poll(&p, 1, 10000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n')
            number += c;
        if (number.empty())
            return std::nullopt;
        return ":" + number;
    }

    pid_t m_pid = -1;
    std::optional<std::string> m_name;
};

} // namespace nimbrel
