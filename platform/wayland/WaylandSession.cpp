/*
 * Binds a seat, the data-control manager and the activation global, then serves, checks and
 * replaces the clipboard over one Wayland connection. Requests go out from the methods, and
 * answers come back through static listener tables whose data pointer is the session. The
 * callbacks run while Roundtrip or Dispatch dispatches events, and they change the members the
 * waiting method looks at next. No lock guards that state, so calls must not overlap across
 * threads. Once SetClipboardText has returned, pasting clients are served only while the event
 * loop keeps calling Dispatch.
 */
#include "platform/wayland/WaylandSession.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"

namespace nimbrel {

namespace {

// Must stay among kTextTypes: ReadBack asks for this type and gives up when the offer does not
// list it.
constexpr std::string_view kUtf8Text = "text/plain;charset=utf-8";
// What X11 programs on XWayland and older toolkits ask for.
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT",
                                      "STRING"};
// A reader that stops reading must not hold the program longer than this.
constexpr int kWriteTimeoutMs = 2000;
// Read back only what fits the pipe whole: our own connection serves it.
constexpr std::size_t kReadBackLimit = 32 * 1024;
// A compositor may answer a token request later than the roundtrip that carried it, so a few more
// are allowed before giving up.
constexpr int kTokenRoundtrips = 5;

// A pipe may take only part of the text, so the loop goes on from the offset reached. False means
// a write failed or the reader made no room within the timeout.
bool WriteAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        // Seen only on a non-blocking descriptor, which OnSend sets up. A full pipe is waited on
        // with poll, and a timeout falls through to the failure below.
        if (written < 0 && errno == EAGAIN) {
            pollfd wait{fd, POLLOUT, 0};
            if (poll(&wait, 1, kWriteTimeoutMs) > 0)
                continue;
        }
        return false;
    }
    return true;
}

WaylandSession& SessionOf(void* data) {
    return *static_cast<WaylandSession*>(data);
}

// The library keeps the pointer to a listener table and makes no copy, so the tables need static
// storage. The empty second entry ignores globals that go away.
const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        SessionOf(data).OnGlobal(registry, name, interface, version);
    },
    [](void*, wl_registry*, uint32_t) {},
};

const zwlr_data_control_offer_v1_listener kOfferListener = {
    [](void* data, zwlr_data_control_offer_v1* offer, const char* mimeType) {
        SessionOf(data).OnOfferMimeType(offer, mimeType);
    },
};

const zwlr_data_control_device_v1_listener kDeviceListener = {
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        SessionOf(data).OnDataOffer(offer);
    },
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        SessionOf(data).OnSelection(offer);
    },
    [](void* data, zwlr_data_control_device_v1*) { SessionOf(data).OnDeviceFinished(); },
};

const zwlr_data_control_source_v1_listener kSourceListener = {
    [](void* data, zwlr_data_control_source_v1* source, const char*, int32_t fd) {
        SessionOf(data).OnSend(source, fd);
    },
    [](void* data, zwlr_data_control_source_v1* source) { SessionOf(data).OnCancelled(source); },
};

const xdg_activation_token_v1_listener kTokenListener = {
    [](void* data, xdg_activation_token_v1*, const char* token) { SessionOf(data).OnToken(token); },
};

} // namespace

std::unique_ptr<WaylandSession> WaylandSession::Connect() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    // Owned before Bind runs, so that a failed Bind still destroys the proxies made so far and
    // disconnects.
    std::unique_ptr<WaylandSession> session(new WaylandSession(display));
    if (!session->Bind())
        return nullptr;
    return session;
}

WaylandSession::WaylandSession(wl_display* display) : m_display(display) {}

WaylandSession::~WaylandSession() {
    // Every proxy goes before the display it was made on. m_selection needs no destroy of its own,
    // since it points at one of these offers.
    for (const Offer& offer : m_offers)
        zwlr_data_control_offer_v1_destroy(offer.Proxy);
    if (m_source)
        zwlr_data_control_source_v1_destroy(m_source);
    if (m_device)
        zwlr_data_control_device_v1_destroy(m_device);
    if (m_manager)
        zwlr_data_control_manager_v1_destroy(m_manager);
    if (m_activation)
        xdg_activation_v1_destroy(m_activation);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

bool WaylandSession::Bind() {
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kRegistryListener, this);
    // The registry announces its globals during this wait, and OnGlobal fills in the members
    // tested next.
    if (!Roundtrip())
        return false;
    // A compositor without data control is no failure: the session still connects, m_device stays
    // null, and activation tokens can still be requested.
    if (m_manager && m_seat) {
        m_device = zwlr_data_control_manager_v1_get_data_device(m_manager, m_seat);
        zwlr_data_control_device_v1_add_listener(m_device, &kDeviceListener, this);
        // The current selection arrives now, so a later change is told apart.
        return Roundtrip();
    }
    return true;
}

void WaylandSession::OnGlobal(wl_registry* registry, unsigned name, std::string_view interface, unsigned) {
    // The first global of each kind is taken and later ones, such as a second seat, are ignored.
    // Binding at version 1 bounds what the compositor may send: the data-control device then has
    // no primary-selection event, so the three entries of kDeviceListener cover it.
    if (interface == wl_seat_interface.name && !m_seat) {
        m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (interface == zwlr_data_control_manager_v1_interface.name && !m_manager) {
        m_manager = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    } else if (interface == xdg_activation_v1_interface.name && !m_activation) {
        m_activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    }
}

bool WaylandSession::Roundtrip() {
    // Waits until the compositor has handled all requests sent so far and dispatches the events
    // that arrive meanwhile, so any listener callback, OnSend included, can run inside this call.
    return wl_display_roundtrip(m_display) >= 0;
}

int WaylandSession::Fd() const {
    return wl_display_get_fd(m_display);
}

bool WaylandSession::Dispatch() {
    // The descriptor is readable, so reading does not block.
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0)
            return false;
    }
    // This only moves events from the socket into the queue; the dispatch after it is what calls
    // the listeners.
    if (wl_display_read_events(m_display) < 0)
        return false;
    if (wl_display_dispatch_pending(m_display) < 0)
        return false;
    // Sends what the callbacks requested. A full socket (EAGAIN) is no broken connection: the rest
    // stays buffered for a later flush.
    return wl_display_flush(m_display) >= 0 || errno == EAGAIN;
}

// The pointer aims into m_offers and holds only until an offer is added or dropped.
WaylandSession::Offer* WaylandSession::FindOffer(zwlr_data_control_offer_v1* offer) {
    const auto found =
        std::find_if(m_offers.begin(), m_offers.end(), [offer](const Offer& o) { return o.Proxy == offer; });
    return found == m_offers.end() ? nullptr : &*found;
}

void WaylandSession::DropOffer(zwlr_data_control_offer_v1* offer) {
    const auto found =
        std::find_if(m_offers.begin(), m_offers.end(), [offer](const Offer& o) { return o.Proxy == offer; });
    if (found == m_offers.end())
        return;
    zwlr_data_control_offer_v1_destroy(found->Proxy);
    m_offers.erase(found);
}

void WaylandSession::OnDataOffer(zwlr_data_control_offer_v1* offer) {
    // The compositor introduces an offer before it lists the types, so the entry must exist by
    // then for OnOfferMimeType to find it.
    m_offers.push_back(Offer{offer, {}});
    zwlr_data_control_offer_v1_add_listener(offer, &kOfferListener, this);
}

void WaylandSession::OnOfferMimeType(zwlr_data_control_offer_v1* offer, const char* mimeType) {
    if (Offer* known = FindOffer(offer))
        known->MimeTypes.emplace_back(mimeType);
}

// Only the newest offer stays of use; the one it replaces is let go.
void WaylandSession::OnSelection(zwlr_data_control_offer_v1* offer) {
    // A null offer means an empty clipboard: the old offer is dropped and none takes its place.
    // The flag below is set even then, which is why SetClipboardText also tests m_selection.
    if (m_selection && m_selection != offer)
        DropOffer(m_selection);
    m_selection = offer;
    m_selectionChanged = true;
}

void WaylandSession::OnDeviceFinished() {
    // The device can give no more selections. With m_device null, OffersDataControl turns false
    // and SetClipboardText refuses from here on.
    for (const Offer& offer : m_offers)
        zwlr_data_control_offer_v1_destroy(offer.Proxy);
    m_offers.clear();
    m_selection = nullptr;
    zwlr_data_control_device_v1_destroy(m_device);
    m_device = nullptr;
}

void WaylandSession::OnSend(zwlr_data_control_source_v1* source, int fd) {
    // A replaced source can still be asked before its cancellation arrives, but m_sourceText
    // already holds the newer text. Such a reader gets none of it, only the end of the pipe.
    if (source == m_source) {
        // A reader that cannot keep the pipe open is its own business.
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0)
            fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        WriteAll(fd, m_sourceText);
    }
    // The descriptor is ours to close on both paths; without this the reader would never see the
    // end of the text.
    close(fd);
}

void WaylandSession::OnCancelled(zwlr_data_control_source_v1* source) {
    // When a newer source has taken over, the cancelled one is merely destroyed, and the newer
    // one's text must stay.
    if (source == m_source) {
        m_source = nullptr;
        m_sourceText.clear();
    }
    zwlr_data_control_source_v1_destroy(source);
}

bool WaylandSession::SetClipboardText(std::string_view text) {
    if (!m_device)
        return false;
    zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(m_manager);
    zwlr_data_control_source_v1_add_listener(source, &kSourceListener, this);
    // The types have to be listed before the source becomes the selection; the protocol forbids
    // adding them afterwards.
    for (const char* type : kTextTypes)
        zwlr_data_control_source_v1_offer(source, type);
    // The source it replaces is cancelled by the compositor and freed then.
    m_source = source;
    // Text and flag are set before the roundtrip, because OnSend may need the text during it.
    // Clearing the flag keeps a selection seen earlier, such as the one from Bind, from counting
    // as the answer.
    m_sourceText.assign(text);
    m_selectionChanged = false;
    zwlr_data_control_device_v1_set_selection(m_device, source);
    if (!Roundtrip())
        return false;
    // Refused or replaced at once: the source is gone; taken: the
    // compositor announced a new selection, which must be ours.
    if (m_source != source || !m_selectionChanged || !m_selection)
        return false;
    // A text of exactly 32768 bytes is still read back; one of 40000 counts as set on the
    // compositor's announcement alone. Writer and reader share this thread, so text beyond the
    // pipe's capacity would wait for a read that cannot start yet.
    if (text.size() > kReadBackLimit)
        return true;
    return ReadBack(m_selection) == text;
}

std::string WaylandSession::ReadBack(zwlr_data_control_offer_v1* offer) {
    const Offer* known = FindOffer(offer);
    if (!known ||
        std::find(known->MimeTypes.begin(), known->MimeTypes.end(), kUtf8Text) == known->MimeTypes.end())
        return {};
    int ends[2];
    // Non-blocking, so that the read loop ends when the pipe is empty instead of waiting on a
    // source that has not written.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return {};
    zwlr_data_control_offer_v1_receive(offer, std::string(kUtf8Text).c_str(), ends[1]);
    // The request carries its own duplicate of the descriptor. Our write end must be closed, or
    // the pipe would never report its end.
    close(ends[1]);
    // The compositor passes the request on to this very connection, which
    // writes the text into the pipe while the roundtrip dispatches.
    std::string read;
    if (Roundtrip()) {
        char buffer[4096];
        ssize_t got = 0;
        // Stops at the end of the pipe or at an error, EAGAIN included, and repeats an interrupted
        // read. Whatever was gathered is returned, so a partial text fails the caller's
        // comparison.
        while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
            if (got > 0)
                read.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(ends[0]);
    return read;
}

void WaylandSession::OnToken(const char* token) {
    m_token = token ? token : "";
    m_tokenDone = true;
}

std::string WaylandSession::RequestActivationToken(std::string_view appId) {
    if (!m_activation)
        return {};
    xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(m_activation);
    xdg_activation_token_v1_add_listener(request, &kTokenListener, this);
    xdg_activation_token_v1_set_app_id(request, std::string(appId).c_str());
    xdg_activation_token_v1_commit(request);
    // Resetting after the commit is early enough, since OnToken can only run once a roundtrip
    // dispatches events.
    m_token.clear();
    m_tokenDone = false;
    for (int i = 0; i < kTokenRoundtrips && !m_tokenDone; ++i) {
        if (!Roundtrip())
            break;
    }
    // Destroyed whether answered or not, so a late answer cannot reach OnToken and be mistaken for
    // that of a later request.
    xdg_activation_token_v1_destroy(request);
    return m_tokenDone ? m_token : std::string();
}

} // namespace nimbrel
