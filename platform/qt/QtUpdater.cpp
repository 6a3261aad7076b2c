#include "platform/qt/QtUpdater.h"

#include <QNetworkInformation>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <cctype>

#include "platform/IniFile.h"

namespace nimbrel {

namespace {

constexpr const char* kInfoSection = "Nimbrel";

std::string Trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// A version as a whole part without leading zeros and a fraction without
// trailing ones, so that equal numbers have equal parts.
struct DecimalNumber {
    std::string Whole;
    std::string Fraction;
};

std::optional<DecimalNumber> ReadDecimal(std::string_view text) {
    const std::string t = Trimmed(text);
    const std::size_t dot = t.find('.');
    std::string whole = t.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : t.substr(dot + 1);
    const auto allDigits = [](const std::string& s) {
        for (const char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        return true;
    };
    if (whole.empty() || !allDigits(whole) || !allDigits(fraction) || (dot != std::string::npos && fraction.empty()))
        return std::nullopt;
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return DecimalNumber{whole, fraction};
}

std::optional<std::string> InfoValue(const IniFile& ini, std::string_view key) {
    if (auto value = ini.Value(kInfoSection, key))
        return value;
    return ini.Value("", key);
}

quint16 PortNumber(std::int32_t port) {
    return port >= 0 && port <= 65535 ? static_cast<quint16>(port) : quint16{0};
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

void Raise(const std::function<void()>& event) {
    if (event)
        event();
}

} // namespace

std::optional<UpdateInfo> ParseUpdateInfo(std::string_view text) {
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    // Lines before any section header go into a section without a name.
    const IniFile ini = IniFile::Parse("[]\n" + std::string(text));
    const std::optional<std::string> version = InfoValue(ini, "version");
    const std::optional<std::string> url = InfoValue(ini, "url");
    if (!version || !url || url->empty() || !ReadDecimal(*version))
        return std::nullopt;
    return UpdateInfo{Trimmed(*version), *url};
}

std::optional<int> CompareVersionNumbers(std::string_view a, std::string_view b) {
    const std::optional<DecimalNumber> x = ReadDecimal(a);
    const std::optional<DecimalNumber> y = ReadDecimal(b);
    if (!x || !y)
        return std::nullopt;
    if (x->Whole.size() != y->Whole.size())
        return x->Whole.size() < y->Whole.size() ? -1 : 1;
    if (const int c = x->Whole.compare(y->Whole); c != 0)
        return c < 0 ? -1 : 1;
    const int c = x->Fraction.compare(y->Fraction);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool IsSecureDownloadUrl(std::string_view url) {
    const QUrl parsed(Text(std::string(url)), QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty();
}

QtUpdater::QtUpdater(AppContext& ctx, OpenUrlFn openUrl, QtUpdaterLimits limits)
    : m_ctx(ctx), m_openUrl(std::move(openUrl)), m_limits(limits), m_networkWait(std::make_unique<QObject>()) {
    m_autoTimer.setSingleShot(true);
    QObject::connect(&m_autoTimer, &QTimer::timeout, &m_autoTimer, [this] { OnAutoCheckDue(); });
    m_watchdog.setSingleShot(true);
    QObject::connect(&m_watchdog, &QTimer::timeout, &m_watchdog, [this] {
        if (m_reply) {
            m_timedOut = true;
            m_reply->abort();
        }
    });
}

QtUpdater::~QtUpdater() {
    if (m_reply) {
        m_reply->disconnect();
        m_reply->abort();
    }
}

void QtUpdater::SetAutoCheck(bool on) {
    m_autoCheck = on;
    if (!on) {
        m_autoTimer.stop();
        m_networkWait = std::make_unique<QObject>();
        return;
    }
    if (m_autoCheckUsed)
        return;
    m_autoCheckUsed = true;
    m_autoTimer.start(m_limits.AutoCheckDelay);
}

void QtUpdater::OnAutoCheckDue() {
    if (!m_autoCheck)
        return;
    // Without a network the check could only fail; it waits for one. When
    // the system cannot tell, it is tried at once.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation* info = QNetworkInformation::instance();
        if (info && info->reachability() == QNetworkInformation::Reachability::Disconnected) {
            QObject::connect(info, &QNetworkInformation::reachabilityChanged, m_networkWait.get(),
                             [this](QNetworkInformation::Reachability now) {
                                 if (now == QNetworkInformation::Reachability::Disconnected)
                                     return;
                                 // Dropping the context ends the wait; it is
                                 // deleted once this signal is through.
                                 m_networkWait.release()->deleteLater();
                                 m_networkWait = std::make_unique<QObject>();
                                 if (m_autoCheck)
                                     StartCheck();
                             });
            return;
        }
    }
    StartCheck();
}

void QtUpdater::UseConnection() {
    const HttpConnection& c = Connection();
    switch (c.Mode) {
    case ConnectionMode::System:
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        m_manager.setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
        break;
    case ConnectionMode::Direct: m_manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy)); break;
    case ConnectionMode::Proxy:
        m_manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, Text(c.ProxyServer), PortNumber(c.ProxyPort),
                                         Text(c.ProxyUser), Text(c.ProxyPassword)));
        break;
    }
}

void QtUpdater::StartCheck() {
    if (m_busy)
        return;
    const QUrl address(Text(m_ctx.Service.UpdateInfoAddress));
    if (!address.isValid() || address.scheme().isEmpty()) {
        Fail("Update check failed: no valid update address is set");
        return;
    }
    UseConnection();
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, Text(std::string("Nimbrel/") + kProgramVersion));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    m_busy = true;
    m_tooLarge = false;
    m_timedOut = false;
    m_body.clear();
    m_reply = m_manager.get(request);
    QNetworkReply* reply = m_reply;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { OnReadyRead(); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this] { OnFinished(); });
    m_watchdog.start(m_limits.AnswerTimeout);
}

void QtUpdater::OnReadyRead() {
    if (!m_reply)
        return;
    m_body += m_reply->readAll();
    if (static_cast<std::size_t>(m_body.size()) > m_limits.MaxBytes) {
        m_tooLarge = true;
        m_reply->abort();
    }
}

void QtUpdater::OnFinished() {
    m_watchdog.stop();
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    reply->deleteLater();
    m_reply = nullptr;
    if (!m_tooLarge)
        m_body += reply->readAll();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    if (m_tooLarge)
        return Fail("Update check failed: the update information is too large");
    if (m_timedOut)
        return Fail("Update check failed: no answer from the update server");
    if (status != 0 && status != 200)
        return Fail("Update check failed: HTTP Error #" + std::to_string(status));
    if (reply->error() != QNetworkReply::NoError)
        return Fail("Update check failed: " + reply->errorString().toStdString());
    Conclude(m_body.toStdString());
}

void QtUpdater::Conclude(const std::string& body) {
    const std::optional<UpdateInfo> info = ParseUpdateInfo(body);
    if (!info)
        return Fail("Update check failed: the update information could not be read");
    const std::optional<int> order = CompareVersionNumbers(info->Version, kProgramVersion);
    if (!order || *order <= 0) {
        Finish();
        Raise(m_events.NoUpdateAvailable);
        return;
    }
    if (!IsSecureDownloadUrl(info->DownloadUrl))
        return Fail("Update check failed: the download page " + info->DownloadUrl + " is not an https address");

    // Still busy while the question is open: the weather timer's daily
    // check must not stack a second question on this one.
    const MsgAnswer answer = m_ctx.Platform.UserInterface.MessageBox(
        "Confirm",
        "Nimbrel " + info->Version + " is available; you have " + kProgramVersion +
            ".\n\nDo you want to open its download page now?\n" + info->DownloadUrl,
        MsgIcon::Question, MsgButtons::YesNo);
    if (answer != MsgAnswer::Yes) {
        Finish();
        Raise(m_events.LaterUpgrade);
        return;
    }
    if (!m_openUrl || !m_openUrl(info->DownloadUrl))
        return Fail("Cannot open the download page " + info->DownloadUrl);
    Finish();
    Raise(m_events.UpgradeStarted);
}

void QtUpdater::Fail(const std::string& reason) {
    Finish();
    if (m_events.CheckFailed)
        m_events.CheckFailed(reason);
}

void QtUpdater::Finish() {
    m_busy = false;
    m_body.clear();
}

} // namespace nimbrel
