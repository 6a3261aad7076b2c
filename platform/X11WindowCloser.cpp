#include "platform/X11WindowCloser.h"

#include <cstdlib>
#include <string_view>
#include <vector>
#include <xcb/xcb.h>

namespace nimbrel {
namespace {

// Titles and class names are read up to this many bytes, like the fixed
// buffers the window search was designed with.
constexpr std::uint32_t kMaxTextBytes = 255;

X11Reply<xcb_get_property_reply_t> GetProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                               xcb_atom_t type, std::uint32_t maxBytes) {
    const auto cookie = xcb_get_property(c, 0, window, property, type, 0, (maxBytes + 3) / 4);
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &error));
    std::free(error);
    return reply;
}

std::string_view PropertyBytes(const xcb_get_property_reply_t* reply) {
    // A property the window does not have comes back with format 0 and so counts as empty.
    if (!reply || reply->format != 8)
        return {};
    const int length = xcb_get_property_value_length(reply);
    // The view points into the reply and is valid only while the reply lives, so callers copy it
    // into a string before letting go.
    return {static_cast<const char*>(xcb_get_property_value(reply)), static_cast<std::size_t>(length)};
}

} // namespace

X11WindowCloser::X11WindowCloser() {
    if (const char* display = DisplayFromEnvironment())
        Connect(display);
}

X11WindowCloser::X11WindowCloser(const std::string& displayName) {
    Connect(displayName.c_str());
}

X11WindowCloser::~X11WindowCloser() = default;

void X11WindowCloser::Connect(const char* displayName) {
    X11Screen screen = ConnectToX11Screen(displayName);
    m_root = screen.Root;
    m_connection = std::move(screen.Connection);
}

std::uint32_t X11WindowCloser::Atom(const char* name) {
    return InternX11Atom(m_connection.get(), name);
}

std::string X11WindowCloser::TextProperty(std::uint32_t window, std::uint32_t property) {
    const auto reply =
        GetProperty(m_connection.get(), window, property, XCB_GET_PROPERTY_TYPE_ANY, kMaxTextBytes);
    return std::string(PropertyBytes(reply.get()).substr(0, kMaxTextBytes));
}

// WM_CLASS holds "instance\0class\0"; the class is the name shared by all
// windows of a program.
std::string X11WindowCloser::ClassName(std::uint32_t window) {
    const auto reply = GetProperty(m_connection.get(), window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 2 * 256);
    const std::string_view bytes = PropertyBytes(reply.get());
    // From "xterm\0XTerm\0" the instance is "xterm", and the text after its zero byte, cut at the
    // next one, gives "XTerm". When no class follows, the instance is used in its place.
    const std::string_view instance = bytes.substr(0, bytes.find('\0'));
    std::string_view cls =
        instance.size() < bytes.size() ? bytes.substr(instance.size() + 1) : std::string_view();
    cls = cls.substr(0, cls.find('\0'));
    return std::string((cls.empty() ? instance : cls).substr(0, kMaxTextBytes));
}

std::vector<TopLevelWindow> X11WindowCloser::TopLevelWindows() {
    std::vector<TopLevelWindow> windows;
    if (!m_connection)
        return windows;
    xcb_connection_t* c = m_connection.get();
    std::vector<xcb_window_t> ids;
    const auto clients = GetProperty(c, m_root, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4 * 65536);
    if (clients && clients->format == 32) {
        const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(clients.get()));
        ids.assign(first, first + xcb_get_property_value_length(clients.get()) / 4);
    } else {
        X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_root), nullptr));
        if (tree) {
            const xcb_window_t* first = xcb_query_tree_children(tree.get());
            ids.assign(first, first + xcb_query_tree_children_length(tree.get()));
        }
    }
    const std::uint32_t netWmName = Atom("_NET_WM_NAME");
    for (const xcb_window_t id : ids) {
        std::string title = TextProperty(id, netWmName);
        if (title.empty())
            title = TextProperty(id, XCB_ATOM_WM_NAME);
        windows.push_back({id, std::move(title), ClassName(id)});
    }
    return windows;
}

void X11WindowCloser::RequestClose(const TopLevelWindow& window) {
    if (!m_connection)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.Id);
    event.type = Atom("WM_PROTOCOLS");
    event.data.data32[0] = Atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events that client selected.
    xcb_send_event(m_connection.get(), 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    // No reply is awaited here, so without the flush the request could stay in the output buffer.
    xcb_flush(m_connection.get());
}

} // namespace nimbrel
