#pragma once

#include <QWidget>

#include "core/AppContext.h"
#include "core/Settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace nimbrel {

// " Miscellaneous": start-up options and the text before the weather, with
// a preview of the weather line.
class SettingsPageMisc final : public QWidget {
  public:
    // Without `updateCheck` the automatic update option is not shown; its
    // stored value is kept as it was loaded.
    SettingsPageMisc(AppContext& ctx, bool updateCheck, QWidget* parent);

    void Fill(const SettingsForm& form);
    void CopyTo(SettingsForm& form) const;
    // The pre-text is filled last, after the settings it previews.
    void FillPreText(const SettingsForm& form);

    // Every change of the pre-text, typed or set, shows the line anew.
    void PreTextChange();

  private:
    AppContext& m_ctx;

    QCheckBox* m_startMin = nullptr;
    QCheckBox* m_launchAtStart = nullptr;
    QCheckBox* m_autoUpdate = nullptr;
    QLineEdit* m_preText = nullptr;
    QLabel* m_preview = nullptr;
};

} // namespace nimbrel
