#pragma once

#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace nimbrel {

struct X11Disconnect {
    void operator()(xcb_connection_t* connection) const;
};
using X11Connection = std::unique_ptr<xcb_connection_t, X11Disconnect>;

// A connection to an X11 display and the root window of the screen it names.
struct X11Screen {
    X11Connection Connection; // empty when the display cannot be used
    std::uint32_t Root = 0;
    int Number = 0;
};

// The display `displayName` (":0", ":1.1"); an empty connection when the
// server cannot be reached or has no such screen.
X11Screen ConnectToX11Screen(const char* displayName);

// $DISPLAY, or null when it is unset or empty.
const char* DisplayFromEnvironment();

} // namespace nimbrel
