#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nimbrel {

// The launch time a startup-notification id carries ("..._TIME<n>"); 0 when
// it carries none.
std::uint32_t StartupIdTime(std::string_view startupId);

// The startup-notification message that ends the launch with this id, as
// sent to the root window: "remove: ID=" and the id, quoted.
std::string StartupRemoveMessage(std::string_view startupId);

// Brings an X11 top-level window forward for a later start of the program
// that sent its startup id (DESKTOP_STARTUP_ID): the id goes on the window,
// the window manager is asked to activate it with the launch's time, so its
// focus-stealing prevention weighs the launch and not the program's last
// input, and the launch is announced as done. False when the display cannot
// be reached.
bool ActivateX11WindowForStartup(const char* displayName, std::uint32_t window, std::string_view startupId);

} // namespace nimbrel
