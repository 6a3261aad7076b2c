#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

class QAction;
class QMenu;

namespace nimbrel {

// One entry of a com.canonical.dbusmenu layout: its id, its properties and
// its children, each again a layout wrapped in a variant.
struct DBusMenuLayout {
    int Id = 0;
    QVariantMap Properties;
    QVariantList Children;
};

struct DBusMenuItemProperties {
    int Id = 0;
    QVariantMap Properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

struct DBusMenuEvent {
    int Id = 0;
    QString EventId;
    QDBusVariant Data;
    uint Timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);
// Makes the types above known to Qt D-Bus; once is enough, more is harmless.
void RegisterDBusMenuTypes();

// Publishes a QMenu as com.canonical.dbusmenu, the menu protocol of
// StatusNotifierItem hosts. Ids are handed out per action and kept, so a
// host's cached ids stay valid while the menu's items are updated in place.
class DBusMenuExporter final : public QObject {
    Q_OBJECT
  public:
    // runAction: how a clicked item is carried out (after the host's call
    // has been answered, as the item may open a modal window).
    DBusMenuExporter(QMenu& menu, std::function<void(QAction*)> runAction, QObject* parent = nullptr);

    DBusMenuLayout Layout(int parentId, int depth, const QStringList& names);
    DBusMenuItemPropertiesList Properties(const QList<int>& ids, const QStringList& names);
    void Event(int id, const QString& eventId);
    // The menu's items or their captions changed: hosts fetch it again.
    void Changed();
    uint Revision() const { return m_revision; }

  signals:
    void layoutUpdated(uint revision, int parent);

  private:
    int IdOf(QAction* action);
    QAction* ActionOf(int id) const;
    QVariantMap ItemProperties(QAction* action, const QStringList& names) const;
    DBusMenuLayout LayoutOf(int id, QMenu* menu, int depth, const QStringList& names);

    QMenu& m_menu;
    std::function<void(QAction*)> m_runAction;
    QHash<QAction*, int> m_ids;
    QHash<int, QPointer<QAction>> m_actions;
    int m_nextId = 1;
    uint m_revision = 1;
};

// The com.canonical.dbusmenu interface of DBusMenuExporter's object.
class DBusMenuAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ Version)
    Q_PROPERTY(QString TextDirection READ TextDirection)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(QStringList IconThemePath READ IconThemePath)
  public:
    explicit DBusMenuAdaptor(DBusMenuExporter* exporter);

    uint Version() const { return 3; }
    QString TextDirection() const { return QStringLiteral("ltr"); }
    QString Status() const { return QStringLiteral("normal"); }
    QStringList IconThemePath() const { return {}; }

  public slots:
    // Types in full: D-Bus finds them by the names written here.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   nimbrel::DBusMenuLayout& layout);
    QList<nimbrel::DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids,
                                                              const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<nimbrel::DBusMenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

  signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

  private:
    DBusMenuExporter* m_exporter;
};

} // namespace nimbrel

Q_DECLARE_METATYPE(nimbrel::DBusMenuLayout)
Q_DECLARE_METATYPE(nimbrel::DBusMenuItemProperties)
Q_DECLARE_METATYPE(nimbrel::DBusMenuEvent)
