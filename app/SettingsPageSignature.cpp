/*
 * Lays out the signature settings, carries them between the widgets and a SettingsForm, and serves
 * the page's buttons. Fill and CopyTo cover the same fields in opposite directions. The two browse
 * buttons write only into their text fields, so a picked path reaches the settings through CopyTo
 * like a typed one. ImportForm bypasses the form and reads folder and Html choice straight from
 * the widgets. The Html box calls back into the page for a confirmation before the user can untick
 * it.
 */
#include "app/SettingsPageSignature.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdint>
#include <functional>

#include "app/SettingsDialog.h"
#include "app/SettingsPickers.h"
#include "app/SettingsStyle.h"
#include "core/ActiveTemplate.h"
#include "core/Settings.h"

namespace nimbrel {

namespace {

// The spin box enforces this range for typed and for loaded values alike, so CopyTo cannot hand
// over an interval below 1 or above 999.
constexpr int kIntervalMin = 1;
constexpr int kIntervalMax = 999;
constexpr int kRowHeight = 27;

constexpr const char* kCreatedByHint =
    "Adds a short \"Created by Nimbrel\" line with the program's home page under your signature.  It tells "
    "your readers where the weather comes from and helps others find Nimbrel, so please leave it on.";
constexpr const char* kSigFolderHint =
    "This is the file path of the generated signatures.  The folder name should have an ending slash \"/\"";
constexpr const char* kCookiesHint =
    "If selected, a random cookie will be placed into your signature.  You can add random quotes, jokes, "
    "etc. "
    "to your cookie file to make your own custom cookies or just use the cookies included.";
constexpr const char* kCookieFileHint =
    "Select Cookie file location.  The cookie file must be in text format and contain one cookie per line.";
// This array and the three below run in parallel: entry i of each belongs to m_personSig[i].
// Another line of text would need an entry in all of them, higher loop bounds, a larger
// m_personSig and a free grid row, since the cookie row follows directly.
constexpr const char* kPersonSigHints[3] = {
    "Enter the first line of personal text to show under the weather.",
    "Enter the second line of personal text to show under the weather.",
    "Enter the third line of personal text to show under the weather.",
};
constexpr const char* kPersonSigNames[3] = {"PersonSig1Edit", "PersonSig2Edit", "PersonSig3Edit"};
constexpr const char* kPersonSigLabels[3] = {"1.)", "2.)", "3.)"};
// The visible labels are bare numbers, which would tell a screen reader's user nothing about the
// field.
constexpr const char* kPersonSigAccessibleNames[3] = {"Personal text 1.)", "Personal text 2.)",
                                                      "Personal text 3.)"};

// The arrows hold a 16-bit position: the stored number is cut to 16 bits
// before the arrows keep it within their range.
int UpDownPosition(std::int32_t stored) {
    // Only the low 16 bits count, and they are read as a signed number: 65546 becomes 10, while
    // 40000 becomes -25536, which the spin box then raises to 1. Masking as unsigned keeps the bit
    // pattern of negative numbers, so -1 stays -1 and also ends up as 1.
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(stored) & 0xFFFFu));
}

QCheckBox* MakeCheckBox(const char* name, const char* caption, const char* hint, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setToolTip(hint);
    return box;
}

QLineEdit* MakeEdit(const char* name, const char* hint, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    return edit;
}

// The button shows "..."; its hint and its name for screen readers say what
// it opens.
QToolButton* MakeBrowseButton(const char* name, const char* purpose, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText("...");
    button->setToolTip(purpose);
    button->setAccessibleName(purpose);
    return button;
}

// A check box that asks before the user unticks it (a click, Space, its
// mnemonic or a screen reader's action); ticking it, the focus passing and
// the program setting it ask nothing.
class ConfirmedUntickBox final : public QCheckBox {
  public:
    // The callback must not be empty, as it is called without a test. It is kept for the life of
    // the box and asked anew at each attempt to untick.
    ConfirmedUntickBox(const char* caption, std::function<bool()> confirmUntick, QWidget* parent)
        : QCheckBox(caption, parent), m_confirmUntick(std::move(confirmUntick)) {}

  protected:
    // Qt calls this for user actions but not for setChecked, which is what keeps Fill from raising
    // the question. Returning early leaves the tick in place and no toggled signal is sent;
    // clicked is still emitted, so a listener should read the state rather than assume it changed.
    void nextCheckState() override {
        // isChecked still gives the state before the click. The test comes first so that ticking
        // an empty box never reaches the callback.
        if (isChecked() && !m_confirmUntick())
            return;
        QCheckBox::nextCheckState();
    }

  private:
    std::function<bool()> m_confirmUntick;
};

} // namespace

SettingsPageSignature::SettingsPageSignature(AppContext& ctx, SettingsHost& host, SettingsPickers& pickers,
                                             QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_host(host), m_pickers(pickers) {
    auto* box = MakeGroupBox("Signature Settings", this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(box);

    // The widgets are created in the order in which they stand on the page, because Qt's default
    // Tab order follows creation. A new widget belongs at its place in this sequence, not at the
    // end.
    m_sigOnStart = MakeCheckBox("SigOnStartChk", "&Create a new signature on start-up.",
                                "Select to create a new signature when program starts.", box);
    m_sigInterval = MakeCheckBox("SigIntervalChkbox", "&Generate new signature every",
                                 "Select to automatically generate new signatures", box);
    m_intervalEdit = new QSpinBox(box);
    m_intervalEdit->setObjectName("IntervalEdit");
    m_intervalEdit->setRange(kIntervalMin, kIntervalMax);
    m_intervalEdit->setMinimumWidth(64);
    m_intervalEdit->setToolTip("This is how often a new signature will be created.");
    // The caption and the unit are separate widgets on either side, so the field needs a name that
    // holds both.
    m_intervalEdit->setAccessibleName("Signature interval, minute(s)");
    m_createdBy =
        MakeCheckBox("CreatedByChk", "\"Created &by Nimbrel\" in signature enabled", kCreatedByHint, box);
    m_sigFolder = MakeEdit("SigFolderEdit", kSigFolderHint, box);
    m_sigFolderButton = MakeBrowseButton("SigFolderEditButton", "Choose signature output location", box);
    m_personalSig =
        MakeCheckBox("PersonalSigChk", "&Display personal text after weather signature.",
                     "Enable this option to display the three personal text boxes under the weather "
                     "signature",
                     box);
    for (int i = 0; i < 3; ++i) {
        m_personSig[i] = MakeEdit(kPersonSigNames[i], kPersonSigHints[i], box);
        m_personSig[i]->setAccessibleName(kPersonSigAccessibleNames[i]);
    }
    m_cookies = MakeCheckBox("CookiesChk", "Cookie &File", kCookiesHint, box);
    m_cookieFile = MakeEdit("CookieFileEdit", kCookieFileHint, box);
    m_cookieFile->setAccessibleName("Cookie file location");
    m_cookieFileButton = MakeBrowseButton("CookieFileEditButton", "Select Cookie File", box);
    // The lambda holds the page's pointer. The box is a descendant of the page, so it cannot be
    // clicked after the page is gone.
    m_html = new ConfirmedUntickBox(
        "&Html Signatures", [this] { return HtmlCheckboxEnter(); }, box);
    m_html->setObjectName("HtmlCheckbox");
    m_html->setToolTip("This option checked will use the HTML signature, otherwise the TEXT style signature "
                       "will be used.");
    m_makeSigNow = new QPushButton("&Make Sig Now", box);
    m_makeSigNow->setObjectName("HIGButton1");
    m_makeSigNow->setToolTip(
        "Download weather and create your new signature, please save your settings changes first.");
    // Push buttons in a dialog are auto-default unless told otherwise; Enter pressed in a text
    // field could then trigger this one.
    m_makeSigNow->setAutoDefault(false);

    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(4);
    grid->addWidget(m_sigOnStart, 0, 0, 1, 4);
    auto* interval = new QHBoxLayout;
    interval->addWidget(m_sigInterval);
    interval->addWidget(m_intervalEdit);
    interval->addSpacing(6);
    interval->addWidget(MakeLabel("minute(s)", box));
    interval->addStretch();
    grid->addLayout(interval, 1, 0, 1, 4);
    grid->addWidget(m_createdBy, 2, 0, 1, 4);
    QLabel* location = MakeLabel("&Location:", box, "Choose signature output location.");
    location->setBuddy(m_sigFolder);
    grid->addWidget(location, 3, 0);
    auto* folder = new QHBoxLayout;
    folder->addWidget(m_sigFolder);
    folder->addWidget(m_sigFolderButton);
    grid->addLayout(folder, 3, 1, 1, 3);
    grid->addWidget(m_personalSig, 4, 0, 1, 4);
    // This label and the next form one caption, "Personal: Text", split over the first two of the
    // three text rows.
    grid->addWidget(MakeLabel("Personal:", box, "Personal text to display under Nimbrel"), 5, 0);
    grid->addWidget(MakeLabel("Text", box), 6, 0);
    for (int i = 0; i < 3; ++i) {
        QLabel* number = MakeLabel(kPersonSigLabels[i], box);
        number->setBuddy(m_personSig[i]);
        // The lines take rows 5 to 7, which is why the cookie row below is 8.
        grid->addWidget(number, 5 + i, 1);
        grid->addWidget(m_personSig[i], 5 + i, 2, 1, 2);
    }
    grid->addWidget(m_cookies, 8, 0);
    auto* cookie = new QHBoxLayout;
    cookie->addWidget(m_cookieFile);
    cookie->addWidget(m_cookieFileButton);
    grid->addLayout(cookie, 8, 1, 1, 3);
    grid->addWidget(m_html, 9, 0, 1, 2);
    grid->addWidget(m_makeSigNow, 9, 3, Qt::AlignRight);
    // Spare width goes to the column of the text fields, not to the captions.
    grid->setColumnStretch(2, 1);
    // Taken before the stretch is set, since setRowStretch on a new row enlarges the grid. With
    // rows 0 to 9 the count is 10, and the empty row 10 takes the spare height, so the real rows
    // stay together at the top.
    const int rows = grid->rowCount();
    for (int row = 0; row < rows; ++row)
        grid->setRowMinimumHeight(row, kRowHeight);
    grid->setRowStretch(rows, 1);

    connect(m_makeSigNow, &QPushButton::clicked, this, [this] { MakeSignatureNowClicked(); });
    connect(m_sigFolderButton, &QToolButton::clicked, this, [this] { SigFolderEditButtonClick(); });
    connect(m_cookieFileButton, &QToolButton::clicked, this, [this] { CookieFileEditButtonClick(); });
}

void SettingsPageSignature::Fill(const SettingsForm& form) {
    // setChecked skips the confirmation, so a form with Html off loads without a question.
    m_html->setChecked(form.Html);
    m_createdBy->setChecked(form.CreatedBy);
    // A stored 0 is shown as 1, and CopyTo then hands back 1 even if the user touched nothing.
    m_intervalEdit->setValue(UpDownPosition(form.SigUpdateInterval));
    m_sigInterval->setChecked(form.AutoUpdateSig);
    m_personalSig->setChecked(form.PersonalSigOn);
    m_sigOnStart->setChecked(form.SigOnStart);
    m_sigFolder->setText(ToQt(form.SigFolder));
    m_cookieFile->setText(ToQt(form.CookieFile));
    m_cookies->setChecked(form.Cookies);
    m_personSig[0]->setText(ToQt(form.PersonSig1));
    m_personSig[1]->setText(ToQt(form.PersonSig2));
    m_personSig[2]->setText(ToQt(form.PersonSig3));
}

// Writes only this page's fields and leaves the rest of the form as it was, so several pages can
// fill one form in turn. AutoUpdateSig is the interval's check box; AutoUpdate, the check for
// program updates, belongs to the miscellaneous page.
void SettingsPageSignature::CopyTo(SettingsForm& form) const {
    form.SigUpdateInterval = m_intervalEdit->value();
    form.AutoUpdateSig = m_sigInterval->isChecked();
    form.PersonalSigOn = m_personalSig->isChecked();
    form.SigOnStart = m_sigOnStart->isChecked();
    form.Cookies = m_cookies->isChecked();
    form.CreatedBy = m_createdBy->isChecked();
    form.Html = m_html->isChecked();
    // Handed over exactly as typed; unlike ImportForm, this adds no trailing '/'.
    form.SigFolder = FromQt(m_sigFolder->text());
    form.PersonSig1 = FromQt(m_personSig[0]->text());
    form.PersonSig2 = FromQt(m_personSig[1]->text());
    form.PersonSig3 = FromQt(m_personSig[2]->text());
    form.CookieFile = FromQt(m_cookieFile->text());
}

// A folder typed without its trailing '/' still names that folder, as it
// will once saved.
MailImportForm SettingsPageSignature::ImportForm() const {
    return MailImportForm{SigFolderPath(FromQt(m_sigFolder->text())), m_html->isChecked()};
}

void SettingsPageSignature::MakeSignatureNowClicked() {
    // The download is passed as a callback, so whether and when it starts is up to
    // RequestSignature. Nothing is read from the widgets here, hence the hint to save changes
    // first.
    RequestSignature(m_ctx, [this] { m_host.StartWeatherDownload(); });
}

void SettingsPageSignature::SigFolderEditButtonClick() {
    // Goes in with the field's text and comes back with the choice. It is a local copy, so an
    // aborted selection leaves the field as it was.
    std::string folder = FromQt(m_sigFolder->text());
    // The slash is added here: a choice of /tmp/sig is shown as /tmp/sig/, the form the field's
    // hint asks for.
    if (BrowseForFolder(m_pickers, PickerOwner(), "Choose signature output location", "/", folder))
        m_sigFolder->setText(ToQt(folder + "/"));
    else
        m_ctx.Platform.UserInterface.MessageBox("Information", "Directory selection aborted",
                                                MsgIcon::Information, MsgButtons::Ok);
}

void SettingsPageSignature::CookieFileEditButtonClick() {
    const std::optional<std::string> chosen = m_pickers.PickFileToOpen(
        PickerOwner(), "Select Cookie File", "Text files (*.txt)", FromQt(m_cookieFile->text()));
    // Without a choice the field stays as it is and, unlike the folder button, no message appears.
    // A choice does not tick "Cookie File"; the path is stored whether or not cookies are on.
    if (chosen)
        m_cookieFile->setText(ToQt(*chosen));
}

// The pickers belong to the main window, as the system's folder picker is
// owned there; being application-modal they still block the dialog.
QWidget* SettingsPageSignature::PickerOwner() const {
    // window() is the dialog holding this page and its parent the main window. The result is null
    // if the dialog was given no parent.
    return window()->parentWidget();
}

// Asked when the user is about to untick "Html Signatures", never when the
// focus merely arrives: a keyboard user passing by must not change the
// setting. Yes unticks it, No keeps it ticked.
bool SettingsPageSignature::HtmlCheckboxEnter() {
    // The result goes to ConfirmedUntickBox, which unticks only on true. Comparing with Yes makes
    // every other answer count as No.
    return m_ctx.Platform.UserInterface.MessageBox("Warning", kHtmlWarningText, MsgIcon::Warning,
                                                   MsgButtons::YesNo) == MsgAnswer::Yes;
}

} // namespace nimbrel
