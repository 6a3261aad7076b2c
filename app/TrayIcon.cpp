#include "app/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "app/StatusNotifierItem.h"
#include "app/WindowActivation.h"

namespace nimbrel {

namespace {

// Tool tips in an XEmbed tray are Qt's own, and they have no plain-text
// mode: markup in a hint from the weather service would be rendered. Escaped inside a pre-formatted paragraph
// it reads as it stands, line breaks included.
QString PlainToolTip(const QString& text) {
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// While a modal window is open the program waits for it: an item of the
// tray menu or a click on the icon brings that window forward instead of
// opening a second one behind it. XEmbed menus are blocked by Qt; menus
// over D-Bus reach the program regardless.
bool ModalWindowBroughtForward() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    WindowActivation::Instance().Activate(*modal);
    return true;
}

} // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/nimbrel/icons/nimbrel-%1.png").arg(size), QSize(size, size));
    return icon;
}

QString MenuCaption(const std::string& displayName) {
    QString caption = QString::fromStdString(displayName);
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    return caption;
}

TrayIcon::TrayIcon(bool xembedPresent, bool statusNotifier, QObject* parent)
    : QObject(parent), m_xembedPresent(xembedPresent), m_menu(std::make_unique<QMenu>()),
      m_signatures(std::make_unique<QMenu>(QStringLiteral("Change Mail Client Default Sig"))),
      m_hint(QStringLiteral("Nimbrel")) {
    m_menu->setObjectName(QStringLiteral("TrayPopupMenu"));
    m_signatures->setObjectName(QStringLiteral("SignatureSubmenu"));

    QAction* select = m_menu->addMenu(m_signatures.get());
    select->setObjectName(QStringLiteral("SelectActiveSignature1"));
    AddItem("About1", QStringLiteral("Create Signature"), &TrayIcon::createSignature);
    AddItem("CopySigtoClipboard1", QStringLiteral("Copy Sig to Clipboard"), &TrayIcon::copySignature);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N1"));
    AddItem("ShowWindow1", QStringLiteral("Show Window"), &TrayIcon::showWindow);
    AddItem("MinimizeWindow1", QStringLiteral("Minimize Window"), &TrayIcon::minimizeWindow);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N2"));
    AddItem("Settings1", QStringLiteral("Settings"), &TrayIcon::settings);
    AddItem("Checkforprogramupdates1", QStringLiteral("Check for program updates"),
            &TrayIcon::checkForUpdates);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N3"));
    AddItem("Exit1", QStringLiteral("Exit"), &TrayIcon::exitProgram);

    if (statusNotifier) {
        m_statusNotifier = std::make_unique<StatusNotifierItem>(*m_menu, SharedIcon(), [](QAction* action) {
            if (!ModalWindowBroughtForward())
                action->trigger();
        });
        m_statusNotifier->SetToolTip(m_hint);
        // Qt looked just before and will have made the same choice.
        m_xembedUsable = !m_statusNotifier->TrayPresent();
        connect(m_statusNotifier.get(), &StatusNotifierItem::stateChanged, this, [this] { Update(); });
        connect(m_statusNotifier.get(), &StatusNotifierItem::activated, this, [this] {
            if (!ModalWindowBroughtForward())
                emit clicked();
        });
    }
    // Made now, shown from the first hide on.
    if (m_xembedPresent && m_xembedUsable)
        CreateIcon();
    m_wasAvailable = Available();
}

void TrayIcon::OfferUpdateCheck(bool offered) {
    if (auto* item = m_menu->findChild<QAction*>(QStringLiteral("Checkforprogramupdates1")))
        item->setVisible(offered);
}

// The program's windows already carry its icon: sharing it saves decoding
// every size of it a second time at the start.
QIcon TrayIcon::SharedIcon() {
    const QIcon shared = QGuiApplication::windowIcon();
    return shared.isNull() ? ProgramIcon() : shared;
}

void TrayIcon::CreateIcon() {
    m_icon = new QSystemTrayIcon(SharedIcon(), this);
    m_icon->setObjectName(QStringLiteral("acTrayIcon1"));
    m_icon->setContextMenu(m_menu.get());
    m_icon->setToolTip(PlainToolTip(m_hint));
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && !ModalWindowBroughtForward())
            emit clicked();
    });
}

bool TrayIcon::StatusNotifierPresent() const {
    return m_statusNotifier && m_statusNotifier->TrayPresent();
}

bool TrayIcon::Available() const {
    return StatusNotifierPresent() || (m_xembedPresent && m_xembedUsable);
}

void TrayIcon::SetXEmbedPresent(bool present) {
    m_xembedPresent = present;
    Update();
}

// The icon goes where there is a tray for it: the StatusNotifierItem host
// first, else the XEmbed tray, never both at once.
void TrayIcon::Update() {
    if (m_shown && m_statusNotifier)
        m_statusNotifier->Show();
    const bool xembed = m_shown && m_xembedPresent && m_xembedUsable && !StatusNotifierPresent();
    if (xembed && !m_icon)
        CreateIcon();
    if (m_icon)
        m_icon->setVisible(xembed);
    const bool available = Available();
    if (available != m_wasAvailable) {
        m_wasAvailable = available;
        emit availabilityChanged();
    }
}

// The menus go first: the icon still points at the popup menu until then.
TrayIcon::~TrayIcon() {
    m_statusNotifier.reset();
    if (m_icon)
        m_icon->setContextMenu(nullptr);
}

QAction* TrayIcon::AddItem(const char* name, const QString& caption, void (TrayIcon::*signal)()) {
    QAction* action = m_menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, signal] {
        if (!ModalWindowBroughtForward())
            emit(this->*signal)();
    });
    return action;
}

void TrayIcon::MirrorSignatureMenu(const SignatureMenu& menu) {
    // A click mirrors the menu from inside its item's signal; the items are
    // then updated in place, as deleting the sender there is not safe.
    const QList<QAction*> present = m_signatures->actions();
    if (present.size() != static_cast<qsizetype>(menu.size())) {
        m_signatures->clear();
        for (std::size_t i = 0; i < menu.size(); ++i) {
            QAction* action = m_signatures->addAction(QString());
            action->setCheckable(true);
            const int index = static_cast<int>(i);
            connect(action, &QAction::triggered, this, [this, index] {
                if (!ModalWindowBroughtForward())
                    emit signatureChosen(index);
            });
        }
    }
    const QList<QAction*> items = m_signatures->actions();
    for (std::size_t i = 0; i < menu.size(); ++i) {
        QAction* action = items[static_cast<qsizetype>(i)];
        action->setText(MenuCaption(menu[i].Caption));
        action->setChecked(menu[i].Checked);
        action->setData(menu[i].Tag);
    }
    if (m_statusNotifier)
        m_statusNotifier->MenuChanged();
}

void TrayIcon::SetHint(const QString& hint) {
    m_hint = hint;
    if (m_icon)
        m_icon->setToolTip(PlainToolTip(hint));
    if (m_statusNotifier)
        m_statusNotifier->SetToolTip(hint);
}

void TrayIcon::Show() {
    m_shown = true;
    Update();
}

bool TrayIcon::Shown() const {
    return (m_icon && m_icon->isVisible()) || (StatusNotifierPresent() && m_statusNotifier->Registered());
}

} // namespace nimbrel
