#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "core/ActiveTemplate.h"

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace nimbrel {

class StatusNotifierItem;

// The notification-area icon and its menu TrayPopupMenu. It only mirrors
// and reports: what an item does is the main window's business.
//
// Two kinds of tray take the icon: a StatusNotifierItem host on the session
// bus (preferred where there is one) and an XEmbed tray on the X display,
// shown through Qt. Qt decides once, at its first look, between its own
// D-Bus icon and XEmbed; the D-Bus side is therefore done here, so that a
// host that comes later or comes back is served, and Qt is left the XEmbed
// side only where it did not choose D-Bus.
class TrayIcon final : public QObject {
    Q_OBJECT
  public:
    // xembedPresent: whether an XEmbed tray is there at the start.
    // statusNotifier: whether to serve StatusNotifierItem hosts.
    explicit TrayIcon(bool xembedPresent, bool statusNotifier = false, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether there is a tray to show the icon in now.
    bool Available() const;
    // An XEmbed tray came up or went away.
    void SetXEmbedPresent(bool present);
    QMenu* PopupMenu() const { return m_menu.get(); }
    QMenu* SignatureSubmenu() const { return m_signatures.get(); }

    // "Check for program updates" shows only in a build with the program's
    // own update check; a package is updated by the package manager.
    void OfferUpdateCheck(bool offered);

    // One item per entry, in order, checked as the entry says.
    void MirrorSignatureMenu(const SignatureMenu& menu);
    // The hint is plain text, shown as it stands.
    void SetHint(const QString& hint);
    QString Hint() const { return m_hint; }
    // The icon appears the first time the window goes to the tray and then
    // stays until the program ends. Without a tray nothing is shown.
    void Show();
    bool Shown() const;

  signals:
    void createSignature();
    void copySignature();
    void showWindow();
    void minimizeWindow();
    void settings();
    void checkForUpdates();
    void exitProgram();
    // A template of the submenu by its position in the mirrored menu.
    void signatureChosen(int index);
    // A single left click on the icon.
    void clicked();
    // Available() changed.
    void availabilityChanged();

  private:
    static QIcon SharedIcon();
    void CreateIcon();
    QAction* AddItem(const char* name, const QString& caption, void (TrayIcon::*signal)());
    void Update();
    bool StatusNotifierPresent() const;

    bool m_xembedPresent;
    // Where Qt chose its D-Bus icon, a QSystemTrayIcon would be that one.
    bool m_xembedUsable = true;
    bool m_shown = false;
    bool m_wasAvailable = false;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QMenu> m_signatures;
    QString m_hint;
    QSystemTrayIcon* m_icon = nullptr;
    std::unique_ptr<StatusNotifierItem> m_statusNotifier;
};

// The program's icon in every size it ships in.
QIcon ProgramIcon();

// A display name as a menu caption: "&" would mark a shortcut key.
QString MenuCaption(const std::string& displayName);

} // namespace nimbrel
