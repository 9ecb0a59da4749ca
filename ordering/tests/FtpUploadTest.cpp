/*
 * Runs ftpcontroller and FOLOrderUpload against a local FtpServer and checks the files that
 * arrive, the callbacks and the commands the server saw. Work is queued after connect(), and the
 * tests then turn the event loop until a callback sets a flag. Folders are filled under an
 * "Uploading" name and renamed at the end, so a folder under the order's name stands for a
 * complete order. Interrupted uploads come from a server that cuts the transfer; a second server
 * on the same remote folder then lets the upload be completed.
 */
#include "FOLOrderUpload.h"
#include "ftpcontroller.h"
#include "support/FtpServer.h"
#include "support/TestEventLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

class FtpUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOLTestEventLoop::ensureApplication();
        ASSERT_TRUE(QDir().mkpath(local()));
        ASSERT_TRUE(QDir().mkpath(remote()));
        // Called for failed files too: the path is noted in either case, and the error only if
        // there is one. An entry in finished therefore does not mean that the file arrived.
        ftp.onUploadFinished = [this](const QString& path, const QString& error, std::uint64_t) {
            finished << path;
            if (!error.isEmpty())
                errors << error;
        };
        // File, connection and rename errors share one list, so an empty list means that none of
        // the three was reported.
        ftp.onError = [this](const QString& error) { errors << error; };
        ftp.onRenamed = [this](const QString&, const QString&, const QString& error) {
            renamed = true;
            if (!error.isEmpty())
                errors << error;
        };
        ftp.onDisconnected = [this](std::uint64_t) { disconnected = true; };
    }
    QString local() const { return dir.path() + "/local"; }
    QString remote() const { return dir.path() + "/remote"; }
    // The seed makes the content repeatable, and random bytes make a resume at the wrong offset
    // show up when the files are compared.
    QByteArray write(const QString& name, qsizetype size, unsigned seed)
    {
        std::mt19937 random(seed);
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& c : bytes)
            c = static_cast<char>(random());
        QFile f(local() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return bytes;
    }
    // The marker keeps a missing file from passing as an empty one, which matters for the
    // zero-byte upload.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Called again for each new server, because its port is known only once it has been created.
    void access(int port)
    {
        ftp.setUplUrl(QString("ftp://127.0.0.1:%1").arg(port));
        ftp.setUserName("lab");
        ftp.setUplUrlPassword("s3cret");
        ftp.setIdleSeconds(10);
    }
    // The flag is taken by reference because a callback changes it while the loop runs; a copy
    // would stay false until the wait gave up.
    void waitFor(const bool& flag)
    {
        ASSERT_TRUE(FOLTestEventLoop::runUntil([&] { return flag; }));
    }

    QTemporaryDir dir;
    ftpcontroller ftp;
    QStringList finished;
    QStringList errors;
    bool renamed = false;
    bool disconnected = false;
};

TEST_F(FtpUpload, AFolderGoesUpUnderItsTemporaryNameAndIsRenamed)
{
    FtpServer server(remote());
    ASSERT_NE(server.port(), 0);
    const QByteArray a = write("a.qvz", 200000, 1);
    const QByteArray empty = write("empty.txt", 0, 2);
    access(server.port());
    ASSERT_TRUE(ftp.connect());
    // Remote paths work with and without a leading slash; both lines address the same folder.
    ftp.createdirectory("Uploading_1");
    ftp.createdirectory("/Uploading_1/Pages");
    ftp.uploadingFile(local() + "/a.qvz", "/Uploading_1/Pages/a.qvz");
    // The remote name is independent of the local one: empty.txt arrives as Order.xml.
    ftp.uploadingFile(local() + "/empty.txt", "/Uploading_1/Order.xml");
    // Queued last, so waiting for the rename also waits for the folders and files before it.
    ftp.renameDirectory("Uploading_1", "Order_1");
    waitFor(renamed);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(finished, QStringList({"/Uploading_1/Pages/a.qvz", "/Uploading_1/Order.xml"}));
    EXPECT_EQ(read(remote() + "/Order_1/Pages/a.qvz"), a);
    EXPECT_EQ(read(remote() + "/Order_1/Order.xml"), empty);
    EXPECT_FALSE(QDir(remote() + "/Uploading_1").exists());
    // Only file content counts, here 200000 bytes plus the empty file's 0.
    EXPECT_EQ(ftp.transferredData(), 200000u);
    EXPECT_FALSE(ftp.isUploading());
    ftp.disConnect();
    waitFor(disconnected);
    const QStringList commands = server.commands();
    EXPECT_EQ(commands.filter(QRegularExpression("^USER ")).size(), 1) << "one connection for everything";
    EXPECT_EQ(commands.filter(QRegularExpression("^SIZE ")).size(), 0) << "a new upload asks no sizes";
    EXPECT_TRUE(commands.contains("RNFR Uploading_1"));
    EXPECT_TRUE(commands.contains("RNTO Order_1"));
    EXPECT_FALSE(commands.join(' ').contains("s3cret"));
}

TEST_F(FtpUpload, ABrokenFileIsCompletedWithoutSendingAnythingTwice)
{
    const QByteArray big = write("big.qvz", 600000, 3);
    {
        // The block ends this server before the next one starts on the same remote folder, where
        // the partial file remains.
        FtpServer cutting(remote(), 150000);
        ASSERT_NE(cutting.port(), 0);
        access(cutting.port());
        ASSERT_TRUE(ftp.connect());
        ftp.createdirectory("Uploading_2");
        ftp.uploadingFile(local() + "/big.qvz", "/Uploading_2/big.qvz");
        ftp.renameDirectory("Uploading_2", "Order_2");
        waitFor(disconnected);
        EXPECT_FALSE(errors.isEmpty());
        EXPECT_FALSE(renamed) << "nothing is renamed after a failed file";
    }
    // The exact size depends on where the connection broke, so it is measured here and used to
    // work out the remainder below.
    const qint64 arrived = QFileInfo(remote() + "/Uploading_2/big.qvz").size();
    ASSERT_GT(arrived, 0);
    ASSERT_LT(arrived, big.size());

    FtpServer server(remote());
    errors.clear();
    // Both still hold the outcome of the broken run.
    disconnected = false;
    access(server.port());
    ASSERT_TRUE(ftp.connect());
    ftp.createdirectory("Uploading_2");
    // The last argument asks to resume: the client queries the remote size and appends what is
    // missing instead of storing the file anew.
    ftp.uploadingFile(local() + "/big.qvz", "/Uploading_2/big.qvz", true);
    ftp.renameDirectory("Uploading_2", "Order_2");
    waitFor(renamed);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(read(remote() + "/Order_2/big.qvz"), big);
    // Counts this run only. If 150000 bytes had arrived before, 450000 would be expected here.
    EXPECT_EQ(ftp.transferredData(), static_cast<std::uint64_t>(big.size() - arrived));
    const QStringList commands = server.commands();
    // The path may be given in full or relative to the folder, so both forms are accepted.
    EXPECT_TRUE(commands.contains("SIZE Uploading_2/big.qvz") || commands.contains("SIZE big.qvz"))
        << commands.join("\n").toStdString();
    EXPECT_EQ(commands.filter(QRegularExpression("^APPE ")).size(), 1) << commands.join("\n").toStdString();
    EXPECT_EQ(commands.filter(QRegularExpression("^STOR ")).size(), 0);
}

TEST_F(FtpUpload, ThePortComesFromTheAddressElseTheLabElse21)
{
    struct Case {
        const char* url;
        int labPort;
        const char* host;
        int port;
    };
    // A port in the address wins, so 2121 is used and not 990. Without one the lab's port applies,
    // and a lab port of 0 means none is set, which leaves 21.
    const Case cases[] = {
        {"ftp://upload.lab.example:2121", 990, "upload.lab.example", 2121},
        {"upload.lab.example:2122", 0, "upload.lab.example", 2122},
        {"ftp://upload.lab.example", 2200, "upload.lab.example", 2200},
        {"upload.lab.example", 0, "upload.lab.example", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ftpcontroller f;
        f.setUplUrl(c.url);
        f.setDefaultPort(c.labPort);
        // True although these hosts cannot be reached: connect() fails here only when no address
        // is set, as checked below.
        ASSERT_TRUE(f.connect());
        EXPECT_EQ(f.host(), c.host);
        EXPECT_EQ(f.port(), c.port);
    }
    ftpcontroller none;
    QString error;
    none.onError = [&](const QString& e) { error = e; };
    EXPECT_FALSE(none.connect());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FtpUpload, AWrongPasswordIsAnError)
{
    FtpServer server(remote());
    write("a.txt", 10, 4);
    access(server.port());
    ftp.setUplUrlPassword("wrong");
    // The refused login is not known yet at this point; it comes later through the error callbacks
    // and ends in a disconnect.
    ASSERT_TRUE(ftp.connect());
    ftp.createdirectory("Uploading_3");
    ftp.uploadingFile(local() + "/a.txt", "/Uploading_3/a.txt");
    waitFor(disconnected);
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_FALSE(QFile::exists(remote() + "/Uploading_3/a.txt"));
}

TEST_F(FtpUpload, StoppingBreaksOffTheFileAndRenamesNothing)
{
    FtpServer server(remote());
    ASSERT_NE(server.port(), 0);
    // Large enough for progress to be reported while most of the file is still unsent.
    write("big.qvz", 8000000, 5);
    access(server.port());
    // Stops from inside the progress callback, so the controller must cope with being stopped
    // while it is reporting.
    ftp.onUploadProgress = [this](const QString&, int percent, std::uint64_t) {
        if (percent > 0)
            ftp.stopUpload();
    };
    QStringList alerts;
    // Replaces the fixture's handler so that general errors are kept apart; errors now receives
    // only those of files and renames.
    ftp.onError = [&](const QString& error) { alerts << error; };
    ASSERT_TRUE(ftp.connect());
    ftp.createdirectory("Uploading_4");
    ftp.uploadingFile(local() + "/big.qvz", "/Uploading_4/big.qvz");
    ftp.renameDirectory("Uploading_4", "Order_4");
    waitFor(disconnected);
    EXPECT_TRUE(alerts.isEmpty()) << "a stop asked for is no error: " << alerts.join("; ").toStdString();
    // The broken-off file is still reported as finished, together with the single error expected
    // below.
    EXPECT_EQ(finished, QStringList({"/Uploading_4/big.qvz"}));
    EXPECT_EQ(errors.size(), 1) << "the broken-off file did not arrive";
    EXPECT_FALSE(renamed);
    EXPECT_FALSE(ftp.isUploading());
    EXPECT_LT(QFileInfo(remote() + "/Uploading_4/big.qvz").size(), 8000000);
    EXPECT_FALSE(QDir(remote() + "/Order_4").exists());
}

TEST(OrderUploadName, TheTemporaryNameKeepsTheDateParts)
{
    // Everything before the first underscore is replaced and the rest kept, so "Order__x" keeps
    // both underscores. A name without an underscore is replaced whole.
    const std::pair<const char*, const char*> cases[] = {{"Order_12062009_153000", "Uploading_12062009_153000"},
                                                        {"Mac_1", "Uploading_1"},
                                                        {"Order", "Uploading"},
                                                        {"Order__x", "Uploading__x"}};
    for (const auto& [folder, remote] : cases)
        EXPECT_EQ(FOLUploadingName(folder), remote) << folder;
}

TEST_F(FtpUpload, AnOrderIsCompleteOnlyWhenEveryFileArrivedAndItWasRenamed)
{
    const QString order = local() + "/Order_14122026_101500";
    ASSERT_TRUE(QDir().mkpath(order + "/Mac_14122026_101500"));
    auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(order + "/Order.xml", "<order/>");
    // Must be skipped: five files are written, but only four are counted and sent.
    put(order + "/.DS_Store", "junk");
    // Each page has its own length and letter, so swapped or mixed-up pages would not compare
    // equal.
    for (int i = 0; i < 3; ++i)
        put(order + QString("/Mac_14122026_101500/page%1.qvz").arg(i), QByteArray(120000 + i, char('a' + i)));

    // Empty until onDone reports, which separates "not finished yet" from "finished incomplete".
    std::optional<bool> outcome;
    {
        FtpServer cutting(remote(), 60000);
        ASSERT_NE(cutting.port(), 0);
        access(cutting.port());
        // Lives only inside this block, so the controller is free for the second upload object
        // below.
        FOLOrderUpload upload(ftp);
        upload.onDone = [&](bool complete) { outcome = complete; };
        ASSERT_TRUE(ftp.connect());
        ASSERT_TRUE(upload.start(order.toStdString()));
        EXPECT_EQ(upload.fileCount(), 4);
        // The 8 is the length of "<order/>"; the skipped file's bytes are not included.
        EXPECT_EQ(upload.dataToBeUploaded(), 8u + 120000 + 120001 + 120002);
        ASSERT_TRUE(FOLTestEventLoop::runUntil([&] { return outcome.has_value(); }));
        EXPECT_FALSE(*outcome);
        EXPECT_FALSE(upload.isUploadOrderSuccessfull());
        EXPECT_FALSE(QDir(remote() + "/Order_14122026_101500").exists());
    }
    outcome.reset();
    FtpServer server(remote());
    access(server.port());
    FOLOrderUpload upload(ftp);
    upload.onDone = [&](bool complete) { outcome = complete; };
    ASSERT_TRUE(ftp.connect());
    // Starts the same order again in resume mode, building on what the cut connection left in the
    // temporary folder.
    ASSERT_TRUE(upload.start(order.toStdString(), true));
    ASSERT_TRUE(FOLTestEventLoop::runUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    EXPECT_TRUE(upload.isUploadOrderSuccessfull());
    const QString arrived = remote() + "/Order_14122026_101500";
    EXPECT_EQ(read(arrived + "/Order.xml"), "<order/>");
    EXPECT_FALSE(QFile::exists(arrived + "/.DS_Store"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read(arrived + QString("/Mac_14122026_101500/page%1.qvz").arg(i)), QByteArray(120000 + i, char('a' + i)));
    EXPECT_FALSE(QDir(remote() + "/Uploading_14122026_101500").exists());
    // One append is enough, as only the file being sent when the connection broke was left
    // partial.
    EXPECT_EQ(server.commands().filter(QRegularExpression("^APPE ")).size(), 1);
}

} // namespace
