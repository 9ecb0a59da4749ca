// The album designer with its page windows and the real enhancement editor on a bus of
// their own: a page window that becomes active while the editor works brings the editor
// forward, and what the user saves there reaches the page whose photo it is.
#include "CAlbumManager.h"
#include "CPaintPhoto.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLMainWindows.h"
#include "support/AppTestSupport.h"
#include "support/EnhancementEditorRun.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using AppTestSupport::drive;
using AppTestSupport::waitUntil;

CPaintPhoto* firstPhoto(FOLDocument& page)
{
    for (const auto& object : page.getObjects())
        if (auto* photo = dynamic_cast<CPaintPhoto*>(object.get()); photo && photo->m_nPaintImg == 0)
            return photo;
    return nullptr;
}

// The page's window in front and active, as a click on it makes it.
void activate(FOLDocument& page)
{
    QWidget* window = static_cast<FOLDrawView*>(page.drawView())->window();
    window->show();
    window->raise();
    window->activateWindow();
    waitUntil([&] { return window->isActiveWindow(); }, 5000);
}

TEST(PageWindowEnhancement, AnActivatedPageBringsTheEditorForwardAndTheResultReachesItsPhotosPage)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(), {}});
    ASSERT_TRUE(session.ready());
    AppTestSupport::EnhancementEditorRun editor(session.app(), FOL_ENHANCEMENT_DRIVER);
    ASSERT_TRUE(editor.written());
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_NE(windows, nullptr);
        controller.openPage(2);
        CAlbumManager* album = controller.albumData();
        auto* pageA = dynamic_cast<FOLDocument*>(album->getDocPtr(0));
        auto* pageB = dynamic_cast<FOLDocument*>(album->getDocPtr(2));
        ASSERT_TRUE(pageA && pageB && pageA->drawView() && pageB->drawView());
        CPaintPhoto* photoA = firstPhoto(*pageA);
        CPaintPhoto* photoB = firstPhoto(*pageB);
        ASSERT_TRUE(photoA && photoB);
        const std::string a = photoA->getPhotoFileName(), b = photoB->getPhotoFileName();
        ASSERT_NE(a, b);

        // A chosen on its page and handed over with the Enhancement command of the menu bar.
        controller.bringPageToFront(*pageA);
        ASSERT_TRUE(waitUntil([&] { return controller.getActiveDoc() == pageA; }, 5000));
        pageA->drawView()->select(photoA, false);
        ASSERT_TRUE(windows->menus().perform(windows->menus().commandAction("launchNVXEnhancement:")));
        ASSERT_TRUE(AppTestSupport::waitForEditor(true)) << "the editor never came up";
        ASSERT_EQ(drive("docName").toString().toStdString(), a);

        // B's page window, with B chosen, becomes active: the editor comes forward on A.
        pageB->drawView()->select(photoB, false);
        const int raised = drive("raised").toInt();
        activate(*pageB);
        ASSERT_TRUE(waitUntil([&] { return drive("raised").toInt() > raised; }, 10000)) << "the editor stayed behind";
        EXPECT_EQ(drive("docName").toString().toStdString(), a);

        // A corrected, saved and Back: A's page shows the result, B's page its own photo.
        drive("correctRegion", {10, 10, 60, 40, 60});
        const std::string result = session.scratchPath(QStringLiteral("result A.tlb")).toStdString();
        drive("queueAnswer", {0});
        drive("setSavePath", {QString::fromStdString(result)});
        drive("saveAs");
        drive("back");
        ASSERT_TRUE(waitUntil([&] { return !controller.m_bIsEnhancementRunning; })) << "no Back";
        EXPECT_EQ(photoA->getPhotoFileName(), result);
        EXPECT_EQ(photoB->getPhotoFileName(), b);
        EXPECT_TRUE(AppTestSupport::waitForEditor(false)) << "the editor did not end";
        session.application().exit(0);
    });
    EXPECT_TRUE(ran);
}

} // namespace
