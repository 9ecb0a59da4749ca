// The album designer and the enhancement editor together on a bus of their own: photos of
// two pages handed over while the editor still works on the first, results saved, Back.
// Each page gets its own photo's result, whatever the editor kept or refused.
#include "support/AppTestSupport.h"
#include "support/EnhancementEditorRun.h"
#include "support/FakeDocumentView.h"

#include "CAlbumManager.h"
#include "CPaintPhoto.h"
#include "FOLAlbumSaving.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLEditorHandOver.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLQImageBridge.h"
#include "FOLStringTable.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using AppTestSupport::drive;
using AppTestSupport::EnhancementEditorRun;
using AppTestSupport::waitForEditor;
using AppTestSupport::waitUntil;

// The album designer and the editor it starts must share one bus: the process's session
// bus is the private one from the start, before anything connects to another.
class OwnBus : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_bus = std::make_unique<AppTestSupport::PrivateBus>();
        ASSERT_FALSE(m_bus->address().isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
    }
    void TearDown() override { m_bus.reset(); }

private:
    std::unique_ptr<AppTestSupport::PrivateBus> m_bus;
};
[[maybe_unused]] ::testing::Environment* const ownBus = ::testing::AddGlobalTestEnvironment(new OwnBus);

CPaintPhoto* firstPhoto(FOLDocument& page)
{
    for (const auto& object : page.getObjects())
        if (auto* photo = dynamic_cast<CPaintPhoto*>(object.get()); photo && photo->m_nPaintImg == 0)
            return photo;
    return nullptr;
}

QColor pixel(const std::string& file, QPoint at)
{
    std::unique_ptr<FOLMacCMBitmap> bitmap = FOLMacCMBitmap::fromFile(file, "");
    return bitmap ? FOLImageFromBitmap(*bitmap).pixelColor(at) : QColor();
}

} // namespace

TEST(EnhancementRoundTrip, EachPageGetsItsOwnPhotosResult)
{
    AppTestSupport::guiApplication("EnhancementRoundTripTest");
    QTemporaryDir dir;
    const fs::path root(dir.path().toStdString()), app = root / "Folianto";
    QStringList alerts;
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
        alerts << text;
        return 0;
    });
    auto controller = AppTestSupport::startedController(app);
    ASSERT_NE(controller, nullptr);
    // The editor the album designer starts: the real one, its user played by the test.
    EnhancementEditorRun editor(app, FOL_ENHANCEMENT_DRIVER);
    ASSERT_TRUE(editor.written());
    ASSERT_TRUE(controller->openAlbumFile(QString::fromStdString((app / "Demo Album" / "Demo.xlb").string())));
    controller->openPage(2);
    CAlbumManager* album = controller->albumData();
    auto* pageA = static_cast<FOLDocument*>(album->getDocPtr(0));
    auto* pageB = static_cast<FOLDocument*>(album->getDocPtr(2));
    ASSERT_TRUE(pageA && pageB);
    CPaintPhoto* photoA = firstPhoto(*pageA);
    CPaintPhoto* photoB = firstPhoto(*pageB);
    ASSERT_TRUE(photoA && photoB);
    // Pictures of their own, so that one can go missing for a moment.
    const std::string a = (root / "photo A.jpg").string(), b = (root / "photo B.jpg").string();
    fs::copy_file(photoA->getPhotoFileName(), a);
    fs::copy_file(photoB->getPhotoFileName(), b);
    photoA->setPhotoFileName(a);
    photoB->setPhotoFileName(b);
    FakeDocumentView viewA(pageA), viewB(pageB);
    viewA.select(photoA, false);
    viewB.select(photoB, false);

    // A handed over: the editor starts on it and is worked on.
    controller->onLassoMode(viewA);
    ASSERT_TRUE(waitForEditor(true)) << "the editor never came up";
    EXPECT_TRUE(controller->m_bIsEnhancementRunning);
    drive("correctRegion", {10, 10, 60, 40, 60});

    // B while A has changes: "Yes" to saving, then the save panel cancelled; A stays.
    int raised = drive("raised").toInt();
    drive("queueAnswer", {0});
    drive("setSavePath", {QString()});
    controller->onLassoMode(viewB);
    ASSERT_TRUE(waitUntil([&] { return drive("raised").toInt() > raised; }));
    EXPECT_EQ(drive("docName").toString().toStdString(), a);
    // B missing: the editor says so and keeps A.
    fs::rename(b, b + ".away");
    raised = drive("raised").toInt();
    drive("queueAnswer", {0});
    controller->onLassoMode(viewB);
    ASSERT_TRUE(waitUntil([&] { return drive("raised").toInt() > raised; }));
    EXPECT_EQ(drive("docName").toString().toStdString(), a);
    fs::rename(b + ".away", b);

    // A's result saved: it is A's page's at once.
    const std::string resultA = (root / "result A.tlb").string();
    drive("queueAnswer", {0});
    drive("setSavePath", {QString::fromStdString(resultA)});
    drive("saveAs");
    ASSERT_TRUE(waitUntil([&] { return photoA->getPhotoFileName() == resultA; })) << photoA->getPhotoFileName();
    EXPECT_EQ(photoB->getPhotoFileName(), b);

    // B taken now (nothing unsaved), worked on, saved, and Back.
    controller->onLassoMode(viewB);
    ASSERT_TRUE(waitUntil([&] { return drive("docName").toString().toStdString() == b; }));
    drive("correctRegion", {20, 20, 50, 50, 40});
    const std::string resultB = (root / "result B.tlb").string();
    drive("queueAnswer", {0});
    drive("setSavePath", {QString::fromStdString(resultB)});
    drive("saveAs");
    drive("back");
    ASSERT_TRUE(waitUntil([&] { return !controller->m_bIsEnhancementRunning; })) << "no Back";
    EXPECT_EQ(photoA->getPhotoFileName(), resultA);
    EXPECT_EQ(photoB->getPhotoFileName(), resultB);
    EXPECT_TRUE(album->isFileUsedInAlbum(QString::fromStdString(resultA)));
    EXPECT_TRUE(album->isFileUsedInAlbum(QString::fromStdString(resultB)));
    // Each result is its own photo, corrected where its region was.
    EXPECT_GT(pixel(resultA, {30, 20}).lightness(), pixel(a, {30, 20}).lightness());
    EXPECT_GT(pixel(resultB, {40, 40}).lightness(), pixel(b, {40, 40}).lightness());
    EXPECT_TRUE(waitForEditor(false)) << "the editor did not end";

    controller.reset();
    FOLMac_Edtr_Alert::setAnswerer({});
    FOLSetApplicationFolder(FOL_TEST_APP_DIR);
    FOLStringTable::resetShared();
}

// File > Close, and the close of the page window the photo came from, while the editor
// works on the photo: the user is told to go Back first and the album stays; the result
// saved and Back reach the page, and the album closed then writes it into the page's file.
TEST(EnhancementRoundTrip, ClosingWhileTheEditorRunsWaitsAndTheResultReachesThePageFile)
{
    AppTestSupport::guiApplication("EnhancementRoundTripTest");
    QTemporaryDir dir;
    const fs::path root(dir.path().toStdString()), app = root / "Folianto";
    QStringList alerts;
    QList<int> answers;
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
        alerts << text;
        return answers.isEmpty() ? 0 : answers.takeFirst();
    });
    auto controller = AppTestSupport::startedController(app);
    ASSERT_NE(controller, nullptr);
    EnhancementEditorRun editor(app, FOL_ENHANCEMENT_DRIVER);
    ASSERT_TRUE(editor.written());
    ASSERT_TRUE(controller->openAlbumFile(QString::fromStdString((app / "Demo Album" / "Demo.xlb").string())));
    CAlbumManager* album = controller->albumData();
    auto* page = static_cast<FOLDocument*>(album->getDocPtr(0));
    ASSERT_NE(page, nullptr);
    CPaintPhoto* photo = firstPhoto(*page);
    ASSERT_NE(photo, nullptr);
    const QString pageFile = album->getAbsolutePathOfPage(0);
    FakeDocumentView view(page);
    view.select(photo, false);
    controller->onLassoMode(view);
    ASSERT_TRUE(waitForEditor(true)) << "the editor never came up";
    drive("correctRegion", {10, 10, 60, 40, 60});

    // File > Close and the page window's close: both refused with a word why.
    const QString why = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ENH_STILL_OPEN"));
    alerts.clear();
    controller->m_bSaveAs = true;
    controller->closeAlbum();
    ASSERT_EQ(controller->albumData(), album) << "the album closed under the editor";
    EXPECT_EQ(alerts, QStringList{why});
    alerts.clear();
    EXPECT_FALSE(FOLCanCloseDocument(*controller, *page, {}));
    ASSERT_EQ(album->getDocPtr(0), page) << "the page closed under the editor";
    EXPECT_EQ(alerts, QStringList{why});

    // Saved and Back: the page shows the result.
    const std::string result = (root / "result.tlb").string();
    drive("queueAnswer", {0});
    drive("setSavePath", {QString::fromStdString(result)});
    drive("saveAs");
    drive("back");
    ASSERT_TRUE(waitUntil([&] { return !controller->m_bIsEnhancementRunning; })) << "no Back";
    EXPECT_TRUE(waitForEditor(false)) << "the editor did not end";
    EXPECT_EQ(photo->getPhotoFileName(), result);

    // Now the album closes, saved: the page's file names the result.
    alerts.clear();
    answers = {0, 0};
    controller->m_bSaveAs = true;
    controller->closeAlbum();
    EXPECT_EQ(controller->albumData(), nullptr) << alerts.join('|').toStdString();
    QFile file(pageFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pageFile.toStdString();
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains(QFileInfo(QString::fromStdString(result)).fileName().toUtf8()))
        << "the page file does not name the result";

    controller.reset();
    FOLMac_Edtr_Alert::setAnswerer({});
    FOLSetApplicationFolder(FOL_TEST_APP_DIR);
    FOLStringTable::resetShared();
}

// The page whose photo the editor works on stays loaded and open whatever comes since: a
// hand-off of another page's photos to the photo editor, and an export's clearing of the
// pages out of sight. The result saved then still reaches that page and its file.
TEST(EnhancementRoundTrip, ThePageAwaitingTheResultStaysOpenThroughAnotherHandOffAndAnExport)
{
    AppTestSupport::guiApplication("EnhancementRoundTripTest");
    QTemporaryDir dir;
    const fs::path root(dir.path().toStdString()), app = root / "Folianto";
    QStringList alerts;
    QList<int> answers;
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
        alerts << text;
        return answers.isEmpty() ? 0 : answers.takeFirst();
    });
    auto controller = AppTestSupport::startedController(app);
    ASSERT_NE(controller, nullptr);
    EnhancementEditorRun editor(app, FOL_ENHANCEMENT_DRIVER);
    ASSERT_TRUE(editor.written());
    // The photo editor: a stand-in that takes its list and ends.
    const fs::path retintor = FOLEditorHandOver::programPath(app, FOLEditorHandOver::kRetintorProgram);
    fs::remove(retintor);
    {
        QFile script(QString::fromStdString(retintor.string()));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly) && script.write("#!/bin/sh\nexit 0\n") > 0 &&
                    script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }
    ASSERT_TRUE(controller->openAlbumFile(QString::fromStdString((app / "Demo Album" / "Demo.xlb").string())));
    controller->openPage(2);
    CAlbumManager* album = controller->albumData();
    auto* pageA = static_cast<FOLDocument*>(album->getDocPtr(0));
    auto* pageB = static_cast<FOLDocument*>(album->getDocPtr(2));
    ASSERT_TRUE(pageA && pageB);
    CPaintPhoto* photoA = firstPhoto(*pageA);
    CPaintPhoto* photoB = firstPhoto(*pageB);
    ASSERT_TRUE(photoA && photoB);
    const QString pageFileA = album->getAbsolutePathOfPage(0);
    FakeDocumentView viewA(pageA), viewB(pageB);
    viewA.select(photoA, false);
    viewB.select(photoB, false);

    controller->onLassoMode(viewA);
    ASSERT_TRUE(waitForEditor(true)) << "the editor never came up";
    ASSERT_TRUE(waitUntil([&] { return controller->m_bIsEnhancementRunning; })) << "the editor did not take the photo";
    drive("correctRegion", {10, 10, 60, 40, 60});

    // Page B's photo to the photo editor, page B in front.
    controller->onOpenWithRetintor(viewB);
    controller->documentController().setCurrentDocument(pageB);
    ASSERT_EQ(controller->getActiveDoc(), pageB);

    const QString why = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ENH_STILL_OPEN"));
    alerts.clear();
    EXPECT_FALSE(FOLCanCloseDocument(*controller, *pageA, {})) << "page A's window closes under the editor";
    EXPECT_EQ(alerts, QStringList{why});
    ASSERT_EQ(album->getDocPtr(0), pageA);
    // The export clears the pages out of sight, but not the one awaiting the result.
    controller->clearMemoryForExport();
    ASSERT_EQ(album->getDocPtr(0), pageA) << "the export let page A go under the editor";

    const std::string result = (root / "result A.tlb").string();
    drive("queueAnswer", {0});
    drive("setSavePath", {QString::fromStdString(result)});
    drive("saveAs");
    drive("back");
    ASSERT_TRUE(waitUntil([&] { return !controller->m_bIsEnhancementRunning; })) << "no Back";
    EXPECT_TRUE(waitForEditor(false)) << "the editor did not end";
    EXPECT_EQ(photoA->getPhotoFileName(), result);
    EXPECT_FALSE(alerts.contains(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ENH_RESULT_NOT_PLACED"),
                                                         QString::fromStdString(result))));

    alerts.clear();
    answers = {0, 0};
    controller->m_bSaveAs = true;
    controller->closeAlbum();
    EXPECT_EQ(controller->albumData(), nullptr) << alerts.join('|').toStdString();
    QFile file(pageFileA);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pageFileA.toStdString();
    EXPECT_TRUE(file.readAll().contains(QFileInfo(QString::fromStdString(result)).fileName().toUtf8()))
        << "page A's file does not name the result";

    controller.reset();
    FOLMac_Edtr_Alert::setAnswerer({});
    FOLSetApplicationFolder(FOL_TEST_APP_DIR);
    FOLStringTable::resetShared();
}
