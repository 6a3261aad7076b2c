#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "core/AppContext.h"
#include "core/Settings.h"
#include "mailclients/MailClients.h"
#include "mailclients/MailProgramTypes.h"
#include "mailclients/OutlookExpressImport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nimbrel {

class SettingsHost;

inline constexpr const char* kMailProgramHint =
    "Selecting your default mail program allows you to switch active signatures from the system tray";
inline constexpr const char* kNoOutlookExpressIdentity =
    "There is no Outlook Express identity to set up: Nimbrel's settings hold none. Choose your mail program "
    "under \"My mail program\" above, or copy the signature filename below into your mail program.";

// " Email Tools ": the mail program, its one-click imports (and their undo
// for the Linux clients) and the default signature's file name for other
// mail programs. The imports act at once, with the signature page's folder
// and Html choice as they stand.
class SettingsPageEmail final : public QWidget {
  public:
    // `importForm` reads the signature page; `imported` is told of every
    // completed import.
    SettingsPageEmail(AppContext& ctx, SettingsHost& host, std::function<MailImportForm()> importForm,
                      std::function<void()> imported, QWidget* parent);

    void Fill(const SettingsForm& form);
    void CopyTo(SettingsForm& form) const;

    // `row` of MailProgBox; its entry carries the stored number.
    void MailProgBoxChange(int row);
    void ImportOutlookExpressClicked();
    void ImportThunderbirdClicked();
    void CopySigFileNameClicked();
    void UndoSetupBtnClick();

  private:
    OutlookExpressPorts OutlookExpress();
    SetupPorts Ports();
    // Shows the result as the page does; a completed set-up is told to `imported`.
    MailImportOutcome Shown(const SetupResult& result);
    void ShowUndoFor(int position);
    // Says under the list whether the chosen client is set up.
    void ShowSetUpState();
    std::int32_t SelectedMailProgram() const;

    AppContext& m_ctx;
    SettingsHost& m_host;
    std::function<MailImportForm()> m_importForm;
    std::function<void()> m_imported;

    QComboBox* m_mailProgram = nullptr;
    QCheckBox* m_allIdentities = nullptr;
    QPushButton* m_undoSetup = nullptr;
    QPushButton* m_outlookExpress = nullptr;
    QLabel* m_outlookExpressText = nullptr;
    QLabel* m_setUpState = nullptr;
    QPushButton* m_thunderbird = nullptr;
    QLineEdit* m_sigFileName = nullptr;
    QPushButton* m_copySigFileName = nullptr;
};

} // namespace nimbrel
