#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <memory>

#include "core/AppContext.h"
#include "core/Updater.h"
#include "platform/UpdateCheck.h"
#include "platform/qt/QtHttpClient.h"

namespace nimbrel {

struct QtUpdaterLimits {
    std::chrono::milliseconds AutoCheckDelay{10000};
    // The whole fetch of the update-information file, redirects included.
    std::chrono::milliseconds AnswerTimeout{60000};
    std::size_t MaxBytes = 64 * 1024;
};

// The program updater on Qt: the update check of the core over a
// QtHttpClient of its own, started once after start-up when the system
// reports a network, and on demand. Outcomes come back as events on the
// creating thread.
class QtUpdater final : public Updater {
  public:
    using Events = UpdateCheckEvents;
    using OpenUrlFn = UpdateCheck::OpenUrlFn;

    QtUpdater(AppContext& ctx, OpenUrlFn openUrl, QtUpdaterLimits limits = {});
    QtUpdater(const QtUpdater&) = delete;
    QtUpdater& operator=(const QtUpdater&) = delete;

    void SetEvents(Events events) { m_check.SetEvents(std::move(events)); }

    // Switching it on checks once, AutoCheckDelay later and as soon as the
    // system reports a network; at most once per run.
    void SetAutoCheck(bool on) override;
    bool AutoCheck() const override { return m_autoCheck; }
    // Dropped while a check runs, including while its question is open.
    void StartCheck() override;
    bool Busy() const { return m_check.Busy(); }

  private:
    void OnAutoCheckDue();

    AppContext& m_ctx;
    QtUpdaterLimits m_limits;
    QtHttpClient m_http;
    UpdateCheck m_check;
    QTimer m_autoTimer;
    bool m_autoCheck = false;
    bool m_autoCheckUsed = false;
    // Context of the wait for a network when the automatic check came due
    // offline; replacing it cancels the wait.
    std::unique_ptr<QObject> m_networkWait;
};

} // namespace nimbrel
