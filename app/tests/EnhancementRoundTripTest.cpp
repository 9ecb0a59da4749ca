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

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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

// The editor's Save As while the album designer takes no events: the editor's notice of the
// saved file waits, unread, until the test turns the events again.
void saveAsHoldingTheNotice()
{
    QDBusMessage call = QDBusMessage::createMethodCall(AppTestSupport::kEnhancementDriver, QStringLiteral("/driver"),
                                                       AppTestSupport::kEnhancementDriver, QStringLiteral("saveAs"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 60000);
    EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
}

bool overwrite(const std::string& file, const QByteArray& bytes)
{
    QFile out(QString::fromStdString(file));
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

} // namespace

// The album designer's controller on a copy of the application folder, alerts answered with
// the answers queued (else the first button) and collected, and the real editor in the folder,
// its user played by the test.
class EnhancementRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTestSupport::guiApplication("EnhancementRoundTripTest");
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& text, const QStringList&) {
            alerts << text;
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
        controller = AppTestSupport::startedController(app);
        ASSERT_NE(controller, nullptr);
        editor = std::make_unique<EnhancementEditorRun>(app, FOL_ENHANCEMENT_DRIVER);
        ASSERT_TRUE(editor->written());
    }
    void TearDown() override
    {
        controller.reset();
        editor.reset();
        FOLMac_Edtr_Alert::setAnswerer({});
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        FOLStringTable::resetShared();
    }

    QTemporaryDir dir;
    const fs::path root{dir.path().toStdString()}, app = root / "Folianto";
    QStringList alerts;
    QList<int> answers;
    std::unique_ptr<FOLController> controller;
    std::unique_ptr<EnhancementEditorRun> editor;
};

TEST_F(EnhancementRoundTrip, EachPageGetsItsOwnPhotosResult)
{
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

}

// A result saved in the editor that the album designer cannot place on the photo's page or
// cannot read, spoilt after the save and before the album designer reads the editor's notice:
// the user is told which, once, also through Back; the page keeps what it shows and the saved
// file stays.
TEST_F(EnhancementRoundTrip, AResultThatCannotBePlacedOrReadIsReportedAndNothingIsLost)
{
    ASSERT_TRUE(controller->openAlbumFile(QString::fromStdString((app / "Demo Album" / "Demo.xlb").string())));
    CAlbumManager* album = controller->albumData();
    auto* page = static_cast<FOLDocument*>(album->getDocPtr(0));
    ASSERT_NE(page, nullptr);
    const std::string another = (root / "another.jpg").string();
    ASSERT_NO_THROW(fs::copy_file(firstPhoto(*page)->getPhotoFileName(), another));

    struct Case {
        const char* name;
        // What happens between the save and the album designer's reading of its notice.
        std::function<void(FOLDocument&, CPaintPhoto&, const std::string& result)> spoil;
        const char* alert;
        bool photoStays;  // the photo is still on the page afterwards
    };
    const Case cases[] = {
        {"the saved file cut short",
         [](FOLDocument&, CPaintPhoto&, const std::string& result) {
             QFile file(QString::fromStdString(result));
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             ASSERT_TRUE(overwrite(result, file.read(file.size() / 3)));
         },
         "IDS_ENH_RESULT_UNREADABLE", true},
        {"the saved file replaced by text",
         [](FOLDocument&, CPaintPhoto&, const std::string& result) { ASSERT_TRUE(overwrite(result, "no picture\n")); },
         "IDS_ENH_RESULT_UNREADABLE", true},
        {"another picture put into the photo's frame",
         [&](FOLDocument&, CPaintPhoto& photo, const std::string&) { photo.setPhotoFileName(another); },
         "IDS_ENH_RESULT_NOT_PLACED", true},
        {"the photo taken off its page",
         [](FOLDocument& onPage, CPaintPhoto& photo, const std::string&) { onPage.Remove(&photo); },
         "IDS_ENH_RESULT_NOT_PLACED", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPaintPhoto* photo = firstPhoto(*page);
        ASSERT_NE(photo, nullptr);
        FakeDocumentView view(page);
        view.select(photo, false);
        controller->onLassoMode(view);
        ASSERT_TRUE(waitForEditor(true)) << "the editor never came up";
        ASSERT_TRUE(waitUntil([&] { return controller->m_bIsEnhancementRunning; })) << "the editor did not take the photo";
        drive("correctRegion", {10, 10, 60, 40, 60});
        const std::string result = (root / ("result " + std::to_string(++n) + ".tlb")).string();
        drive("queueAnswer", {0});
        drive("setSavePath", {QString::fromStdString(result)});
        const std::size_t objects = page->getObjects().size();
        alerts.clear();
        saveAsHoldingTheNotice();
        ASSERT_TRUE(fs::exists(result)) << "the editor saved nothing";
        const std::string shown = photo->getPhotoFileName();
        ASSERT_NO_FATAL_FAILURE(c.spoil(*page, *photo, result));
        const std::string spoilt = c.photoStays ? photo->getPhotoFileName() : std::string();
        const QString told = FOLMac_Edtr_Alert::text(QString::fromLatin1(c.alert), QString::fromStdString(result));
        EXPECT_TRUE(waitUntil([&] { return !alerts.isEmpty(); })) << "nothing was said";
        EXPECT_EQ(alerts.join('\n').toStdString(), told.toStdString());
        // Back hands the same file back: it is not reported again, and nothing changes.
        drive("back");
        ASSERT_TRUE(waitUntil([&] { return !controller->m_bIsEnhancementRunning; })) << "no Back";
        EXPECT_TRUE(waitForEditor(false)) << "the editor did not end";
        EXPECT_EQ(alerts.join('\n').toStdString(), told.toStdString());
        EXPECT_EQ(controller->albumData(), album);
        ASSERT_EQ(album->getDocPtr(0), page);
        EXPECT_EQ(page->getObjects().size(), c.photoStays ? objects : objects - 1);
        if (c.photoStays) {
            EXPECT_EQ(firstPhoto(*page), photo);
            EXPECT_EQ(photo->getPhotoFileName(), spoilt);
            EXPECT_NE(photo->getPhotoFileName(), result) << "was " << shown;
        }
        EXPECT_FALSE(album->isFileUsedInAlbum(QString::fromStdString(result)));
        EXPECT_TRUE(fs::exists(result)) << "the saved picture went";
    }

}

// File > Close, and the close of the page window the photo came from, while the editor
// works on the photo: the user is told to go Back first and the album stays; the result
// saved and Back reach the page, and the album closed then writes it into the page's file.
TEST_F(EnhancementRoundTrip, ClosingWhileTheEditorRunsWaitsAndTheResultReachesThePageFile)
{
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
    EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ENH_STILL_OPEN_PAGE"))});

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

}

// The page whose photo the editor works on stays loaded and open whatever comes since: a
// hand-off of another page's photos to the photo editor, and an export's clearing of the
// pages out of sight. The result saved then still reaches that page and its file.
TEST_F(EnhancementRoundTrip, ThePageAwaitingTheResultStaysOpenThroughAnotherHandOffAndAnExport)
{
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

    const QString why = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ENH_STILL_OPEN_PAGE"));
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

}
