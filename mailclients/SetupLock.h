#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/PosixFile.h"

namespace nimbrel {

// Another process holds the lock still after the wait; the message says so
// for the user.
class SetupBusyError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How long a set-up or undo waits for another one of the same record or
// file before it refuses: they take a moment, unless one hangs.
inline constexpr std::chrono::milliseconds kSetupLockWait{10'000};

// One set-up or undo at a time, across processes: an exclusive flock on a
// file in `folder`, held until the lock goes out of scope. The lock files
// stay, so every process locks the same file.
class SetupLock {
  public:
    // Throws SetupBusyError naming `holder` (what the others are setting up)
    // when the lock is still taken after `wait`; std::runtime_error when the
    // lock file cannot be made.
    SetupLock(const std::filesystem::path& folder, std::string_view name, std::string_view holder,
              std::chrono::milliseconds wait = kSetupLockWait);

    // The lock of a record kept by SetupJournal::ForClient.
    static SetupLock ForRecord(std::string_view clientId, std::string_view holder,
                               std::chrono::milliseconds wait = kSetupLockWait);
    // The lock of a client's configuration file, whichever record keeps it.
    static SetupLock ForFile(const std::filesystem::path& file, std::string_view holder,
                             std::chrono::milliseconds wait = kSetupLockWait);

  private:
    UniqueFd m_fd;
};

} // namespace nimbrel
