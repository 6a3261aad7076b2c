#include "platform/qt/QtHttpClient.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <new>
#include <string_view>

namespace nimbrel {

namespace {

bool IsSuccess(int status) {
    return status == 200 || status == 206;
}
bool IsRedirect(int status) {
    return status >= 300 && status < 400;
}

// 0 when the status is not known yet or no server ever answered.
int HttpStatus(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

quint16 PortNumber(std::int32_t port) {
    // A port out of range must not wrap around onto some other port; 0
    // cannot be connected to and ends as an unreachable host.
    return port >= 0 && port <= 65535 ? static_cast<quint16>(port) : quint16{0};
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

QtHttpLimits HttpLimitsFor(const ServiceSettings& service) {
    QtHttpLimits limits;
    limits.Deadline = DownloadDeadlineFor(service.DownloadDeadline);
    return limits;
}

QtHttpClient::QtHttpClient(QtHttpLimits limits) : m_limits(limits) {
    m_watchdog.setSingleShot(true);
    m_deadline.setSingleShot(true);
    QObject::connect(&m_watchdog, &QTimer::timeout, &m_watchdog, [this] { OnWatchdog(); });
    QObject::connect(&m_deadline, &QTimer::timeout, &m_deadline, [this] { OnWatchdog(); });
}

QtHttpClient::~QtHttpClient() {
    if (m_reply) {
        // Our handlers are bound with the reply as their context; none may
        // run for a client that is going away.
        QObject::disconnect(m_reply, nullptr, m_reply, nullptr);
        m_reply->abort();
    }
}

void QtHttpClient::UseConnection(const HttpConnection& connection) {
    switch (connection.Mode) {
    case ConnectionMode::System:
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        m_manager.setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
        break;
    case ConnectionMode::Direct:
        m_manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        break;
    case ConnectionMode::Proxy:
        m_manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, Text(connection.ProxyServer),
                                         PortNumber(connection.ProxyPort), Text(connection.ProxyUser),
                                         Text(connection.ProxyPassword)));
        break;
    }
}

bool QtHttpClient::Start() {
    if (m_busy)
        return false;
    const HttpRequestSettings& settings = Request();
    UseConnection(settings.Connection);

    QNetworkRequest request(QUrl(Text(settings.Url)));
    request.setHeader(QNetworkRequest::UserAgentHeader, Text(settings.UserAgent));
    if (!settings.Referrer.empty())
        request.setRawHeader("Referer", QByteArray::fromStdString(settings.Referrer));
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A compressed body is unpacked by Qt, which gives up on one that grows
    // far beyond what came in once it passes this size: at our limit, not
    // after 10 MiB of it sit in memory.
    request.setDecompressedSafetyCheckThreshold(static_cast<qint64>(m_limits.MaxBodyBytes));

    m_body.clear();
    m_received = 0;
    m_answered = false;
    m_dropBody = false;
    m_stop = Stop::None;
    m_busy = true;
    m_reply = m_manager.get(request);
    QNetworkReply* reply = m_reply;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] { OnMetaData(); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { OnReadyRead(); });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [this] {
        m_answered = false;
        m_body.clear();
        m_received = 0;
        Rearm(m_limits.AnswerTimeout);
    });
    // Queued, so the outcome never runs inside an abort of our own.
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [this] { OnFinished(); }, Qt::QueuedConnection);
    Rearm(m_limits.AnswerTimeout);
    const bool limited = settings.TimeLimit.count() > 0 && settings.TimeLimit < m_limits.Deadline;
    m_deadline.start(limited ? settings.TimeLimit : m_limits.Deadline);
    return true;
}

void QtHttpClient::Rearm(std::chrono::milliseconds timeout) {
    m_watchdog.start(timeout);
}

void QtHttpClient::OnMetaData() {
    const int status = HttpStatus(*m_reply);
    if (m_stop != Stop::None || status == 0)
        return;
    m_answered = true;
    Rearm(m_limits.StallTimeout);
    // An error page is read to its end and dropped: aborting the reply
    // here, while Qt still files the status as an error, makes Qt complain.
    m_dropBody = !IsSuccess(status) && !IsRedirect(status);
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toULongLong() > m_limits.MaxBodyBytes && IsSuccess(status))
        StopTransfer(Stop::TooLarge);
}

void QtHttpClient::OnReadyRead() {
    if (m_stop != Stop::None)
        return;
    const auto available = static_cast<std::size_t>(m_reply->bytesAvailable());
    if (m_received + available > m_limits.MaxBodyBytes)
        return StopTransfer(Stop::TooLarge);
    m_received += available;
    try {
        const QByteArray piece = m_reply->readAll();
        if (!m_dropBody)
            m_body.append(piece);
    } catch (const std::bad_alloc&) {
        return StopTransfer(Stop::NoRoom);
    }
    Rearm(m_limits.StallTimeout);
}

// The stall watchdog or the deadline: before any answer the host counts as
// unreachable, after it the connection as lost.
void QtHttpClient::OnWatchdog() {
    StopTransfer(m_answered ? Stop::Stalled : Stop::NoAnswer);
}

void QtHttpClient::StopTransfer(Stop reason) {
    if (m_stop != Stop::None)
        return;
    m_stop = reason;
    m_watchdog.stop();
    m_deadline.stop();
    if (m_reply)
        m_reply->abort();
}

void QtHttpClient::OnFinished() {
    m_watchdog.stop();
    m_deadline.stop();
    QPointer<QNetworkReply> reply = m_reply;
    // Still busy while the listener runs: a start from inside an outcome
    // handler (or a modal box it opens) is dropped like any other.
    if (HttpListener* listener = Listener(); listener && reply)
        Deliver(*listener);
    if (reply)
        reply->deleteLater();
    m_reply = nullptr;
    m_body.clear();
    m_busy = false;
    if (TakeStartWhenDone())
        Start();
}

void QtHttpClient::Deliver(HttpListener& listener) {
    const int status = HttpStatus(*m_reply);
    if (m_stop == Stop::NoAnswer)
        return listener.OnHostUnreachable();
    // The server's own answer counts for more than how its error page ended.
    if (status != 0 && !IsSuccess(status))
        return listener.OnHttpError(status);
    switch (m_stop) {
    case Stop::Stalled:
        listener.OnDoneInterrupted();
        return listener.OnConnLost();
    case Stop::TooLarge:
        listener.OnDoneInterrupted();
        return listener.OnAborted();
    case Stop::NoRoom:
        listener.OnDoneInterrupted();
        return listener.OnOutputFileError();
    case Stop::NoAnswer:
    case Stop::None:
        break;
    }
    if (status == 0)
        return listener.OnHostUnreachable();
    // Qt gave up unpacking the body, which grew past the limit (or could
    // not be unpacked at all): the transfer was broken off on this side, as
    // one over the limit is above, not lost on the way.
    if (m_reply->error() == QNetworkReply::UnknownContentError) {
        listener.OnDoneInterrupted();
        return listener.OnAborted();
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        listener.OnDoneInterrupted();
        return listener.OnConnLost();
    }
    const std::string contentType =
        m_reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString();
    const std::string_view body(m_body.constData(), static_cast<std::size_t>(m_body.size()));
    listener.OnDone(contentType, body.size(), body);
}

} // namespace nimbrel
