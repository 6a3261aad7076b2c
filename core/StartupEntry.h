#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

// The entry that starts the program when the user logs on.
class StartupEntry {
  public:
    virtual ~StartupEntry() = default;
    virtual bool Exists(std::string_view name) const = 0;
    // The entry exists in a form an older version wrote, which the next
    // save replaces (an autostart file without TryExec keeps starting a
    // program that was removed).
    virtual bool Outdated(std::string_view name) const = 0;
    // Throws std::runtime_error when the entry cannot be written.
    virtual void Set(std::string_view name, std::string_view command) = 0;
    // A missing entry is no error.
    virtual void Remove(std::string_view name) = 0;
};

} // namespace nimbrel
