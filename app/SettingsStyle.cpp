#include "app/SettingsStyle.h"

#include <QGroupBox>
#include <QLabel>
#include <QString>

namespace nimbrel {

// Every rule names the dialog or its page control, so the boxes and file
// dialogs the dialog opens keep the desktop's own look.
QString SettingsStyleSheet() {
    return QStringLiteral(
        "#TSettingsFrm { background-color: rgb(1, 72, 178); }"
        "#PageControl::pane { background-color: rgb(89, 136, 204); border: 1px solid rgb(0, 0, 174); }"
        "#PageControl QTabBar::tab { background-color: rgb(50, 95, 163); color: aqua; padding: 4px 3px;"
        " border: 1px solid rgb(0, 0, 128); border-bottom: none; margin-right: 1px; }"
        "#PageControl QTabBar::tab:selected { background-color: rgb(0, 0, 174); color: white; }"
        // The texts on the pages in the program's own colours, whatever the
        // desktop's palette: black on the blue sheet, dark blue when disabled
        // (both at least 4.5:1 against it).
        "#PageControl QLabel, #PageControl QCheckBox, #PageControl QRadioButton { color: black; }"
        "#PageControl QLabel:disabled, #PageControl QCheckBox:disabled, #PageControl QRadioButton:disabled"
        " { color: rgb(0, 0, 110); }"
        "#PageControl QLineEdit, #PageControl QListWidget, #PageControl QComboBox, #PageControl QSpinBox {"
        " background-color: rgb(1, 21, 52); color: white; font-family: Tahoma;"
        " selection-background-color: rgb(0, 0, 174); selection-color: white; }"
        "#PageControl QLineEdit:disabled, #PageControl QListWidget:disabled, #PageControl QComboBox:disabled,"
        " #PageControl QSpinBox:disabled { color: rgb(150, 170, 210); }"
        "#PageControl QLineEdit, #PageControl QListWidget { border: 1px solid rgb(0, 0, 128); }"
        // The chosen item stands out whether the list has the focus or not.
        "#PageControl QListWidget::item:selected { background-color: rgb(0, 120, 215); color: white; }"
        "#PageControl QComboBox QAbstractItemView { background-color: rgb(1, 21, 52); color: white;"
        " selection-background-color: rgb(0, 0, 174); }"
        "#PageControl QGroupBox { border: 1px solid rgb(0, 0, 128); border-radius: 3px; margin-top: 8px;"
        " padding-top: 4px; }"
        "#PageControl QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: white;"
        " background-color: navy; border-radius: 2px; }"
        "#TSettingsFrm > QPushButton, #PageControl QPushButton, #PageControl QToolButton {"
        " background-color: navy; color: white; border: 1px solid rgb(0, 0, 60); border-radius: 3px;"
        " padding: 3px 10px; }"
        "#PageControl QToolButton { padding: 1px 6px; }"
        "#TSettingsFrm > QPushButton:hover, #PageControl QPushButton:hover, #PageControl QToolButton:hover "
        "{"
        " background-color: rgb(0, 0, 174); }"
        "#TSettingsFrm > QPushButton:pressed, #PageControl QPushButton:pressed,"
        " #PageControl QToolButton:pressed { background-color: rgb(0, 0, 90); }"
        "#TSettingsFrm > QPushButton:default { border: 1px solid white; }"
        "#PageControl QPushButton:disabled { background-color: rgb(45, 60, 120); color: rgb(190, 200, 230); }"
        "QLabel#PreTextLabel { background-color: navy; color: white; padding: 4px; }"
        "QLabel#PersonalTextHint { color: black; background-color: rgb(255, 230, 150); padding: 2px; }"
        // Keyboard users must see where they are: the style's own focus mark
        // is lost on the blue pages, so every control gets a pale yellow frame
        // (3.4:1 against the sheet, 15:1 against the fields' own frame). The
        // frame of the same width stands there, unseen, without the focus,
        // so nothing moves when the focus does.
        "#PageControl QCheckBox, #PageControl QRadioButton { border: 2px solid transparent;"
        " border-radius: 3px; padding: 0px; }"
        "#PageControl QCheckBox:focus, #PageControl QRadioButton:focus { border-color: rgb(255, 255, 128); }"
        "#PageControl QLineEdit, #PageControl QListWidget, #PageControl QComboBox,"
        " #PageControl QTextBrowser, #PageControl QPlainTextEdit { border: 2px solid rgb(0, 0, 128); }"
        "#PageControl QLineEdit:focus, #PageControl QListWidget:focus, #PageControl QComboBox:focus,"
        " #PageControl QTextBrowser:focus, #PageControl QPlainTextEdit:focus"
        " { border-color: rgb(255, 255, 128); }"
        // A frame would cost the spin box its arrows: its ground turns dark
        // gold, 3.9:1 against its ground without the focus.
        "#PageControl QSpinBox:focus { background-color: rgb(140, 110, 0); }"
        "#TSettingsFrm > QPushButton, #PageControl QPushButton, #PageControl QToolButton {"
        " border-width: 2px; }"
        "#TSettingsFrm > QPushButton:focus, #PageControl QPushButton:focus, #PageControl QToolButton:focus"
        " { border-color: rgb(255, 255, 128); }"
        "#PageControl QTabBar:focus { border: 2px solid rgb(255, 255, 128); }"
        "#PageControl QTabBar::tab:selected:focus { border-color: rgb(255, 255, 128); }");
}

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

std::string FromQt(const QString& text) {
    return text.toStdString();
}

QLabel* MakeLabel(const std::string& text, QWidget* parent, const std::string& hint) {
    auto* label = new QLabel(ToQt(text), parent);
    label->setTextFormat(Qt::PlainText);
    if (!hint.empty())
        label->setToolTip(ToQt(hint));
    return label;
}

QGroupBox* MakeGroupBox(const std::string& title, QWidget* parent) {
    return new QGroupBox(ToQt(title), parent);
}

} // namespace nimbrel
