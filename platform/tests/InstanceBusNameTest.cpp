/*
 * Checks that the bus name depends on the real folder and the program name, whatever way the
 * folder's path is spelled, and then registers the name on the session bus.
 */
#include "FOLInstanceBusName.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(InstanceBusName, OneNamePerFolderAndProgramThatTheBusTakes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.path() + "/a");
    QDir().mkpath(dir.path() + "/b");
    ASSERT_TRUE(QFile::link(dir.path() + "/a", dir.path() + "/link"));
    const QString a = FOLInstanceBusName(dir.path() + "/a", "Folianto");
    EXPECT_TRUE(a.startsWith("org.folianto.Folianto.f"));
    // The fixed prefix is followed by exactly 16 characters.
    EXPECT_EQ(a.size(), QString("org.folianto.Folianto.f").size() + 16);
    EXPECT_EQ(FOLInstanceBusName(dir.path() + "/a/", "Folianto"), a);
    EXPECT_EQ(FOLInstanceBusName(dir.path() + "/link", "Folianto"), a); // one folder, one name
    EXPECT_NE(FOLInstanceBusName(dir.path() + "/b", "Folianto"), a);
    EXPECT_NE(FOLInstanceBusName(dir.path() + "/a", "Retintor"), a);
    // The bus takes the name as it is.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The skip comes last, so the checks above still run on a machine without a session bus.
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus";
    EXPECT_TRUE(bus.registerService(a));
    EXPECT_TRUE(bus.unregisterService(a));
}
