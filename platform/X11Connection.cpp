#include "platform/X11Connection.h"

#include <cstdlib>
#include <xcb/xcb.h>

namespace nimbrel {

void X11Disconnect::operator()(xcb_connection_t* connection) const {
    xcb_disconnect(connection);
}

X11Screen ConnectToX11Screen(const char* displayName) {
    X11Screen screen;
    X11Connection connection(xcb_connect(displayName, &screen.Number));
    // xcb_connect never returns null; a failed connection must still be disconnected.
    if (xcb_connection_has_error(connection.get()))
        return screen;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // ":0.1" sets Number to 1 and takes one step; past the last screen rem is 0.
    for (int i = 0; i < screen.Number && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return screen;
    screen.Root = screens.data->root;
    screen.Connection = std::move(connection);
    return screen;
}

const char* DisplayFromEnvironment() {
    const char* display = std::getenv("DISPLAY");
    return display && *display ? display : nullptr;
}

std::uint32_t InternX11Atom(xcb_connection_t* connection, std::string_view name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const X11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

} // namespace nimbrel
