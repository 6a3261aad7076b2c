#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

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

// Every xcb reply is malloc'ed and freed with free().
struct FreeX11Reply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using X11Reply = std::unique_ptr<T, FreeX11Reply>;

// The atom of `name`, made when the server has none yet; XCB_ATOM_NONE (0)
// when the server does not answer.
std::uint32_t InternX11Atom(xcb_connection_t* connection, std::string_view name);

} // namespace nimbrel
