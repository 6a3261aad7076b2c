#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "core/Data.h"
#include "core/HttpClient.h"

class QNetworkReply;

namespace nimbrel {

// Bounds that keep a hung or hostile server from holding the one transfer
// slot, and so every later download, forever.
struct QtHttpLimits {
    std::chrono::milliseconds AnswerTimeout{60000}; // until the response headers
    std::chrono::milliseconds StallTimeout{60000};  // between two pieces of the body
    // The whole transfer, so a server that drips its body never times out
    // as a stall yet still cannot hold the slot for long.
    std::chrono::milliseconds Deadline{std::chrono::seconds(kBuiltInDownloadDeadlineSeconds)};
    std::size_t MaxBodyBytes = kMaxReportBytes;
};

// The program's limits with the deadline of the settings (DownloadDeadlineFor).
QtHttpLimits HttpLimitsFor(const ServiceSettings& service);

// The download component on QNetworkAccessManager. Events are raised on the
// thread that created it, from its event loop.
class QtHttpClient final : public HttpClient {
  public:
    explicit QtHttpClient(QtHttpLimits limits = {});
    ~QtHttpClient() override;
    QtHttpClient(const QtHttpClient&) = delete;
    QtHttpClient& operator=(const QtHttpClient&) = delete;

    bool Start() override;
    bool Busy() const override { return m_busy; }

  private:
    // Why the client stopped a transfer itself.
    enum class Stop { None, NoAnswer, Stalled, TooLarge, NoRoom };

    void UseConnection(const HttpConnection& connection);
    void OnMetaData();
    void OnReadyRead();
    void OnWatchdog();
    void OnFinished();
    void Deliver(HttpListener& listener);
    void StopTransfer(Stop reason);
    void Rearm(std::chrono::milliseconds timeout);

    QtHttpLimits m_limits;
    QNetworkAccessManager m_manager;
    QTimer m_watchdog;
    QTimer m_deadline;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    std::size_t m_received = 0; // body bytes, kept or dropped
    bool m_busy = false;
    bool m_answered = false;
    bool m_dropBody = false; // an error page
    Stop m_stop = Stop::None;
};

} // namespace nimbrel
