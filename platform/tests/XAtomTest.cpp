// The numbers of the window manager's names, asked of X servers of the test's own (Xvfb),
// started and ended by their process ids.
#include "FOLXAtom.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

class OwnXServer {
public:
    OwnXServer()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return;
        // The server takes a free display itself and names it once it is ready.
        m_server.start(xvfb, {"-displayfd", "1", "-screen", "0", "320x240x24", "-nolisten", "tcp"});
        if (!m_server.waitForStarted(3000))
            return;
        QByteArray out;
        while (!out.contains('\n') && m_server.waitForReadyRead(10000))
            out += m_server.readAllStandardOutput();
        bool ok = false;
        const int display = out.trimmed().toInt(&ok);
        if (!ok)
            return;
        m_connection = xcb_connect(QStringLiteral(":%1").arg(display).toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
        }
    }
    ~OwnXServer()
    {
        stop();
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
        m_server.waitForFinished(1000);
    }
    xcb_connection_t* connection() const { return m_connection; }

private:
    QProcess m_server;
    xcb_connection_t* m_connection = nullptr;
};

// The server's own answer, asked directly.
xcb_atom_t interned(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

// Each connection's names are its server's; a name known on a connection is answered without
// asking the server again, so even once the server has gone.
TEST(XAtom, ANameIsAskedOfEachConnectionsServerOnce)
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "platform_XAtomTest";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
    OwnXServer first, second;
    if (!first.connection() || !second.connection())
        GTEST_SKIP() << "no X server of the test's own (Xvfb)";
    EXPECT_EQ(FOLXAtom(nullptr, "WM_NAME"), xcb_atom_t(XCB_ATOM_NONE));
    EXPECT_EQ(FOLXAtom(first.connection(), nullptr), xcb_atom_t(XCB_ATOM_NONE));

    // Made in another order on each server, the same name has another number on each.
    const xcb_atom_t one = FOLXAtom(first.connection(), "FOL_TEST_ONE");
    const xcb_atom_t two = FOLXAtom(first.connection(), "FOL_TEST_TWO");
    const xcb_atom_t twoOnSecond = FOLXAtom(second.connection(), "FOL_TEST_TWO");
    ASSERT_NE(one, xcb_atom_t(XCB_ATOM_NONE));
    EXPECT_EQ(one, interned(first.connection(), "FOL_TEST_ONE"));
    EXPECT_EQ(two, interned(first.connection(), "FOL_TEST_TWO"));
    EXPECT_EQ(twoOnSecond, interned(second.connection(), "FOL_TEST_TWO"));
    ASSERT_NE(two, twoOnSecond) << "both servers numbered the name alike: nothing tells the connections apart";
    EXPECT_EQ(FOLXAtom(first.connection(), "FOL_TEST_TWO"), two);

    // Known names need no server; a new one gets none from a server that has gone.
    first.stop();
    EXPECT_EQ(FOLXAtom(first.connection(), "FOL_TEST_ONE"), one) << "asked the server again";
    EXPECT_EQ(FOLXAtom(first.connection(), "FOL_TEST_TWO"), two) << "asked the server again";
    EXPECT_EQ(FOLXAtom(first.connection(), "FOL_TEST_THREE"), xcb_atom_t(XCB_ATOM_NONE));
    EXPECT_EQ(FOLXAtom(second.connection(), "FOL_TEST_TWO"), twoOnSecond);
}
