// The upload of a 40-file, 100 MB order folder through the order upload (one connection,
// folders made, each file's size asked, the folder renamed) against one `curl -T` of the
// same files over one connection, both to the same local FTP server.
#include "BenchSupport.h"

#include "FOLOrderUpload.h"
#include "ftpcontroller.h"
#include "support/FtpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

namespace {

constexpr int kFiles = 40;
constexpr qint64 kFileBytes = 100LL * 1000 * 1000 / kFiles;

void BM_OrderUpload(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString order = dir.path() + "/Order_14122026_101500";
    const QString pages = order + "/Mac_14122026_101500";
    const QString root = dir.path() + "/server";
    QDir().mkpath(pages);
    QDir().mkpath(root);
    QStringList files;
    QByteArray bytes(kFileBytes, Qt::Uninitialized);
    for (qint64 i = 0; i < kFileBytes; ++i)
        bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
    for (int i = 0; i < kFiles; ++i) {
        files << pages + QString("/page%1.qvz").arg(i, 2, 10, QChar('0'));
        QFile f(files.last());
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != kFileBytes) {
            state.SkipWithError("cannot write the order folder");
            return;
        }
    }

    const FtpServer server(root);
    const int port = server.port();
    if (!port) {
        state.SkipWithError("no FTP server (python3-pyftpdlib)");
        return;
    }

    bool failed = false;
    auto clean = [&] { QDir(root).removeRecursively(), QDir().mkpath(root); };
    QString braced = "{" + files.join(',') + "}";
    bench::compare(
        state, "order upload, 40 files of 2.5 MB",
        [&] {
            ftpcontroller ftp;
            ftp.setUplUrl(QString("ftp://127.0.0.1:%1").arg(port));
            ftp.setUserName("lab");
            ftp.setUplUrlPassword("s3cret");
            FOLOrderUpload upload(ftp);
            std::optional<bool> done;
            upload.onDone = [&](bool complete) { done = complete; };
            ftp.connect();
            upload.start(order.toStdString());
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            failed |= !*done;
            clean();
        },
        [&] {
            QProcess curl;
            curl.start("curl", {"-sS", "--ftp-create-dirs", "-T", braced,
                                QString("ftp://lab:s3cret@127.0.0.1:%1/Order_14122026_101500/Mac/").arg(port)});
            while (curl.state() != QProcess::NotRunning)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5), curl.waitForFinished(5);
            failed |= curl.exitCode() != 0;
            clean();
        });
    if (failed)
        state.SkipWithError("an upload failed");
}

BENCHMARK(BM_OrderUpload)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("order upload / curl -T");
    benchmark::Shutdown();
    return 0;
}
