// The storyboard in the album designer on the demo album: favourite photos go on the page
// in front, the gallery shows the page number, and a saved page's thumbnail reaches the
// page strip's cache.
#include "CAlbumManager.h"
#include "CPaintPhoto.h"
#include "FOLAlbumSetup.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLFilesList.h"
#include "FOLGalleryController.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMainWindows.h"
#include "FOLStoryBoardController.h"
#include "FOLThumbListCtrl.h"
#include "FOLWindowRoles.h"
#include "ThumbCache.h"
#include "support/AppTestSupport.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

CPaintPhoto* framedPhoto(FOLDocument& page)
{
    for (const auto& object : page.getObjects())
        if (auto* photo = dynamic_cast<CPaintPhoto*>(object.get()); photo && photo->m_nPaintImg == 0)
            return photo;
    return nullptr;
}

int photoCount(FOLDocument& page)
{
    int n = 0;
    for (const auto& object : page.getObjects())
        n += dynamic_cast<CPaintPhoto*>(object.get()) != nullptr;
    return n;
}

TEST(Favourites, GoOnThePageInFrontAndTheStripFollowsThePages)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) {
                                                 FOLGalleryController::install(windows);
                                                 FOLInstallAlbumSetup(windows);
                                             }});
    ASSERT_TRUE(session.ready());
    const QString favourite = session.scratchPath(QStringLiteral("favourite.png"));
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(favourite));

    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        FOLDocument* page = controller.getActiveDoc();
        CAlbumManager* album = controller.albumData();
        ASSERT_TRUE(page && album);
        auto* view = static_cast<FOLDrawView*>(page->drawView());
        FOLStoryBoardController* board = FOLStoryBoardController::sharedStoryBoardController();
        FOLWindowRoles* roles = controller.windows()->windowRoles();

        // Opened by its file, the album shows its pages in the page strip, the open one marked.
        ASSERT_EQ(board->m_LstCtrlAlbumPages->getTotalCount(), album->getNoOfAlbumPages());
        for (int i = 0; i < album->getNoOfAlbumPages(); ++i) {
            QString cell;
            board->m_LstCtrlAlbumPages->getItemText(i, &cell);
            EXPECT_EQ(QFileInfo(cell), QFileInfo(album->getAbsolutePathOfPage(i))) << i;
        }
        EXPECT_EQ(board->m_LstCtrlAlbumPages->getBorderColor(album->getIndex(page)), QColor(Qt::red));
        EXPECT_EQ(board->m_LstCtrlFavPhotos->getTotalCount(), album->getNoFavPhotosInAlbum());

        // The favourites command fills the strip; a drag from it reaches the page canvas.
        controller.onUpdateFavourites(favourite, true);
        ASSERT_EQ(board->m_LstCtrlFavPhotos->getTotalCount(), 1);
        FOLThumbListRole* source = roles->dragSource(FOLDragSource::Favourites);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->getItemText(0), favourite);
        EXPECT_EQ(source->thumbnailMatrix(), static_cast<const QObject*>(board->m_LstCtrlFavPhotos->getThumbnailMatrix()));

        // A selected photo takes the picture, as one undo step.
        CPaintPhoto* photo = framedPhoto(*page);
        ASSERT_NE(photo, nullptr);
        const std::string before = photo->getPhotoFileName();
        const int photos = photoCount(*page);
        view->select(photo, false);
        board->OnFavListDblClk(favourite);
        EXPECT_EQ(QString::fromStdString(photo->getPhotoFileName()), favourite);
        EXPECT_EQ(photoCount(*page), photos);
        ASSERT_TRUE(view->canUndoStep());
        view->onEditUndo();
        EXPECT_EQ(photo->getPhotoFileName(), before);
        // A selection without a photo takes nothing.
        view->select(nullptr, false);
        // Without a selection a page with objects but no placeholder gets a new photo, and
        // an empty page gets one too.
        board->OnFavListDblClk(favourite);
        EXPECT_EQ(photoCount(*page), photos + 1);
        view->select(nullptr, false);
        page->setObjects({});
        board->OnFavListDblClk(favourite);
        ASSERT_EQ(page->getObjects().size(), 1u);
        EXPECT_EQ(QString::fromStdString(framedPhoto(*page)->getPhotoFileName()), favourite);

        // Delete on the favourites tab removes the photo from the strip and the album's list.
        board->onFavouriteThmClk();
        board->m_LstCtrlFavPhotos->selectItem(0, 0, true);
        board->onMenuDelClk();
        EXPECT_EQ(board->m_LstCtrlFavPhotos->getTotalCount(), 0);
        EXPECT_FALSE(album->isFileUsedInFavorites(favourite));
        board->onAlbumThmClk();

        // The gallery's page number: "n / count" for a page not loaded, the gallery's own
        // label for a loaded one.
        auto* gallery = dynamic_cast<FOLGalleryController*>(roles->gallery());
        ASSERT_NE(gallery, nullptr);
        const int count = album->getNoOfAlbumPages();
        ASSERT_GE(count, 2);
        ASSERT_EQ(album->getDocPtr(count - 1), nullptr);
        board->displayPageIndex(count);
        EXPECT_EQ(gallery->btmParentButtonEditDisp()->text(), QString("%1 / %1").arg(count));
        EXPECT_EQ(gallery->btmParentButtonEditDisp()->toolTip(), QString("Page %1 of %1").arg(count));
        const int index = album->getIndex(page);
        board->displayPageIndex(index + 1);
        EXPECT_NE(gallery->btmParentButtonEditDisp()->text(), QString("%1 / %2").arg(index + 1).arg(count));

        // Saving the page hands its thumbnail to the page strip's cache as a page thumbnail.
        std::string error;
        page->setModifiedFlag(true);
        ASSERT_TRUE(page->onFileSave(error)) << error;
        const QString pagePath = album->getAbsolutePathOfPage(index);
        ThumbCache cache;
        ASSERT_TRUE(cache.InitScan(QFileInfo(pagePath).absolutePath().toStdString(), "_thumbs", 0, std::string()));
        _tag_FILESLIST entry;
        entry.szPath = pagePath.toStdString();
        ASSERT_TRUE(cache.GetWords(&entry, false));
        EXPECT_EQ(entry.dwImageType, uint32_t(board->m_LstCtrlAlbumPages->getMaxFormats() + 101));
        EXPECT_TRUE(session.alerts().isEmpty()) << session.alerts().join(" | ").toStdString();
        session.application().exit(0);
    });
    EXPECT_TRUE(ran);
}

} // namespace
