#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// The remembered sign-in password, kept in the desktop's secret service (the keyring), one
// secret per user name. Nothing here writes the password anywhere else. The service may be
// missing, locked or slow to answer: every call runs off the main thread and reports back
// on it, so the dialog never waits; without a service nothing is remembered.
namespace FOLSecretStore {

// The blocking calls, for a worker thread. error receives the service's message. A store
// the keyring refused (its prompt cancelled, the keyring left locked) fails with refused
// set; without a bus or a secret service on it refused stays false.
bool store(const QString& user, const QString& password, QString* error = nullptr, bool* refused = nullptr);
std::optional<QString> lookup(const QString& user, QString* error = nullptr);
bool clear(const QString& user, QString* error = nullptr);

// The same, run off the main thread; done is called on context's thread while context
// lives. A failure answers false (or no password) and names the service's message.
void storeAsync(QObject* context, const QString& user, const QString& password,
                std::function<void(bool ok, const QString& error, bool refused)> done);
void lookupAsync(QObject* context, const QString& user,
                 std::function<void(const std::optional<QString>& password, const QString& error)> done);
void clearAsync(QObject* context, const QString& user, std::function<void(bool ok, const QString& error)> done);

} // namespace FOLSecretStore
