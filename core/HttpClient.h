#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace nimbrel {

// The largest report body a download takes; the same bound holds for a
// report file given on nimbrel-cli's command line.
inline constexpr std::size_t kMaxReportBytes = std::size_t{1} << 20;

inline constexpr std::int32_t kBuiltInDownloadDeadlineSeconds = 120;
// The longest deadline the settings can give: longer ones would overflow a
// timer's milliseconds into no deadline at all or one of a moment.
inline constexpr std::int32_t kMaxDownloadDeadlineSeconds = 24 * 60 * 60;

// The time a whole download may take for the settings' DownloadDeadline in
// seconds: one that is not positive keeps the built-in one, a longer one
// than a day is a day. The client's own limit and the chain of sources that
// shares it out both go by this, so neither outlasts the other.
constexpr std::chrono::seconds DownloadDeadlineFor(std::int32_t setting) {
    if (setting <= 0)
        return std::chrono::seconds(kBuiltInDownloadDeadlineSeconds);
    return std::chrono::seconds(std::min(setting, kMaxDownloadDeadlineSeconds));
}

enum class ConnectionMode {
    System, // the system's proxy settings
    Direct, // no proxy, host names resolved here
    Proxy,  // the HTTP proxy named in the connection
};

// How a client reaches the network. The proxy values stay when a later
// request picks another mode; they are then simply not used.
struct HttpConnection {
    ConnectionMode Mode = ConnectionMode::System;
    std::string ProxyServer;
    std::int32_t ProxyPort = 0;
    std::string ProxyUser;
    std::string ProxyPassword; // plain text: deciphered right before a start
};

// What the next start fetches. A GET without a body that always asks caches
// for a fresh copy.
struct HttpRequestSettings {
    std::string Url;
    std::string UserAgent;
    std::string Referrer;
    HttpConnection Connection;
    // The most the transfer may take in all when less than the client's own
    // limit; it then ends as that limit ends it. Zero: the client's limit.
    std::chrono::milliseconds TimeLimit{0};
};

// The outcome events of one transfer, raised on the thread that runs the
// event loop, one at a time. Every transfer ends with exactly one of them
// apart from OnDoneInterrupted, which only ever comes right before the
// event that ends a transfer broken off while its body arrived.
class HttpListener {
  public:
    virtual ~HttpListener() = default;

    // The server answered 200 or 206 and the whole body arrived. The body
    // belongs to the client and is valid until the handler returns.
    virtual void OnDone(std::string_view contentType, std::size_t size, std::string_view body) = 0;
    // The server answered with any other status.
    virtual void OnHttpError(int status) = 0;
    // No answer came at all: refused, unknown host, no reply in time.
    virtual void OnHostUnreachable() = 0;
    // The server answered 200 or 206, then the body broke off or stalled.
    virtual void OnConnLost() = 0;
    // The client had no room for the body.
    virtual void OnOutputFileError() = 0;
    virtual void OnDoneInterrupted() = 0;
    // The client stopped the transfer itself, e.g. a body over its limit.
    virtual void OnAborted() = 0;
    // A waiting start ran out of time; starts never wait, so no client here
    // raises it, but a listener still answers it.
    virtual void OnWaitTimeoutExpired() = 0;
};

// The download component: one transfer at a time in the background.
class HttpClient {
  public:
    virtual ~HttpClient() = default;

    // Settings for the next start; they persist between starts.
    HttpRequestSettings& Request() { return m_request; }
    const HttpRequestSettings& Request() const { return m_request; }

    // Non-owning; null stops the events.
    void SetListener(HttpListener* listener) { m_listener = listener; }

    // Starts fetching Request() and returns at once. While a transfer runs,
    // including while its outcome handler runs, the start is dropped and
    // false returned.
    virtual bool Start() = 0;
    virtual bool Busy() const = 0;

    // Called by the listener from inside its outcome handler: Request() is
    // started as soon as the handler has returned, before any other start
    // can come in. Starts from elsewhere while the handler runs stay dropped.
    void StartWhenDone() { m_startWhenDone = true; }

  protected:
    HttpListener* Listener() const { return m_listener; }
    // Whether the listener asked for a further transfer; asks only once.
    bool TakeStartWhenDone() { return std::exchange(m_startWhenDone, false); }

  private:
    HttpRequestSettings m_request;
    HttpListener* m_listener = nullptr;
    bool m_startWhenDone = false;
};

} // namespace nimbrel
