// Noticing a system tray that comes up after the program, on a private X
// server; skipped where Xvfb is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <xcb/xcb.h>

#include "platform/X11TrayWatch.h"
#include "tests/VirtualDisplay.h"

namespace nimbrel {
namespace {

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// A tray host as the panels do it: take the selection, then tell the root.
// The tray lives as long as the returned connection.
std::unique_ptr<xcb_connection_t, Disconnect> StartTray(const std::string& display) {
    std::unique_ptr<xcb_connection_t, Disconnect> host(xcb_connect(display.c_str(), nullptr));
    xcb_connection_t* c = host.get();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto atom = [c](const char* name) {
        const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
        return reply->atom;
    };
    const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
    const xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_set_selection_owner(c, owner, selection, XCB_CURRENT_TIME);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = screen->root;
    message.type = atom("MANAGER");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = selection;
    message.data.data32[2] = owner;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return host;
}

bool Readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

TEST(X11TrayWatchTest, NoticesATrayThatComesUpLater) {
    VirtualDisplay display;
    if (!display.Name())
        GTEST_SKIP() << "Xvfb is not available";
    X11TrayWatch watch(*display.Name());
    ASSERT_TRUE(watch.Connected());
    EXPECT_FALSE(watch.TrayPresent());
    EXPECT_FALSE(watch.TrayAppeared());
    // Nothing to read while no tray is there: the caller sleeps.
    EXPECT_FALSE(Readable(watch.FileDescriptor(), 200));

    const auto tray = StartTray(*display.Name());
    ASSERT_TRUE(Readable(watch.FileDescriptor(), 5000));
    EXPECT_TRUE(watch.TrayAppeared());
    EXPECT_TRUE(watch.TrayPresent());
}

// The panel ends: its window goes, and with it the tray. A tray that was
// there before the watch began is watched as well.
TEST(X11TrayWatchTest, NoticesTheTrayGoingAway) {
    VirtualDisplay display;
    if (!display.Name())
        GTEST_SKIP() << "Xvfb is not available";
    auto tray = StartTray(*display.Name());
    X11TrayWatch watch(*display.Name());
    ASSERT_TRUE(watch.TrayPresent());
    EXPECT_EQ(watch.ReadChanges(), X11TrayWatch::Change::None);

    tray.reset();
    ASSERT_TRUE(Readable(watch.FileDescriptor(), 5000));
    EXPECT_EQ(watch.ReadChanges(), X11TrayWatch::Change::Vanished);
    EXPECT_FALSE(watch.TrayPresent());

    // And a new one is seen coming and going again.
    tray = StartTray(*display.Name());
    ASSERT_TRUE(Readable(watch.FileDescriptor(), 5000));
    EXPECT_EQ(watch.ReadChanges(), X11TrayWatch::Change::Appeared);
    tray.reset();
    ASSERT_TRUE(Readable(watch.FileDescriptor(), 5000));
    EXPECT_EQ(watch.ReadChanges(), X11TrayWatch::Change::Vanished);
}

TEST(X11TrayWatchTest, WithoutADisplayThereIsNothingToWatch) {
    X11TrayWatch watch(":-1");
    EXPECT_FALSE(watch.Connected());
    EXPECT_EQ(watch.FileDescriptor(), -1);
    EXPECT_FALSE(watch.TrayAppeared());
}

} // namespace
} // namespace nimbrel
