#pragma once

#include <filesystem>
#include <string>

#include "core/StartupEntry.h"

namespace nimbrel {

// The start-at-log-on entry as a desktop entry file in the XDG autostart
// folder: the entry exists exactly when its file does.
class XdgAutostart final : public StartupEntry {
  public:
    explicit XdgAutostart(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    bool Exists(std::string_view name) const override;
    // Without a TryExec line.
    bool Outdated(std::string_view name) const override;
    void Set(std::string_view name, std::string_view command) override;
    void Remove(std::string_view name) override;

    std::filesystem::path FileFor(std::string_view name) const;

  private:
    std::filesystem::path m_folder;
};

// One argument of an Exec line, quoted by the Desktop Entry rules and
// escaped for a desktop file's string value.
std::string DesktopExecArgument(std::string_view argument);

// A text as a desktop file's string value (TryExec): backslash, line feed,
// tab and carriage return escaped.
std::string DesktopStringValue(std::string_view text);

} // namespace nimbrel
