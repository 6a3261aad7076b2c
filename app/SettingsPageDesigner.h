#pragma once

#include <QColor>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "app/DesignerMenus.h"
#include "core/AppContext.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTextBrowser;

namespace nimbrel {

class SettingsPickers;

// " Signature Creator": the template designer. The page only mirrors the
// designer's state and hands every user action to the designer; its save,
// create and delete act at once on the template files and the catalogue.
class SettingsPageDesigner final : public QWidget {
  public:
    // `personalTexts` and `preText` read the other pages' boxes as they stand.
    SettingsPageDesigner(AppContext& ctx, SettingsPickers& pickers, QWidget* parent);

    void FillSigBox();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void BuildLayout();
    void ConnectControls();

    AppContext& m_ctx;
    SettingsPickers& m_pickers;

    QComboBox* m_sigBox = nullptr;
    // SigPerson1..3, SigCreated, SigWeather, SigCookie, Seperator: part 1 to 7.
    std::array<QCheckBox*, 7> m_parts = {};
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
    DesignerMenus m_menus;
};

} // namespace nimbrel
