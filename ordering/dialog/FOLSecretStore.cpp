// libsecret pulls in GLib, whose headers use names that Qt defines as macros: it comes first.
#include <libsecret/secret.h>

#include "FOLSecretStore.h"

#include <QMetaObject>
#include <QThreadPool>

#include <utility>

namespace {

const SecretSchema* signInSchema()
{
    static const SecretSchema schema = {
        "ruv.Folianto.SignIn",
        SECRET_SCHEMA_NONE,
        {{"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

bool takeError(GError* error, QString* out)
{
    if (!error)
        return false;
    if (out)
        *out = QString::fromUtf8(error->message);
    g_error_free(error);
    return true;
}

// Runs work on the pool and hands its result to the context's thread.
template <typename Result>
void runOff(QObject* context, std::function<Result(QString*)> work, std::function<void(const Result&, const QString&)> done)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), done = std::move(done)] {
        QString error;
        Result result = work(&error);
        if (!guard)
            return;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, done, result = std::move(result), error] {
                if (guard)
                    done(result, error);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

namespace FOLSecretStore {

bool store(const QString& user, const QString& password, QString* error, bool* refused)
{
    if (refused)
        *refused = false;
    GError* e = nullptr;
    const QByteArray u = user.toUtf8();
    const QByteArray p = password.toUtf8();
    const QByteArray label = "Folianto sign-in " + u;
    const gboolean ok = secret_password_store_sync(signInSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                   p.constData(), nullptr, &e, "user", u.constData(), nullptr);
    // The keyring's own refusal (its prompt cancelled, the keyring left locked) is one of its
    // errors; no bus, no service or none that could start answer errors of the bus.
    const bool keyringSaidNo = !e || e->domain == SECRET_ERROR;
    if (takeError(e, error) || !ok) {
        if (refused)
            *refused = keyringSaidNo;
        return false;
    }
    return true;
}

std::optional<QString> lookup(const QString& user, QString* error)
{
    GError* e = nullptr;
    const QByteArray u = user.toUtf8();
    gchar* found = secret_password_lookup_sync(signInSchema(), nullptr, &e, "user", u.constData(), nullptr);
    if (takeError(e, error) || !found)
        return std::nullopt;
    QString password = QString::fromUtf8(found);
    secret_password_free(found);
    return password;
}

bool clear(const QString& user, QString* error)
{
    GError* e = nullptr;
    const QByteArray u = user.toUtf8();
    secret_password_clear_sync(signInSchema(), nullptr, &e, "user", u.constData(), nullptr);
    // Nothing to clear is no failure.
    return !takeError(e, error);
}

void storeAsync(QObject* context, const QString& user, const QString& password,
                std::function<void(bool, const QString&, bool)> done)
{
    // The answer and whether the keyring refused, as one result.
    runOff<std::pair<bool, bool>>(
        context,
        [user, password](QString* error) {
            bool refused = false;
            const bool ok = store(user, password, error, &refused);
            return std::pair(ok, refused);
        },
        [done = std::move(done)](const std::pair<bool, bool>& r, const QString& error) { done(r.first, error, r.second); });
}

void lookupAsync(QObject* context, const QString& user,
                 std::function<void(const std::optional<QString>&, const QString&)> done)
{
    runOff<std::optional<QString>>(context, [user](QString* error) { return lookup(user, error); }, std::move(done));
}

void clearAsync(QObject* context, const QString& user, std::function<void(bool, const QString&)> done)
{
    runOff<bool>(context, [user](QString* error) { return clear(user, error); }, std::move(done));
}

} // namespace FOLSecretStore
