/*
 * Serves a QMenu to a D-Bus host as numbered entries with property maps. A host's call enters at
 * DBusMenuAdaptor and goes on to DBusMenuExporter, which turns ids back into actions and answers
 * from the menu's present state. Ids are handed out while a layout is built, so a host has to
 * fetch an item's layout before Properties or Event can find that item. In the other direction,
 * Changed raises the revision and its signal passes through the adaptor to the host.
 * RegisterDBusMenuTypes must run before the structs can travel.
 */
#include "app/DBusMenuExporter.h"

#include <QAction>
#include <QDBusMetaType>
#include <QMenu>
#include <QTimer>

namespace nimbrel {

namespace {

// Qt marks the shortcut key with "&" and writes "&&" for the sign itself;
// the menu protocol marks it with "_" and writes "__".
QString DBusMenuLabel(const QString& caption) {
    // For example, "&Save_As && Exit" becomes "_Save__As & Exit".
    QString label;
    label.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                label += QLatin1Char('&');
                // Skips the second sign of the pair, which would otherwise be read as a shortcut
                // mark of its own.
                ++i;
            } else {
                label += QLatin1Char('_');
            }
        } else if (c == QLatin1Char('_')) {
            label += QLatin1String("__");
        } else {
            label += c;
        }
    }
    return label;
}

// An empty list of names asks for every property, as the protocol has it.
bool Wanted(const QStringList& names, const char* name) {
    return names.isEmpty() || names.contains(QLatin1String(name));
}

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout) {
    argument.beginStructure();
    argument << layout.Id << layout.Properties;
    // The element type is named up front so that an entry without children still writes a
    // correctly typed empty array. Children travel as variants because a D-Bus signature cannot
    // contain itself.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const QVariant& child : layout.Children)
        argument << QDBusVariant(child);
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout) {
    argument.beginStructure();
    argument >> layout.Id >> layout.Properties;
    // The target may already hold children, and the loop below only appends.
    layout.Children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        layout.Children << child.variant();
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

// The order of the fields is the wire format, so this writer and the reader below have to change
// together.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item) {
    argument.beginStructure();
    argument << item.Id << item.Properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item) {
    argument.beginStructure();
    argument >> item.Id >> item.Properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event) {
    argument.beginStructure();
    argument << event.Id << event.EventId << event.Data << event.Timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event) {
    argument.beginStructure();
    argument >> event.Id >> event.EventId >> event.Data >> event.Timestamp;
    argument.endStructure();
    return argument;
}

// List types come after their element types, as an array's signature is built from that of its
// element.
void RegisterDBusMenuTypes() {
    qDBusRegisterMetaType<DBusMenuLayout>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEventList>();
    qDBusRegisterMetaType<QList<int>>();
}

// The menu is held by reference and has to outlive the exporter.
DBusMenuExporter::DBusMenuExporter(QMenu& menu, std::function<void(QAction*)> runAction, QObject* parent)
    : QObject(parent), m_menu(menu), m_runAction(std::move(runAction)) {}

// Returns the action's id, handing out the next one at first sight. Counting starts at 1, which
// leaves 0 to the menu itself. Both tables are filled together, so each id given out can be looked
// up again.
int DBusMenuExporter::IdOf(QAction* action) {
    const auto known = m_ids.constFind(action);
    if (known != m_ids.constEnd())
        return *known;
    const int id = m_nextId++;
    m_ids.insert(action, id);
    m_actions.insert(id, action);
    // An action that goes away takes its id along; ids are never reused.
    connect(action, &QObject::destroyed, this, [this, action, id] {
        // The action is already being destroyed here, so its pointer serves only as a key. Were
        // the entry kept, a new action at the same address would inherit the old id.
        m_ids.remove(action);
        m_actions.remove(id);
    });
    return id;
}

// Null for an id that was never given out or whose action is gone, since a missing key yields an
// empty QPointer.
QAction* DBusMenuExporter::ActionOf(int id) const {
    return m_actions.value(id).data();
}

QVariantMap DBusMenuExporter::ItemProperties(QAction* action, const QStringList& names) const {
    QVariantMap properties;
    // A separator is described by its type alone, whatever names were asked for.
    if (action->isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return properties;
    }
    if (Wanted(names, "label"))
        properties.insert(QStringLiteral("label"), DBusMenuLabel(action->text()));
    // True is the protocol's default for "enabled" and "visible", so these two are sent only when
    // false.
    if (Wanted(names, "enabled") && !action->isEnabled())
        properties.insert(QStringLiteral("enabled"), false);
    if (Wanted(names, "visible") && !action->isVisible())
        properties.insert(QStringLiteral("visible"), false);
    if (action->isCheckable()) {
        if (Wanted(names, "toggle-type"))
            properties.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
        if (Wanted(names, "toggle-state"))
            properties.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
    }
    if (action->menu() && Wanted(names, "children-display"))
        properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    return properties;
}

// Builds the entry for one id and, through recursion, those below it; new actions get their ids on
// the way.
DBusMenuLayout DBusMenuExporter::LayoutOf(int id, QMenu* menu, int depth, const QStringList& names) {
    DBusMenuLayout layout;
    layout.Id = id;
    if (id == 0)
        layout.Properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    else
        layout.Properties = ItemProperties(ActionOf(id), names);
    // Each level passes depth - 1 down. With depth 1 the children are listed but, reached with 0,
    // return without their own; with -1 the count never meets 0, so the whole tree is sent.
    if (!menu || depth == 0)
        return layout;
    for (QAction* action : menu->actions()) {
        const int childId = IdOf(action);
        layout.Children << QVariant::fromValue(LayoutOf(childId, action->menu(), depth - 1, names));
    }
    return layout;
}

DBusMenuLayout DBusMenuExporter::Layout(int parentId, int depth, const QStringList& names) {
    // The menu itself has no action to look up, so its id is answered first.
    if (parentId == 0)
        return LayoutOf(0, &m_menu, depth, names);
    QAction* action = ActionOf(parentId);
    if (!action)
        return LayoutOf(parentId, nullptr, 0, names);
    return LayoutOf(parentId, action->menu(), depth, names);
}

DBusMenuItemPropertiesList DBusMenuExporter::Properties(const QList<int>& ids, const QStringList& names) {
    DBusMenuItemPropertiesList list;
    for (const int id : ids) {
        // Ids without a live action, 0 among them, are left out, so the answer can be shorter than
        // the request.
        if (QAction* action = ActionOf(id))
            list << DBusMenuItemProperties{id, ItemProperties(action, names)};
    }
    return list;
}

void DBusMenuExporter::Event(int id, const QString& eventId) {
    if (eventId != QLatin1String("clicked"))
        return;
    // Held as a QPointer because the action may be deleted before the timer below fires; it is
    // then null and nothing runs.
    QPointer<QAction> action = ActionOf(id);
    if (!action || action->isSeparator() || action->menu() || !action->isEnabled())
        return;
    // The host waits for the answer; the item may open a modal window.
    QTimer::singleShot(0, this, [this, action] {
        if (action)
            m_runAction(action);
    });
}

void DBusMenuExporter::Changed() {
    // Raised before the signal so that a host fetching the layout in response gets the announced
    // revision. Parent 0 declares the whole menu outdated.
    ++m_revision;
    emit layoutUpdated(m_revision, 0);
}

DBusMenuAdaptor::DBusMenuAdaptor(DBusMenuExporter* exporter)
    : QDBusAbstractAdaptor(exporter), m_exporter(exporter) {
    // The adaptor is a child of the exporter and dies with it; this passes the exporter's signal
    // on to the bus.
    connect(exporter, &DBusMenuExporter::layoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
}

// The returned revision is the reply's first value and the layout its second.
uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                DBusMenuLayout& layout) {
    layout = m_exporter->Layout(parentId, recursionDepth, propertyNames);
    return m_exporter->Revision();
}

QList<DBusMenuItemProperties> DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids,
                                                                  const QStringList& propertyNames) {
    return m_exporter->Properties(ids, propertyNames);
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name) {
    const DBusMenuItemPropertiesList list = m_exporter->Properties({id}, {name});
    // An empty variant cannot travel: an unknown property reads as "".
    const QVariant value = list.isEmpty() ? QVariant() : list.first().Properties.value(name);
    return QDBusVariant(value.isValid() ? value : QVariant(QString()));
}

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    m_exporter->Event(id, eventId);
}

// Events are carried out in the order given, each under the same checks as a single one.
QList<int> DBusMenuAdaptor::EventGroup(const QList<DBusMenuEvent>& events) {
    for (const DBusMenuEvent& event : events)
        m_exporter->Event(event.Id, event.EventId);
    return {};
}

// False tells the host that it needs no new layout before opening; changes are announced by
// LayoutUpdated instead.
bool DBusMenuAdaptor::AboutToShow(int) {
    return false;
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>&, QList<int>& idErrors) {
    idErrors.clear();
    return {};
}

} // namespace nimbrel
