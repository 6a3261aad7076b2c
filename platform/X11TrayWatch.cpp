#include "platform/X11TrayWatch.h"

#include <xcb/xcb.h>

namespace nimbrel {

X11TrayWatch::X11TrayWatch() {
    if (const char* display = DisplayFromEnvironment())
        Connect(display);
}

X11TrayWatch::X11TrayWatch(const std::string& displayName) {
    Connect(displayName.c_str());
}

X11TrayWatch::~X11TrayWatch() = default;

void X11TrayWatch::Connect(const char* displayName) {
    X11Screen screen = ConnectToX11Screen(displayName);
    X11Connection& connection = screen.Connection;
    if (!connection)
        return;
    // The tray's announcement goes to the root with StructureNotify; any
    // number of clients may listen for it.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection.get(), screen.Root, XCB_CW_EVENT_MASK, &mask);
    m_trayAtom = InternX11Atom(connection.get(), "_NET_SYSTEM_TRAY_S" + std::to_string(screen.Number));
    m_managerAtom = InternX11Atom(connection.get(), "MANAGER");
    if (m_trayAtom == XCB_ATOM_NONE || m_managerAtom == XCB_ATOM_NONE)
        return;
    m_connection = std::move(connection);
}

int X11TrayWatch::FileDescriptor() const {
    return m_connection ? xcb_get_file_descriptor(m_connection.get()) : -1;
}

bool X11TrayWatch::TrayPresent() {
    if (!m_connection)
        return false;
    const auto cookie = xcb_get_selection_owner(m_connection.get(), m_trayAtom);
    const X11Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(m_connection.get(), cookie, nullptr));
    const std::uint32_t owner = reply ? reply->owner : static_cast<std::uint32_t>(XCB_NONE);
    if (owner != m_owner)
        WatchOwner(owner);
    return owner != XCB_NONE;
}

// The tray goes when its window does: its destruction is sent here.
void X11TrayWatch::WatchOwner(std::uint32_t owner) {
    m_owner = owner;
    if (owner == XCB_NONE)
        return;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection.get(), owner, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection.get());
}

X11TrayWatch::Change X11TrayWatch::ReadChanges() {
    if (!m_connection)
        return Change::None;
    Change change = Change::None;
    bool error = false;
    while (const X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection.get())}) {
        const auto type = event->response_type & 0x7f;
        if (type == 0) {
            // The window was gone before it could be watched.
            error = true;
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (message->type == m_managerAtom && message->format == 32 &&
                message->data.data32[1] == m_trayAtom) {
                WatchOwner(message->data.data32[2]);
                change = Change::Appeared;
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get());
            if (m_owner != XCB_NONE && destroyed->window == m_owner) {
                m_owner = XCB_NONE;
                change = Change::Vanished;
            }
        }
    }
    if (error && !TrayPresent())
        change = Change::Vanished;
    return change;
}

} // namespace nimbrel
