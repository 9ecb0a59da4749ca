#include "FOLDistributedNotificationCenter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class DistributedNotificationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "platform_DistributedNotificationTest";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus: run under dbus-run-session";
    }

    // Runs the event loop until the condition holds or five seconds have passed.
    static bool waitFor(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    // A second program's view of the bus: its own connection to the session bus.
    static QDBusConnection peerBus()
    {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, "folianto-notification-peer");
    }
};

TEST_F(DistributedNotificationTest, AnotherProgramReceivesNameObjectAndUserInformation)
{
    FOLDistributedNotificationCenter poster;
    FOLDistributedNotificationCenter observer(peerBus());
    ASSERT_TRUE(observer.isConnected());

    std::vector<FOLDistributedNotification> seen;
    ASSERT_NE(observer.addObserver("terminateFOL", {}, [&](const auto& n) { seen.push_back(n); }), 0);

    QVariantMap info{{"terminateFOL", QString("Folianto Demo Lab")}, {"count", 3},
                     {"paths", QStringList{"/a b/c.tlb", "ü.jpg"}}};
    ASSERT_TRUE(poster.postNotificationName("terminateFOL", {}, info));
    ASSERT_TRUE(waitFor([&] { return !seen.empty(); }));

    EXPECT_EQ(seen[0].name, "terminateFOL");
    EXPECT_EQ(seen[0].object, "");
    EXPECT_EQ(seen[0].userInfo.value("terminateFOL").toString(), "Folianto Demo Lab");
    EXPECT_EQ(seen[0].userInfo.value("count").toInt(), 3);
    EXPECT_EQ(seen[0].userInfo.value("paths").toStringList(), (QStringList{"/a b/c.tlb", "ü.jpg"}));
}

TEST_F(DistributedNotificationTest, ObserversMatchByNameAndObjectAndCanBeRemoved)
{
    FOLDistributedNotificationCenter center;  // the poster observes its own notifications too
    QStringList anyName, editorOnly, myObjOnly, removed;
    center.addObserver({}, {}, [&](const auto& n) { anyName << n.name; });
    center.addObserver("SwitchToFOLFromEditor", {}, [&](const auto& n) { editorOnly << n.object; });
    center.addObserver({}, "myObj", [&](const auto& n) { myObjOnly << n.name; });
    const int gone = center.addObserver({}, {}, [&](const auto& n) { removed << n.name; });
    center.removeObserver(gone);

    ASSERT_TRUE(center.postNotificationName("SwitchToFOLFromEditor", "myObj"));
    ASSERT_TRUE(center.postNotificationName("EnhancementTermination", "otherObj"));
    ASSERT_TRUE(center.postNotificationName("SwitchToFOLFromEditor", "otherObj"));
    ASSERT_TRUE(center.postNotificationName("done"));
    // One sender's signals arrive in order, so "done" comes last.
    ASSERT_TRUE(waitFor([&] { return anyName.contains("done"); }));

    EXPECT_EQ(anyName, (QStringList{"SwitchToFOLFromEditor", "EnhancementTermination", "SwitchToFOLFromEditor", "done"}));
    EXPECT_EQ(editorOnly, (QStringList{"myObj", "otherObj"}));
    EXPECT_EQ(myObjOnly, (QStringList{"SwitchToFOLFromEditor"}));
    EXPECT_TRUE(removed.isEmpty());
}

TEST_F(DistributedNotificationTest, AnObserverMayRemoveItselfWhileCalled)
{
    FOLDistributedNotificationCenter center;
    int calls = 0;
    int token = 0;
    token = center.addObserver("once", {}, [&](const auto&) { ++calls; center.removeObserver(token); });
    bool done = false;
    center.addObserver("done", {}, [&](const auto&) { done = true; });
    center.postNotificationName("once");
    center.postNotificationName("once");
    center.postNotificationName("done");
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(calls, 1);
}

TEST_F(DistributedNotificationTest, WithoutABusNothingIsPostedOrObserved)
{
    FOLDistributedNotificationCenter center(QDBusConnection("folianto-no-such-connection"));
    EXPECT_FALSE(center.isConnected());
    EXPECT_FALSE(center.postNotificationName("terminateFOL"));
    EXPECT_EQ(center.addObserver("terminateFOL", {}, [](const auto&) {}), 0);
}

TEST_F(DistributedNotificationTest, AnEmptyNameIsNotPosted)
{
    FOLDistributedNotificationCenter center;
    EXPECT_FALSE(center.postNotificationName({}));
}

} // namespace
