#include "app/SettingsPageDesigner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/SettingsPickers.h"
#include "app/SettingsStyle.h"

namespace nimbrel {

namespace {

struct PartSpec {
    const char* name;
    const char* caption;
};

constexpr PartSpec kPartSpecs[7] = {
    {"SigPerson1", "Personal Text1"}, {"SigPerson2", "Personal Text2"},
    {"SigPerson3", "Personal Text3"}, {"SigCreated", "Display \"Created by Nimbrel\""},
    {"SigWeather", "Display weather"}, {"SigCookie", "Display cookie"},
    {"Seperator", "Seperator --"},
};

QPushButton* MakeButton(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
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

} // namespace

SettingsPageDesigner::SettingsPageDesigner(AppContext& ctx, SettingsPickers& pickers, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_pickers(pickers) {
    BuildControls();
    BuildLayout();
    ConnectControls();
}

void SettingsPageDesigner::BuildControls() {
    m_sigBox = new QComboBox(this);
    m_sigBox->setObjectName("SigBox");
    m_sigBox->setEditable(true);
    m_sigBox->setInsertPolicy(QComboBox::NoInsert);
    m_sigBox->setToolTip("Double-click to copy the signature file's path to the clipboard");

    for (int part = 0; part < 7; ++part) {
        m_parts[part] = MakeCheckBox(kPartSpecs[part].name, kPartSpecs[part].caption, this);
        m_parts[part]->setChecked(true);
        if (part < 6)
            m_parts[part]->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    m_left = MakeRadio("LeftRadioButton", "Left", this);
    m_center = MakeRadio("CenterRadioButton", "Center", this);
    m_right = MakeRadio("RightRadioButton", "Right", this);
    m_alignment = new QButtonGroup(this);
    m_alignment->addButton(m_left);
    m_alignment->addButton(m_center);
    m_alignment->addButton(m_right);
    m_left->setChecked(true);

    m_createSig = MakeButton("CreateSigBtn", "Create New", this);
    m_saveSig = MakeButton("SaveSigBtn", "SAVE", this);
    m_cancel = MakeButton("HIGButton4", "Cancel", this);
    m_deleteSig = MakeButton("DeleteSigBtn", "Delete", this);
    m_picture = MakeButton("PicButton", "Picture", this);
    m_style = MakeButton("StyleBtn", "Style", this);
    m_editSig = MakeCheckBox("EditSig", "Edit signature", this);
    m_editSig->setToolTip("Click to edit the selected signature..");
    m_sigHtml = MakeCheckBox("SigHtml", "Html", this);
    m_sigHtml->setToolTip("Must be enabled to have pictures and colorful signatures!");
    m_sigName = new QLineEdit(this);
    m_sigName->setObjectName("SigName");

    m_viewer = new QTextBrowser(this);
    m_viewer->setObjectName("acHTMLViewer1");
    m_viewer->setOpenLinks(false);
    m_sigMemo = new QPlainTextEdit(this);
    m_sigMemo->setObjectName("SigMemo");
    m_sigMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_sigMemo->hide();

    m_menus = BuildDesignerMenus(
        this, [](int) {}, [](int) {});
}

void SettingsPageDesigner::BuildLayout() {
    auto* fields = MakeGroupBox(" Right-click mouse on fields for more options ", this);
    auto* fieldLayout = new QVBoxLayout(fields);
    fieldLayout->setSpacing(2);
    for (QCheckBox* part : m_parts)
        fieldLayout->addWidget(part);
    auto* alignment = new QHBoxLayout;
    alignment->addWidget(m_left);
    alignment->addWidget(m_center);
    alignment->addWidget(m_right);
    fieldLayout->addLayout(alignment);

    auto* modes = new QHBoxLayout;
    modes->addWidget(m_editSig);
    modes->addWidget(m_sigHtml);
    modes->addStretch();
    modes->addWidget(m_picture);
    modes->addWidget(m_style);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MakeLabel("Name:", this));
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
}

void SettingsPageDesigner::ConnectControls() {
    m_sigBox->lineEdit()->installEventFilter(this);
}

void SettingsPageDesigner::FillSigBox() {}

bool SettingsPageDesigner::eventFilter(QObject* watched, QEvent* event) {
    return QWidget::eventFilter(watched, event);
}

} // namespace nimbrel
