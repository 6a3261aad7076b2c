/*
 * Puts a tray icon on the session bus and keeps it registered while watchers and hosts come and
 * go. Show claims the bus name and starts a cycle: Register asks the watcher to take the item,
 * CheckListed reads back whether it did, and RetryLater schedules another try if not. Bus signals
 * feed the same cycle, and SetState holds the three flags it works on: watcher present, host
 * present, item registered. Except for the questions asked in the constructor, watcher calls are
 * asynchronous, so their replies check the flags again. The adaptor at the end passes the host's
 * calls on to the item.
 */
#include "app/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QtEndian>
#include <algorithm>

#include "app/DBusMenuExporter.h"
#include "app/WindowActivation.h"

namespace nimbrel {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");

// A watcher that took its name a moment ago may not answer yet; after this
// many tries in a row the item waits for the next watcher or host.
constexpr int kMaxAttempts = 10;
// The base that RetryLater doubles with each try, not the delay after the first failed one.
constexpr int kFirstRetryMs = 100;
constexpr int kHostRecheckMs = 500;

// Renders the icon at several sizes so the host can choose. The image's own width and height are
// stored, as the icon may deliver another size than asked; sizes that give no image are left out,
// so the list can be empty.
SniPixmaps PixmapsOf(const QIcon& icon) {
    SniPixmaps pixmaps;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        SniPixmap pixmap{image.width(), image.height(), QByteArray()};
        // Four bytes for each pixel: a 22 x 22 image takes 1936 bytes.
        pixmap.Data.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
        auto* out = reinterpret_cast<quint32*>(pixmap.Data.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            // The bytes must come out as alpha, red, green, blue on any machine: the pixel
            // 0xFF102030 is stored as FF 10 20 30.
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian<quint32>(line[x]);
        }
        pixmaps << pixmap;
    }
    return pixmaps;
}

QDBusMessage WatcherCall(const QString& method) {
    return QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherInterface, method);
}

QDBusMessage WatcherProperty(const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << kWatcherInterface << name;
    return call;
}

// Watchers list an item by its bus name, by its name and path, or by the
// unique name of its connection with the path.
bool ListsItem(const QStringList& items, const QString& serviceName, const QString& uniqueName) {
    for (const QString& item : items) {
        // Cuts off the path: ":1.42/StatusNotifierItem" gives ":1.42", and an entry without a
        // slash stays whole.
        const QString name = item.section(QLatin1Char('/'), 0, 0);
        if (name == serviceName || name == uniqueName)
            return true;
    }
    return false;
}

} // namespace

// The order of the fields is the wire format, so the reading operator below must take them in the
// same order.
QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.Width << pixmap.Height << pixmap.Data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.Width >> pixmap.Height >> pixmap.Data;
    argument.endStructure();
    return argument;
}

// The nested pixmap list is written with the SniPixmap operator above; again both directions must
// keep the same field order.
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip) {
    argument.beginStructure();
    argument << toolTip.IconName << toolTip.Pixmaps << toolTip.Title << toolTip.Description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip) {
    argument.beginStructure();
    argument >> toolTip.IconName >> toolTip.Pixmaps >> toolTip.Title >> toolTip.Description;
    argument.endStructure();
    return argument;
}

// Without a session bus the constructor stops early: nothing is exported, the presence flags are
// not queried, and Show does nothing later.
StatusNotifierItem::StatusNotifierItem(QMenu& menu, const QIcon& icon,
                                       std::function<void(QAction*)> runAction, QObject* parent)
    : QObject(parent), m_bus(QDBusConnection::sessionBus()), m_menu(menu),
      m_serviceName(
          QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid())),
      m_pixmaps(PixmapsOf(icon)), m_exporter(std::make_unique<DBusMenuExporter>(menu, std::move(runAction))) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { Register(); });
    if (!m_bus.isConnected())
        return;
    // QtDBus can only marshal custom types it knows, so they are registered before any object that
    // uses them is exported.
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmaps>();
    qDBusRegisterMetaType<SniToolTip>();
    RegisterDBusMenuTypes();
    // The adaptor is a child of the item and is deleted with it. registerObject exports adaptors
    // by default, so they are attached first.
    new StatusNotifierItemAdaptor(this);
    new DBusMenuAdaptor(m_exporter.get());
    m_bus.registerObject(kItemPath, this);
    m_bus.registerObject(kMenuPath, m_exporter.get());
    // Subscribed before asking for the present state, so that a watcher appearing in between is
    // not missed.
    WatchBus();
    // The answer decides at the start whether the window hides or minimizes,
    // so it is waited for once here.
    m_watcherPresent = m_bus.interface()->isServiceRegistered(kWatcherService);
    if (m_watcherPresent) {
        const QDBusMessage reply =
            m_bus.call(WatcherProperty(QStringLiteral("IsStatusNotifierHostRegistered")), QDBus::Block, 2000);
        // A timeout after two seconds, an error or an empty reply all count as no host.
        m_hostPresent = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                        reply.arguments().first().value<QDBusVariant>().variant().toBool();
    }
}

StatusNotifierItem::~StatusNotifierItem() {
    if (!m_bus.isConnected())
        return;
    m_bus.unregisterObject(kItemPath);
    m_bus.unregisterObject(kMenuPath);
    // The name was claimed only if Show got past its checks.
    if (m_wanted)
        m_bus.unregisterService(m_serviceName);
}

void StatusNotifierItem::WatchBus() {
    m_watcher = new QDBusServiceWatcher(
        kWatcherService, m_bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { OnWatcherAppeared(); });
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { OnWatcherGone(); });
    // These connections look the slots up by name and signature, so renaming a handler or changing
    // its parameters breaks them without a compile error.
    m_bus.connect(kWatcherService, kWatcherPath, kWatcherInterface,
                  QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(OnHostRegistered()));
    m_bus.connect(kWatcherService, kWatcherPath, kWatcherInterface,
                  QStringLiteral("StatusNotifierHostUnregistered"), this, SLOT(CheckHost()));
    // Another item's departure lands here too, which costs one query; if our own entry is gone,
    // CheckListed starts the retries.
    m_bus.connect(kWatcherService, kWatcherPath, kWatcherInterface,
                  QStringLiteral("StatusNotifierItemUnregistered"), this, SLOT(CheckListed()));
    // Not every watcher tells when a host leaves: a host is a connection,
    // and a connection that ends is seen here.
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(OnNameLost(QString, QString, QString)));
}

void StatusNotifierItem::OnWatcherAppeared() {
    m_attempts = 0;
    m_gaveUp = false;
    // A new watcher knows nothing of the old one's hosts and items, so both flags start again at
    // false. The watcher flag must be set first, because CheckHost and Register return at once
    // without it.
    SetState(true, false, false);
    CheckHost();
    if (m_wanted)
        Register();
}

void StatusNotifierItem::OnWatcherGone() {
    m_retry.stop();
    SetState(false, false, false);
}

void StatusNotifierItem::OnHostRegistered() {
    SetState(m_watcherPresent, true, m_registered);
    if (m_wanted && !m_registered) {
        // A new host is a new chance: the count starts over even if the item had given up.
        m_attempts = 0;
        m_gaveUp = false;
        Register();
    }
}

// A connection that ends is reported under its unique name with no new owner, as in (":1.57",
// ":1.57", ""). A well-known name given up by the same connection has a name that differs from
// oldOwner and is skipped.
void StatusNotifierItem::OnNameLost(const QString& name, const QString& oldOwner, const QString& newOwner) {
    // Only a connection that ended can have been a host.
    if (!m_hostPresent || !newOwner.isEmpty() || oldOwner.isEmpty() || name != oldOwner)
        return;
    CheckHost();
    // The watcher hears of the loss at the same time and may answer before
    // it has dealt with it: one more look once it has.
    QTimer::singleShot(kHostRecheckMs, this, [this] { CheckHost(); });
}

void StatusNotifierItem::CheckHost() {
    if (!m_watcherPresent)
        return;
    auto* call = new QDBusPendingCallWatcher(
        m_bus.asyncCall(WatcherProperty(QStringLiteral("IsStatusNotifierHostRegistered"))), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        // The watcher may have left while the call was under way; setting the state then would
        // bring it back by mistake. After an error the last known host state stays.
        if (!m_watcherPresent || reply.isError())
            return;
        const bool host = reply.value().variant().toBool();
        SetState(true, host, m_registered);
        // A running retry timer will register anyway, so its count and delay are left alone.
        if (host && m_wanted && !m_registered && !m_retry.isActive()) {
            m_attempts = 0;
            Register();
        }
    });
}

// Later calls do nothing. If no watcher is there yet, m_wanted makes OnWatcherAppeared register
// the item.
void StatusNotifierItem::Show() {
    if (m_wanted || !m_bus.isConnected())
        return;
    m_wanted = true;
    m_bus.registerService(m_serviceName);
    if (m_watcherPresent)
        Register();
}

void StatusNotifierItem::Register() {
    if (!m_wanted || !m_watcherPresent)
        return;
    // Counted when sent, so tries that fail by an error and tries the watcher answers without
    // listing the item share one limit.
    ++m_attempts;
    QDBusMessage call = WatcherCall(QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) { OnRegisterReply(finished); });
}

void StatusNotifierItem::OnRegisterReply(QDBusPendingCallWatcher* call) {
    // Deleted later because this runs inside a signal of that very object.
    call->deleteLater();
    if (call->isError()) {
        // Typically UnknownObject: the watcher's name came before its object.
        RetryLater();
        return;
    }
    CheckListed();
}

// Registration is only done once the watcher lists the item.
void StatusNotifierItem::CheckListed() {
    if (!m_wanted || !m_watcherPresent)
        return;
    auto* call = new QDBusPendingCallWatcher(
        m_bus.asyncCall(WatcherProperty(QStringLiteral("RegisteredStatusNotifierItems"))), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (!m_watcherPresent)
            return;
        // A failed query is treated like an empty list and so leads to another try.
        const QStringList items = reply.isError() ? QStringList() : reply.value().variant().toStringList();
        if (ListsItem(items, m_serviceName, m_bus.baseService())) {
            // The full number of tries is available again if the item is lost later.
            m_attempts = 0;
            SetState(true, m_hostPresent, true);
            return;
        }
        SetState(true, m_hostPresent, false);
        RetryLater();
    });
}

void StatusNotifierItem::RetryLater() {
    // One pending try is enough, and restarting the timer would push it back.
    if (m_retry.isActive())
        return;
    if (m_attempts >= kMaxAttempts) {
        // A tray that does not take the icon is no tray for the window.
        if (!m_gaveUp) {
            // None of the three flags in SetState changes here, so the signal is sent directly,
            // and m_gaveUp keeps it to one.
            m_gaveUp = true;
            emit stateChanged();
        }
        return;
    }
    // The delay doubles up to a ceiling: 200 ms after the first try, 400 after the second, 3200
    // from the fifth on. With the count at 0, when a listed item vanishes, it is 100 ms.
    m_retry.start(kFirstRetryMs << std::min(m_attempts, 5));
}

void StatusNotifierItem::SetState(bool watcherPresent, bool hostPresent, bool registered) {
    // Listeners hear only of real changes, and the flags are stored before the signal so that they
    // read the new state.
    if (watcherPresent == m_watcherPresent && hostPresent == m_hostPresent && registered == m_registered)
        return;
    m_watcherPresent = watcherPresent;
    m_hostPresent = hostPresent;
    m_registered = registered;
    emit stateChanged();
}

void StatusNotifierItem::SetToolTip(const QString& text) {
    if (text == m_toolTip)
        return;
    // Stored before the signal, which the adaptor relays as NewToolTip, so a host that reads the
    // tip in response gets the new text.
    m_toolTip = text;
    emit toolTipChanged();
}

SniToolTip StatusNotifierItem::ToolTip() const {
    // The first line heads the tip; the rest, the place, goes under it.
    const QString title = m_toolTip.section(QLatin1Char('\n'), 0, 0);
    // "Sunny\nTown\nToday" gives the title "Sunny" and the description "Town\nToday"; a single
    // line leaves the description empty.
    const QString rest = m_toolTip.section(QLatin1Char('\n'), 1);
    return SniToolTip{QString(), m_pixmaps, title, rest};
}

void StatusNotifierItem::MenuChanged() {
    m_exporter->Changed();
}

void StatusNotifierItem::Activate() {
    emit activated();
}

void StatusNotifierItem::ContextMenu(int x, int y) {
    // popup() returns at once instead of waiting for a choice; the position is in global screen
    // coordinates.
    m_menu.popup(QPoint(x, y));
}

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item), m_item(item) {
    connect(item, &StatusNotifierItem::toolTipChanged, this, &StatusNotifierItemAdaptor::NewToolTip);
}

QDBusObjectPath StatusNotifierItemAdaptor::Menu() const {
    // Must be the path at which the constructor registers m_exporter.
    return QDBusObjectPath(kMenuPath);
}

// The host waits for the answer; what a click does may open a window.
void StatusNotifierItemAdaptor::Activate(int, int) {
    QMetaObject::invokeMethod(
        m_item, [item = m_item] { item->Activate(); }, Qt::QueuedConnection);
}

void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y) {
    Activate(x, y);
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y) {
    // Queued for the same reason as Activate. The coordinates are copied because this call has
    // returned by the time the menu opens.
    QMetaObject::invokeMethod(
        m_item, [item = m_item, x, y] { item->ContextMenu(x, y); }, Qt::QueuedConnection);
}

void StatusNotifierItemAdaptor::Scroll(int, const QString&) {}

void StatusNotifierItemAdaptor::ProvideXdgActivationToken(const QString& token) {
    // Passed on directly while Activate is queued, so a token sent ahead of a click arrives before
    // the click is acted on.
    WindowActivation::Instance().Offer(token);
}

} // namespace nimbrel
