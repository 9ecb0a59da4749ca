/*
 * Runs an order export whose renderer always fails, then asks for a system report, and checks the
 * message box that each brings up. A modal box holds the main thread until it is answered, so a
 * timer started beforehand has to find it, copy its picture and texts into a Grabbed and press its
 * button. That is why grabNextAlert comes before each call that raises an alert, and the checks
 * come after it.
 */
#include "WindowTestApplication.h"
#include "support/AppTestSupport.h"

#include "FOLController.h"
#include "FOLExportRequester.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An order of one album with fixed answers: each list holds a single entry. Set album and folder
// before the export begins.
class OrderDialog : public FOLOrderExportRequester {
public:
    QStringList arrAddName() const override { return {"A"}; }
    QStringList arrAddPath() const override { return {album}; }
    QStringList arrAddOrderPath() const override { return {folder}; }
    int deliveryMode() const override { return 0; }
    QString album, folder;
};

struct Grabbed {
    QImage picture;
    QString informative;
    QStringList buttons;
};

// Grabs the next modal alert once it is shown and presses its first button.
void grabNextAlert(Grabbed& grabbed)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    // The caller's Grabbed is held by reference and must outlive the wait for the alert.
    QObject::connect(poll, &QTimer::timeout, [poll, &grabbed] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the click, so that no later tick answers the next alert; deleteLater
        // because the timer's own signal is still running here.
        poll->stop();
        poll->deleteLater();
        grabbed.picture = box->grab().toImage();
        grabbed.informative = box->informativeText();
        for (QAbstractButton* b : box->buttons())
            grabbed.buttons << b->text();
        box->buttons().front()->click();
    });
    poll->start();
}

// The alerts the export shows are the album designer's modal alert, asked for by the
// worker and shown on the main thread while the worker waits.
TEST(ExportAlerts, AFailedOrderPageAndTheSystemReportNotice)
{
    WindowTestApplication();
    QDir().mkpath(QStringLiteral("grabs"));
    QTemporaryDir dir;
    const std::filesystem::path app = std::filesystem::path(dir.path().toStdString()) / "Folianto";
    std::unique_ptr<FOLController> controller = AppTestSupport::startedController(app);
    ASSERT_TRUE(controller);
    controller->setOutpressProgram(
        AppTestSupport::writeScript(dir.path() + "/renderer", "echo 'Outpress: Page001.xpg: the photo cannot be read' >&2\nexit 1\n")
            .toStdString());
    OrderDialog dialog;
    dialog.album = QString::fromStdString((app / "Demo Album" / "Demo.xlb").string());
    dialog.folder = dir.path();
    Grabbed failed;
    grabNextAlert(failed);
    controller->BeginExport(&dialog);
    ASSERT_TRUE(controller->waitForExportWorkers(60000));
    EXPECT_EQ(failed.buttons, QStringList({"OK"}));
    EXPECT_TRUE(failed.informative.contains("Page001.xpg: the photo cannot be read")) << failed.informative.toStdString();
    ASSERT_FALSE(failed.picture.isNull());
    EXPECT_TRUE(failed.picture.save("grabs/export-failed-alert.png"));

    // A fresh Grabbed, because button texts are appended: reusing the first would give two "OK"
    // entries.
    Grabbed notice;
    grabNextAlert(notice);
    controller->onClickSystemReport();
    EXPECT_EQ(notice.buttons, QStringList({"OK"}));
    EXPECT_TRUE(notice.informative.contains("Crash Report")) << notice.informative.toStdString();
    EXPECT_TRUE(notice.picture.save("grabs/system-report-notice.png"));
    EXPECT_EQ(QDir(QString::fromStdString((app / "Crash Report").string())).entryList(QDir::Files).size(), 1);
}

} // namespace
