#pragma once

#include "core/HttpClient.h"

namespace nimbrel {

// The program-update checker the scheduler drives. Its results come back
// through events of the shell, which alone moves LastUpdateCheck.
class Updater {
  public:
    virtual ~Updater() = default;

    // Automatic check shortly after start-up.
    virtual void SetAutoCheck(bool on) = 0;
    virtual bool AutoCheck() const = 0;

    // Read at the start of every check; persists between checks.
    HttpConnection& Connection() { return m_connection; }
    const HttpConnection& Connection() const { return m_connection; }

    // Starts a check in the background and returns at once.
    virtual void StartCheck() = 0;

  private:
    HttpConnection m_connection;
};

// nimbrel-cli has no way to offer an upgrade, so it checks nothing. The
// options are kept so a caller still sees what it set.
class NoUpdateCheck final : public Updater {
  public:
    void SetAutoCheck(bool on) override { m_autoCheck = on; }
    bool AutoCheck() const override { return m_autoCheck; }
    void StartCheck() override {}

  private:
    bool m_autoCheck = false;
};

} // namespace nimbrel
