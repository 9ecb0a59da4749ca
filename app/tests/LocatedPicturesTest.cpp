// Pictures found again stay found, with the program's own windows: favourites keep their
// paths through a save and a reopen.
#include "../../libraries/tests/support/DemoCategory.h"
#include "support/AppTestSupport.h"
#include "support/WholeProgram.h"

#include "CAlbumManager.h"
#include "CPaintPhoto.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLStoryBoardController.h"
#include "FOLThumbListCtrl.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace AppTestSupport;

namespace {

FOLStoryBoardController& strip() { return *FOLStoryBoardController::sharedStoryBoardController(); }

// The album closed from the menu bar and opened again on its first page.
FOLDocument* reopened(FOLController& controller, const QString& albumFile)
{
    EXPECT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
    EXPECT_TRUE(controller.openAlbumFile(albumFile));
    FOLDrawView* view = frontView(controller);
    return view ? view->folDocument() : nullptr;
}

// A favourite of mixed case (a demo photo, double-clicked on the page) survives a save and a
// reopen: the strip shows it and a double click places it.
TEST(LocatedPictures, AFavouriteKeepsItsPathThroughASaveAndAReopen)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = frontView(controller);
        ASSERT_TRUE(view);
        FOLDocument* page = view->folDocument();
        const CPaintPhoto* photo = nullptr;
        for (const auto& object : page->getObjects())
            if (const auto* p = dynamic_cast<const CPaintPhoto*>(object.get()); p && p->m_nPaintImg == 0 && !photo)
                photo = p;
        ASSERT_TRUE(photo);
        const QString file = QString::fromStdString(photo->getPhotoFileName());
        ASSERT_NE(file, file.toUpper());
        const FOLRect r = photo->getPosition();
        view->select(nullptr, false);
        QTest::mouseDClick(view, Qt::LeftButton, {},
                           view->pageTransform().map(QPointF(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2)).toPoint());
        QApplication::processEvents();
        ASSERT_EQ(controller.albumData()->getNoFavPhotosInAlbum(), 1);

        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        page = reopened(controller, controller.albumData()->get_LBM_FilePath());
        ASSERT_TRUE(page);
        view = frontView(controller);
        ASSERT_EQ(controller.albumData()->getNoFavPhotosInAlbum(), 1);
        EXPECT_EQ(controller.albumData()->getAtOfFavFileName(0), file);
        strip().onFavouriteThmClk();
        ASSERT_EQ(strip().m_LstCtrlFavPhotos->getTotalCount(), 1);
        const size_t objects = page->getObjects().size();
        view->select(nullptr, false);
        doubleClickCell(strip().m_LstCtrlFavPhotos->getThumbnailMatrix(), 0);
        strip().onAlbumThmClk();
        EXPECT_EQ(page->getObjects().size(), objects + 1) << "the favourite is placed";
        EXPECT_EQ(QString::fromStdString(dynamic_cast<const CPaintPhoto&>(*page->getObjects().back()).getPhotoFileName()), file);
    });
    ASSERT_TRUE(ran);
}

} // namespace
