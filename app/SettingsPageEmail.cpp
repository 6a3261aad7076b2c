#include "app/SettingsPageEmail.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "app/SettingsDialog.h"
#include "app/SettingsStyle.h"
#include "core/ErrorBoundary.h"
#include "mailclients/MailProgram.h"
#include "mailclients/ThunderbirdImport.h"

namespace nimbrel {

namespace {

constexpr const char* kOtherClientsText = "If your mail program is not listed above, the signature filename "
                                          "below can be used in most email clients. "
                                          " Simply copy the filename to your clipboard and configure your "
                                          "email client to use the file.  Most email "
                                          "clients can now accept a filename for a signature or template.";

QPushButton* MakeClickHere(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

void TieToExplanation(QPushButton* button, const char* name, const QLabel* explanation) {
    button->setAccessibleName(name);
    button->setAccessibleDescription(explanation->text());
}

QLabel* MakeExplanation(const char* text, QWidget* parent) {
    QLabel* label = MakeLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

SettingsPageEmail::SettingsPageEmail(AppContext& ctx, SettingsHost& host,
                                     std::function<MailImportForm()> importForm,
                                     std::function<void()> imported, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_host(host), m_importForm(std::move(importForm)),
      m_imported(std::move(imported)) {
    auto* tools = MakeGroupBox("Import Signature Tools", this);
    auto* other = MakeGroupBox(" Other email clients ", this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(tools);
    outer->addWidget(other);
    outer->addStretch();

    m_mailProgram = new QComboBox(tools);
    m_mailProgram->setObjectName("MailProgBox");
    // Each entry carries its stored number: Outlook Express is left out
    // unless the store holds its identity, so rows and numbers differ.
    for (const MailProgramEntry& entry : MailProgBoxEntries(ctx.Platform.SettingsStore))
        m_mailProgram->addItem(ToQt(entry.Name), entry.Number);
    m_mailProgram->setToolTip(kMailProgramHint);
    // Room for the longest entry in the field and in its list, in the
    // style sheet's font and frame.
    int longest = 0;
    for (int row = 0; row < m_mailProgram->count(); ++row)
        longest = std::max(longest, static_cast<int>(m_mailProgram->itemText(row).size()));
    m_mailProgram->setMinimumContentsLength(longest);
    m_mailProgram->view()->setTextElideMode(Qt::ElideNone);
    // Mnemonics: the pages show one at a time and a hidden control's does not
    // fire, so these need only differ from "My mail program" and Apply; the
    // letters no other page uses come first where a caption has one.
    m_outlookExpress = MakeClickHere("HIGButton2", "CLICK &HERE", tools);
    m_thunderbird = MakeClickHere("HIGButton3", "CLIC&K HERE", tools);
    m_allIdentities = new QCheckBox("Set up e&very identity and account, not only the default one", tools);
    m_allIdentities->setObjectName("AllIdentitiesChk");
    m_undoSetup = new QPushButton("&Undo set-up", tools);
    m_undoSetup->setObjectName("UndoSetupBtn");
    m_undoSetup->setAutoDefault(false);
    m_undoSetup->setToolTip("Put back the mail program's settings as they were before Nimbrel set it up");
    m_setUpState = MakeExplanation("", tools);
    m_setUpState->setObjectName("SetUpStateLbl");

    auto* grid = new QGridLayout(tools);
    QLabel* mailProgram = MakeLabel("&My mail program:", tools);
    mailProgram->setBuddy(m_mailProgram);
    grid->addWidget(mailProgram, 0, 0);
    grid->addWidget(m_mailProgram, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_allIdentities, 3, 1);
    grid->addWidget(m_undoSetup, 4, 1, Qt::AlignLeft);
    grid->addWidget(m_setUpState, 5, 1);
    m_outlookExpressText =
        MakeExplanation("Outlook Express: use the Nimbrel signature as the default signature "
                        "of your default identity. Outlook Express is closed first.",
                        tools);
    grid->addWidget(m_outlookExpress, 1, 0);
    grid->addWidget(m_outlookExpressText, 1, 1);
    // Like its entry in the list: only while the store holds an identity.
    const MailClient* outlookExpress = FindMailClient("outlook-express");
    const bool outlookExpressListed = outlookExpress && m_mailProgram->findData(outlookExpress->Number) >= 0;
    m_outlookExpress->setVisible(outlookExpressListed);
    m_outlookExpressText->setVisible(outlookExpressListed);
    grid->addWidget(m_thunderbird, 2, 0);
    QLabel* thunderbird =
        MakeExplanation("Mozilla Thunderbird: use the Nimbrel signature for the first identity of "
                        "your Thunderbird or Betterbird profile. Please close Thunderbird first.",
                        tools);
    grid->addWidget(thunderbird, 2, 1);
    // The two "CLICK HERE" buttons are told apart by the row they stand in.
    TieToExplanation(m_outlookExpress, "CLICK HERE: Outlook Express", m_outlookExpressText);
    TieToExplanation(m_thunderbird, "CLICK HERE: Mozilla Thunderbird", thunderbird);
    grid->setColumnStretch(1, 1);

    m_sigFileName = new QLineEdit(other);
    m_sigFileName->setObjectName("SigFileName");
    m_sigFileName->setAccessibleName("Signature filename");
    m_copySigFileName = new QPushButton("C&opy Sig Filename to Clipboard", other);
    m_copySigFileName->setObjectName("HIGButton5");
    m_copySigFileName->setAutoDefault(false);
    auto* otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(MakeExplanation(kOtherClientsText, other));
    otherLayout->addWidget(m_sigFileName);
    otherLayout->addWidget(m_copySigFileName, 0, Qt::AlignRight);

    connect(m_mailProgram, &QComboBox::currentIndexChanged, this,
            [this](int position) { MailProgBoxChange(position); });
    connect(m_undoSetup, &QPushButton::clicked, this, [this] { UndoSetupBtnClick(); });
    connect(m_outlookExpress, &QPushButton::clicked, this, [this] { ImportOutlookExpressClicked(); });
    connect(m_thunderbird, &QPushButton::clicked, this, [this] { ImportThunderbirdClicked(); });
    connect(m_copySigFileName, &QPushButton::clicked, this, [this] { CopySigFileNameClicked(); });
}

// The file name shows the settings as saved; later changes of the folder or
// the Html choice on the signature page do not move it.
void SettingsPageEmail::Fill(const SettingsForm& form) {
    const Options& saved = m_ctx.AppSettings;
    m_sigFileName->setText(
        ToQt(saved.SigFolder + (saved.Html ? kDefaultHtmlSignature : kDefaultTextSignature)));
    const QSignalBlocker block(m_mailProgram);
    // Until the user has chosen (a value never written), the list shows the
    // client this machine uses; so does a stored choice no longer listed.
    const bool chosen = m_ctx.Platform.SettingsStore.ValueExists(kSettingsKey, "MailProgram");
    int row = chosen ? m_mailProgram->findData(form.MailProgram) : -1;
    if (row < 0)
        row = m_mailProgram->findData(FirstFoundMailProgram(m_ctx.Platform.System));
    m_mailProgram->setCurrentIndex(row);
    ShowUndoFor(SelectedMailProgram());
    ShowSetUpState();
}

void SettingsPageEmail::CopyTo(SettingsForm& form) const {
    form.MailProgram = SelectedMailProgram();
}

std::int32_t SettingsPageEmail::SelectedMailProgram() const {
    // With no row selected the data is an invalid QVariant, and toInt turns that into 0.
    return m_mailProgram->currentData().toInt();
}

void SettingsPageEmail::MailProgBoxChange(int row) {
    const std::int32_t program = m_mailProgram->itemData(row).toInt();
    ShowUndoFor(program);
    Guarded(m_ctx.Platform.UserInterface, [&] {
        SetupPorts ports = Ports();
        Shown(nimbrel::MailProgBoxChange(ports, program, m_importForm(), m_allIdentities->isChecked()));
    });
    ShowSetUpState();
}

void SettingsPageEmail::UndoSetupBtnClick() {
    const MailClient* client = MailClientNumbered(SelectedMailProgram());
    if (client && client->Undo)
        Guarded(m_ctx.Platform.UserInterface, [&] {
            SetupPorts ports = Ports();
            ShowSetupResult(m_ctx.Platform.UserInterface, UndoClientAsking(*client, ports));
        });
    ShowSetUpState();
}

void SettingsPageEmail::ShowSetUpState() {
    Guarded(m_ctx.Platform.UserInterface, [&] {
        const std::string state = SetUpStateText(SelectedMailProgram(), m_ctx.Platform.System);
        m_setUpState->setText(ToQt(state));
        m_setUpState->setVisible(!state.empty());
    });
}

// Undo belongs to the set-ups that keep a copy of what they change, the
// choice of identities to those that have several.
void SettingsPageEmail::ShowUndoFor(int position) {
    const MailClient* client = MailClientNumbered(position);
    m_undoSetup->setEnabled(client && client->Undo);
    m_allIdentities->setEnabled(client && client->EveryIdentity);
}

// Without an identity the import would end without a word: the box says
// why nothing happened and where to go instead.
void SettingsPageEmail::ImportOutlookExpressClicked() {
    Guarded(m_ctx.Platform.UserInterface, [&] {
        const OutlookExpressPorts windows = OutlookExpress();
        const MailImportOutcome outcome = Shown(ImportToOutlookExpress(m_ctx, m_importForm(), &windows));
        if (outcome == MailImportOutcome::NotFound)
            m_ctx.Platform.UserInterface.MessageBox("Information", kNoOutlookExpressIdentity,
                                                    MsgIcon::Information, MsgButtons::Ok);
    });
    ShowSetUpState();
}

void SettingsPageEmail::ImportThunderbirdClicked() {
    Guarded(m_ctx.Platform.UserInterface,
            [&] { Shown(ImportToThunderbird(m_ctx, m_importForm(), m_allIdentities->isChecked())); });
    ShowSetUpState();
}

// Copies what the field holds now. The field can be edited, so this may differ from the name Fill
// put there.
void SettingsPageEmail::CopySigFileNameClicked() {
    QGuiApplication::clipboard()->setText(m_sigFileName->text());
    m_ctx.Platform.UserInterface.MessageBox("Information", "Sig File Copied to Clipboard ..",
                                            MsgIcon::Information, MsgButtons::Ok);
}

// Made anew for each import. The wait function captures the page, so the ports must not be kept
// beyond its life. Waiting goes through the host's DelayWithMessages.
OutlookExpressPorts SettingsPageEmail::OutlookExpress() {
    return OutlookExpressPorts{m_host.Windows(),
                               [this](std::chrono::milliseconds wait) { m_host.DelayWithMessages(wait); }};
}

SetupPorts SettingsPageEmail::Ports() {
    return {m_ctx, OutlookExpress()};
}

MailImportOutcome SettingsPageEmail::Shown(const SetupResult& result) {
    const MailImportOutcome outcome = ShowSetupResult(m_ctx.Platform.UserInterface, result);
    if (outcome == MailImportOutcome::Imported)
        m_imported();
    return outcome;
}

} // namespace nimbrel
