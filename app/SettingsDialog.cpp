#include "app/SettingsDialog.h"

#include <QPushButton>
#include <QTabWidget>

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
    setFixedSize(kClientWidth, kClientHeight);
    setStyleSheet(SettingsStyleSheet());
    BuildFrame();
    FormCreate();
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::BuildFrame() {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName("PageControl");
    m_pages->setGeometry(kPagesLeft, kPagesTop, kPagesWidth, kPagesHeight);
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

    const int top = kPagesTop + kPagesHeight + (kClientHeight - kPagesTop - kPagesHeight - kButtonHeight) / 2;
    const int right = kPagesLeft + kPagesWidth;
    m_okButton = new QPushButton("OK", this);
    m_okButton->setObjectName("acBitBtn1");
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton("Cancel", this);
    m_cancelButton->setObjectName("acBitBtn2");
    m_applyButton = new QPushButton("Apply", this);
    m_applyButton->setObjectName("acBitBtn3");
    m_applyButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);
    m_applyButton->setGeometry(right - kButtonWidth, top, kButtonWidth, kButtonHeight);
    m_cancelButton->setGeometry(right - 2 * kButtonWidth - kButtonGap, top, kButtonWidth, kButtonHeight);
    m_okButton->setGeometry(right - 3 * kButtonWidth - 2 * kButtonGap, top, kButtonWidth, kButtonHeight);

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_applyButton, &QPushButton::clicked, this, [this] { ApplyClicked(); });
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
    m_font = form.Font;
    m_connectionPage->Fill(form);
    m_cityPage->FillFromSettings();
    m_miscPage->FillPreText(form);
}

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
    if (answer == MsgAnswer::No || !m_designerPage->HasUnsavedWork())
        return true;
    m_pages->setCurrentWidget(m_designerPage);
    return false;
}

void SettingsDialog::done(int result) {
    if (DesignerCloseQuery() && FormCloseQuery())
        QDialog::done(result);
}

void ShowSettings(AppContext& ctx, SettingsHost& host, QWidget* owner) {
    Ui& ui = ctx.Platform.UserInterface;
    const bool closed = Guarded(ui, [&] {
        const auto dialog = std::make_unique<SettingsDialog>(ctx, host, owner);
        if (dialog->exec() != QDialog::Accepted)
            return;
        SaveSettings(ctx, dialog->Form());
        LoadSettings(ctx);
        host.ApplySettings();
    });
    if (!closed)
        return;
    Guarded(ui, [&] {
        SeedCatalogue(ctx);
        host.RebuildSignatureMenu();
        RequestSignature(ctx, [&host] { host.StartWeatherDownload(); });
    });
}

} // namespace nimbrel
