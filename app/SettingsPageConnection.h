#pragma once

#include <QWidget>

#include "core/Settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace nimbrel {

// "Internet Connection ": the download schedule, the connection type and
// the proxy. The proxy fields stay enabled whatever type is chosen.
class SettingsPageConnection final : public QWidget {
  public:
    explicit SettingsPageConnection(QWidget* parent);

    void Fill(const SettingsForm& form);
    void CopyTo(SettingsForm& form) const;

  private:
    QCheckBox* m_autoDownload = nullptr;
    QComboBox* m_updateBox = nullptr;
    QComboBox* m_connection = nullptr;
    QLineEdit* m_proxyPort = nullptr;
    QLineEdit* m_proxyServer = nullptr;
    QLineEdit* m_proxyPass = nullptr;
    QLineEdit* m_proxyUser = nullptr;
};

} // namespace nimbrel
