#include "FOLDistributedNotificationCenter.h"
#include "support/TestEventLoop.h"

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
            FOLTestEventLoop::turn();
        return done();
    }

    // The bus may take an observer's subscription a moment after addObserver returns: probes
    // until the observer hears the poster, so that no notification of the test is missed.
    static bool waitUntilHeard(FOLDistributedNotificationCenter& observer, FOLDistributedNotificationCenter& poster)
    {
        const QString probe = QStringLiteral("probe-%1").arg(QCoreApplication::applicationPid());
        bool heard = false;
        const int token = observer.addObserver(probe, probe, [&](const auto&) { heard = true; });
        const bool ok = waitFor([&] {
            poster.postNotificationName(probe, probe);
            return heard;
        });
        observer.removeObserver(token);
        return ok;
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

    // Other tests post "terminateFOL" on the same bus: this one's object carries the process id.
    const QString tag = QStringLiteral("test-%1").arg(QCoreApplication::applicationPid());
    std::vector<FOLDistributedNotification> seen;
    ASSERT_NE(observer.addObserver("terminateFOL", tag, [&](const auto& n) { seen.push_back(n); }), 0);
    ASSERT_TRUE(waitUntilHeard(observer, poster));

    QVariantMap info{{"terminateFOL", QString("Folianto Demo Lab")}, {"count", 3},
                     {"paths", QStringList{"/a b/c.tlb", "ü.jpg"}}};
    ASSERT_TRUE(poster.postNotificationName("terminateFOL", tag, info));
    ASSERT_TRUE(waitFor([&] { return !seen.empty(); }));

    EXPECT_EQ(seen[0].name, "terminateFOL");
    EXPECT_EQ(seen[0].object, tag);
    EXPECT_EQ(seen[0].userInfo.value("terminateFOL").toString(), "Folianto Demo Lab");
    EXPECT_EQ(seen[0].userInfo.value("count").toInt(), 3);
    EXPECT_EQ(seen[0].userInfo.value("paths").toStringList(), (QStringList{"/a b/c.tlb", "ü.jpg"}));
}

TEST_F(DistributedNotificationTest, ObserversMatchByNameAndObjectAndCanBeRemoved)
{
    // Other tests post on the same session bus at the same time: this one's objects carry
    // the process id, and its observers count only those.
    const QString tag = QStringLiteral("test-%1-").arg(QCoreApplication::applicationPid());
    const QString mine = tag + "myObj", other = tag + "otherObj";
    const auto ours = [&](const auto& n) { return n.object.startsWith(tag); };
    FOLDistributedNotificationCenter center;  // the poster observes its own notifications too
    QStringList anyName, editorOnly, myObjOnly, removed;
    center.addObserver({}, {}, [&](const auto& n) { if (ours(n)) anyName << n.name; });
    center.addObserver("SwitchToFOLFromEditor", {}, [&](const auto& n) { if (ours(n)) editorOnly << n.object; });
    center.addObserver({}, mine, [&](const auto& n) { myObjOnly << n.name; });
    const int gone = center.addObserver({}, {}, [&](const auto& n) { if (ours(n)) removed << n.name; });
    center.removeObserver(gone);
    ASSERT_TRUE(waitUntilHeard(center, center));

    ASSERT_TRUE(center.postNotificationName("SwitchToFOLFromEditor", mine));
    ASSERT_TRUE(center.postNotificationName("EnhancementTermination", other));
    ASSERT_TRUE(center.postNotificationName("SwitchToFOLFromEditor", other));
    ASSERT_TRUE(center.postNotificationName("done", tag));
    // One sender's signals arrive in order, so "done" comes last.
    ASSERT_TRUE(waitFor([&] { return anyName.contains("done"); }));

    EXPECT_EQ(anyName, (QStringList{"SwitchToFOLFromEditor", "EnhancementTermination", "SwitchToFOLFromEditor", "done"}));
    EXPECT_EQ(editorOnly, (QStringList{mine, other}));
    EXPECT_EQ(myObjOnly, (QStringList{"SwitchToFOLFromEditor"}));
    EXPECT_TRUE(removed.isEmpty());
}

TEST_F(DistributedNotificationTest, AnObserverMayRemoveItselfWhileCalled)
{
    const QString tag = QStringLiteral("test-%1").arg(QCoreApplication::applicationPid());
    FOLDistributedNotificationCenter center;
    int calls = 0;
    int token = 0;
    token = center.addObserver("once", tag, [&](const auto&) { ++calls; center.removeObserver(token); });
    bool done = false;
    center.addObserver("done", tag, [&](const auto&) { done = true; });
    ASSERT_TRUE(waitUntilHeard(center, center));
    center.postNotificationName("once", tag);
    center.postNotificationName("once", tag);
    center.postNotificationName("done", tag);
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
