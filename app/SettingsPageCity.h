#pragma once

#include <QWidget>

#include "core/AppContext.h"
#include "core/Settings.h"
#include "weather/StationCatalogue.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace nimbrel {

// " City Selection ": the station choice. The station catalogue holds the
// page's state; this page mirrors it after every call.
class SettingsPageCity final : public QWidget {
  public:
    SettingsPageCity(AppContext& ctx, QWidget* parent);

    void FillGroupList();
    // The station page's share of FillSettingsDialog.
    void FillFromSettings();
    void CopyTo(SettingsForm& form) const;

    // The user's actions.
    void USCountryRadioButClick();
    void IntRadioButClick();
    void GroupChosen(int position);
    void StationChosen(int position);

  private:
    void ShowCatalogue();
    void FitGroupList();

    StationCatalogue m_catalogue;

    QLabel* m_cityLabel = nullptr;
    QRadioButton* m_usRadio = nullptr;
    QRadioButton* m_intRadio = nullptr;
    QListWidget* m_groups = nullptr;
    QListWidget* m_stations = nullptr;
    QLineEdit* m_cityState = nullptr;
    QLineEdit* m_stationId = nullptr;
};

} // namespace nimbrel
