#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/DesignerMenus.h"
#include "core/AppContext.h"
#include "designer/TemplateDesigner.h"

class QButtonGroup;
class QKeyEvent;
class QLabel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTextBrowser;

namespace nimbrel {

class SettingsPickers;

// " Signature Creator": the template designer. The page hands every user
// action to the designer and then shows the designer's state; save, create
// and delete act at once on the template files and the catalogue.
class SettingsPageDesigner final : public QWidget {
  public:
    // `design` outlives the dialog; `texts` reads the dialog's pre-text and
    // personal lines as they stand.
    SettingsPageDesigner(AppContext& ctx, SigDesign& design, SettingsPickers& pickers,
                         TemplateDesigner::TextsSource texts, QWidget* parent);
    ~SettingsPageDesigner() override;

    void FillSigBox();
    const TemplateDesigner& Designer() const { return *m_designer; }
    bool HasUnsavedWork() const { return m_designer->HasUnsavedWork(); }
    // "SAVE", as its button does.
    void SaveWork();
    // Says, beside the personal-text parts, that signatures leave those lines
    // out while "Display personal text after weather signature." is off.
    void ShowPersonalTextHint(bool shown);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void BuildLayout();
    void ConnectControls();
    // Runs one designer operation, then shows the designer's state.
    template <typename Operation> void Act(Operation&& operation, bool keepSigBoxText = false);
    void ShowState(bool keepSigBoxText);
    void ShowSigBox(const DesignerPageState& state);
    void RememberSigBox(const DesignerPageState& state);
    void ShowPreview(const DesignerPageState& state);

    void OpenFieldMenu(int part, const QPoint& at);
    void OpenStyleMenu();
    void CopySignaturePath();
    bool HandleKey(QObject* watched, const QKeyEvent& key);

    AppContext& m_ctx;
    std::unique_ptr<DesignerDialogs> m_dialogs;
    std::unique_ptr<TemplateDesigner> m_designer;

    QComboBox* m_sigBox = nullptr;
    // SigPerson1..3, SigCreated, SigWeather, SigCookie, Seperator: parts 1 to 7.
    std::array<QCheckBox*, kPartCount> m_parts = {};
    QRadioButton* m_left = nullptr;
    QRadioButton* m_center = nullptr;
    QRadioButton* m_right = nullptr;
    QButtonGroup* m_alignment = nullptr;
    QPushButton* m_createSig = nullptr;
    QPushButton* m_saveSig = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_deleteSig = nullptr;
    QPushButton* m_picture = nullptr;
    QPushButton* m_style = nullptr;
    QCheckBox* m_editSig = nullptr;
    QCheckBox* m_sigHtml = nullptr;
    QLineEdit* m_sigName = nullptr;
    QTextBrowser* m_viewer = nullptr;
    QPlainTextEdit* m_sigMemo = nullptr;
    QLabel* m_personalTextHint = nullptr;
    DesignerMenus m_menus;
    // What the viewer and the text box show, so an unchanged preview is not
    // laid out again.
    std::vector<std::string> m_viewerLines;
    std::vector<std::string> m_memoLines;
    // The list's selection and text as last shown from the designer.
    std::optional<std::string> m_shownSelection;
    std::string m_shownSigBoxText;
};

} // namespace nimbrel
