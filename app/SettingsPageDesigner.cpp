#include "app/SettingsPageDesigner.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/SettingsPickers.h"
#include "app/SettingsStyle.h"
#include "app/ViewerHtml.h"
#include "core/ErrorBoundary.h"

namespace nimbrel {

namespace {

// The object name and the visible caption of one part's check box. Both are read as Latin-1 by
// MakeCheckBox, so they must stay within that character set.
struct PartSpec {
    const char* name;
    const char* caption;
};

// The order is binding: entry i describes part i + 1, so "SigWeather" at index 4 is part 5. Moving
// a row would tie a caption to another part's setting in the design.
constexpr PartSpec kPartSpecs[kPartCount] = {
    {"SigPerson1", "Personal Text1"},  {"SigPerson2", "Personal Text2"},
    {"SigPerson3", "Personal Text3"},  {"SigCreated", "Display \"Created by Nimbrel\""},
    {"SigWeather", "Display weather"}, {"SigCookie", "Display cookie"},
    {"Seperator", "Seperator --"},
};

constexpr const char* kPersonalTextOffHint =
    "Personal Text1 to 3 are switched off on the Signature Settings page.";
constexpr const char* kPersonalTextOffTip =
    "Signatures leave the personal lines out until \"Display personal text after weather signature.\" is "
    "ticked on the Signature Settings page.";

// The designer's dialogs on the settings dialog's pickers, owned by the
// dialog's window.
class PickerDialogs final : public DesignerDialogs {
  public:
    // Keeps the page rather than its window, and asks for window() at each call. The page may be
    // put into its dialog after this object is made, and the pickers still get the right parent.
    PickerDialogs(SettingsPickers& pickers, QWidget& page) : m_pickers(pickers), m_page(page) {}

    std::string InputBox(const std::string& caption, const std::string& prompt,
                         const std::string& preset) override {
        return m_pickers.InputBox(m_page.window(), caption, prompt, preset);
    }
    // One picker serves every ColorDialogId, so the id is not used. An empty result from the
    // picker is passed on as nullopt, which keeps "nothing chosen" apart from black.
    std::optional<Rgb> PickColor(ColorDialogId, Rgb start) override {
        const std::optional<QColor> chosen =
            m_pickers.PickColor(m_page.window(), QColor(start.Red, start.Green, start.Blue));
        if (!chosen)
            return std::nullopt;
        // QColor gives each channel as an int from 0 to 255, so the narrowing to eight bits loses
        // nothing.
        return Rgb{static_cast<std::uint8_t>(chosen->red()), static_cast<std::uint8_t>(chosen->green()),
                   static_cast<std::uint8_t>(chosen->blue())};
    }
    std::optional<std::string> PickPicture(const std::string& initialFolder) override {
        return m_pickers.PickPicture(m_page.window(), initialFolder);
    }

  private:
    SettingsPickers& m_pickers;
    QWidget& m_page;
};

QPushButton* MakeButton(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter could then
    // press it. Switching that off keeps Enter from creating or deleting a template by accident.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* MakeCheckBox(const char* name, const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QRadioButton* MakeRadio(const char* name, const char* caption, QWidget* parent) {
    auto* radio = new QRadioButton(QString::fromLatin1(caption), parent);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

void ShowControl(QWidget* control, const ControlState& state) {
    control->setEnabled(state.Enabled);
}

// setChecked raises toggled but not clicked, and the page connects to clicked alone. Showing a
// state therefore does not call the designer again.
void ShowCheckBox(QCheckBox* box, const ControlState& state) {
    box->setEnabled(state.Enabled);
    box->setChecked(state.Checked);
}

// Ends each line with a newline, the last one too: {"a", "b"} becomes "a\nb\n", and an empty list
// gives an empty string.
QString JoinLines(const std::vector<std::string>& lines) {
    QString joined;
    for (const std::string& line : lines) {
        joined += ToQt(line);
        joined += QLatin1Char('\n');
    }
    return joined;
}

} // namespace

// The designer keeps working through the dialogs object, so m_dialogs is made first. Since
// m_designer is declared after it in the class, it is also destroyed first and does not outlive
// the dialogs it was given.
SettingsPageDesigner::SettingsPageDesigner(AppContext& ctx, SigDesign& design, SettingsPickers& pickers,
                                           TemplateDesigner::TextsSource texts, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_dialogs(std::make_unique<PickerDialogs>(pickers, *this)) {
    m_designer = std::make_unique<TemplateDesigner>(ctx, design, *m_dialogs, std::move(texts));
    BuildControls();
    BuildLayout();
    ConnectControls();
    ShowState(false);
}

SettingsPageDesigner::~SettingsPageDesigner() = default;

void SettingsPageDesigner::BuildControls() {
    m_sigBox = new QComboBox(this);
    m_sigBox->setObjectName("SigBox");
    m_sigBox->setEditable(true);
    m_sigBox->setInsertPolicy(QComboBox::NoInsert);
    m_sigBox->setToolTip("Double-click to copy the path of this template's signature file");
    m_sigBox->setAccessibleName("Signature template");

    for (int part = 0; part < kPartCount; ++part) {
        m_parts[part] = MakeCheckBox(kPartSpecs[part].name, kPartSpecs[part].caption, this);
        if (part + 1 != kPartSeparator)
            m_parts[part]->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    m_left = MakeRadio("LeftRadioButton", "&Left", this);
    m_center = MakeRadio("CenterRadioButton", "&Center", this);
    m_right = MakeRadio("RightRadioButton", "&Right", this);
    m_alignment = new QButtonGroup(this);
    m_alignment->addButton(m_left);
    m_alignment->addButton(m_center);
    m_alignment->addButton(m_right);

    m_createSig = MakeButton("CreateSigBtn", "Create Ne&w", this);
    m_saveSig = MakeButton("SaveSigBtn", "&SAVE", this);
    m_cancel = MakeButton("HIGButton4", "Cancel", this);
    // Not the dialog's "Cancel": this one drops the template at work.
    m_cancel->setAccessibleName("Cancel template editing");
    m_deleteSig = MakeButton("DeleteSigBtn", "&Delete", this);
    m_picture = MakeButton("PicButton", "&Picture", this);
    m_style = MakeButton("StyleBtn", "St&yle", this);
    m_editSig = MakeCheckBox("EditSig", "&Edit signature", this);
    m_editSig->setToolTip("Click to edit the selected signature..");
    m_sigHtml = MakeCheckBox("SigHtml", "H&tml", this);
    m_sigHtml->setToolTip("Must be enabled to have pictures and colorful signatures!");
    m_sigName = new QLineEdit(this);
    m_sigName->setObjectName("SigName");

    m_viewer = new QTextBrowser(this);
    m_viewer->setObjectName("acHTMLViewer1");
    m_viewer->setOpenLinks(false);
    m_viewer->setAccessibleName("Signature preview");
    m_viewer->setTabChangesFocus(true);
    m_sigMemo = new QPlainTextEdit(this);
    m_sigMemo->setObjectName("SigMemo");
    m_sigMemo->setAccessibleName("Template text");
    m_sigMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on as in every other field, so the name and the buttons
    // after the text are reachable forwards; Ctrl+Tab still switches pages.
    m_sigMemo->setTabChangesFocus(true);
    m_personalTextHint = MakeLabel(kPersonalTextOffHint, this, kPersonalTextOffTip);
    m_personalTextHint->setObjectName("PersonalTextHint");
    m_personalTextHint->setWordWrap(true);
    m_personalTextHint->hide();

    m_menus = BuildDesignerMenus(
        this, [this](int tag, bool checked) { Act([&] { m_designer->HandleSigMenuClick(tag, checked); }); },
        [this](int tag, bool) { Act([&] { m_designer->HandleStyleMenuClick(tag); }); });
}

void SettingsPageDesigner::BuildLayout() {
    auto* fields = MakeGroupBox(" Right-click mouse on fields for more options ", this);
    // The frame's caption is drawn by the style sheet, which does not widen
    // the box for it.
    fields->setMinimumWidth(fields->fontMetrics().horizontalAdvance(fields->title()) + 24);
    auto* fieldLayout = new QVBoxLayout(fields);
    fieldLayout->setSpacing(2);
    for (QCheckBox* part : m_parts)
        fieldLayout->addWidget(part);
    auto* alignment = new QHBoxLayout;
    alignment->addWidget(m_left);
    alignment->addWidget(m_center);
    alignment->addWidget(m_right);
    fieldLayout->addLayout(alignment);
    fieldLayout->addWidget(m_personalTextHint);

    auto* modes = new QHBoxLayout;
    // Tight: the focus frame of the two boxes needs room of its own.
    modes->setSpacing(3);
    modes->addWidget(m_editSig);
    modes->addWidget(m_sigHtml);
    modes->addStretch();
    modes->addWidget(m_picture);
    modes->addWidget(m_style);

    auto* buttons = new QHBoxLayout;
    QLabel* name = MakeLabel("&Name:", this);
    name->setBuddy(m_sigName);
    buttons->addWidget(name);
    buttons->addWidget(m_sigName, 1);
    buttons->addWidget(m_createSig);
    buttons->addWidget(m_saveSig);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_deleteSig);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_sigBox, 0, 0);
    grid->addLayout(modes, 0, 1);
    grid->addWidget(fields, 1, 0);
    // The viewer and the text box stand at the same place; one is hidden.
    grid->addWidget(m_viewer, 1, 1);
    grid->addWidget(m_sigMemo, 1, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // Tab order follows the work: choose, view or create, style, save.
    setTabOrder(m_sigBox, m_editSig);
    setTabOrder(m_editSig, m_sigHtml);
    setTabOrder(m_sigHtml, m_picture);
    setTabOrder(m_picture, m_style);
    setTabOrder(m_style, m_parts[0]);
    for (int part = 1; part < kPartCount; ++part)
        setTabOrder(m_parts[part - 1], m_parts[part]);
    setTabOrder(m_parts[kPartCount - 1], m_left);
    setTabOrder(m_left, m_viewer);
    setTabOrder(m_viewer, m_sigMemo);
    setTabOrder(m_sigMemo, m_sigName);
    setTabOrder(m_sigName, m_createSig);
    setTabOrder(m_createSig, m_saveSig);
    setTabOrder(m_saveSig, m_cancel);
    setTabOrder(m_cancel, m_deleteSig);
}

void SettingsPageDesigner::ConnectControls() {
    // activated comes from a choice by the user, or from HandleKey, which emits it by hand. The
    // name is copied before Act, because the refresh that follows may clear the list the index
    // refers to.
    connect(m_sigBox, &QComboBox::activated, this, [this](int index) {
        const std::string chosen = FromQt(m_sigBox->itemText(index));
        Act([&] { m_designer->SigBoxChange(chosen); });
    });
    // Typing selects no entry, hence nullopt. The true keeps ShowState from writing to the box,
    // which would replace the text under the user's cursor.
    connect(m_sigBox->lineEdit(), &QLineEdit::textEdited, this,
            [this] { Act([&] { m_designer->SigBoxChange(std::nullopt); }, true); });
    // The line edit exists only because BuildControls made the box editable first. It is watched
    // apart from the box, as double clicks and keys may arrive at either widget.
    m_sigBox->lineEdit()->installEventFilter(this);
    m_sigBox->installEventFilter(this);
    m_sigName->installEventFilter(this);

    for (int part = 1; part <= kPartCount; ++part) {
        QCheckBox* box = m_parts[part - 1];
        connect(box, &QCheckBox::clicked, this,
                [this, part](bool checked) { Act([&] { m_designer->SetPartShown(part, checked); }); });
        box->installEventFilter(this);
        if (part != kPartSeparator)
            connect(box, &QWidget::customContextMenuRequested, this,
                    [this, part, box](const QPoint& at) { OpenFieldMenu(part, box->mapToGlobal(at)); });
    }
    const std::pair<QRadioButton*, AlignButton> alignments[] = {
        {m_left, AlignButton::Left}, {m_center, AlignButton::Center}, {m_right, AlignButton::Right}};
    // The align = align copy is needed because C++17 does not let a lambda capture a structured
    // binding by its plain name.
    for (const auto& [radio, align] : alignments)
        connect(radio, &QRadioButton::clicked, this,
                [this, align = align] { Act([&] { m_designer->SetAlign(align); }); });
    connect(m_sigHtml, &QCheckBox::clicked, this,
            [this](bool checked) { Act([&] { m_designer->SigHtmlClick(checked); }); });
    connect(m_editSig, &QCheckBox::clicked, this,
            [this](bool checked) { Act([&] { m_designer->EditSigClick(checked); }); });
    // Goes past Act: a keystroke in the name field neither runs under Guarded nor triggers a
    // refresh of the whole page.
    connect(m_sigName, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_designer->SigNameEdited(FromQt(text)); });

    connect(m_createSig, &QPushButton::clicked, this,
            [this] { Act([&] { m_designer->CreateSigBtnClick(); }); });
    connect(m_saveSig, &QPushButton::clicked, this, [this] { Act([&] { m_designer->SaveSigBtnClick(); }); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Act([&] { m_designer->CancelClick(); }); });
    connect(m_deleteSig, &QPushButton::clicked, this,
            [this] { Act([&] { m_designer->DeleteSigBtnClick(); }); });
    connect(m_picture, &QPushButton::clicked, this, [this] { Act([&] { m_designer->PicButtonClick(); }); });
    connect(m_style, &QPushButton::clicked, this, [this] { OpenStyleMenu(); });
}

// The refresh comes after Guarded returns, so the controls show the state the designer was left
// in, not the one the user's click suggested. A check box the designer refused to change falls
// back to its old setting here. keepSigBoxText is true only for typing in the signature list.
template <typename Operation> void SettingsPageDesigner::Act(Operation&& operation, bool keepSigBoxText) {
    Guarded(m_ctx.Platform.UserInterface, std::forward<Operation>(operation));
    ShowState(keepSigBoxText);
}

void SettingsPageDesigner::ShowPersonalTextHint(bool shown) {
    m_personalTextHint->setVisible(shown);
}

void SettingsPageDesigner::SaveWork() {
    Act([this] { m_designer->SaveSigBtnClick(); });
}

void SettingsPageDesigner::FillSigBox() {
    Act([this] { m_designer->FillSigBox(); });
}

// Copies the designer's state into the controls, from the signature list down to the preview. It
// can run after each action, since the list, the name and the previews are written only where they
// differ from what is shown.
void SettingsPageDesigner::ShowState(bool keepSigBoxText) {
    const DesignerPageState& state = m_designer->State();
    // While the user types, the state is only noted as shown. A later refresh with the same list,
    // selection and text then returns early in ShowSigBox, and the typed text survives it.
    if (keepSigBoxText)
        RememberSigBox(state);
    else
        ShowSigBox(state);
    ShowControl(m_sigName, state.SigName);
    // setText moves the cursor to the end and drops the undo history, so an unchanged name is left
    // alone.
    if (m_sigName->text() != ToQt(state.SigNameText))
        m_sigName->setText(ToQt(state.SigNameText));
    ShowCheckBox(m_editSig, state.EditSig);
    ShowControl(m_createSig, state.CreateSigBtn);
    ShowControl(m_saveSig, state.SaveSigBtn);
    ShowCheckBox(m_sigHtml, state.SigHtml);

    const SigDesign& design = m_designer->Design();
    // Enabling comes from the page state, but the check marks come from the design itself. Part 1
    // is read into m_parts[0].
    for (int part = 1; part <= kPartCount; ++part) {
        m_parts[part - 1]->setEnabled(state.DesignerEnabled);
        m_parts[part - 1]->setChecked(design.IsShown(part));
    }
    for (QAbstractButton* radio : m_alignment->buttons())
        radio->setEnabled(state.DesignerEnabled);
    (state.Align == AlignButton::Center  ? m_center
     : state.Align == AlignButton::Right ? m_right
                                         : m_left)
        ->setChecked(true);
    m_picture->setEnabled(state.PicButtonEnabled);
    m_style->setEnabled(state.StyleBtnEnabled);
    ShowPreview(state);
}

// Brings the list in line with the designer in two steps: the entries are replaced if they differ,
// then the selection or free text is set if the entries, the selection or the text changed.
void SettingsPageDesigner::ShowSigBox(const DesignerPageState& state) {
    // clear, addItems and setCurrentIndex raise change signals of the box; none gets out while it
    // is half rebuilt.
    const QSignalBlocker quiet(m_sigBox);
    QStringList items;
    for (const std::string& name : state.SigBoxItems)
        items << ToQt(name);
    QStringList shown;
    for (int i = 0; i < m_sigBox->count(); ++i)
        shown << m_sigBox->itemText(i);
    // The comparison covers order as well as names. A refill also wipes the edit field, which is
    // why the early return below is barred after one, even with an unchanged selection.
    const bool refill = shown != items;
    if (refill) {
        m_sigBox->clear();
        m_sigBox->addItems(items);
    }
    // Text the user typed over the list stays until the designer names
    // another selection or text.
    if (!refill && state.SigBoxSelected == m_shownSelection && state.SigBoxText == m_shownSigBoxText)
        return;
    RememberSigBox(state);
    // With entries {"A", "B"}, a selection of "B" gives row 1. No selection, or a name not in the
    // list, gives -1, and SigBoxText goes into the edit field instead.
    const int selected =
        state.SigBoxSelected ? static_cast<int>(items.indexOf(ToQt(*state.SigBoxSelected))) : -1;
    m_sigBox->setCurrentIndex(selected);
    if (selected < 0)
        m_sigBox->setEditText(ToQt(state.SigBoxText));
}

void SettingsPageDesigner::RememberSigBox(const DesignerPageState& state) {
    m_shownSelection = state.SigBoxSelected;
    m_shownSigBoxText = state.SigBoxText;
}

// The line copies are compared before anything is loaded, because setHtml and setPlainText also
// reset the scroll position and the cursor. Both copies start empty, matching the new, empty
// widgets.
void SettingsPageDesigner::ShowPreview(const DesignerPageState& state) {
    m_viewer->setVisible(state.ViewerShown);
    m_viewer->setEnabled(state.ViewerShown);
    m_sigMemo->setVisible(state.MemoShown);
    m_sigMemo->setEnabled(state.MemoShown);
    if (state.ViewerLines != m_viewerLines) {
        m_viewerLines = state.ViewerLines;
        m_viewer->setHtml(ViewerHtml(m_viewerLines));
    }
    if (state.MemoLines != m_memoLines) {
        m_memoLines = state.MemoLines;
        m_sigMemo->setPlainText(JoinLines(m_memoLines));
    }
}

// Asks the designer first, then opens the menu. The menu's callback carries a tag but no part
// number, so HandleSigPopup is where the designer learns which field the menu is for. If it yields
// no checks, or the operation is cut short, no menu opens.
void SettingsPageDesigner::OpenFieldMenu(int part, const QPoint& at) {
    std::optional<FieldMenuChecks> checks;
    Act([&] { checks = m_designer->HandleSigPopup(part); });
    if (!checks)
        return;
    // Fonts[i] belongs to kFontItems[i] and Sizes[i] to kSizeItems[i], so the tables and the check
    // arrays must keep the same order. A tag found nowhere is left unticked.
    SetMenuChecks(*m_menus.Field, [&checks](int tag) {
        if (tag == kBoldTag)
            return checks->Bold;
        if (tag == kItalicTag)
            return checks->Italic;
        if (tag == kUnderlineTag)
            return checks->Underline;
        for (std::size_t i = 0; i < kFontItems.size(); ++i)
            if (kFontItems[i].Tag == tag)
                return checks->Fonts[i];
        for (std::size_t i = 0; i < kSizeItems.size(); ++i)
            if (kSizeItems[i].Tag == tag)
                return checks->Sizes[i];
        return false;
    });
    m_menus.Field->popup(at);
}

void SettingsPageDesigner::OpenStyleMenu() {
    const std::array<bool, 5> widths = m_designer->StyleBtnClick();
    // The width items have consecutive tags from kFirstWidthTag, so kFirstWidthTag + 2 reads
    // widths[2]. Other tags fall below 0 or beyond 4, and the range test stops them before the
    // array is read.
    SetMenuChecks(*m_menus.Table, [&widths](int tag) {
        const int index = tag - kFirstWidthTag;
        return index >= 0 && index < static_cast<int>(widths.size()) && widths[index];
    });
    m_menus.Table->popup(m_style->mapToGlobal(QPoint(0, 0)));
}

void SettingsPageDesigner::CopySignaturePath() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(ToQt(m_designer->SigBoxDblClick()));
}

// Enter in the name field or the list belongs to them, never to the
// dialog's default button: that would close the dialog over unsaved work.
// Enter in the list opens the entry whose name was typed. Shift+F10 opens a
// field's menu, as the Menu key does.
bool SettingsPageDesigner::HandleKey(QObject* watched, const QKeyEvent& key) {
    // Key_Return is the main key and Key_Enter the one on the keypad; both must be caught.
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    if (enter && (watched == m_sigName || watched == m_sigBox || watched == m_sigBox->lineEdit())) {
        if (watched != m_sigName && !m_sigBox->view()->isVisible()) {
            // Matches the whole name with its case: "work" does not open "Work". Without a match
            // nothing is opened, yet the key is still consumed below.
            const int index =
                m_sigBox->findText(m_sigBox->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
            if (index >= 0) {
                m_sigBox->setCurrentIndex(index);
                // setCurrentIndex does not raise activated, so it is emitted by hand to run the
                // same handler as a choice with the mouse.
                emit m_sigBox->activated(index);
            }
        }
        return true;
    }
    // The modifiers must be Shift alone, so Ctrl+Shift+F10 passes through. The loop stops before
    // the separator, which has no menu.
    if (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier) {
        for (int part = 1; part < kPartSeparator; ++part) {
            QCheckBox* box = m_parts[part - 1];
            if (watched == box) {
                // Half the height serves for both coordinates, which puts the menu near the tick
                // mark: a box 20 pixels high opens it at (10, 10), however wide it is.
                OpenFieldMenu(part, box->mapToGlobal(QPoint(box->height() / 2, box->height() / 2)));
                return true;
            }
        }
    }
    return false;
}

// The double click is acted on but not consumed, so the line edit still handles it as usual. Keys
// are different: when HandleKey returns true, the event ends here. The type test has to come
// before the cast to QKeyEvent.
bool SettingsPageDesigner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_sigBox->lineEdit() && event->type() == QEvent::MouseButtonDblClick)
        CopySignaturePath();
    if (event->type() == QEvent::KeyPress && HandleKey(watched, static_cast<const QKeyEvent&>(*event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace nimbrel
