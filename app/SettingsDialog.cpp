#include "app/SettingsDialog.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "app/AccessibleNames.h"
#include "app/SettingsPageCity.h"
#include "app/SettingsPageConnection.h"
#include "app/SettingsPageDesigner.h"
#include "app/SettingsPageEmail.h"
#include "app/SettingsPageMisc.h"
#include "app/SettingsPageSignature.h"
#include "app/SettingsPickers.h"
#include "app/SettingsStyle.h"
#include "core/ActiveTemplate.h"
#include "core/ErrorBoundary.h"
#include "core/TemplateCatalogue.h"

namespace nimbrel {

namespace {

// In pixels: the tabs cover x 8 to 617 and y 8 to 361, which leaves a strip 38 high under them for
// the buttons.
constexpr int kClientWidth = 624;
constexpr int kClientHeight = 399;
constexpr int kPagesLeft = 8;
constexpr int kPagesTop = 8;
constexpr int kPagesWidth = 609;
constexpr int kPagesHeight = 353;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 27;
constexpr int kButtonGap = 8;

constexpr const char* kMailClientNotConfigured = "Your mail client has not been configured, please "
                                                 "\n\rselect your email client on the next screen to import "
                                                 "settings..";

constexpr const char* kUnsavedTemplateQuestion =
    "The signature template you are working on has not been saved.\n\rSave it before closing?";

} // namespace

SettingsDialog::SettingsDialog(AppContext& ctx, SettingsHost& host, QWidget* owner, SettingsPickers* pickers)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_ctx(ctx), m_host(host), m_ownPickers(pickers ? nullptr : std::make_unique<QtSettingsPickers>()),
      m_pickers(pickers ? *pickers : *m_ownPickers) {
    setObjectName("TSettingsFrm");
    setWindowTitle("Nimbrel Settings");
    InstallAccessibleComboNames();
    // The program's own light palette under its own colours, so a dark
    // desktop palette cannot put light texts on the light pages.
    setPalette(style()->standardPalette());
    setStyleSheet(SettingsStyleSheet());
    BuildFrame();
    FormCreate();
}

// The tab captions have their style sheet's size only once the dialog is
// about to show.
void SettingsDialog::showEvent(QShowEvent* event) {
    FitPagesToContents();
    layout()->invalidate();
    layout()->activate();
    QDialog::showEvent(event);
}

// Defined here because the header only forward-declares SettingsPickers, and the unique_ptr needs
// the complete type to delete it.
SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::BuildFrame() {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName("PageControl");
    // The described size is the least: a larger desktop font or a longer
    // text makes the pages, and the dialog with them, as large as their
    // layouts need.
    m_pages->setMinimumSize(kPagesWidth, kPagesHeight);
    // All six pages stay in sight: a desktop font too wide for the frame
    // shortens the captions instead of hiding pages behind scroll arrows.
    m_pages->setUsesScrollButtons(false);
    m_pages->setElideMode(Qt::ElideRight);

    m_cityPage = new SettingsPageCity(m_ctx, m_pages);
    m_signaturePage = new SettingsPageSignature(m_ctx, m_host, m_pickers, m_pages);
    // The designer shows the pre-text and personal lines as they stand.
    const auto texts = [this] {
        const SettingsForm form = Form();
        return DialogTexts{form.PreText, {form.PersonSig1, form.PersonSig2, form.PersonSig3}};
    };
    m_designerPage = new SettingsPageDesigner(m_ctx, m_host.Design(), m_pickers, texts, m_pages);
    m_miscPage = new SettingsPageMisc(m_ctx, m_host.HasUpdateCheck(), m_pages);
    m_connectionPage = new SettingsPageConnection(m_pages);
    m_emailPage = new SettingsPageEmail(
        m_ctx, m_host, [this] { return m_signaturePage->ImportForm(); },
        [this] { m_mailClientConfigured = true; }, m_pages);
    m_pages->addTab(m_cityPage, " City Selection ");
    m_pages->addTab(m_signaturePage, " Signature Settings ");
    m_pages->addTab(m_designerPage, " Signature Creator");
    m_pages->addTab(m_miscPage, " Miscellaneous");
    m_pages->addTab(m_connectionPage, "Internet Connection ");
    m_pages->addTab(m_emailPage, " Email Tools ");
    m_pages->setCurrentIndex(0);
    connect(m_pages, &QTabWidget::currentChanged, this,
            [this] { m_designerPage->ShowPersonalTextHint(!Form().PersonalSigOn); });

    m_okButton = new QPushButton("OK", this);
    m_okButton->setObjectName("acBitBtn1");
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton("Cancel", this);
    m_cancelButton->setObjectName("acBitBtn2");
    m_applyButton = new QPushButton("&Apply", this);
    m_applyButton->setObjectName("acBitBtn3");
    LayOutFrame();

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_applyButton, &QPushButton::clicked, this, [this] { ApplyClicked(); });
}

// The pages at 8,8 and the three buttons below their right end; the dialog
// takes the size its contents need and keeps it (it cannot be resized).
void SettingsDialog::LayOutFrame() {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonGap);
    buttons->addStretch();
    for (QPushButton* button : {m_okButton, m_cancelButton, m_applyButton}) {
        button->setMinimumSize(kButtonWidth, kButtonHeight);
        buttons->addWidget(button);
    }
    const int below = kClientHeight - kPagesTop - kPagesHeight - kButtonHeight;
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(kPagesLeft, kPagesTop, kClientWidth - kPagesLeft - kPagesWidth,
                              below - below / 2);
    frame->setSpacing(below / 2);
    frame->addWidget(m_pages);
    frame->addLayout(buttons);
    frame->setSizeConstraint(QLayout::SetFixedSize);
}

// Every page polished now, in the style sheet's fonts: the page control takes
// room for all tab captions unshortened and for the largest page once, so
// the dialog keeps one size whichever page shows.
void SettingsDialog::FitPagesToContents() {
    ensurePolished();
    constexpr int frame = 4; // the pane's border, both sides
    const QSize tabs = m_pages->tabBar()->sizeHint();
    int width = std::max(tabs.width(), kPagesWidth - frame);
    for (int i = 0; i < m_pages->count(); ++i)
        width = std::max(width, m_pages->widget(i)->minimumSizeHint().width());
    // Wrapped texts take the height they need at that width.
    int height = kPagesHeight - frame - tabs.height();
    for (int i = 0; i < m_pages->count(); ++i) {
        const QWidget* page = m_pages->widget(i);
        height = std::max(height, page->minimumSizeHint().height());
        if (page->hasHeightForWidth())
            height = std::max(height, page->heightForWidth(width));
    }
    m_pages->setFixedSize(width + frame, tabs.height() + height + frame);
}

void SettingsDialog::FormCreate() {
    m_mailClientConfigured = false;
    m_cityPage->FillGroupList();
    FillSettingsDialog();
    m_designerPage->FillSigBox();
    m_designerPage->ShowPersonalTextHint(!Form().PersonalSigOn);
}

void SettingsDialog::FillSettingsDialog() {
    const SettingsForm form = FormFromSettings(m_ctx);
    m_emailPage->Fill(form);
    m_signaturePage->Fill(form);
    m_miscPage->Fill(form);
    // The font has no control on any page, so it is kept here for Form() to hand back.
    m_font = form.Font;
    m_connectionPage->Fill(form);
    m_cityPage->FillFromSettings();
    m_miscPage->FillPreText(form);
}

// The counterpart of FillSettingsDialog. It starts from a default form, so a new setting needs
// both a fill and a copy in its page, or saving would write the default over the stored value. The
// designer page takes no part, as its work is saved separately.
SettingsForm SettingsDialog::Form() const {
    SettingsForm form;
    form.Font = m_font;
    m_cityPage->CopyTo(form);
    m_signaturePage->CopyTo(form);
    m_miscPage->CopyTo(form);
    m_connectionPage->CopyTo(form);
    m_emailPage->CopyTo(form);
    return form;
}

void SettingsDialog::ApplyClicked() {
    Guarded(m_ctx.Platform.UserInterface, [this] {
        // An exception in one of these steps skips the rest, so "Settings Saved" appears after all
        // three have returned.
        SaveSettings(m_ctx, Form());
        LoadSettings(m_ctx);
        m_host.ApplySettings();
        m_ctx.Platform.UserInterface.MessageBox("Information", "Settings Saved", MsgIcon::Information,
                                                MsgButtons::Ok);
    });
}

// During the first run the first attempt to close leads to the mail
// programs once; the next attempt closes.
bool SettingsDialog::FormCloseQuery() {
    if (!m_ctx.FirstRun || m_mailClientConfigured)
        return true;
    // Set before the message, so the next attempt passes even if the user changes nothing on the
    // email page.
    m_mailClientConfigured = true;
    m_ctx.Platform.UserInterface.MessageBox("Confirm", kMailClientNotConfigured, MsgIcon::Information,
                                            MsgButtons::Ok);
    m_pages->setCurrentWidget(m_emailPage);
    return false;
}

// A template being designed is saved, dropped or kept open as the user
// says; false keeps the dialog open on the designer's page.
bool SettingsDialog::DesignerCloseQuery() {
    if (!m_designerPage->HasUnsavedWork())
        return true;
    const MsgAnswer answer = m_ctx.Platform.UserInterface.MessageBox(
        "Confirm", kUnsavedTemplateQuestion, MsgIcon::Question, MsgButtons::SaveDiscardCancel);
    if (answer == MsgAnswer::Yes)
        m_designerPage->SaveWork(); // a refused save reports why and keeps the work
    // Asking HasUnsavedWork again tells a successful save from a refused one: after Yes the dialog
    // closes if the work is now saved and stays if it isn't. Cancel leaves the work unsaved and so
    // stays too.
    if (answer == MsgAnswer::No || !m_designerPage->HasUnsavedWork())
        return true;
    m_pages->setCurrentWidget(m_designerPage);
    return false;
}

// Return and Enter press the button that has the focus, as Space does; on
// any other control they go to the default button (OK).
void SettingsDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QAbstractButton*>(focusWidget());
    const bool pressable = qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button);
    if (enter && pressable && button->isEnabled() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        button->animateClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The designer is asked first. If it refuses, FormCloseQuery doesn't run, and its one-time
// reminder is kept for a later attempt.
void SettingsDialog::done(int result) {
    if (DesignerCloseQuery() && FormCloseQuery())
        QDialog::done(result);
}

void ShowSettings(AppContext& ctx, SettingsHost& host, QWidget* owner) {
    Ui& ui = ctx.Platform.UserInterface;
    const bool closed = Guarded(ui, [&] {
        const auto dialog = std::make_unique<SettingsDialog>(ctx, host, owner);
        // This leaves the lambda, not ShowSettings, so cancelling counts as a normal close and the
        // signature steps below still run.
        if (dialog->exec() != QDialog::Accepted)
            return;
        SaveSettings(ctx, dialog->Form());
        LoadSettings(ctx);
        host.ApplySettings();
    });
    if (!closed)
        return;
    Guarded(ui, [&] {
        // Seeding goes first because the tray menu is filled from the catalogue.
        SeedCatalogue(ctx);
        host.RebuildSignatureMenu();
        RequestSignature(ctx, [&host] { host.StartWeatherDownload(); });
    });
}

} // namespace nimbrel
