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

// The notification-area icon and its menu TrayPopupMenu. It only mirrors
// and reports: what an item does is the main window's business.
class TrayIcon final : public QObject {
    Q_OBJECT
  public:
    // available: whether the desktop has a tray to show the icon in.
    TrayIcon(bool available, QObject* parent = nullptr);
    ~TrayIcon() override;

    bool Available() const { return m_available; }
    // A tray came up after the start: from now on the icon can be shown.
    void BecomeAvailable();
    QMenu* PopupMenu() const { return m_menu.get(); }
    QMenu* SignatureSubmenu() const { return m_signatures.get(); }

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

  private:
    void CreateIcon();
    QAction* AddItem(const char* name, const QString& caption, void (TrayIcon::*signal)());

    bool m_available;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QMenu> m_signatures;
    QString m_hint;
    QSystemTrayIcon* m_icon = nullptr;
};

// The program's icon in every size it ships in.
QIcon ProgramIcon();

// A display name as a menu caption: "&" would mark a shortcut key.
QString MenuCaption(const std::string& displayName);

} // namespace nimbrel
