#pragma once
// The real enhancement editor as the album designer starts it, with its user played over the
// session bus by the driver program, and ended by the test whatever the test's outcome.
#include "FOLEditorHandOver.h"
#include "support/ProgramWait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QVariant>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>

namespace AppTestSupport {

inline const QString kEnhancementDriver = QStringLiteral("org.folianto.test.EnhancementDriver");

// The driver's name is on the bus (up) or gone from it.
inline bool waitForEditor(bool up)
{
    QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
    return names && waitUntil([&] { return names->isServiceRegistered(kEnhancementDriver).value() == up; });
}

// A call on the editor's driver; the album designer's events run while it waits, and the
// wait ends by its own deadline, whatever becomes of the call.
inline QVariant drive(const char* method, const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(kEnhancementDriver, QStringLiteral("/driver"), kEnhancementDriver,
                                                       QString::fromLatin1(method));
    call.setArguments(arguments);
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 60000);
    if (!waitUntil([&] { return pending.isFinished(); }, 60000)) {
        ADD_FAILURE() << method << ": no answer";
        return {};
    }
    const QDBusMessage reply = pending.reply();
    EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage) << method << ": " << reply.errorMessage().toStdString();
    return reply.arguments().value(0);
}

class EnhancementEditorRun {
public:
    // Puts the editor into the application folder: a start of "Deduzizivuz" notes its
    // process id beside it and becomes the driver.
    EnhancementEditorRun(const std::filesystem::path& app, const char* driver) : m_pids(app / "editor.pids")
    {
        std::filesystem::remove(app / "Deduzizivuz");
        QFile script(QString::fromStdString((app / "Deduzizivuz").string()));
        m_written = script.open(QIODevice::WriteOnly) &&
                    script.write(QByteArray("#!/bin/sh\necho $$ >> \"$(dirname \"$0\")/editor.pids\"\nexec '") + driver +
                                 "' \"$(dirname \"$0\")\"\n") > 0 &&
                    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // Every editor started meanwhile is ended, also after a failure left it waiting.
    ~EnhancementEditorRun()
    {
        QFile list(QString::fromStdString(m_pids.string()));
        if (!list.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& line : list.readAll().split('\n'))
            if (const pid_t pid = line.trimmed().toInt(); pid > 0 && ::kill(pid, SIGTERM) == 0) {
                if (!waitUntil([pid] { return !FOLEditorHandOver::processRunning(pid); }, 5000))
                    ::kill(pid, SIGKILL);
            }
    }
    EnhancementEditorRun(const EnhancementEditorRun&) = delete;
    EnhancementEditorRun& operator=(const EnhancementEditorRun&) = delete;

    bool written() const { return m_written; }

private:
    std::filesystem::path m_pids;
    bool m_written = false;
};

} // namespace AppTestSupport
