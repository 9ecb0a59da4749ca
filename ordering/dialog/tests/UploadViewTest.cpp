/*
 * Runs the upload of an exported order from start to finish, and the list of orders still pending.
 * The upload tests use two local servers: the HTTP server plays the ordering service with queued
 * replies, the FTP server stores the files and records its commands. A run asks for the upload
 * access, checks the connection, sends the files under a temporary folder name, renames the
 * folder, sends the finish requests "F" and "T" and ends the session. The tests break this path at
 * different places and check what stays pending and what Retry repeats. The pending order tests
 * write PendingOrder.xml themselves and work on the table; the last test checks the size texts.
 */
#include "FOLOrderUploadView.h"
#include "FOLPendingOrdersView.h"
#include "support/FtpServer.h"
#include "support/OrderDialogFixture.h"
#include "support/OrderLab.h"

#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <numeric>
#include <optional>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The time stamp ties three names together: the export folder, its subfolder "Mac_14122026_101500"
// and the folder "Uploading_14122026_101500" that the server holds until the rename.
constexpr const char* kFolder = "Order_14122026_101500";
// The shortest reply that counts as success: code 0 and nothing else.
constexpr const char* kOk = "<r><s><c>0</c></s></r>";

// The upload view on its own window, with an order folder exported into the application
// folder's "Order", the scripted ordering service of the fixture and a local FTP server.
class UploadView : public OrderDialogFixture, public OrderLab {
protected:
    void SetUp() override
    {
        // The base class comes first, since everything below uses its folder, its service and its
        // window.
        OrderDialogFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(remote()));
        // The session an order is sent in when it brings none of its own; the tests look for it in
        // the request bodies.
        service->state().m_socid = "S-now";
        service->state().m_Dtdurl = "D/";
        const QString order = orderFolder();
        ASSERT_TRUE(QDir().mkpath(order + "/Mac_14122026_101500"));
        put(order + "/Order.xml", "<order id=\"4711\"/>");
        // The two .DS_Store files must not go up. The order therefore counts four files: Order.xml
        // and three pages.
        put(order + "/.DS_Store", "finder junk");
        put(order + "/Mac_14122026_101500/.DS_Store", "finder junk");
        for (int i = 0; i < 3; ++i)
            put(order + QString("/Mac_14122026_101500/page%1.qvz").arg(i), pageBytes(i, 120000 + i));
        makeView();
    }
    void TearDown() override
    {
        // The view is a child of the fixture's window and is also held by a unique_ptr. It has to
        // go before the window, which would otherwise delete it a second time.
        view.reset();
        OrderDialogFixture::TearDown();
    }
    void makeView()
    {
        // Some tests call this again after a reset: the connections below end with the old view,
        // while the counters and the failure list belong to the fixture and go on.
        view = std::make_unique<FOLOrderUploadView>(*service, path(), window.get());
        view->ftp().setIdleSeconds(10);
        QObject::connect(view.get(), &FOLOrderUploadView::completed, [this] { ++completedCount; });
        QObject::connect(view.get(), &FOLOrderUploadView::failed, [this](const QString& why) { failures << why; });
        QObject::connect(view.get(), &FOLOrderUploadView::cancelled, [this] { ++cancelledCount; });
    }

    static void put(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        // A failed assertion leaves this function but not the test that called it; the test is
        // marked as failed and goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString orderFolder() const { return dir.path() + "/Order/" + kFolder; }
    QString remote() const { return dir.path() + "/lab"; }
    std::filesystem::path pendingFile() const { return path() / "PendingOrder.xml"; }
    bool pendingHolds(const QString& id) const { return OrderLab::pendingHolds(pendingFile(), id); }
    qint64 orderBytes() const { return bytesIn(orderFolder()); }

    static FOLPendingOrder entry(const QString& id, const QString& folder, const QString& session)
    {
        return {id, folder, session, true, "Wedding", "Photo Books", "Classic 30x30", "Linen", "49.90", "14/12/2026 10:15:00"};
    }
    FOLUploadOrder newOrder() const
    {
        // No session id is given, so the service's current one is used. The last field is the
        // entry for the pending orders; an order that is sent again leaves it empty because it is
        // already in the file.
        FOLUploadOrder o{kFolder, "4711", std::nullopt, entry("4711", orderFolder(), "S-now")};
        return o;
    }
    // The lab answers the connectivity check, then both finish requests and the end of the
    // session.
    void queueCheck() { server.queue("/svc/", QByteArray("<html>lab</html>")); }
    void queueFinish()
    {
        queueReply(kOk);
        queueReply(kOk);
        queueReply(kOk);
    }
    bool finished() { return waitFor([this] { return !view->isBusy(); }, 30000); }
    QStringList finishStatuses() const { return OrderLab::finishStatuses(server); }
    QString sessionOf(int request) const
    {
        static const QRegularExpression ocsid("<ocsid>([^<]*)</ocsid>");
        // Gives an empty string if the request has no ocsid element.
        return ocsid.match(body(request)).captured(1);
    }
    static int count(const QStringList& commands, const char* verb)
    {
        // The verb must stand at the start and be followed by a blank, so file names that contain
        // the same letters are not counted.
        return int(commands.filter(QRegularExpression(QString("^") + verb + " ")).size());
    }
    // The start value sets the type of the sum; a plain 0 would add up in int.
    static qint64 sum(const QList<qint64>& values) { return std::accumulate(values.begin(), values.end(), qint64(0)); }
    void expectArrivedWhole()
    {
        // Compares the folder under its final name with the exported one, so it holds only after
        // the rename.
        EXPECT_EQ(contents(remote() + "/" + kFolder), contents(orderFolder()));
        EXPECT_FALSE(QFile::exists(remote() + "/" + kFolder + "/.DS_Store"));
        EXPECT_FALSE(QDir(remote() + "/Uploading_14122026_101500").exists());
    }
    void expectStoppedWithRetryAndCancel()
    {
        // isVisibleTo asks whether the widget would show if the view did, so the check also works
        // in tests that do not show the window.
        EXPECT_TRUE(view->otlUploadRetry->isVisibleTo(view.get()));
        EXPECT_TRUE(view->otlv10CUploadCancel->isVisibleTo(view.get()));
        EXPECT_FALSE(view->otlUploadOk->isVisibleTo(view.get()));
        EXPECT_FALSE(view->otlFileTrsfrInficatorr->isVisibleTo(view.get()));
        EXPECT_FALSE(view->isBusy());
    }

    std::unique_ptr<FOLOrderUploadView> view;
    int completedCount = 0;
    int cancelledCount = 0;
    QStringList failures;
};

TEST_F(UploadView, AnOrderGoesUpIsRenamedAndLeavesThePendingOrdersOnlyAfterTheLastFinish)
{
    FtpServer ftp(remote());
    ASSERT_NE(ftp.port(), 0);
    // The replies must be queued in the order of the requests: upload access, connection check,
    // "F", "T", end of session.
    queueReply(uploadControl(ftp.port()));
    queueCheck();
    queueReply(kOk);
    // The "T" reply comes late, so the view can be seen waiting for it.
    server.queue("/svc/", LocalHttpServer::Resource{QByteArray(kOk), 200, true, -1, -1, 400});
    queueReply(kOk);
    view->start(newOrder());
    EXPECT_TRUE(view->isBusy());
    // The fourth request is the "T". Its reply takes 400 ms, so the two checks below run while the
    // order is not yet confirmed.
    ASSERT_TRUE(waitFor([this] { return server.received().size() >= 4; }, 30000));
    EXPECT_TRUE(pendingHolds("4711")) << "the entry stays until the last finish reply";
    EXPECT_TRUE(view->isBusy());
    ASSERT_TRUE(finished());
    // The end of the session is only sent, not waited for.
    ASSERT_TRUE(waitFor([this] { return server.received().size() >= 5; }));

    EXPECT_EQ(completedCount, 1);
    EXPECT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
    expectArrivedWhole();
    // The empty name is the connection check, which has no XML root.
    EXPECT_EQ(roots(), (QStringList{"uploadctrl_request", "", "orderfinish_request_1point6", "orderfinish_request_1point6",
                                    "endsession_request"}));
    EXPECT_EQ(finishStatuses(), (QStringList{"F", "T"}));
    // Request 1 is the connection check and has no session id, so it is left out.
    for (int i : {0, 2, 3, 4})
        EXPECT_EQ(sessionOf(i), "S-now") << i;
    EXPECT_TRUE(body(2).contains("<order_id>4711</order_id>"));
    // The order was the only entry, and the file goes with its last entry.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pendingFile().string())));

    const QStringList commands = ftp.commands();
    // The files arrive under the temporary name and the folder is renamed at the end, so a folder
    // with the final name is a complete one.
    EXPECT_TRUE(commands.contains("RNFR Uploading_14122026_101500")) << commands.join("\n").toStdString();
    EXPECT_TRUE(commands.contains(QString("RNTO ") + kFolder));
    EXPECT_EQ(count(commands, "SIZE"), 0) << "a new order asks no sizes";
    EXPECT_EQ(count(commands, "APPE"), 0);
    EXPECT_EQ(count(commands, "STOR"), 4);
    EXPECT_EQ(sum(ftp.received()), orderBytes());

    EXPECT_EQ(view->otlUploadMsg->text(), FOLMac_Edtr_Alert::text("MSG_ORDER_COMPLETED"));
    EXPECT_TRUE(view->otlUploadOk->isVisibleTo(view.get()));
    EXPECT_FALSE(view->otlUploadRetry->isVisibleTo(view.get()));
    EXPECT_FALSE(view->otlv10CUploadCancel->isVisibleTo(view.get()));
    // This bar counts files, not bytes: the four of the order.
    EXPECT_EQ(view->otlFolderBasedIndicator->maximum(), 4);
    EXPECT_EQ(view->otlFolderBasedIndicator->value(), 4);
    EXPECT_TRUE(logText().contains("Inside startOnlineorderUploadOnFTP"));
    EXPECT_FALSE(logText().contains("s3cret")) << "the FTP password is masked in the log";
}

TEST_F(UploadView, ACutConnectionOffersRetryWhichCompletesWithoutSendingAnythingTwice)
{
    FtpServer ftp(remote(), 60000);  // the first upload's data connection breaks after 60000 bytes
    ASSERT_NE(ftp.port(), 0);
    queueReply(uploadControl(ftp.port()));
    queueCheck();
    view->start(newOrder());
    ASSERT_TRUE(finished());
    ASSERT_EQ(failures.size(), 1);
    expectStoppedWithRetryAndCancel();
    EXPECT_EQ(view->otlUploadMsg->text(), FOLMac_Edtr_Alert::text("IDS_MSG_UPLOADFAIL"));
    EXPECT_TRUE(pendingHolds("4711"));
    // The two are the upload access and the connection check.
    EXPECT_EQ(server.received().size(), 2u) << "no finish request for a broken upload";
    EXPECT_FALSE(QDir(remote() + "/" + kFolder).exists());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
    view->resize(560, 300);
    EXPECT_TRUE(view->grab().save("UploadViewStopped.png"));

    // Retry checks the connection again but keeps the upload access, so no reply for the latter is
    // queued.
    queueCheck();
    queueFinish();
    view->otlUploadRetry->click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(completedCount, 1);
    expectArrivedWhole();
    EXPECT_EQ(roots().count("uploadctrl_request"), 1) << "the access is known: not asked again";
    EXPECT_EQ(finishStatuses(), (QStringList{"F", "T"}));
    EXPECT_FALSE(pendingHolds("4711"));
    const QStringList commands = ftp.commands();
    // One login for the first try and one for the retry.
    EXPECT_EQ(count(commands, "USER"), 2);
    // The retry looks for the order complete under its final name (the first file is not
    // there), then asks every file's size.
    EXPECT_EQ(count(commands, "SIZE"), 5) << "the retry asks every file's size";
    // The file that was cut short is continued with APPE from the size the server reports, so its
    // first part is not sent again.
    EXPECT_EQ(count(commands, "APPE"), 1) << commands.join("\n").toStdString();
    EXPECT_EQ(sum(ftp.received()), orderBytes()) << "every byte sent once";
}

TEST_F(UploadView, AfterCancelThePendingOrderIsSentAgainInItsOwnSessionAndResumed)
{
    {
        // The block ends this server before the next one starts on the same folder; the part of
        // the file that arrived stays on the disk.
        FtpServer cutting(remote(), 60000);
        ASSERT_NE(cutting.port(), 0);
        queueReply(uploadControl(cutting.port()));
        queueCheck();
        view->start(newOrder());
        ASSERT_TRUE(finished());
        ASSERT_EQ(failures.size(), 1);
        expectStoppedWithRetryAndCancel();
        view->otlv10CUploadCancel->click();
        EXPECT_EQ(cancelledCount, 1);
        EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("IDS_STR_UPLOAD_FAILED")});
        EXPECT_TRUE(pendingHolds("4711"));
    }
    // Measured before the second upload, which continues this file and changes its size.
    const qint64 partly = QFileInfo(remote() + "/Uploading_14122026_101500/Mac_14122026_101500/page0.qvz").size();
    ASSERT_GT(partly, 0);

    // The dialog opened again from the toolbar, in a new session.
    view.reset();
    alerts.clear();
    // Differs from the "S-now" in the pending entry, so the requests show which of the two is
    // used.
    service->state().m_socid = "S-later";
    FOLDeliveryModes modes;
    modes.bNetMode = modes.bCDMode = true;
    // The number of modes switched on above, here two.
    modes.iMode = 2;
    FOLPendingOrdersView pending(path(), modes, window.get());
    pending.readPendingOrder();
    ASSERT_EQ(pending.m_pPendingOrderTable->rowCount(), 1);
    pending.m_pPendingOrderTable->selectRow(0);
    // The button with index 1 is the mode reported by the signal below.
    pending.cellArray[1]->setChecked(true);
    std::optional<FOLPendingOrder> again;
    QObject::connect(&pending, &FOLPendingOrdersView::sendAgain, [&](const FOLPendingOrder& o, int mode) {
        EXPECT_EQ(mode, 1);
        again = o;
    });
    pending.otlUpload->click();
    // Stops the test if the signal did not come; the value is read further down.
    ASSERT_TRUE(again);

    FtpServer ftp(remote());
    ASSERT_NE(ftp.port(), 0);
    makeView();
    // The server's list still holds the first upload's requests, so the session check starts at
    // this index.
    const size_t before = server.received().size();
    queueReply(uploadControl(ftp.port()));
    queueCheck();
    queueFinish();
    // The entry read from the file supplies folder, order number and session.
    view->start({QFileInfo(again->path).fileName(), again->id, again->sessionId, std::nullopt});
    EXPECT_EQ(view->otlUploadMsg->text(), FOLMac_Edtr_Alert::text("IDS_STR_UPLOAD_DLG_MSG2"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(completedCount, 1);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
    expectArrivedWhole();
    for (size_t i = before; i < server.received().size(); ++i)
        if (i != before + 1)  // the connectivity check carries no session
            EXPECT_EQ(sessionOf(int(i)), "S-now") << "the pending order's own session, request " << i;
    const QStringList commands = ftp.commands();
    EXPECT_EQ(count(commands, "APPE"), 1) << commands.join("\n").toStdString();
    // Both uploads together send each byte once: this one sends the whole order less the part
    // already there.
    EXPECT_EQ(sum(ftp.received()), orderBytes() - partly) << "what arrived before is not sent again";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pendingFile().string())));
}

TEST_F(UploadView, FailuresBeforeTheTransferOfferRetryAndKeepTheOrderPending)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
        QString alert;
    };
    const QString missing = dir.path() + "/Order/Order_gone";
    // Each case queues its own replies and names the text in the view and the alert, where an
    // empty alert means that none may appear. The cases follow the order of the steps: access
    // refused, upload type other than F, no connection, an address without a host, and a missing
    // local folder.
    const Case cases[] = {
        {"refused",
         [this] { queueReply("<r><s><c>9</c><errortext>No uploads today</errortext></s></r>"); },
         FOLMac_Edtr_Alert::text("IDS_MSG_UPLOADFAIL") + "\n\nNo uploads today", "No uploads today"},
        {"not F",
         [this] { queueReply("<r><s><c>0</c></s><content><upload_type>H</upload_type></content></r>"); queueCheck(); },
         FOLMac_Edtr_Alert::text("IDS_MSG_UPLOADFAIL"), {}},
        {"unreachable",
         [this] {
             // Nothing has to listen on port 21: in this and the next two cases the upload stops
             // before an FTP connection is made.
             queueReply(uploadControl(21));
             // No answer at all: any HTTP answer would show the lab is there.
             LocalHttpServer::Resource silent;
             // Closes the connection without a reply, which is what an unreachable lab looks like
             // to the view.
             silent.hangUp = true;
             server.queue("/svc/", silent);
         },
         FOLMac_Edtr_Alert::text("IDS_MSG_UPLOAD"),
         FOLMac_Edtr_Alert::text("IDS_MSG_UPLOAD1") + "\n\n" + FOLMac_Edtr_Alert::text("IDS_MSG_UPLOAD2")},
        {"bad address",
         [this] {
             queueReply(QByteArray(uploadControl(21)).replace("ftp://127.0.0.1:21", "ftp://:21"));
             queueCheck();
         },
         FOLMac_Edtr_Alert::text("IDS_MSG_UPLOADFAIL"), "The upload address \"ftp://:21\" cannot be used."},
        {"no folder",
         [this] {
             // Access and connection check both succeed, so the missing folder alone can cause the
             // failure.
             queueReply(uploadControl(21));
             queueCheck();
         },
         FOLMac_Edtr_Alert::text("IDS_MSG_ORDER_FOLDER_MISSING", missing), {}},
    };
    // All cases use the same view, so start() must also work on a view that has stopped with Retry
    // and Cancel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        failures.clear();
        c.arrange();
        FOLUploadOrder order = newOrder();
        // Only the folder name changes; the entry keeps its number, so 4711 must still be pending
        // afterwards.
        if (QString(c.name) == "no folder")
            order.orderFolderName = "Order_gone";
        view->start(order);
        ASSERT_TRUE(finished());
        EXPECT_EQ(failures.size(), 1);
        expectStoppedWithRetryAndCancel();
        EXPECT_EQ(view->otlUploadMsg->text(), c.message);
        EXPECT_EQ(alerts, c.alert.isEmpty() ? QStringList() : QStringList{c.alert});
        EXPECT_TRUE(pendingHolds("4711"));
        EXPECT_EQ(completedCount, 0);
    }
    // Without an upload access the retry asks the service again.
    const int controls = int(roots().count("uploadctrl_request"));
    queueReply("<r><s><c>9</c><errortext>Still no uploads</errortext></s></r>");
    view = nullptr;
    makeView();
    view->start(newOrder());
    ASSERT_TRUE(finished());
    queueReply("<r><s><c>9</c><errortext>Still no uploads</errortext></s></r>");
    view->otlUploadRetry->click();
    ASSERT_TRUE(finished());
    // One request from start() and one from Retry. This differs from the cut connection, where the
    // access was already known and the count stays at 1.
    EXPECT_EQ(roots().count("uploadctrl_request"), controls + 2);
}

TEST_F(UploadView, AnOrderTheLabDidNotConfirmStaysPendingAndRetryAsksAgain)
{
    FtpServer ftp(remote());
    ASSERT_NE(ftp.port(), 0);
    queueReply(uploadControl(ftp.port()));
    queueCheck();
    queueReply(kOk);
    // The "F" is confirmed and the "T" refused, so the files are complete on the server but the
    // order is not.
    queueReply("<r><s><c>5</c><errortext>Order unknown</errortext></s></r>");
    view->start(newOrder());
    ASSERT_TRUE(finished());
    EXPECT_EQ(alerts, QStringList{"Order unknown"});
    expectStoppedWithRetryAndCancel();
    EXPECT_EQ(view->otlUploadMsg->text(), FOLMac_Edtr_Alert::text("IDS_MSG_ORDERFINISH_FAIL"));
    EXPECT_TRUE(pendingHolds("4711"));
    EXPECT_EQ(roots().count("endsession_request"), 0);
    expectArrivedWhole();

    // Three replies are enough: Retry goes straight to the finish, without asking for access or
    // checking the connection.
    queueFinish();
    view->otlUploadRetry->click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(completedCount, 1);
    // Both requests are repeated, including the "F" that had been confirmed the first time.
    EXPECT_EQ(finishStatuses(), (QStringList{"F", "T", "F", "T"})) << "only the finish is asked again";
    EXPECT_EQ(count(ftp.commands(), "STOR"), 4) << "nothing uploaded again";
    EXPECT_FALSE(pendingHolds("4711"));
}

// The lab's server takes the whole order and then leaves the finish unanswered: the customer
// is told that the transfer to the lab's server timed out and that Retry goes on from there,
// not the network library's words, and Retry sends only the finish.
TEST_F(UploadView, AFinishTheLabLeavesUnansweredIsToldAsATimeOutAndRetrySendsOnlyTheFinish)
{
    FtpServer ftp(remote());
    ASSERT_NE(ftp.port(), 0);
    queueReply(uploadControl(ftp.port()));
    queueCheck();
    queueReply(kOk);
    LocalHttpServer::Resource silent{QByteArray(kOk)};
    // The reply would take 4000 ms and the limit below is 1000 ms, so the "T" runs into the limit.
    silent.delayMs = 4000;
    server.queue("/svc/", silent);
    service->setTimeoutLimitMs(1000);
    view->start(newOrder());
    ASSERT_TRUE(finished());
    // The higher limit gives the retry enough time for its replies.
    service->setTimeoutLimitMs(5000);
    // The "F" that was answered and the "T" that was not.
    EXPECT_EQ(roots().count("orderfinish_request_1point6"), 2);
    const QString told = FOLMac_Edtr_Alert::text("IDS_MSG_ORDERFINISH_TIMEOUT");
    EXPECT_EQ(alerts, QStringList{told});
    EXPECT_EQ(view->otlUploadMsg->text(), told);
    expectStoppedWithRetryAndCancel();
    EXPECT_TRUE(pendingHolds("4711"));
    expectArrivedWhole();

    queueFinish();
    view->otlUploadRetry->click();
    ASSERT_TRUE(finished());
    EXPECT_EQ(completedCount, 1);
    EXPECT_EQ(finishStatuses(), (QStringList{"F", "T", "F", "T"})) << "only the finish is asked again";
    EXPECT_EQ(count(ftp.commands(), "STOR"), 4) << "nothing uploaded again";
    EXPECT_FALSE(pendingHolds("4711"));
}

TEST_F(UploadView, MidwayTheViewShowsTheFileAndTheWindowStaysOpen)
{
    // Makes this page about 50 times as large as the others, so its progress passes through many
    // values and the handler below has a moment to catch.
    put(orderFolder() + "/Mac_14122026_101500/page1.qvz", pageBytes(1, 6000000));
    FtpServer ftp(remote());
    ASSERT_NE(ftp.port(), 0);
    queueReply(uploadControl(ftp.port()));
    queueCheck();
    queueFinish();
    window->resize(560, 340);
    view->resize(560, 340);
    window->show();
    QString fileText, folderText, sent, total;
    bool closable = true;
    QObject::connect(view->otlFileTrsfrInficatorr, &QProgressBar::valueChanged, [&](int value) {
        // Takes one sample: the first value of 40 or more while page1 is sent. Once fileText is
        // filled, later signals are ignored, so stopUpload() is called a single time.
        if (value < 40 || !fileText.isEmpty() || !view->otlFileTrsfrText->text().startsWith("page1"))
            return;
        fileText = view->otlFileTrsfrText->text();
        folderText = view->otlFolderBasedText->text();
        sent = view->otlUploadMsgDownLeft->text();
        total = view->otlUploadMsgDownRight->text();
        EXPECT_TRUE(view->isUploading());
        // Asked during the transfer, it must refuse to let the window close and show one alert,
        // and the upload must still run to its end.
        closable = view->stopUpload();
        EXPECT_TRUE(view->grab().save("UploadViewMidway.png"));
    });
    view->start(newOrder());
    ASSERT_TRUE(finished());
    EXPECT_EQ(completedCount, 1);
    EXPECT_TRUE(fileText.startsWith("page1.qvz..."));
    EXPECT_TRUE(fileText.endsWith(" % "));
    EXPECT_EQ(folderText, FOLMac_Edtr_Alert::text("IDS_MSG_UPLOAD_CAPTION", "2", "4"));
    // The total covers all files of the order, not just the one being sent.
    EXPECT_EQ(total, ByteToStringValue(double(orderBytes())));
    EXPECT_TRUE(sent.contains("KB") || sent.contains("MB")) << sent.toStdString();
    EXPECT_FALSE(closable);
    EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("IDS_MSG_UPLOADCANCEL")});
    expectArrivedWhole();
}

// The pending-orders view over a "PendingOrder.xml" the test writes.
class PendingOrdersList : public OrderDialogFixture {
protected:
    void write(const std::vector<QString>& ids)
    {
        FOLPendingOrders file(path() / "PendingOrder.xml");
        for (const QString& id : ids) {
            // The fields are made from the id, so a row shows which order it belongs to. The last
            // digit becomes the minute: "4711" gives 10:01:00 and the price 4711.50.
            FOLPendingOrder o{id, dir.path() + "/Order/Order_" + id, "S-" + id, true, "Album " + id, "Photo Books",
                              "Classic " + id, "Linen", id + ".50", "14/12/2026 10:0" + id.right(1) + ":00"};
            ASSERT_TRUE(file.createxmlPendingOrder(o));
        }
    }
    std::unique_ptr<FOLPendingOrdersView> make(bool cd, bool net, bool other)
    {
        FOLDeliveryModes modes;
        modes.bCDMode = cd;
        modes.bNetMode = net;
        modes.bOtherMode = other;
        // Counts the modes offered: CD and internet without the third give 2.
        modes.iMode = int(cd) + int(net) + int(other);
        auto v = std::make_unique<FOLPendingOrdersView>(path(), modes, window.get());
        // Keeps the id and mode of each order sent, in the order of the clicks.
        QObject::connect(v.get(), &FOLPendingOrdersView::sendAgain,
                         [this](const FOLPendingOrder& o, int mode) { sent.emplace_back(o.id, mode); });
        v->readPendingOrder();
        return v;
    }
    static QStringList row(const FOLPendingOrdersView& v, int r)
    {
        QStringList out;
        for (int c = 0; c < v.m_pPendingOrderTable->columnCount(); ++c)
            out << v.m_pPendingOrderTable->item(r, c)->text();
        return out;
    }
    std::vector<std::pair<QString, int>> sent;
};

TEST_F(PendingOrdersList, RowsShowTheOrdersAndSendTheSelectedOneByTheChosenMode)
{
    write({"4711", "4712", "4713"});
    auto v = make(true, true, true);
    ASSERT_EQ(v->m_pPendingOrderTable->rowCount(), 3);
    EXPECT_EQ(row(*v, 0), (QStringList{"1", "4711", "14/12/2026 10:01:00", "Classic 4711", "4711.50"}));
    EXPECT_EQ(row(*v, 2), (QStringList{"3", "4713", "14/12/2026 10:03:00", "Classic 4713", "4713.50"}));
    EXPECT_EQ(v->selectedMode(), 1) << "with all three modes the internet is chosen";
    EXPECT_FALSE(v->otlNotice->isVisibleTo(v.get()));

    // Nothing selected: the user is asked to choose, nothing is sent or deleted.
    v->otlUpload->click();
    v->otldeletButn->click();
    // Two clicks but one alert, so only one of the two buttons may ask.
    EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("Please Selecet an Order")});
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(v->m_pPendingOrderTable->rowCount(), 3);

    // The rows are taken out of order and each with another mode, so a mix-up of row and mode
    // would show: row 1 with mode 0 must send 4712.
    const std::pair<int, int> choices[] = {{1, 0}, {2, 1}, {0, 2}};  // row, mode
    for (const auto& [r, mode] : choices) {
        v->m_pPendingOrderTable->selectRow(r);
        v->myMatrix->button(mode)->setChecked(true);
        // Sending leaves the table as it is, so the row numbers of the next choices stay valid.
        v->otlUpload->click();
    }
    const std::vector<std::pair<QString, int>> expected{{"4712", 0}, {"4713", 1}, {"4711", 2}};
    EXPECT_EQ(sent, expected);

    window->resize(600, 320);
    v->resize(600, 320);
    window->show();
    EXPECT_TRUE(v->grab().save("PendingOrdersView.png"));
}

TEST_F(PendingOrdersList, DeletingRemovesTheEntryAndTheFileWithTheLastButNeverTheFolder)
{
    write({"1", "2"});
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/Order/Order_1"));
    auto v = make(false, true, false);
    // Asked first, of that order (answered Yes).
    const QString asked = FOLPendingDeleteQuestion(FOLPendingOrders(path() / "PendingOrder.xml").readPendingOrder().at(0));
    v->m_pPendingOrderTable->selectRow(0);
    v->otldeletButn->click();
    EXPECT_EQ(alerts, QStringList{asked});
    alerts.clear();
    ASSERT_EQ(v->m_pPendingOrderTable->rowCount(), 1);
    // The first column is the position in the table, not part of the order: after the deletion
    // order "2" moves up to number 1.
    EXPECT_EQ(row(*v, 0).mid(0, 2), (QStringList{"1", "2"})) << "numbered again";
    ASSERT_EQ(FOLPendingOrders(path() / "PendingOrder.xml").readPendingOrder().size(), 1u);
    EXPECT_TRUE(QDir(dir.path() + "/Order/Order_1").exists());

    // As after the export side burned or saved it.
    EXPECT_TRUE(v->deleteOrderDetail("2"));
    EXPECT_EQ(v->m_pPendingOrderTable->rowCount(), 0);
    EXPECT_FALSE(QFile::exists(dir.path() + "/PendingOrder.xml"));
    // With no order left there is nothing to send, so the button goes off together with the file.
    EXPECT_FALSE(v->otlUpload->isEnabled());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
}

TEST_F(PendingOrdersList, AnUnreadableFileIsToldKeptAndMovedAsideByTheNextOrder)
{
    const QString file = dir.path() + "/PendingOrder.xml";
    {
        // The block closes the file, so its content is on the disk before the view reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<MyPendingOrder><root><OrderManager><Order><OrderID_9>");
    }
    auto v = make(false, true, false);
    EXPECT_EQ(v->m_pPendingOrderTable->rowCount(), 0);
    EXPECT_TRUE(v->otlNotice->isVisibleTo(v.get()));
    // Compares the text up to the first bracket, since what follows can depend on the parser's
    // message.
    EXPECT_TRUE(v->otlNotice->text().startsWith(FOLMac_Edtr_Alert::text("IDS_MSG_PENDING_UNREADABLE").section('(', 0, 0)));
    EXPECT_TRUE(QFile::exists(file)) << "reading leaves it as it is";

    // Adding an order is what moves the unreadable file aside. The new file then holds this single
    // order, and reading it again hides the notice.
    write({"10"});
    EXPECT_TRUE(QFile::exists(file + ".damaged"));
    v->readPendingOrder();
    EXPECT_EQ(v->m_pPendingOrderTable->rowCount(), 1);
    EXPECT_FALSE(v->otlNotice->isVisibleTo(v.get()));
}

TEST(UploadSizeText, KilobytesMegabytesAndGigabytesWithAtMostTwoDecimals)
{
    // Sets the decimal point for the numbers, whatever the language of the machine.
    QLocale::setDefault(QLocale::c());
    struct Case {
        double bytes;
        const char* key;
        const char* number;
    };
    // The units go by 1024: 1536 bytes are 1.5 KB, and 983040 bytes are 960 KB, still below one
    // megabyte. Gigabytes are the largest unit, so 5.3e12 bytes divided by 1073741824 stay 4936.01
    // GB.
    for (const Case& c : {Case{1536, "IDS_STR_TOTAL_SIZEINKB", "1.5"}, Case{0, "IDS_STR_TOTAL_SIZEINKB", "0"},
                          Case{1048576, "IDS_STR_TOTAL_SIZEINMB", "1"}, Case{1073741824, "IDS_STR_TOTAL_SIZEINGB", "1"},
                          Case{983040, "IDS_STR_TOTAL_SIZEINKB", "960"}, Case{1048576 * 1023.5, "IDS_STR_TOTAL_SIZEINMB", "1023.5"},
                          Case{5.3e12, "IDS_STR_TOTAL_SIZEINGB", "4936.01"}}) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ByteToStringValue(c.bytes), FOLMac_Edtr_Alert::text(c.key, c.number));
    }
    // The second argument selects another set of texts; the number is worked out in the same way.
    EXPECT_EQ(ByteToStringValue(1536, true), FOLMac_Edtr_Alert::text("IDS_STR_UPLOAD_SIZEINKB", "1.5"));
    EXPECT_EQ(ByteToStringValue(1.25 * 1048576, true), FOLMac_Edtr_Alert::text("IDS_STR_UPLOAD_SIZEINMB", "1.25"));
}

} // namespace
