/*
 * Sends notifications as D-Bus signals and passes incoming ones to local observers. The first
 * addObserver subscribes to the signal for the whole object; onNotification then picks the
 * observers whose name and object match. Posting does not call observers directly: the poster's
 * own observers are reached through the bus as well. Observers sit in a map ordered by token, so
 * they are called in the order they were added.
 */
#include "FOLDistributedNotificationCenter.h"

#include <QDBusMessage>

#include <vector>

const char* const FOLDistributedNotificationCenter::kPath = "/org/folianto/Notifications";
const char* const FOLDistributedNotificationCenter::kInterface = "org.folianto.DistributedNotifications";
const char* const FOLDistributedNotificationCenter::kMember = "Notification";

FOLDistributedNotificationCenter::FOLDistributedNotificationCenter(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
}

FOLDistributedNotificationCenter::~FOLDistributedNotificationCenter()
{
    // The arguments must match those of the connect call in addObserver, or the subscription is
    // not found.
    if (m_subscribed)
        m_bus.disconnect(QString(), kPath, kInterface, kMember, this,
                         SLOT(onNotification(QString, QString, QVariantMap)));
}

FOLDistributedNotificationCenter& FOLDistributedNotificationCenter::defaultCenter()
{
    // Kept until the program ends: observers may be registered until the last moment.
    static auto* center = new FOLDistributedNotificationCenter();
    return *center;
}

bool FOLDistributedNotificationCenter::isConnected() const
{
    return m_bus.isConnected();
}

bool FOLDistributedNotificationCenter::postNotificationName(const QString& name, const QString& object,
                                                            const QVariantMap& userInfo)
{
    // An empty name cannot be posted; to addObserver it means every name.
    if (!m_bus.isConnected() || name.isEmpty())
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, kMember);
    signal << name << object << userInfo;
    return m_bus.send(signal);
}

int FOLDistributedNotificationCenter::addObserver(const QString& name, const QString& object, Handler handler)
{
    // An empty handler also gives 0, as calling one would throw. Tokens start at 1, so 0 can mean
    // failure.
    if (!m_bus.isConnected() || !handler)
        return 0;
    // One subscription serves every observer; matching is done here.
    if (!m_subscribed) {
        m_subscribed = m_bus.connect(QString(), kPath, kInterface, kMember, this,
                                     SLOT(onNotification(QString, QString, QVariantMap)));
        // The flag stays false here, so the next addObserver tries to subscribe again.
        if (!m_subscribed)
            return 0;
    }
    const int token = m_nextToken++;
    m_observers.emplace(token, Observer{name, object, std::move(handler)});
    return token;
}

void FOLDistributedNotificationCenter::removeObserver(int token)
{
    m_observers.erase(token);
}

void FOLDistributedNotificationCenter::onNotification(const QString& name, const QString& object,
                                                      const QVariantMap& userInfo)
{
    const FOLDistributedNotification note{name, object, userInfo};
    // An observer may add or remove observers while it runs.
    std::vector<int> tokens;
    // Collects tokens, not iterators, since a handler may erase entries. An observer added during
    // the loop does not get this notification.
    for (const auto& [token, observer] : m_observers)
        if ((observer.name.isEmpty() || observer.name == name) &&
            (observer.object.isEmpty() || observer.object == object))
            tokens.push_back(token);
    for (int token : tokens) {
        auto it = m_observers.find(token);
        if (it == m_observers.end())
            continue;
        // Runs a copy, because a handler that removes its own observer would otherwise destroy the
        // function while it executes.
        Handler handler = it->second.handler;
        handler(note);
    }
}
