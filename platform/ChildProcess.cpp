/*
 * Runs a program and collects its output, error text and exit code. RunChild prepares the
 * arguments and two pipes before it forks; the child puts the pipes on its standard streams and
 * becomes the program. The parent reads both pipes to their end and only then waits for the exit
 * status.
 */
#include "platform/ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace nimbrel {

namespace {

// Owns both ends of a pipe. O_CLOEXEC keeps the original descriptors out of the started program,
// while the duplicates dup2 makes do not carry that flag. A closed end becomes -1, so the
// destructor cannot close a number that has since been reused.
class Pipe {
  public:
    Pipe() {
        if (::pipe2(m_fd, O_CLOEXEC) != 0)
            throw std::runtime_error("Cannot make a pipe for a child process");
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int Read() const { return m_fd[0]; }
    int Write() const { return m_fd[1]; }
    void CloseRead() { Close(m_fd[0]); }
    void CloseWrite() { Close(m_fd[1]); }

  private:
    static void Close(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int m_fd[2] = {-1, -1};
};

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void BecomeChild(char* const* args, int out, int err) {
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing < 0 || ::dup2(nothing, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
        ::_exit(127);
    ::execvp(args[0], args);
    ::_exit(127);
}

// Reads both pipes together, so a child that fills one while we wait on the
// other cannot stall.
void Drain(Pipe& out, Pipe& err, ChildOutput& result) {
    pollfd fds[2] = {{out.Read(), POLLIN, 0}, {err.Read(), POLLIN, 0}};
    std::string* sinks[2] = {&result.Out, &result.Err};
    int open = 2;
    char buffer[8192];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Tests for any event, not just POLLIN: a hangup without data must also reach read,
            // which then returns 0 and ends the stream.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1; // poll ignores negative descriptors
                --open;
            }
        }
    }
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ChildOutput RunChild(const std::vector<std::string>& argv) {
    if (argv.empty())
        throw std::invalid_argument("RunChild needs a program");
    // Built before the fork because allocating memory is not async-signal-safe. The pointers
    // borrow the strings of argv, and execvp needs the closing null.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Pipe out, err;
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("Cannot start " + argv.front());
    if (pid == 0)
        BecomeChild(args.data(), out.Write(), err.Write());
    // While the parent holds a write end open, read never reports the end of the stream and Drain
    // would wait forever.
    out.CloseWrite();
    err.CloseWrite();
    ChildOutput result;
    // Draining comes before waiting: a child blocked on a full pipe would never exit.
    Drain(out, err, result);
    result.ExitCode = WaitFor(pid);
    return result;
}

} // namespace nimbrel
