#include "app/SettingsPageConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <utility>

#include "app/SettingsStyle.h"

namespace nimbrel {

namespace {

// Suggestions only, as the box is editable. They are strings because the form holds the interval
// as text.
constexpr const char* kUpdateIntervals[] = {"10", "15", "20", "25", "30", "35",  "40", "45",
                                            "50", "55", "60", "70", "80", "100", "120"};
// The position in this list is what ConnectionComboIndex holds, 0 for the system proxy settings up
// to 2 for a proxy server. Reordering or inserting entries would change the meaning of settings
// already saved.
constexpr const char* kConnectionTypes[] = {
    "Retrieve connection automatically using the system proxy settings",
    "Use Direct Connection, resolves all host names locally.",
    "Proxy server. Passes all requests to the proxy.",
};

// The parent owns the edit. The object name is how the shell and tests find the control, so it
// must stay as it is.
QLineEdit* MakeEdit(const char* name, const char* hint, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    return edit;
}

} // namespace

SettingsPageConnection::SettingsPageConnection(QWidget* parent) : QWidget(parent) {
    auto* updates = MakeGroupBox("Weather Updates", this);
    auto* connection = MakeGroupBox("Internet Connection Settings", this);
    auto* proxy = MakeGroupBox("Proxy Settings", this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(updates);
    outer->addWidget(connection);
    outer->addWidget(proxy);
    outer->addStretch();

    m_autoDownload = new QCheckBox("&Download weather every", updates);
    m_autoDownload->setObjectName("AutoDownload");
    m_autoDownload->setToolTip("This selection must be checked (On) to automatically create signatures");
    m_updateBox = new QComboBox(updates);
    m_updateBox->setObjectName("UpdateBox");
    m_updateBox->setEditable(true);
    m_updateBox->setInsertPolicy(QComboBox::NoInsert);
    for (const char* minutes : kUpdateIntervals)
        m_updateBox->addItem(minutes);
    m_updateBox->setToolTip("Enter time in minutes that you wish to check for weather updates.  Normally 60 "
                            "minutes is fine.");
    m_updateBox->setAccessibleName("Weather download interval, minutes");
    auto* updatesRow = new QHBoxLayout(updates);
    updatesRow->addWidget(m_autoDownload);
    updatesRow->addWidget(m_updateBox);
    updatesRow->addWidget(MakeLabel("minutes.", updates));
    updatesRow->addStretch();

    m_connection = new QComboBox(connection);
    m_connection->setObjectName("ConnectionCombo");
    for (const char* type : kConnectionTypes)
        m_connection->addItem(type);
    m_connection->setToolTip(
        "Select your Internet connection type.  Normally you only need to change this if "
        "you use a proxy or your having problems connecting to the Weather.");
    m_connection->setAccessibleName("Internet connection type");
    auto* connectionRow = new QVBoxLayout(connection);
    connectionRow->addWidget(m_connection);

    m_proxyPort = MakeEdit(
        "ProxyPortEdit", "Enter you proxy port number if using a proxy, otherwise just leave blank.", proxy);
    m_proxyPort->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_proxyPort));
    m_proxyServer =
        MakeEdit("ProxyServerEdit", "Enter the address to the proxy, usually an IP address", proxy);
    m_proxyPass = MakeEdit("ProxyPass", "This is for proxies that require a password.", proxy);
    m_proxyPass->setEchoMode(QLineEdit::Password);
    m_proxyPass->setStyleSheet("lineedit-password-character: 35;"); // '#'
    m_proxyUser =
        MakeEdit("ProxyUserEdit", "If your proxy requires a user name, enter that name here.", proxy);
    auto* grid = new QGridLayout(proxy);
    const std::pair<const char*, QLineEdit*> fields[] = {{"Proxy Add&ress", m_proxyServer},
                                                         {"Proxy &Port", m_proxyPort},
                                                         {"Proxy &User", m_proxyUser},
                                                         {"Proxy Pass&word", m_proxyPass}};
    // In reading order: Address and Port, then User and Password; Tab
    // follows the same order.
    QWidget* previous = m_connection;
    for (int i = 0; i < 4; ++i) {
        const auto& [caption, field] = fields[i];
        QLabel* label = MakeLabel(caption, proxy);
        label->setBuddy(field);
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(field, i / 2, (i % 2) * 2 + 1);
        setTabOrder(previous, field);
        previous = field;
    }
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
}

void SettingsPageConnection::Fill(const SettingsForm& form) {
    m_autoDownload->setChecked(form.AutoDownload);
    m_updateBox->setEditText(ToQt(form.UpdateIntervalText));
    m_connection->setCurrentIndex(form.ConnectType);
    m_proxyPort->setText(ToQt(form.ProxyPortText));
    m_proxyPass->setText(ToQt(form.ProxyPass));
    m_proxyUser->setText(ToQt(form.ProxyUser));
    m_proxyServer->setText(ToQt(form.ProxyServer));
}

void SettingsPageConnection::CopyTo(SettingsForm& form) const {
    form.AutoDownload = m_autoDownload->isChecked();
    form.UpdateIntervalText = FromQt(m_updateBox->currentText());
    form.ConnectType = m_connection->currentIndex();
    form.ProxyPortText = FromQt(m_proxyPort->text());
    form.ProxyPass = FromQt(m_proxyPass->text());
    form.ProxyUser = FromQt(m_proxyUser->text());
    form.ProxyServer = FromQt(m_proxyServer->text());
}

} // namespace nimbrel
