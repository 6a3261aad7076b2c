#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/X11Connection.h"

namespace nimbrel {

// Watches an X11 display for a system tray to appear and go, without
// polling: a tray announces itself by taking the selection
// _NET_SYSTEM_TRAY_S<screen> and sending the MANAGER message to the root
// window, which this connection listens to; it goes with the window that
// owns the selection, whose destruction this connection is told of. The
// caller waits for FileDescriptor() to become readable (in its event loop)
// and then calls ReadChanges().
class X11TrayWatch {
  public:
    X11TrayWatch(); // the display named by $DISPLAY
    explicit X11TrayWatch(const std::string& displayName);
    ~X11TrayWatch();
    X11TrayWatch(const X11TrayWatch&) = delete;
    X11TrayWatch& operator=(const X11TrayWatch&) = delete;

    bool Connected() const { return m_connection != nullptr; }
    // -1 without a display.
    int FileDescriptor() const;
    enum class Change { None, Appeared, Vanished };

    // Whether a tray owns the selection now.
    bool TrayPresent();
    // Reads what arrived and tells what it changed, the latest change
    // winning. Never blocks.
    Change ReadChanges();
    // ReadChanges() for a caller that waits only for a tray to come.
    bool TrayAppeared() { return ReadChanges() == Change::Appeared; }

  private:
    void Connect(const char* displayName);
    void WatchOwner(std::uint32_t owner);

    X11Connection m_connection;
    std::uint32_t m_trayAtom = 0;
    std::uint32_t m_managerAtom = 0;
    std::uint32_t m_owner = 0; // the tray's window, 0 without a tray
};

} // namespace nimbrel
