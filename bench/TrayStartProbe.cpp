// Measures a tray program from outside, on an X display, with no hook in the
// program measured.
//
//   bench_tray_probe tray
//       Becomes the display's system tray (owns _NET_SYSTEM_TRAY_S<screen>
//       and announces itself), prints "ready" and stays until killed. It
//       embeds nothing: a program sees a tray and hides its window into it.
//   bench_tray_probe start TITLE SETTLE_MS PROGRAM [ARGUMENT...]
//       Starts PROGRAM and prints three figures on one line: milliseconds
//       from just before the start to the first top-level window being
//       mapped, to the window titled TITLE being mapped, and the program's
//       VmRSS in KiB SETTLE_MS after that. Then ends the program (SIGTERM).
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

xcb_atom_t Atom(xcb_connection_t* c, const std::string& name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_screen_t* ScreenOf(xcb_connection_t* c, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem > 0; ++i)
        xcb_screen_next(&it);
    return it.data;
}

int Fail(const char* what) {
    std::fprintf(stderr, "bench_tray_probe: %s\n", what);
    return 1;
}

int RunTray() {
    int screenNumber = 0;
    Connection c(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(c.get()))
        return Fail("cannot open the display named by DISPLAY");
    xcb_screen_t* screen = ScreenOf(c.get(), screenNumber);
    const xcb_atom_t selection = Atom(c.get(), "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
    const xcb_window_t owner = xcb_generate_id(c.get());
    xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_set_selection_owner(c.get(), owner, selection, XCB_CURRENT_TIME);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = screen->root;
    message.type = Atom(c.get(), "MANAGER");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = selection;
    message.data.data32[2] = owner;
    xcb_send_event(c.get(), 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c.get());
    std::printf("ready\n");
    std::fflush(stdout);
    // Dock requests are read and dropped until the display goes away.
    while (const Reply<xcb_generic_event_t> event{xcb_wait_for_event(c.get())}) {
    }
    return 0;
}

std::string Title(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmName, xcb_atom_t utf8) {
    for (const auto& [property, type] :
         {std::pair{netWmName, utf8}, std::pair{xcb_atom_t{XCB_ATOM_WM_NAME}, xcb_atom_t{XCB_ATOM_STRING}}}) {
        const auto cookie = xcb_get_property(c, 0, window, property, type, 0, 256);
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
        if (reply && xcb_get_property_value_length(reply.get()) > 0)
            return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }
    return {};
}

long RssKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int RunStart(const std::string& title, int settleMs, char** program) {
    Connection c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return Fail("cannot open the display named by DISPLAY");
    xcb_screen_t* screen = ScreenOf(c.get(), 0);
    // Without a window manager the program's top-level windows are children
    // of the root, so their mapping is reported here.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c.get(), screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t netWmName = Atom(c.get(), "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(c.get(), "UTF8_STRING");
    xcb_flush(c.get());

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(program[0], program);
        _exit(127);
    }
    if (child < 0)
        return Fail("cannot start the program");

    double firstMs = -1;
    double titledMs = -1;
    const int fd = xcb_get_file_descriptor(c.get());
    while (titledMs < 0 && MsSince(start) < 30000) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) < 0 && errno != EINTR)
            break;
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(c.get())}) {
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const double at = MsSince(start);
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (firstMs < 0)
                firstMs = at;
            if (Title(c.get(), map->window, netWmName, utf8) == title)
                titledMs = at;
        }
        if (waitpid(child, nullptr, WNOHANG) == child)
            return Fail("the program ended before its window was shown");
    }
    long rss = -1;
    if (titledMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        rss = RssKiB(child);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    if (titledMs < 0)
        return Fail(("no window titled \"" + title + "\" was mapped within 30 s").c_str());
    std::printf("%.1f %.1f %ld\n", firstMs, titledMs, rss);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "tray") == 0)
        return RunTray();
    if (argc >= 5 && std::strcmp(argv[1], "start") == 0)
        return RunStart(argv[2], std::atoi(argv[3]), argv + 4);
    std::fprintf(stderr, "usage: bench_tray_probe tray\n"
                         "       bench_tray_probe start TITLE SETTLE_MS PROGRAM [ARGUMENT...]\n");
    return 2;
}
