#pragma once
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QString>

// A secret service of the test's own: the desktop keyring's daemon on the session bus the
// test set up (DBUS_SESSION_BUS_ADDRESS), its keyring files in `home`, the login keyring
// created and unlocked. Ended by its pid when the object goes.
class SecretServiceDaemon {
public:
    explicit SecretServiceDaemon(const QString& home) : m_home(home)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            m_problem = QStringLiteral("no session bus");
            return;
        }
        if (bus.interface()->isServiceRegistered(kName).value()) {
            m_problem = QStringLiteral("a secret service of another owner runs on this bus");
            return;
        }
        QDir().mkpath(home + "/run");
        QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_RUNTIME_DIR", home + "/run");
        m_daemon.setProcessEnvironment(env);
        QDBusServiceWatcher watcher(kName, bus, QDBusServiceWatcher::WatchForRegistration);
        QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
        m_daemon.start(QStringLiteral("/usr/bin/gnome-keyring-daemon"),
                       {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock")});
        if (!m_daemon.waitForStarted(5000)) {
            m_problem = QStringLiteral("gnome-keyring-daemon cannot start");
            return;
        }
        // The login keyring's own password, read from the daemon's input.
        m_daemon.write(keyringPassword().toUtf8());
        m_daemon.closeWriteChannel();
        if (!bus.interface()->isServiceRegistered(kName).value() && !registered.wait(10000))
            m_problem = QStringLiteral("the keyring daemon did not take its bus name: ") +
                        QString::fromUtf8(m_daemon.readAllStandardError());
    }
    ~SecretServiceDaemon()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    SecretServiceDaemon(const SecretServiceDaemon&) = delete;
    SecretServiceDaemon& operator=(const SecretServiceDaemon&) = delete;

    // Locks the login keyring, as after a screen lock: the next secret stored makes the daemon
    // ask for the keyring's password (keyringPassword) through its prompt. Empty when locked.
    QString lock()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kName, QStringLiteral("/org/freedesktop/secrets"),
                                                           QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
        return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString();
    }

    // The keyring's prompt (gcr-prompter) is started by the bus when the daemon asks: it must
    // find the test's X display, which the bus, started before the display, does not know. Its
    // settings and caches stay in the keyring's folder, without the accessibility bus.
    QString showPromptsOn(const QString& display) const
    {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("UpdateActivationEnvironment"));
        call << QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("DISPLAY"), display},
                                                           {QStringLiteral("HOME"), m_home},
                                                           {QStringLiteral("XDG_CACHE_HOME"), m_home + "/cache"},
                                                           {QStringLiteral("XDG_CONFIG_HOME"), m_home + "/config"},
                                                           {QStringLiteral("XDG_RUNTIME_DIR"), m_home + "/run"},
                                                           {QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory")},
                                                           {QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")}});
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
        return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString();
    }

    static QString keyringPassword() { return QStringLiteral("keyring-unlock"); }

    // Empty when the service runs; else why it does not.
    const QString& problem() const { return m_problem; }

private:
    static constexpr const char* kName = "org.freedesktop.secrets";
    QString m_home;
    QProcess m_daemon;
    QString m_problem;
};
