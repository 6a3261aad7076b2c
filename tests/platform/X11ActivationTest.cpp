// Bringing a window forward for a later start on X11, seen from the window
// manager's side on a private X server; skipped where Xvfb is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <xcb/xcb.h>

#include "platform/X11Activation.h"
#include "tests/VirtualDisplay.h"

namespace nimbrel {
namespace {

// Replies from xcb are malloc'ed and belong to the caller. The deleter is a plain function
// pointer, so each Reply has to be handed &std::free when it is made.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// Costs a round trip to the server. The 0 asks for the atom to be created if the name is new, so a
// name that nobody has used yet still gives a value to compare with.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply->atom;
}

// A time counts only if digits run from _TIME to the end of the id and fit 32 bits: 12x has a
// letter left over, and 99999999999 is above 4294967295, so both give 0.
TEST(X11ActivationTest, StartupIdTimes) {
    const struct {
        const char* id;
        std::uint32_t time;
    } cases[] = {
        {"konsole-4711-host-_TIME123456", 123456},
        {"launcher_TIME0", 0},
        {"kwin-12", 0},
        {"_TIME12x", 0},
        {"_TIME", 0},
        {"_TIME99999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartupIdTime(c.id), c.time) << c.id;
    EXPECT_EQ(StartupRemoveMessage("a\"b\\c"), "remove: ID=\"a\\\"b\\\\c\"");
}

// The window manager gets the activation request with the launch's time,
// the window carries the id, and launchers read that the launch is done.
TEST(X11ActivationTest, WindowManagerAndLaunchersAreTold) {
    VirtualDisplay display;
    if (!display.Name())
        GTEST_SKIP() << "Xvfb is not installed";
    std::unique_ptr<xcb_connection_t, Disconnect> wm(xcb_connect(display.Name()->c_str(), nullptr));
    xcb_connection_t* c = wm.get();
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Messages to the root reach only clients that selected a matching event mask. Redirect is the
    // window manager's role, and startup messages go out to those who watch property changes.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // Requests wait in this connection's buffer until flushed. The activation gets just a display
    // name and a window id, so the server has to be sent the window first.
    xcb_flush(c);

    // Long on purpose: with the 12 characters in front and the closing quote the text has 52, so
    // with its zero byte it needs three messages of 20.
    const std::string id = "launcher-7-host-a_very_long_id_TIME4242";
    ASSERT_TRUE(ActivateX11WindowForStartup(display.Name()->c_str(), window, id));

    const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t begin = Atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(c, "_NET_STARTUP_INFO");
    bool activated = false;
    std::string announced;
    pollfd wait{xcb_get_file_descriptor(c), POLLIN, 0};
    // The two kinds of message may arrive in either order.
    while (!activated || announced.find('\0') == std::string::npos) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(c), &std::free);
        if (!event) {
            // Polled only once xcb's own queue is empty, since the Atom round trips may already
            // have read events off the socket.
            ASSERT_GT(::poll(&wait, 1, 5000), 0) << "the messages did not all arrive: activated " << activated
                                                 << ", announced " << announced.size();
            continue;
        }
        // The top bit marks an event sent by another client and is masked off before comparing.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            continue;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        if (message->type == active) {
            EXPECT_EQ(message->window, window);
            EXPECT_EQ(message->data.data32[0], 1u); // from an application
            EXPECT_EQ(message->data.data32[1], 4242u);
            activated = true;
        } else if (message->type == begin || message->type == more) {
            EXPECT_EQ(message->type == begin, announced.empty());
            announced.append(reinterpret_cast<const char*>(message->data.data8), 20);
        }
    }
    EXPECT_EQ(announced.substr(0, announced.find('\0')), "remove: ID=\"" + id + "\"");

    const xcb_atom_t property = Atom(c, "_NET_STARTUP_ID");
    Reply<xcb_get_property_reply_t> value(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 256), nullptr),
        &std::free);
    ASSERT_TRUE(value);
    EXPECT_EQ(std::string(static_cast<const char*>(xcb_get_property_value(value.get())),
                          static_cast<std::size_t>(xcb_get_property_value_length(value.get()))),
              id);
}

} // namespace
} // namespace nimbrel
