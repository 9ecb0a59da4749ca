/*
 * Runs the downloader's in-memory exchanges against a local HTTP server, with the event loop
 * turning until a reply is in. The fixture's onFinished handler stores the outcome in result, and
 * exchange() waits for it, so requests go one at a time. The server answers with queued replies
 * first and then with the standing one for the path.
 */
#include "CUpdateDownloader.h"
#include "support/LocalHttpServer.h"
#include "support/TestEventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

class HttpExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOLTestEventLoop::ensureApplication();
        ASSERT_TRUE(server.listen());
        http.onFinished = [this](CUpdateDownloader::Id, const CUpdateDownloader::Result& r) { result = r; };
    }

    CUpdateDownloader::Result exchange(CHttpRequest request)
    {
        // A result left from the previous exchange would end the wait at once and be taken for
        // this one's answer.
        result.reset();
        const CUpdateDownloader::Id id = http.send(request);
        EXPECT_NE(id, 0);
        EXPECT_TRUE(FOLTestEventLoop::runUntil([&] { return result.has_value(); }, 10000));
        // If the wait runs out, an empty Result is returned, so the test goes on to fail on its
        // checks and does not read an empty optional.
        return result.value_or(CUpdateDownloader::Result{});
    }

    CHttpRequest post(const std::string& path, const std::string& body)
    {
        CHttpRequest r;
        r.url = server.base().toStdString() + path;
        r.post = true;
        r.body = body;
        return r;
    }

    LocalHttpServer server;
    CUpdateDownloader http;
    std::optional<CUpdateDownloader::Result> result;
};

TEST_F(HttpExchange, PostSendsTheBodyAsItIsAndKeepsTheReplyInMemory)
{
    // Larger than a kilobyte, so a client that waits for "100 Continue" would stall here.
    const std::string body = "<?xml version=\"1.0\"?><r>" + std::string(3000, 'x') + "\xC3\xA9</r>";
    server.put("/svc", QByteArray("<reply>ok</reply>"));
    const auto r = exchange(post("/svc", body));
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "<reply>ok</reply>");
    ASSERT_EQ(server.received().size(), 1u);
    const auto& got = server.received()[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.body.toStdString(), body);
    EXPECT_EQ(got.headers.count("expect"), 0u);
}

TEST_F(HttpExchange, ScriptedRepliesAnswerInTurnThenTheStandingOne)
{
    server.queue("/svc", QByteArray("first"));
    // An empty body with status 200 is still a success.
    server.queue("/svc", LocalHttpServer::Resource{"", 200});
    server.put("/svc", QByteArray("standing"));
    EXPECT_EQ(exchange(post("/svc", "a")).body, "first");
    const auto empty = exchange(post("/svc", "b"));
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.body, "");
    EXPECT_EQ(exchange(post("/svc", "c")).body, "standing");
    ASSERT_EQ(server.received().size(), 3u);
    EXPECT_EQ(server.received()[1].body, "b");
}

TEST_F(HttpExchange, FailuresAreReportedWithWhatArrived)
{
    struct Case {
        const char* name;
        LocalHttpServer::Resource reply;
        int timeoutMs;
        long status;
        std::string body;
    };
    LocalHttpServer::Resource late{"late"};
    // The delay of 1500 is well beyond the 300 that its row sets as time-out, so the request gives
    // up first.
    late.delayMs = 1500;
    LocalHttpServer::Resource hangUp;
    hangUp.hangUp = true;
    LocalHttpServer::Resource shortBody{"abc"};
    // Ten bytes are announced and three sent: the status is 200 and "abc" is kept, yet the
    // exchange must count as failed.
    shortBody.claimLength = 10;
    const Case cases[] = {
        {"error status keeps its body", LocalHttpServer::Resource{"<oops/>", 500}, 0, 500, "<oops/>"},
        {"answer after the time-out", late, 300, 0, ""},
        {"connection closed without an answer", hangUp, 0, 0, ""},
        {"body shorter than announced", shortBody, 0, 200, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.queue("/svc", c.reply);
        CHttpRequest request = post("/svc", "x");
        request.timeoutMs = c.timeoutMs;
        const auto r = exchange(request);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.httpStatus, c.status);
        // Status 0 stands for no answer at all, and then there is no body to compare.
        if (c.status)
            EXPECT_EQ(r.body, c.body);
    }
}

TEST_F(HttpExchange, RedirectsAreFollowedOnlyWhenAsked)
{
    LocalHttpServer::Resource moved{"", 302};
    moved.location = (server.base() + "/there").toLatin1();
    server.put("/here", moved);
    server.put("/there", QByteArray("arrived"));
    CHttpRequest get;
    get.url = server.base().toStdString() + "/here";
    EXPECT_EQ(exchange(get).body, "arrived");
    // The same request now stops at the 302, which is reported as it is and does not count as
    // success.
    get.followRedirects = false;
    const auto r = exchange(get);
    EXPECT_EQ(r.httpStatus, 302);
    EXPECT_FALSE(r.ok);
}

TEST_F(HttpExchange, OnlyHttpAndHttpsAreSpoken)
{
    CHttpRequest request;
    request.url = "file:///etc/passwd";
    const auto r = exchange(request);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.empty());
}

} // namespace
