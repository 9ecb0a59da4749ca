#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>

// One notification passed between the suite's programs: its name ("terminateFOL",
// "SwitchToFOLFromEditor", …), its object ("myObj", or empty for none) and its user
// information.
struct FOLDistributedNotification {
    QString name;
    QString object;
    QVariantMap userInfo;
};

// The suite's distributed notifications. Every program of the user's session bus
// sees every posted notification as one D-Bus signal, the poster included; there is
// no queueing, so a notification reaches whoever observes it at that moment.
//
// Observers are called on the event loop of the thread that owns the centre, which
// must run one. User information values are plain D-Bus types (text, numbers, bool,
// lists of text).
class FOLDistributedNotificationCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const FOLDistributedNotification&)>;

    // A centre on the given bus; the default is the user's session bus.
    explicit FOLDistributedNotificationCenter(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                              QObject* parent = nullptr);
    ~FOLDistributedNotificationCenter() override;

    // The program's centre on the session bus, made on first use (from the main thread).
    static FOLDistributedNotificationCenter& defaultCenter();

    // False when the bus cannot be reached; posting then fails and nothing is observed.
    bool isConnected() const;

    // Sends the notification at once. False when it could not be sent.
    bool postNotificationName(const QString& name, const QString& object = {},
                              const QVariantMap& userInfo = {});

    // Calls `handler` for each notification with this name (every name when empty) and,
    // when `object` is not empty, this object. Returns a token for removeObserver, or 0
    // when the bus cannot be reached.
    int addObserver(const QString& name, const QString& object, Handler handler);
    void removeObserver(int token);

    // The D-Bus signal that carries the notifications: name, object, user information.
    static const char* const kPath;
    static const char* const kInterface;
    static const char* const kMember;

private slots:
    void onNotification(const QString& name, const QString& object, const QVariantMap& userInfo);

private:
    struct Observer {
        QString name;
        QString object;
        Handler handler;
    };

    QDBusConnection m_bus;
    bool m_subscribed = false;
    int m_nextToken = 1;
    std::map<int, Observer> m_observers;
};
