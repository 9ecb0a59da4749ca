#include "FOLSingleInstance.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>

#include <system_error>

namespace {
const char* const kObjectPath = "/org/folianto/Folianto/Instance";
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
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::weakly_canonical(applicationFolder, ec);
    if (ec)
        folder = applicationFolder.lexically_normal();
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
    // A bus name element may not start with a digit.
    return QStringLiteral("org.folianto.Folianto.f") + QString::fromLatin1(hash.toHex().left(32));
}

FOLSingleInstance::Result FOLSingleInstance::claim()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return Result::NoBus;
    // The object first, so that a later start that finds the name can always call it.
    m_bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportScriptableSlots);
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
                                                       QString::fromLatin1(kInterface), QStringLiteral("comeForward"));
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
