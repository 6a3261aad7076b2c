/*
 * Checks the X11 window closer against a virtual X server. Client plays the program that owns the
 * windows, on a connection of its own, while the closer under test uses a second one, so the two
 * meet only in the server's state. A test creates windows, lets the closer list them and ask them
 * to close, and then reads the messages that reached the client. Changes by the client must be
 * applied by the server before the closer looks, which is why its setters end in a round trip. The
 * last test covers a missing and an unreachable display.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

#include "mailclients/OutlookExpressImport.h"
#include "platform/X11WindowCloser.h"
#include "tests/VirtualDisplay.h"

namespace nimbrel {
namespace {

// Lets a unique_ptr own the connection. xcb_connect returns a non-null object even on failure, and
// that too must be released with xcb_disconnect.
struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// A client that owns windows, as Outlook Express would.
class Client {
  public:
    // The name must belong to a running server, because the setup data is read from the connection
    // at once.
    explicit Client(const std::string& display) : m_c(xcb_connect(display.c_str(), nullptr)) {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c.get())).data;
    }

    // WM_CLASS holds two strings, instance and class, each ended by a null byte. A string_view
    // carries its length, so the inner null does not cut the value short. The window is never
    // mapped, but it is still a child of the root.
    xcb_window_t Window(const std::string& title, std::string_view wmClass) {
        const xcb_window_t w = xcb_generate_id(m_c.get());
        xcb_create_window(m_c.get(), XCB_COPY_FROM_PARENT, w, m_screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
        SetText(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
        SetText(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
        Sync();
        return w;
    }

    void SetClientList(const std::vector<xcb_window_t>& windows) {
        // The length counts 32-bit items, not bytes: two windows give 2, not 8.
        xcb_change_property(m_c.get(), XCB_PROP_MODE_REPLACE, m_screen->root, Atom("_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(windows.size()), windows.data());
        Sync();
    }

    // The windows a WM_DELETE_WINDOW message arrived for, within a second.
    std::vector<xcb_window_t> DeleteRequests(std::size_t expected) {
        // Returns as soon as the expected number is reached, or with fewer when the time runs out,
        // so callers must compare the result.
        std::vector<xcb_window_t> got;
        const xcb_atom_t deleteWindow = Atom("WM_DELETE_WINDOW");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (got.size() < expected && std::chrono::steady_clock::now() < until) {
            // Polling returns null when no event is waiting. An event is allocated with malloc,
            // hence the free deleter.
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> e(xcb_poll_for_event(m_c.get()),
                                                                         &std::free);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            // The top bit marks an event sent by another client. A sent client message arrives as
            // 161, and masking gives 33, which is XCB_CLIENT_MESSAGE.
            if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
                continue;
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e.get());
            if (m->type == Atom("WM_PROTOCOLS") && m->data.data32[0] == deleteWindow)
                got.push_back(m->window);
        }
        return got;
    }

  private:
    // A flush only sends the requests; another connection may still be served first. A round trip
    // makes sure the server has applied them before the code under test looks.
    void Sync() { std::free(xcb_get_input_focus_reply(m_c.get(), xcb_get_input_focus(m_c.get()), nullptr)); }

    void SetText(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::string_view text) {
        xcb_change_property(m_c.get(), XCB_PROP_MODE_REPLACE, w, property, type, 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
    }
    // The 0 asks the server to create the name if it is new, so both connections get the same atom
    // whichever asks first.
    xcb_atom_t Atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            m_c.get(), xcb_intern_atom(m_c.get(), 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    std::unique_ptr<xcb_connection_t, Disconnect> m_c;
    // Points into the setup data owned by the connection, so it is valid only as long as m_c.
    xcb_screen_t* m_screen = nullptr;
};

using namespace std::string_view_literals;

TEST(X11WindowCloser, ClosesOutlookExpressWindowsOfARealDisplay) {
    // Declared first and so destroyed last, after the client and the closer have gone.
    VirtualDisplay display;
    if (!display.Name())
        GTEST_SKIP() << "Xvfb is not available";
    Client client(*display.Name());
    const xcb_window_t byClass =
        client.Window("Inbox - Outlook Express", "msimn\0Outlook Express Browser Class\0"sv);
    const xcb_window_t other = client.Window("Editor", "xterm\0XTerm\0"sv);
    const xcb_window_t byTitle = client.Window("outlook express browser class", "x\0y\0"sv);

    X11WindowCloser closer(*display.Name());
    ASSERT_TRUE(closer.Connected());
    const auto windows = closer.TopLevelWindows(); // no window manager: the root's children
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0].Title, "Inbox - Outlook Express");
    EXPECT_EQ(windows[0].ClassName, "Outlook Express Browser Class");
    EXPECT_EQ(windows[1].ClassName, "XTerm");

    CloseOutlookExpressWindows(closer);
    // A wrong request to the editor window would arrive second, between these two, and break the
    // comparison.
    EXPECT_EQ(client.DeleteRequests(2), (std::vector<xcb_window_t>{byClass, byTitle}));

    // The list reverses the creation order and omits byClass, so the result cannot be mistaken for
    // the root's children.
    client.SetClientList({other, byTitle}); // a window manager's list is taken when present
    const auto managed = closer.TopLevelWindows();
    ASSERT_EQ(managed.size(), 2u);
    EXPECT_EQ(managed[0].Id, other);
    EXPECT_EQ(managed[1].Id, byTitle);
}

TEST(X11WindowCloser, WithoutDisplayThereAreNoWindows) {
    const char* saved = std::getenv("DISPLAY");
    // Copied before unsetenv, after which the pointer from getenv may no longer be used to read
    // the value.
    const std::string keep = saved ? saved : "";
    ::unsetenv("DISPLAY");
    X11WindowCloser none;
    if (saved)
        ::setenv("DISPLAY", keep.c_str(), 1);
    EXPECT_FALSE(none.Connected());
    EXPECT_TRUE(none.TopLevelWindows().empty());
    none.RequestClose({1, "", ""}); // harmless

    // Here a display is named but cannot be reached, and the closer must behave as it does without
    // one.
    X11WindowCloser unreachable(":4711");
    EXPECT_FALSE(unreachable.Connected());
    EXPECT_TRUE(unreachable.TopLevelWindows().empty());
}

} // namespace
} // namespace nimbrel
