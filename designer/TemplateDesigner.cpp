/*
 * Handles the events of the signature designer page: each one changes the shared design, the page
 * state or both, and the page then shows that state. A selection loads a template through
 * LoadSelected; creating one or ticking the edit box switches the designer on, after which edits
 * pass through Changed and RefreshPreview. Saving, cancelling and deleting finish in EndEditing.
 * Whether a save replaces a template or makes a new one hangs on EditSig.Enabled, which loading
 * sets and creating clears. HandleSigPopup must succeed once before HandleSigMenuClick has a field
 * to work on.
 */
#include "designer/TemplateDesigner.h"

#include <filesystem>
#include <system_error>

#include "core/AppFolders.h"
#include "core/Data.h"
#include "core/ErrorBoundary.h"
#include "core/TemplateCatalogue.h"
#include "designer/DesignerInput.h"
#include "designer/TemplateLoad.h"
#include "designer/TemplateSave.h"
#include "signature/SignatureGenerator.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

// DeleteSigBtnClick refuses to delete these two. The match is exact, letter case included.
bool IsDefaultTemplate(const std::string& fileName) {
    return fileName == "nb_html.htm" || fileName == "nb_text.txt";
}

// Anything but the two exact upper-case words, an empty text included, counts as left.
AlignButton AlignButtonOf(const std::string& align) {
    if (align == "CENTER")
        return AlignButton::Center;
    if (align == "RIGHT")
        return AlignButton::Right;
    return AlignButton::Left;
}

// Writes the words AlignButtonOf reads, so an alignment survives the way from button to style and
// back.
std::string AlignText(AlignButton button) {
    switch (button) {
    case AlignButton::Center:
        return "CENTER";
    case AlignButton::Right:
        return "RIGHT";
    case AlignButton::Left:
        break;
    }
    return "LEFT";
}

} // namespace

// The text source is kept and called anew for each preview, so edits made in the dialog since the
// last one are seen. Filling the box here reads the catalogue at once.
TemplateDesigner::TemplateDesigner(AppContext& ctx, SigDesign& design, DesignerDialogs& dialogs,
                                   TextsSource texts)
    : m_ctx(ctx), m_design(design), m_dialogs(dialogs), m_texts(std::move(texts)) {
    m_design.Shown.fill(true);
    FillSigBox();
}

// Sets all three switches alike. Text mode needs the picture and style buttons off, so
// RefreshPreview turns those off after calling this.
void TemplateDesigner::EnableDesigner(bool on) {
    m_state.DesignerEnabled = on;
    m_state.PicButtonEnabled = on;
    m_state.StyleBtnEnabled = on;
}

// An enabled save button means a template is being created or edited; a change outside that leaves
// nothing to save.
void TemplateDesigner::Changed() {
    if (m_state.SaveSigBtn.Enabled)
        m_unsaved = true;
}

void TemplateDesigner::SigNameEdited(const std::string& text) {
    // Compared before the new text is stored, so being told the same text again does not count as
    // a change.
    if (text != m_state.SigNameText)
        Changed();
    m_state.SigNameText = text;
}

// Also drops the selection, so a caller that still needs the selected name must use it first.
void TemplateDesigner::FillSigBox() {
    m_state.SigBoxItems = ListableDisplayNames(m_ctx);
    m_state.SigBoxSelected.reset();
    m_state.SigBoxText = kSigBoxPrompt;
}

// Empty when the values could not be collected, for instance because the cookie file cannot be
// read. Callers then leave the displayed lines as they were.
std::optional<PreviewValues> TemplateDesigner::PreviewValuesOrReport(bool html) {
    return GuardedValue(m_ctx.Platform.UserInterface,
                        [&] { return CollectPreviewValues(m_ctx, m_texts(), html); });
}

void TemplateDesigner::SigBoxChange(const std::optional<std::string>& selected) {
    m_state.SigBoxSelected = selected;
    if (selected)
        m_state.SigBoxText = *selected;
    // Done even when nothing is selected or the load fails later, so the previous template's
    // picture does not carry over.
    m_design.PicturePath.clear();
    EnableDesigner(false);
    // HTML is the assumption until LoadSelected finds a text template and clears the check.
    m_state.SigHtml.Checked = true;
    // The cookie and the weather line are made before anything is read, so a
    // missing cookie file stops the load here. The HTML form escapes the
    // report's values; a text template gets them as they are.
    const std::optional<PreviewValues> values = PreviewValuesOrReport(true);
    if (!values || !selected)
        return;
    LoadSelected(*selected, *values);
}

void TemplateDesigner::LoadSelected(const std::string& selected, const PreviewValues& values) {
    const std::optional<CatalogueEntry> entry = FindTemplateEntry(m_ctx, selected);
    if (!entry)
        return;
    // The name stays locked until EditSigClick unlocks it.
    m_state.SigName = {false, false};
    m_state.SigNameText = entry->DisplayName;
    LoadedTemplate loaded;
    try {
        // A failed read leaves before the design is touched, though the name shown is already the
        // new one.
        loaded = ReadTemplateFile(m_ctx, *entry);
    } catch (const std::exception& error) {
        m_ctx.Platform.UserInterface.ShowError(error.what());
        return;
    }
    // Must come before the lines below, which take the text mode and the table's alignment from
    // the design.
    ApplyLoadedTemplate(m_ctx, loaded, m_design);
    // A template whose styles could not be read back for editing can be viewed but not edited,
    // since its edit box stays disabled.
    m_state.EditSig = {loaded.ReadBack.Editable, false};
    if (m_design.TextMode) {
        PreviewValues plain = values;
        // The values passed in were made for HTML, so the weather line is built again without
        // escaping; the other values are used as they came.
        plain.Weather = DesignerWeatherLine(m_ctx, m_texts(), false);
        m_state.SigHtml.Checked = false;
        m_state.MemoShown = true;
        m_state.ViewerShown = false;
        m_state.MemoLines = FillLoadedTemplate(loaded.Lines, plain, m_ctx.AppDir);
    } else {
        m_state.MemoShown = false;
        m_state.ViewerShown = true;
        m_state.ViewerLines = FillLoadedTemplate(loaded.Lines, values, m_ctx.AppDir);
        m_state.Align = AlignButtonOf(m_design.Styles.Table.Align);
    }
}

void TemplateDesigner::SetPartShown(int part, bool checked) {
    // IsShown indexes with part - 1 and throws outside the array, so part 0 or 8 is ignored here;
    // part 7 is index 6.
    if (part < 1 || part > kPartCount)
        return;
    m_design.IsShown(part) = checked;
    Changed();
    // With the designer off the flag is still stored, but the loaded template stays on show
    // instead of a generated preview.
    if (m_state.DesignerEnabled)
        RefreshPreview();
}

// The choice is kept in the page state; RefreshPreview copies it into the table style, and does so
// in HTML mode only.
void TemplateDesigner::SetAlign(AlignButton button) {
    m_state.Align = button;
    Changed();
    if (m_state.DesignerEnabled)
        RefreshPreview();
}

void TemplateDesigner::SigHtmlClick(bool checked) {
    m_state.SigHtml.Checked = checked;
    // Only a new template may change between HTML and text. A loaded one that can be edited has
    // EditSig enabled, so its mode stays whatever this box shows.
    const bool creatingNew = m_state.SigHtml.Enabled && m_state.SigName.Enabled && !m_state.EditSig.Enabled;
    if (creatingNew)
        m_design.TextMode = !checked;
    Changed();
    if (m_state.DesignerEnabled)
        RefreshPreview();
}

void TemplateDesigner::CreateSigBtnClick() {
    const std::string name = m_dialogs.InputBox(kCreateCaption, kCreatePrompt, kCreatePreset);
    // Cancel brings back the preset as well, so it ends in the same message as an unchanged name.
    // All checks come before the first change, so a refused name leaves the current template as it
    // was.
    if (CheckDisplayName(name) != NameCheck::Valid || name == kCreatePreset) {
        m_ctx.Platform.UserInterface.ShowError(kInvalidNameMessage);
        return;
    }
    if (DisplayNameInUse(m_ctx, name)) {
        m_ctx.Platform.UserInterface.ShowError(kNameExistsOnCreateMessage);
        return;
    }
    m_state.SigNameText = name;
    ResetTableStyle(m_design.Styles.Table);
    m_design.PicturePath.clear();
    // The "Html" box is checked for a new template, and it is what chooses
    // the new template's mode.
    m_design.TextMode = false;
    // Marks the template as new: SaveSigBtnClick will check that the name is free, and
    // SigHtmlClick may choose the mode.
    m_state.EditSig.Enabled = false;
    m_state.SigName.Enabled = true;
    EnableDesigner(true);
    m_state.SaveSigBtn.Enabled = true;
    m_unsaved = true;
    RefreshPreview();
    m_state.SigHtml = {true, true};
}

void TemplateDesigner::EditSigClick(bool checked) {
    // Name, save button and designer follow the box, while "Create New" goes the other way so that
    // no new template is started over an edit. Ticking starts with nothing unsaved; unticking
    // leaves the flag alone.
    m_state.EditSig.Checked = checked;
    if (checked)
        m_unsaved = false;
    m_state.SaveSigBtn.Enabled = checked;
    m_state.SigName.Enabled = checked;
    EnableDesigner(checked);
    m_state.CreateSigBtn.Enabled = !checked;
}

void TemplateDesigner::PicButtonClick() {
    const std::optional<std::string> picture = m_dialogs.PickPicture(ImagesFolder(m_ctx).string() + "/");
    if (!picture)
        return;
    // The contents decide, not the extension. A refused file leaves the earlier picture in place.
    if (PictureKindOfFile(*picture) == PictureKind::NotAPicture) {
        m_ctx.Platform.UserInterface.ShowError(std::string(kNotAPictureMessage) + "\n" + *picture);
        return;
    }
    m_design.PicturePath = *picture;
    Changed();
    RefreshPreview();
}

// What saving, cancelling and deleting share: no template at work, the
// designer off, "Create New" on.
void TemplateDesigner::EndEditing() {
    // Without a path, SigBoxDblClick answers the signature folder alone.
    m_design.TemplatePath.clear();
    m_state.CreateSigBtn.Enabled = true;
    EnableDesigner(false);
    m_state.EditSig = {false, false};
    m_state.SigNameText.clear();
    m_state.SaveSigBtn.Enabled = false;
    m_state.SigHtml.Enabled = false;
    m_unsaved = false;
}

// The list is not read again, as cancelling changes nothing in the catalogue. The lines on show
// stay too.
void TemplateDesigner::CancelClick() {
    EndEditing();
    m_state.SigHtml.Checked = true;
    m_state.SigBoxSelected.reset();
    m_state.SigBoxText = kSigBoxPrompt;
}

void TemplateDesigner::DeleteSigBtnClick() {
    Store& store = m_ctx.Platform.SettingsStore;
    try {
        // Makes sure the key is there before it is read; if the store refuses, the click ends
        // without a message.
        store.CreateKey(kCatalogueKey);
    } catch (const StoreError&) {
        return;
    }
    // The loop runs over a list already read, so deleting values inside it does not disturb it.
    for (const CatalogueEntry& entry : ReadCatalogue(store)) {
        // The selection is tested anew for each entry because FillSigBox clears it after a
        // deletion. If two entries share the display name, the second is then skipped, so one
        // click deletes one template at most.
        if (!m_state.SigBoxSelected || entry.DisplayName != *m_state.SigBoxSelected)
            continue;
        // Going on instead of returning lets another template with the same display name still be
        // offered for deletion.
        if (IsDefaultTemplate(entry.FileName)) {
            m_ctx.Platform.UserInterface.MessageBox("Information", kCannotDeleteDefaultMessage,
                                                    MsgIcon::Information, MsgButtons::Ok);
            continue;
        }
        if (m_ctx.Platform.UserInterface.MessageBox("Confirm",
                                                    "Delete " + entry.DisplayName + " Template File?",
                                                    MsgIcon::Question, MsgButtons::OkCancel) != MsgAnswer::Ok)
            continue;
        store.DeleteValue(kCatalogueKey, entry.FileName);
        // ReadCatalogue lists only plain file names, so this stays inside
        // the templates folder. A file that cannot be removed is left.
        std::error_code ignored;
        fs::remove(TemplatesFolder(m_ctx) / entry.FileName, ignored);
        FillSigBox();
        EndEditing();
        m_state.ViewerLines.clear();
        m_state.MemoLines.clear();
    }
}

void TemplateDesigner::SaveSigBtnClick() {
    const std::string name = m_state.SigNameText;
    const NameCheck check = CheckDisplayName(name);
    if (check == NameCheck::Empty) {
        m_ctx.Platform.UserInterface.MessageBox("Error", kEmptyNameMessage, MsgIcon::Information,
                                                MsgButtons::Ok);
        return;
    }
    if (check == NameCheck::Invalid) {
        m_ctx.Platform.UserInterface.ShowError(kInvalidNameMessage);
        return;
    }
    // Read before EndEditing disables the box. An edited template is already in the catalogue
    // under its own name, so the check for a name in use applies to new ones alone.
    const bool editing = m_state.EditSig.Enabled;
    if (!editing && DisplayNameInUse(m_ctx, name)) {
        m_ctx.Platform.UserInterface.ShowError(kNameExistsOnSaveMessage);
        return;
    }
    try {
        // On failure the editing state is left as it is, so the user can correct the cause and
        // save again.
        WriteTemplate(m_ctx, m_design, name, editing, m_random);
    } catch (const std::exception& error) {
        m_ctx.Platform.UserInterface.ShowError(error.what());
        return;
    }
    // Reads the catalogue again so that a new or changed name appears in the list.
    FillSigBox();
    EndEditing();
}

// Nothing is put between folder and prefix, so SigFolder has to end with its own separator. Only
// the file name of the template path is used, not its folder.
std::string TemplateDesigner::SigBoxDblClick() const {
    std::string path = m_ctx.AppSettings.SigFolder;
    if (!m_design.TemplatePath.empty())
        path += std::string(kSignaturePrefix) + fs::path(m_design.TemplatePath).filename().string();
    return path;
}

bool TemplateDesigner::PresetColorDialog(ColorDialogId dialog, const std::string& hex) {
    try {
        // The conversion throws before anything is assigned, so after a bad text the dialog keeps
        // its last colour and the false answer stops the caller from opening it.
        m_dialogColor[static_cast<std::size_t>(dialog)] = HexToColor(hex);
        return true;
    } catch (const ColorConversionError& error) {
        m_ctx.Platform.UserInterface.ShowError(error.what());
        return false;
    }
}

std::optional<Rgb> TemplateDesigner::RunColorDialog(ColorDialogId dialog) {
    // A reference, so a chosen colour becomes the start of the next run unless a preset replaces
    // it; Cancel leaves it alone. The text dialog's colour is shared with the table commands.
    Rgb& kept = m_dialogColor[static_cast<std::size_t>(dialog)];
    const std::optional<Rgb> chosen = m_dialogs.PickColor(dialog, kept);
    if (chosen)
        kept = *chosen;
    return chosen;
}

std::optional<FieldMenuChecks> TemplateDesigner::HandleSigPopup(int tag) {
    if (tag < 1 || tag > kFieldCount)
        return std::nullopt;
    const FieldStyle& style = m_design.Styles.Field(tag);
    // The dialogs open at the field's colours; a colour not chosen yet is
    // what the field shows without one: black text on a white ground.
    if (!PresetColorDialog(ColorDialogId::Text, IsHexText(style.FontColor) ? style.FontColor : "000000"))
        return std::nullopt;
    if (!PresetColorDialog(ColorDialogId::Background,
                           IsHexText(style.BackColor) ? style.BackColor : "FFFFFF"))
        return std::nullopt;
    // Set after both presets have succeeded; until then the menu commands still belong to the
    // field chosen before.
    m_popupField = tag;
    return FieldMenuChecksFor(style);
}

void TemplateDesigner::HandleSigMenuClick(int tag, bool checked) {
    // Field 0 means that no popup has succeeded yet, so there is no style to change.
    if (tag == kCancelTag || m_popupField == 0)
        return;
    FieldStyle& style = m_design.Styles.Field(m_popupField);
    if (tag == kBoldTag)
        style.Bold = checked;
    else if (tag == kItalicTag)
        style.Italic = checked;
    else if (tag == kUnderlineTag)
        style.Underline = checked;
    else if (tag == kFontColorTag || tag == kBackgroundTag) {
        const ColorDialogId dialog = tag == kFontColorTag ? ColorDialogId::Text : ColorDialogId::Background;
        if (const std::optional<Rgb> chosen = RunColorDialog(dialog)) {
            // The style values are written only for a field marked Styled, so a colour alone must
            // set the mark.
            style.Styled = true;
            (tag == kFontColorTag ? style.FontColor : style.BackColor) = ColorToHex(*chosen);
        }
    } else
        ApplyFontOrSize(style, tag);
    Changed();
    RefreshPreview();
}

void TemplateDesigner::HandleStyleMenuClick(int tag) {
    TableStyle& table = m_design.Styles.Table;
    if (tag == kCellColorTag) {
        // The text colour dialog is borrowed for the table, so it must be set to the cell colour
        // first or it would open at a field's colour.
        if (!PresetColorDialog(ColorDialogId::Text, table.CellColor))
            return;
        const std::optional<Rgb> chosen = RunColorDialog(ColorDialogId::Text);
        // Leaving here on Cancel skips Changed, so nothing is marked as unsaved.
        if (!chosen)
            return;
        table.CellColor = ColorToHex(*chosen);
    } else if (tag == kBorderColorTag) {
        // No border colour is a valid state and cannot be converted, so the dialog then opens at
        // the last colour it kept.
        if (!table.BorderColor.empty() && !PresetColorDialog(ColorDialogId::Text, table.BorderColor))
            return;
        const std::optional<Rgb> chosen = RunColorDialog(ColorDialogId::Text);
        if (!chosen)
            return;
        table.BorderColor = ColorToHex(*chosen);
        // The default width "0" would show no border, so choosing a colour sets the width to "1",
        // whatever it was.
        table.BorderWidth = "1";
    } else if (tag == kResetStyleTag) {
        ResetTableStyle(table);
    } else if (tag >= kFirstWidthTag && tag <= kLastWidthTag) {
        // Tags 11 to 15 stand for widths 1 to 5, so tag 13 gives "3".
        ApplyBorderWidth(table, tag);
    } else {
        // Other tags, such as the border submenu's own 99, change nothing and mark nothing as
        // unsaved.
        return;
    }
    Changed();
    RefreshPreview();
}

void TemplateDesigner::RefreshPreview() {
    if (!m_design.TextMode) {
        m_state.MemoShown = false;
        m_state.ViewerShown = true;
        EnableDesigner(true);
        // Must precede the preview lines, which are built from the design and not from the page's
        // buttons.
        m_design.Styles.Table.Align = AlignText(m_state.Align);
        if (const std::optional<PreviewValues> values = PreviewValuesOrReport(true))
            m_state.ViewerLines = HtmlPreviewLines(m_design, *values);
        return;
    }
    // The switch to the text box is made once; while it is already showing, the designer's main
    // switch is left as it is.
    if (m_state.ViewerShown) {
        m_state.MemoShown = true;
        m_state.ViewerShown = false;
        EnableDesigner(true);
    }
    // Must follow EnableDesigner, which turns both on. A text signature has neither a picture nor
    // a table to style.
    m_state.PicButtonEnabled = false;
    m_state.StyleBtnEnabled = false;
    // Asks for unescaped values, as the text box would show HTML escapes literally.
    if (const std::optional<PreviewValues> values = PreviewValuesOrReport(false))
        m_state.MemoLines = TextPreviewLines(m_design, *values);
}

} // namespace nimbrel
