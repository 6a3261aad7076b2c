#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;
class QIcon;
class QMenu;

namespace nimbrel {

class DBusMenuExporter;

// One picture of an icon as StatusNotifierItem hosts take it: ARGB32 in
// network byte order.
struct SniPixmap {
    int Width = 0;
    int Height = 0;
    QByteArray Data;
};
using SniPixmaps = QList<SniPixmap>;

// The tool tip of the protocol: the title is plain text for every host;
// hosts differ on whether the description holds markup, so it holds none.
struct SniToolTip {
    QString IconName;
    SniPixmaps Pixmaps;
    QString Title;
    QString Description;
};

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip);

// The program's icon as a StatusNotifierItem (the D-Bus tray of KDE, XFCE's
// Status Tray, GNOME's AppIndicator extension, waybar and most Wayland
// panels), with its menu over com.canonical.dbusmenu.
//
// It sleeps on the session bus: the watcher's name coming and going, and the
// watcher's signals for hosts, tell when a tray is there. Once asked to show,
// it registers with every watcher that comes up and asks again, a little
// later, until the watcher lists it: a watcher that just took its name may
// not have its object yet.
class StatusNotifierItem final : public QObject {
    Q_OBJECT
  public:
    // runAction carries out a clicked menu item.
    StatusNotifierItem(QMenu& menu, const QIcon& icon, std::function<void(QAction*)> runAction,
                       QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Whether a watcher with a host is there to show the icon.
    bool TrayPresent() const { return m_watcherPresent && m_hostPresent && !m_gaveUp; }
    // Whether the watcher lists this item.
    bool Registered() const { return m_registered; }
    // From now on the item is offered to every watcher.
    void Show();
    void SetToolTip(const QString& text);
    // The menu's items changed.
    void MenuChanged();
    QString ServiceName() const { return m_serviceName; }

    // Read by the D-Bus interface.
    SniPixmaps IconPixmaps() const { return m_pixmaps; }
    SniToolTip ToolTip() const;
    void Activate();
    void ContextMenu(int x, int y);

  signals:
    // TrayPresent() or Registered() changed.
    void stateChanged();
    // A left click on the icon.
    void activated();
    // For the interface's signals.
    void toolTipChanged();

  private slots:
    // Signals of the watcher.
    void OnHostRegistered();
    void CheckHost();
    void CheckListed();
    // Of the bus.
    void OnNameLost(const QString& name, const QString& oldOwner, const QString& newOwner);

  private:
    void WatchBus();
    void OnWatcherAppeared();
    void OnWatcherGone();
    void Register();
    void OnRegisterReply(QDBusPendingCallWatcher* call);
    void RetryLater();
    void SetState(bool watcherPresent, bool hostPresent, bool registered);

    QDBusConnection m_bus;
    QMenu& m_menu;
    QString m_serviceName;
    SniPixmaps m_pixmaps;
    QString m_toolTip;
    std::unique_ptr<DBusMenuExporter> m_exporter;
    QDBusServiceWatcher* m_watcher = nullptr;
    QTimer m_retry;
    int m_attempts = 0;
    bool m_wanted = false;
    bool m_watcherPresent = false;
    bool m_hostPresent = false;
    bool m_registered = false;
    bool m_gaveUp = false; // the watcher never listed the item
};

// The org.kde.StatusNotifierItem interface of StatusNotifierItem's object.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconName READ IconName)
    Q_PROPERTY(nimbrel::SniPixmaps IconPixmap READ IconPixmap)
    Q_PROPERTY(QString OverlayIconName READ EmptyName)
    Q_PROPERTY(nimbrel::SniPixmaps OverlayIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionIconName READ EmptyName)
    Q_PROPERTY(nimbrel::SniPixmaps AttentionIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ EmptyName)
    Q_PROPERTY(QString IconThemePath READ EmptyName)
    Q_PROPERTY(nimbrel::SniToolTip ToolTip READ ToolTip)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ Menu)
  public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item);

    QString Category() const { return QStringLiteral("ApplicationStatus"); }
    QString Id() const { return QStringLiteral("nimbrel"); }
    QString Title() const { return QStringLiteral("Nimbrel"); }
    QString Status() const { return QStringLiteral("Active"); }
    int WindowId() const { return 0; }
    QString IconName() const { return {}; }
    QString EmptyName() const { return {}; }
    SniPixmaps IconPixmap() const { return m_item->IconPixmaps(); }
    SniPixmaps NoPixmaps() const { return {}; }
    SniToolTip ToolTip() const { return m_item->ToolTip(); }
    bool ItemIsMenu() const { return false; }
    QDBusObjectPath Menu() const;

  public slots:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);
    // The host's activation token for the window a click or a menu item
    // brings up; hosts call it before Activate and before the menu opens.
    void ProvideXdgActivationToken(const QString& token);

  signals:
    void NewTitle();
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

  private:
    StatusNotifierItem* m_item;
};

} // namespace nimbrel

Q_DECLARE_METATYPE(nimbrel::SniPixmap)
Q_DECLARE_METATYPE(nimbrel::SniToolTip)
