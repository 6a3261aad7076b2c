#pragma once

// The template designer behind the "Signature Creator" page.
//
// A page drives it like this:
//  - It creates one TemplateDesigner each time the settings dialog opens,
//    over the process-wide SigDesign (which outlives the dialog), the
//    application context, its DesignerDialogs (input box, colour and picture
//    dialogs) and a function that answers the dialog's current texts
//    (pre-text and the three personal lines, unsaved edits included).
//  - Each control's event calls the operation of the same name: a click on a
//    part box SetPartShown, an alignment button SetAlign, and so on; the
//    field menu first asks HandleSigPopup for its check marks (no answer:
//    do not open it), the "Style" button asks StyleBtnClick for the width
//    checks.
//  - After every operation the page sets all its controls from State() and
//    the part boxes from Design().Shown: enabled, checked and shown states,
//    texts, the list's entries and selection, and the lines of the HTML viewer
//    or the text box, whichever is shown. The page keeps no state of its own,
//    and setting a control from State() must not call back into the designer
//    (block the control's signals while mirroring).
//  - Messages, questions and error reports go through the Ui port of the
//    context; the page does not show any of its own.

#include <functional>
#include <optional>
#include <random>
#include <string>

#include "core/AppContext.h"
#include "designer/DesignerDialogs.h"
#include "designer/DesignerPage.h"
#include "designer/Preview.h"
#include "designer/SigDesign.h"
#include "designer/StyleMenus.h"

namespace nimbrel {

inline constexpr const char* kCreateCaption = "Creating New Signature";
inline constexpr const char* kCreatePrompt = "Enter the Name for your new Signature";
inline constexpr const char* kCreatePreset = "Example: My New Signature";
inline constexpr const char* kInvalidNameMessage = "Invalid Name\n\rPlease try again ..";
inline constexpr const char* kNameExistsOnCreateMessage =
    "Invalid signature name, already exists \n\rPlease try again ..";
inline constexpr const char* kEmptyNameMessage =
    "Your new \"Signature Name\" is empty!\n\r\n\rPlease give the new signature a name and \n\rtry again..";
inline constexpr const char* kNameExistsOnSaveMessage =
    "Invalid Name, already exists \n\rPlease try again ..";
inline constexpr const char* kCannotDeleteDefaultMessage = "Cannot delete default templates!";

class TemplateDesigner {
  public:
    using TextsSource = std::function<DialogTexts()>;

    // The page as the dialog opens: all seven parts checked, "Left" chosen,
    // the list filled with nothing selected, the designer disabled.
    TemplateDesigner(AppContext& ctx, SigDesign& design, DesignerDialogs& dialogs, TextsSource texts);

    const DesignerPageState& State() const { return m_state; }
    const SigDesign& Design() const { return m_design; }

    void FillSigBox();
    // The user picked a list entry; nothing when text was typed instead.
    void SigBoxChange(const std::optional<std::string>& selected);
    void SigNameEdited(const std::string& text);

    // A new template begun, or a template opened for editing and changed,
    // that has not been saved: closing the dialog would lose it.
    bool HasUnsavedWork() const { return m_unsaved && m_state.SaveSigBtn.Enabled; }

    // Part boxes, alignment buttons and the "Html" box: the preview follows
    // while the designer is enabled. While a new template is begun, the
    // "Html" box also chooses its mode.
    void SetPartShown(int part, bool checked);
    void SetAlign(AlignButton button);
    void SigHtmlClick(bool checked);

    void CreateSigBtnClick();
    void EditSigClick(bool checked);
    void PicButtonClick();
    void CancelClick();
    void DeleteSigBtnClick();
    void SaveSigBtnClick();
    // The signature file of the template last loaded, for the clipboard.
    std::string SigBoxDblClick() const;

    // Field menu of part box `tag` (1 to 6): its check marks, or nothing
    // when the menu must not open.
    std::optional<FieldMenuChecks> HandleSigPopup(int tag);
    // `checked` is a toggling item's check after the click.
    void HandleSigMenuClick(int tag, bool checked);
    std::array<bool, 5> StyleBtnClick() const { return BorderWidthChecks(m_design.Styles.Table); }
    void HandleStyleMenuClick(int tag);

    void RefreshPreview();

  private:
    void EnableDesigner(bool on);
    void Changed();
    void EndEditing();
    void LoadSelected(const std::string& selected, const PreviewValues& values);
    bool PresetColorDialog(ColorDialogId dialog, const std::string& hex);
    std::optional<Rgb> RunColorDialog(ColorDialogId dialog);
    std::optional<PreviewValues> PreviewValuesOrReport(bool html);

    AppContext& m_ctx;
    SigDesign& m_design;
    DesignerDialogs& m_dialogs;
    TextsSource m_texts;
    DesignerPageState m_state;
    int m_popupField = 0;
    bool m_unsaved = false;
    std::array<Rgb, 2> m_dialogColor{};
    std::mt19937 m_random{std::random_device{}()};
};

} // namespace nimbrel
