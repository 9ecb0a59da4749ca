/*
 * Claims a bus name for the application folder and, when another process already holds it, passes
 * the request on to that process. claim() decides which side this object is on: the owner keeps
 * its D-Bus object registered and answers later calls through its handlers, while a later process
 * makes one call and keeps nothing registered. The destructor gives the name back, so the object
 * has to live as long as its process is to stay the owner.
 */
#include "FOLSingleInstance.h"

#include "FOLInstanceBusName.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>


namespace {
const char* const kObjectPath = "/org/folianto/Folianto/Instance";
// Must equal the Q_CLASSINFO interface name in the header, or the call made in claim() does not
// find its method in the owner.
const char* const kInterface = "org.folianto.Folianto.Instance";
} // namespace

FOLSingleInstance::FOLSingleInstance(const std::filesystem::path& applicationFolder, const QDBusConnection& bus)
    : m_service(serviceName(applicationFolder)), m_bus(bus)
{
}

FOLSingleInstance::~FOLSingleInstance()
{
    if (m_owner) {
        m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
        m_bus.unregisterService(m_service);
    }
}

QString FOLSingleInstance::serviceName(const std::filesystem::path& applicationFolder)
{
    // The name the suite's other programs look for (the photo editor's Back and Quit).
    return FOLInstanceBusName(QString::fromStdString(applicationFolder.string()), QStringLiteral("Folianto"));
}

FOLSingleInstance::Result FOLSingleInstance::claim(const QString& album)
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return Result::NoBus;
    // The object first, so that a later start that finds the name can always call it.
    m_bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportScriptableSlots);
    // Without queueing, the bus answers at once that the name is taken, instead of handing it to
    // this process later when the owner quits.
    const auto reply = m_bus.interface()->registerService(m_service, QDBusConnectionInterface::DontQueueService,
                                                          QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owner = true;
        return Result::Owner;
    }
    m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
    if (!reply.isValid()) {
        qWarning().noquote() << "single instance: the session bus refused the name:" << reply.error().message();
        return Result::NoBus;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, QString::fromLatin1(kObjectPath),
                                                       QString::fromLatin1(kInterface),
                                                       album.isEmpty() ? QStringLiteral("comeForward")
                                                                       : QStringLiteral("openAlbum"));
    if (!album.isEmpty())
        call << album;
    // Waits at most 5000 ms. An error is only logged: the name was found taken, so the result
    // stays OtherRunning.
    const QDBusMessage answer = m_bus.call(call, QDBus::Block, 5000);
    if (answer.type() == QDBusMessage::ErrorMessage)
        qWarning().noquote() << "single instance: the running copy did not answer:" << answer.errorMessage();
    return Result::OtherRunning;
}

void FOLSingleInstance::comeForward()
{
    if (m_onComeForward)
        m_onComeForward();
}

void FOLSingleInstance::openAlbum(const QString& path)
{
    // Without an album handler the path is dropped and the owner only comes forward.
    if (m_onOpenAlbum)
        m_onOpenAlbum(path);
    else
        comeForward();
}

QString FOLSingleInstance::isFileUsedInAlbum(const QString& path)
{
    return m_onFileQuestion ? m_onFileQuestion(path) : QStringLiteral("no");
}
