#include "platform/qt/QtUpdater.h"

#include <QNetworkInformation>

namespace nimbrel {

namespace {

// The file is small: whether the server is silent, stalls or drips, the
// whole fetch ends within the one answer time.
QtHttpLimits FetchLimits(const QtUpdaterLimits& limits) {
    QtHttpLimits fetch;
    fetch.AnswerTimeout = limits.AnswerTimeout;
    fetch.StallTimeout = limits.AnswerTimeout;
    fetch.Deadline = limits.AnswerTimeout;
    fetch.MaxBodyBytes = limits.MaxBytes;
    return fetch;
}

} // namespace

QtUpdater::QtUpdater(AppContext& ctx, OpenUrlFn openUrl, QtUpdaterLimits limits)
    : m_ctx(ctx), m_limits(limits), m_http(FetchLimits(limits)),
      m_check(m_http, ctx.Platform.UserInterface, std::move(openUrl)),
      m_networkWait(std::make_unique<QObject>()) {
    m_autoTimer.setSingleShot(true);
    QObject::connect(&m_autoTimer, &QTimer::timeout, &m_autoTimer, [this] { OnAutoCheckDue(); });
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

void QtUpdater::StartCheck() {
    m_check.Start(m_ctx.Service.UpdateInfoAddress, Connection());
}

} // namespace nimbrel
