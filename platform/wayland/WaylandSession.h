#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;
struct zwlr_data_control_offer_v1;
struct xdg_activation_v1;

namespace nimbrel {

// A connection of the program's own to the session's Wayland compositor,
// beside the toolkit's. A compositor hands the clipboard and the focus only
// to the client the user is acting with, and a program in the tray is never
// that one; this connection speaks the protocols that do not need it: the
// data-control clipboard where the compositor offers it, and activation
// tokens. Works whichever display the toolkit itself uses (native Wayland
// or XWayland).
class WaylandSession {
  public:
    // Null when WAYLAND_DISPLAY names no compositor that answers.
    static std::unique_ptr<WaylandSession> Connect();
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool OffersDataControl() const { return m_device != nullptr; }
    bool OffersActivation() const { return m_activation != nullptr; }

    // Puts the text on the seat's clipboard. True only when the compositor
    // made it the selection and it reads back as given; the text stays
    // there, served from this connection, until another client replaces it.
    bool SetClipboardText(std::string_view text);
    // A token the compositor issues for activating a window of this program;
    // empty when it issues none. No input event backs it: whether it brings
    // a window forward is the compositor's policy.
    std::string RequestActivationToken(std::string_view appId);

    // For the event loop: the descriptor to watch for reading, and the work
    // to do then (serving other clients that paste). False once the
    // connection broke.
    int Fd() const;
    bool Dispatch();

    // Called by the protocol listeners.
    struct Offer {
        zwlr_data_control_offer_v1* Proxy = nullptr;
        std::vector<std::string> MimeTypes;
    };
    void OnGlobal(wl_registry* registry, unsigned name, std::string_view interface, unsigned version);
    void OnDataOffer(zwlr_data_control_offer_v1* offer);
    void OnOfferMimeType(zwlr_data_control_offer_v1* offer, const char* mimeType);
    void OnSelection(zwlr_data_control_offer_v1* offer);
    void OnDeviceFinished();
    void OnSend(zwlr_data_control_source_v1* source, int fd);
    void OnCancelled(zwlr_data_control_source_v1* source);
    void OnToken(const char* token);

  private:
    explicit WaylandSession(wl_display* display);
    bool Roundtrip();
    bool Bind();
    void DropOffer(zwlr_data_control_offer_v1* offer);
    Offer* FindOffer(zwlr_data_control_offer_v1* offer);
    std::string ReadBack(zwlr_data_control_offer_v1* offer);

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwlr_data_control_manager_v1* m_manager = nullptr;
    zwlr_data_control_device_v1* m_device = nullptr;
    xdg_activation_v1* m_activation = nullptr;
    zwlr_data_control_source_v1* m_source = nullptr;
    std::string m_sourceText;
    std::vector<Offer> m_offers;
    zwlr_data_control_offer_v1* m_selection = nullptr;
    bool m_selectionChanged = false;
    std::string m_token;
    bool m_tokenDone = false;
};

} // namespace nimbrel
