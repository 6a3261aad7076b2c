/*
 * Declares a settings page whose values travel through a SettingsForm: Fill receives one to read
 * and CopyTo one to write, while ImportForm returns a separate form for the mail-client imports.
 * The page reaches the program's context, its host and the pickers through references handed to
 * the constructor.
 */
#pragma once

#include <QWidget>

#include "core/AppContext.h"
#include "core/Settings.h"
#include "mailclients/MailProgramTypes.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace nimbrel {

class SettingsHost;
class SettingsPickers;

inline constexpr const char* kHtmlWarningText = "Turning off Html disables all images and colors in \n\ryour "
                                                "signatures!\n\r\n\rOnly disable this if your "
                                                "email client does not allow \n\rhtml signatures..\n\r\n\rDo "
                                                "you still want to turn off Htrml signatures?";

// " Signature Settings ": when and where signatures are made and what goes
// into them.
class SettingsPageSignature final : public QWidget {
  public:
    SettingsPageSignature(AppContext& ctx, SettingsHost& host, SettingsPickers& pickers, QWidget* parent);

    void Fill(const SettingsForm& form);
    // Const on the page, so only the caller's form can change here, not the page's own members.
    void CopyTo(SettingsForm& form) const;
    // What the mail-client imports read, saved or not.
    MailImportForm ImportForm() const;

    void MakeSignatureNowClicked();
    void SigFolderEditButtonClick();
    void CookieFileEditButtonClick();
    // The Html warning; true: the user turns HTML off.
    bool HtmlCheckboxEnter();

  private:
    QWidget* PickerOwner() const;

    // Held by reference, not owned: these three objects must stay alive as long as the page uses
    // them.
    AppContext& m_ctx;
    SettingsHost& m_host;
    SettingsPickers& m_pickers;

    QCheckBox* m_sigOnStart = nullptr;
    QCheckBox* m_sigInterval = nullptr;
    QSpinBox* m_intervalEdit = nullptr;
    QCheckBox* m_createdBy = nullptr;
    QLineEdit* m_sigFolder = nullptr;
    QToolButton* m_sigFolderButton = nullptr;
    QCheckBox* m_personalSig = nullptr;
    // Valid indexes are 0 to 2; the empty braces make all three pointers null until they are
    // assigned.
    QLineEdit* m_personSig[3] = {};
    QCheckBox* m_cookies = nullptr;
    QLineEdit* m_cookieFile = nullptr;
    QToolButton* m_cookieFileButton = nullptr;
    QCheckBox* m_html = nullptr;
    QPushButton* m_makeSigNow = nullptr;
};

} // namespace nimbrel
