#include "platform/X11Activation.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <xcb/xcb.h>

#include "platform/X11Connection.h"

namespace nimbrel {

namespace {

// The protocol's messages carry 20 bytes of text each.
constexpr std::size_t kChunk = 20;

void SendToRoot(xcb_connection_t* connection, std::uint32_t root, const xcb_client_message_event_t& message,
                std::uint32_t mask) {
    xcb_send_event(connection, 0, root, mask, reinterpret_cast<const char*>(&message));
}

// What the window manager reads: a message of type _NET_ACTIVE_WINDOW on the
// root, source 1 (an application), the time of the user's action.
void RequestActivation(xcb_connection_t* connection, std::uint32_t root, std::uint32_t window,
                       std::uint32_t time) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = InternX11Atom(connection, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 1;
    message.data.data32[1] = time;
    SendToRoot(connection, root, message,
               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
}

// The text, its terminating zero included, in messages of 20 bytes: the
// first of type _NET_STARTUP_INFO_BEGIN, the rest _NET_STARTUP_INFO.
void AnnounceToLaunchers(xcb_connection_t* connection, std::uint32_t root, std::uint32_t window,
                         const std::string& text) {
    const xcb_atom_t begin = InternX11Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = InternX11Atom(connection, "_NET_STARTUP_INFO");
    const std::size_t length = text.size() + 1;
    for (std::size_t offset = 0; offset < length; offset += kChunk) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 8;
        message.window = window;
        message.type = offset == 0 ? begin : more;
        std::memcpy(message.data.data8, text.c_str() + offset, std::min(kChunk, length - offset));
        SendToRoot(connection, root, message, XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
}

} // namespace

std::uint32_t StartupIdTime(std::string_view startupId) {
    const std::size_t at = startupId.rfind("_TIME");
    if (at == std::string_view::npos)
        return 0;
    const std::string_view digits = startupId.substr(at + 5);
    std::uint32_t time = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    return error == std::errc() && end == digits.data() + digits.size() ? time : 0;
}

std::string StartupRemoveMessage(std::string_view startupId) {
    std::string message = "remove: ID=\"";
    for (const char c : startupId) {
        if (c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    return message + '"';
}

bool ActivateX11WindowForStartup(const char* displayName, std::uint32_t window, std::string_view startupId) {
    X11Screen screen = ConnectToX11Screen(displayName);
    xcb_connection_t* connection = screen.Connection.get();
    if (!connection)
        return false;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        InternX11Atom(connection, "_NET_STARTUP_ID"),
                        InternX11Atom(connection, "UTF8_STRING"), 8,
                        static_cast<std::uint32_t>(startupId.size()), startupId.data());
    RequestActivation(connection, screen.Root, window, StartupIdTime(startupId));
    AnnounceToLaunchers(connection, screen.Root, window, StartupRemoveMessage(startupId));
    // A round trip before the connection closes: the server drops requests
    // it has not handled when the client goes.
    const X11Reply<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return done != nullptr;
}

} // namespace nimbrel
