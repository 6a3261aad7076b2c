#include "platform/X11TrayWatch.h"

#include <cstdlib>
#include <xcb/xcb.h>

namespace nimbrel {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t InternAtom(xcb_connection_t* c, const std::string& name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

} // namespace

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
    m_trayAtom = InternAtom(connection.get(), "_NET_SYSTEM_TRAY_S" + std::to_string(screen.Number));
    m_managerAtom = InternAtom(connection.get(), "MANAGER");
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
    const Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(m_connection.get(), cookie, nullptr));
    return reply && reply->owner != XCB_NONE;
}

bool X11TrayWatch::TrayAppeared() {
    if (!m_connection)
        return false;
    bool appeared = false;
    while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection.get())}) {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            continue;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        if (message->type == m_managerAtom && message->format == 32 && message->data.data32[1] == m_trayAtom)
            appeared = true;
    }
    return appeared;
}

} // namespace nimbrel
