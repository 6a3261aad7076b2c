#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/WindowCloser.h"
#include "platform/X11Connection.h"

namespace nimbrel {

// Top-level windows of an X11 display through xcb: the window manager's
// client list (_NET_CLIENT_LIST), or the root's children when no manager
// keeps one. A close request is the WM_DELETE_WINDOW message a window
// manager's close button sends. Without a display (DISPLAY unset or the
// server unreachable) there are no windows.
class X11WindowCloser final : public WindowCloser {
  public:
    X11WindowCloser(); // the display named by $DISPLAY
    explicit X11WindowCloser(const std::string& displayName);
    ~X11WindowCloser() override;
    X11WindowCloser(const X11WindowCloser&) = delete;
    X11WindowCloser& operator=(const X11WindowCloser&) = delete;

    bool Connected() const { return m_connection != nullptr; }

    std::vector<TopLevelWindow> TopLevelWindows() override;
    void RequestClose(const TopLevelWindow& window) override;

  private:
    void Connect(const char* displayName);
    std::uint32_t Atom(const char* name);
    std::string TextProperty(std::uint32_t window, std::uint32_t property);
    std::string ClassName(std::uint32_t window);

    X11Connection m_connection;
    std::uint32_t m_root = 0;
};

} // namespace nimbrel
