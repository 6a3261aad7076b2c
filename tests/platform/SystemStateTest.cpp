/*
 * Checks what LinuxSystemState finds on a real system: programs on PATH, Flatpak and Snap
 * packages, and running processes. The first two tests build small folder trees in an isolated
 * environment and query them, while the last one asks about the test process itself. ScopedPath
 * swaps PATH for one test and puts it back when the scope ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/LinuxSystemState.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;
using test::IsolatedEnvironment;
using test::WriteFile;

// PATH for the lifetime of the object.
class ScopedPath {
  public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. An
    // unset PATH is saved as empty text.
    explicit ScopedPath(const std::string& value) : m_saved(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", m_saved.c_str(), 1); }
    // A copy would put PATH back a second time, at the end of its own life.
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

  private:
    std::string m_saved;
};

// Only an executable file in a folder of PATH counts; a name with a slash
// never looks outside those folders.
TEST(LinuxSystemState, ProgramOnPathIsAnExecutableFileThere) {
    IsolatedEnvironment env;
    const fs::path bin = env.Root() / "bin";
    WriteFile(bin / "aerc", "#!/bin/sh\n");
    fs::permissions(bin / "aerc", fs::perms::owner_all);
    WriteFile(bin / "mutt", "not executable\n");
    // A folder normally carries execute permission too, so the permission bits alone would let
    // this one pass as a program.
    fs::create_directories(bin / "geary");
    WriteFile(env.Root() / "outside" / "kmail", "#!/bin/sh\n");
    fs::permissions(env.Root() / "outside" / "kmail", fs::perms::owner_all);
    // Two empty entries and a missing folder come first, so the search has to go past them to
    // reach bin.
    const ScopedPath path("::" + (env.Root() / "none").string() + ":" + bin.string());
    const LinuxSystemState system;
    EXPECT_TRUE(system.ProgramOnPath("aerc"));
    EXPECT_FALSE(system.ProgramOnPath("mutt"));
    EXPECT_FALSE(system.ProgramOnPath("geary"));
    // Joined to bin, this path leads to an executable file that exists; the name itself has to be
    // refused.
    EXPECT_FALSE(system.ProgramOnPath("../outside/kmail"));
    EXPECT_FALSE(system.ProgramOnPath(""));
}

TEST(LinuxSystemState, FlatpakOfTheUserCounts) {
    IsolatedEnvironment env;
    const LinuxSystemState system;
    const fs::path app = env.Root() / "data" / "flatpak" / "app" / "org.example.NoSuchMail";
    EXPECT_FALSE(system.FlatpakInstalled("org.example.NoSuchMail"));
    fs::create_directories(app / "x86_64" / "stable");
    // The target is relative to the link's own folder, so current leads to x86_64/stable inside
    // app.
    fs::create_directory_symlink("x86_64/stable", app / "current");
    EXPECT_TRUE(system.FlatpakInstalled("org.example.NoSuchMail"));
    // As a path this leads back to the application just found, so only a check of the id can
    // refuse it.
    EXPECT_FALSE(system.FlatpakInstalled("../app/org.example.NoSuchMail"));
    EXPECT_FALSE(system.SnapInstalled("../etc"));
}

// This test's own process, by its kernel name; a pid that runs nothing.
TEST(LinuxSystemState, SeesTheUsersLiveProcesses) {
    const LinuxSystemState system;
    const auto self = system.NamesOfProcess(::getpid());
    ASSERT_TRUE(self.has_value());
    EXPECT_FALSE(self->Kernel.empty());
    // Feeding the kernel's name back keeps the test independent of what the test binary is called.
    EXPECT_TRUE(system.UserProcessRunning({self->Kernel}));
    EXPECT_FALSE(system.NamesOfProcess(0).has_value());
}

} // namespace
} // namespace nimbrel
