/*
 * Shows the start-up options and the pre-text on one page and carries them between the widgets and
 * a SettingsForm. Fill sets the check boxes only and FillPreText sets the pre-text, while CopyTo
 * reads back both; so FillPreText must run before CopyTo, or the form's pre-text is replaced by
 * whatever the field holds. Changes of the field lead to PreTextChange, which renders the preview
 * from the shared context and the field's text.
 */
#include "app/SettingsPageMisc.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/SettingsStyle.h"
#include "weather/ReportParser.h"

namespace nimbrel {

namespace {

QCheckBox* MakeCheckBox(const char* name, const char* caption, const char* hint, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setToolTip(hint);
    return box;
}

} // namespace

SettingsPageMisc::SettingsPageMisc(AppContext& ctx, bool updateCheck, QWidget* parent)
    : QWidget(parent), m_ctx(ctx) {
    auto* box = MakeGroupBox("Miscellaneous", this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(box);

    m_startMin = MakeCheckBox("StartMinChk", "&Start Nimbrel minimized to the system tray",
                              "Start Nimbrel hidden and minimized to the program tray.", box);
    m_launchAtStart = MakeCheckBox("LaunchAtStartChk", "&Launch Nimbrel when I log in",
                                   "Start Nimbrel when you log in, recommended.", box);
    m_autoUpdate = MakeCheckBox("AutoUpdateChk", "Automatically &check for new program updates",
                                "Nimbrel periodically checks for program updates, select this option to stay "
                                "updated with the latest fixes and added features.",
                                box);
    // Hiding does not disconnect the box from the form: Fill still sets it and CopyTo still reads
    // it, which is how the stored value survives.
    m_autoUpdate->setVisible(updateCheck);
    m_preText = new QLineEdit(box);
    m_preText->setObjectName("PreText");
    m_preText->setToolTip("The text displayed before the forecast in signature");

    auto* previewBox = MakeGroupBox(" Weather Forecast Preview ", box);
    m_preview = MakeLabel({}, previewBox);
    m_preview->setObjectName("PreTextLabel");
    m_preview->setWordWrap(true);
    // Keeps the group box from collapsing while the preview is empty or short.
    m_preview->setMinimumHeight(48);
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(m_preview);

    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_startMin);
    layout->addWidget(m_launchAtStart);
    layout->addWidget(m_autoUpdate);
    layout->addSpacing(8);
    QLabel* preTextLabel = MakeLabel("&Enter text to display before the weather forecast.", box);
    preTextLabel->setBuddy(m_preText);
    layout->addWidget(preTextLabel);
    layout->addWidget(m_preText);
    layout->addWidget(previewBox);
    layout->addStretch();

    // textChanged, unlike textEdited, also fires when the program sets the text.
    connect(m_preText, &QLineEdit::textChanged, this, [this] { PreTextChange(); });
}

void SettingsPageMisc::Fill(const SettingsForm& form) {
    m_autoUpdate->setChecked(form.AutoUpdate);
    m_launchAtStart->setChecked(form.LaunchStartUp);
    m_startMin->setChecked(form.StartMin);
}

void SettingsPageMisc::CopyTo(SettingsForm& form) const {
    form.StartMin = m_startMin->isChecked();
    form.LaunchStartUp = m_launchAtStart->isChecked();
    form.AutoUpdate = m_autoUpdate->isChecked();
    form.PreText = FromQt(m_preText->text());
}

void SettingsPageMisc::FillPreText(const SettingsForm& form) {
    m_preText->setText(ToQt(form.PreText));
    // setText emits no signal when the text is unchanged, for example empty before and after, so
    // the preview is refreshed here in any case.
    PreTextChange();
}

void SettingsPageMisc::PreTextChange() {
    // The pre-text comes from the field, so the preview follows typing that is not saved yet.
    m_preview->setText(ToQt(WeatherSummary(m_ctx, FromQt(m_preText->text()))));
}

} // namespace nimbrel
