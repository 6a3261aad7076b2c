#pragma once

#include <QDialog>
#include <chrono>
#include <memory>
#include <optional>

#include "core/AppContext.h"
#include "core/Settings.h"
#include "core/WindowCloser.h"
#include "designer/SigDesign.h"

class QPushButton;
class QTabWidget;

namespace nimbrel {

class SettingsPageCity;
class SettingsPageConnection;
class SettingsPageDesigner;
class SettingsPageEmail;
class SettingsPageMisc;
class SettingsPageSignature;
class SettingsPickers;

// What the settings dialog borrows from the main window (MainWindow). The main
// window implements this and calls ShowSettings from the settings button,
// the tray item "Settings" and the first-run question.
class SettingsHost {
  public:
    virtual ~SettingsHost() = default;

    // The main window's WeatherDownload::StartWeatherDownload.
    virtual void StartWeatherDownload() = 0;
    // The main window's Scheduler::ApplySettings, after every load.
    virtual void ApplySettings() = 0;
    // Refills the tray's template submenu from the catalogue.
    virtual void RebuildSignatureMenu() = 0;
    // The desktop's windows, for asking Outlook Express to close.
    virtual WindowCloser& Windows() = 0;
    // Waits with the event loop running.
    virtual void DelayWithMessages(std::chrono::milliseconds duration) = 0;
    // The designer's model, which outlives every settings dialog.
    virtual SigDesign& Design() = 0;
    // Whether the program checks for its own updates (not in a package).
    virtual bool HasUpdateCheck() const = 0;
};

// Runs the settings dialog modally over `owner`. OK saves the controls,
// loads the settings again and applies them; however the dialog closes, the
// catalogue is seeded again, the tray submenu rebuilt and a signature
// requested. Errors go to the error report of ctx's Ui; an error while the
// dialog runs or saves skips the steps after it.
void ShowSettings(AppContext& ctx, SettingsHost& host, QWidget* owner);

// The settings dialog. Every control is named as the setting's control
// (objectName), so the shell and tests find it by that name.
class SettingsDialog final : public QDialog {
  public:
    // `pickers` answers the folder and file dialogs; null: Qt's own.
    SettingsDialog(AppContext& ctx, SettingsHost& host, QWidget* owner, SettingsPickers* pickers = nullptr);
    ~SettingsDialog() override;
    SettingsDialog(const SettingsDialog&) = delete;
    SettingsDialog& operator=(const SettingsDialog&) = delete;

    // The values of the controls, as SaveSettings takes them.
    SettingsForm Form() const;

    // Apply: save, load, apply, then "Settings Saved". The dialog stays open
    // and keeps what it shows.
    void ApplyClicked();
    // The close check run by OK, Cancel and the close box; false refuses.
    bool FormCloseQuery();
    // Asks about a template the designer holds unsaved; false refuses.
    bool DesignerCloseQuery();

    bool MailClientConfigured() const { return m_mailClientConfigured; }
    QTabWidget* Pages() const { return m_pages; }
    SettingsPageDesigner& DesignerPage() const { return *m_designerPage; }

    // QDialog: every way of closing passes the close check.
    void done(int result) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void FormCreate();
    void FillSettingsDialog();
    void BuildFrame();
    void LayOutFrame();
    void FitPagesToContents();

    AppContext& m_ctx;
    SettingsHost& m_host;
    std::unique_ptr<SettingsPickers> m_ownPickers;
    SettingsPickers& m_pickers;
    bool m_mailClientConfigured = false;
    // The font handed to the main window's font dialog at opening; nothing
    // here changes it, so the save writes it back unchanged.
    std::optional<FontBytes> m_font;

    QTabWidget* m_pages = nullptr;
    SettingsPageCity* m_cityPage = nullptr;
    SettingsPageSignature* m_signaturePage = nullptr;
    SettingsPageDesigner* m_designerPage = nullptr;
    SettingsPageMisc* m_miscPage = nullptr;
    SettingsPageConnection* m_connectionPage = nullptr;
    SettingsPageEmail* m_emailPage = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_applyButton = nullptr;
};

} // namespace nimbrel
