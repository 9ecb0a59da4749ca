#include "support/AppTestSupport.h"

#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "DlgAlbumPageController.h"
#include "FOLAlbumSetup.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLStoryBoardController.h"
#include "FOLWindowRoles.h"
#include "FOLThreadPool.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlUnarchiver.h"
#include "support/TestEventLoop.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <random>

namespace fs = std::filesystem;

namespace {

QString grabPath(const char* name)
{
    const QString folder = QStringLiteral(FOL_TEST_APP_DIR "/../grabs");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
}

// A new album of the demo photo book, its strip filled, the first page open.
class StoryBoard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AppTestSupport::widgetApplication("StoryBoardTest");
    }

    void SetUp() override
    {
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList&) {
            m_shown << informative;
            return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
        });
        m_controller = AppTestSupport::startedController(fs::path(m_dir.path().toStdString()) / "Folianto");
        ASSERT_TRUE(m_controller);
        DlgAlbumPageController::sharedInstance()->setController(m_controller.get());
        m_board = FOLStoryBoardController::sharedStoryBoardController();
        QTimer::singleShot(0, [] { DlgAlbumPageController::sharedInstance()->otlNext->click(); });
        FOLNewAlbumCommand(*m_controller);
        ASSERT_NE(m_controller->albumData(), nullptr);
        ASSERT_EQ(m_controller->albumData()->getNoOfAlbumPages(), 11);
    }
    void TearDown() override
    {
        FOLMac_Edtr_Alert::setAnswerer(nullptr);
        // The strip lets go of the album folder (and its thumbnail cache) before it goes:
        // its pending thumbnails are made first.
        FOLThumbListCtrl* strip = m_board->m_LstCtrlAlbumPages;
        const auto pending = [strip] {
            for (int i = 0; i < strip->getTotalCount(); ++i)
                if (!strip->hasThumbnail(i))
                    return true;
            return false;
        };
        for (int spin = 0; spin < 2000 && pending(); ++spin)
            FOLTestEventLoop::turn();
        m_board->m_LstCtrlAlbumPages->clear();
        for (int spin = 0; spin < 2000 && m_board->m_LstCtrlAlbumPages->isWorkerThreadRunning(); ++spin)
            FOLTestEventLoop::turn();
        QCoreApplication::processEvents();
        m_board->setController(nullptr);
        DlgAlbumPageController::sharedInstance()->setController(nullptr);
        m_controller.reset();
        // Thumbnail caches are written on the pool as they go: before their folder does.
        FOLThreadPool::shared().waitUntilIdle();
    }

    QStringList stripOrder() const
    {
        QStringList names;
        for (int i = 0; i < m_board->m_LstCtrlAlbumPages->getTotalCount(); ++i) {
            QString path;
            m_board->m_LstCtrlAlbumPages->getItemText(i, &path);
            names << QFileInfo(path).completeBaseName();
        }
        return names;
    }
    QStringList fileOrder() const
    {
        FOLUnarchiver reader;
        const auto read = reader.unarchiveAlbumForLists(m_controller->albumData()->get_LBM_FilePath());
        QStringList names;
        for (int i = 0; read && i < read->getNoOfAlbumPages(); ++i)
            names << read->getPageNameFromLst(i);
        return names;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<FOLController> m_controller;
    FOLStoryBoardController* m_board = nullptr;
    QStringList m_shown;
    QList<int> m_answers;
};

} // namespace

TEST_F(StoryBoard, NewAlbumFillsTheStripAndADoubleClickOpensAPage)
{
    EXPECT_EQ(m_board->m_LstCtrlAlbumPages->getTotalCount(), 11);
    EXPECT_EQ(stripOrder(), fileOrder());
    EXPECT_EQ(m_board->m_LstCtrlAlbumPages->getBorderColor(0), QColor(Qt::red));
    m_board->onAlbumPagesDblClk(3);
    CAlbumManager* album = m_controller->albumData();
    ASSERT_NE(album->getDocPtr(3), nullptr);
    EXPECT_EQ(m_board->m_LstCtrlAlbumPages->getBorderColor(3), QColor(Qt::red));
    EXPECT_TRUE(m_board->bISAlbumDlbClicked);
    EXPECT_EQ(m_board->m_LstCtrlAlbumPages->getBorderColor(0), QColor(Qt::gray));  // one open page is marked
    m_board->show();
    // The thumbnails arrive from the thread pool.
    for (int spin = 0; spin < 2000 && !m_board->m_LstCtrlAlbumPages->hasThumbnail(10); ++spin)
        FOLTestEventLoop::turn();
    m_board->grab().save(grabPath("storyboard-pages"));
    m_board->onFavouriteThmClk();
    EXPECT_EQ(m_board->m_nMode, 0);
    m_board->grab().save(grabPath("storyboard-favourites"));
    m_board->onAlbumThmClk();
    m_board->hide();
}

TEST_F(StoryBoard, CutPasteAndDeleteKeepTheAlbumFileInTheStripOrder)
{
    // A window naming the album's pages (a page window) names them afresh after each move.
    struct PageNamingWindow : QWidget, FOLAlbumTitleRole {
        int told = 0;
        void albumTitleChanged() override { ++told; }
    } named;
    std::mt19937 random(7);
    for (int step = 0; step < 12; ++step) {
        const int n = m_controller->albumData()->getNoOfAlbumPages();
        // Pages 2 .. n-2 are movable in this album (the cover and the single first and last
        // page stay).
        const int s = 2 + int(random() % unsigned(n - 4)), d = 2 + int(random() % unsigned(n - 4));
        m_board->m_nSelIdx = s;
        m_board->onMenuCutClk();
        m_board->m_nSelIdx = d;
        m_board->onMenuPasteClk();
        EXPECT_FALSE(m_board->m_blPageCut);
        ASSERT_EQ(stripOrder(), fileOrder()) << "step " << step;
        EXPECT_EQ(named.told, step + 1);
    }
    // Delete without a selection asks nothing and deletes nothing.
    m_board->m_LstCtrlAlbumPages->deSelectAll();
    m_board->onMenuDelClk();
    EXPECT_TRUE(m_shown.isEmpty());
    EXPECT_EQ(m_controller->albumData()->getNoOfAlbumPages(), 11);
    // Only "Yes" deletes.
    m_board->m_LstCtrlAlbumPages->selectItem(5, 5, true);
    m_answers = {1};
    m_board->onMenuDelClk();
    EXPECT_EQ(m_controller->albumData()->getNoOfAlbumPages(), 11);
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_TRUE(m_shown.front().contains("9 and 10"));  // spread 5 after the cover
    m_answers = {0};
    m_board->onMenuDelClk();
    EXPECT_EQ(m_controller->albumData()->getNoOfAlbumPages(), 10);
    EXPECT_EQ(m_controller->albumData()->noOfPages(), 18);
    EXPECT_EQ(stripOrder(), fileOrder());
}

TEST_F(StoryBoard, FavouritesJoinTheirStripAndTheOpenPageIsFramedAgain)
{
    const QString photo = m_dir.filePath(QStringLiteral("favourite.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(photo));
    const int before = m_board->m_LstCtrlFavPhotos->getTotalCount();
    m_board->setFavouritesBorder(false);
    m_board->addFavourite(photo);
    m_board->addFavourite(photo);
    ASSERT_EQ(m_board->m_LstCtrlFavPhotos->getTotalCount(), before + 2);
    // The favourites button shows that there are favourites, until the album closes.
    EXPECT_FALSE(m_board->m_THUMB_BTN_FAVORITE->isFlat());
    m_board->setFavouritesBorder(false);
    EXPECT_TRUE(m_board->m_THUMB_BTN_FAVORITE->isFlat());
    QString last;
    m_board->m_LstCtrlFavPhotos->getItemText(before + 1, &last);
    EXPECT_EQ(last, photo);
    m_board->refreshFavourites();
    // A border set from outside; without a page in front, drawing the strip again keeps it.
    ASSERT_EQ(m_controller->getActiveDoc(), nullptr);
    m_board->setPageBorder(4, Qt::red, 3);
    m_board->setPageBorder(99, Qt::red, 3);  // no such page: nothing
    EXPECT_EQ(m_board->m_LstCtrlAlbumPages->getBorderColor(4), QColor(Qt::red));
    m_board->refreshPages();
    EXPECT_EQ(m_board->m_LstCtrlAlbumPages->getBorderColor(4), QColor(Qt::red));
    EXPECT_EQ(m_board->m_LstCtrlAlbumPages->getBorderColor(3), QColor(Qt::gray));

    // The favourites tab with the demo photos in it, to be looked at.
    for (const char* name : {"photo1.jpg", "photo2.jpg", "photo3.jpg"})
        m_board->addFavourite(QStringLiteral(FOL_TEST_APP_DIR "/Demo Album/Pictures/") + QLatin1String(name));
    FOLThumbListCtrl* favourites = m_board->m_LstCtrlFavPhotos;
    m_board->show();
    m_board->onFavouriteThmClk();
    // The photos' thumbnails come from the pool.
    EXPECT_TRUE(QTest::qWaitFor(
        [favourites] {
            for (int i = 0; i < favourites->getTotalCount(); ++i)
                if (!favourites->hasThumbnail(i))
                    return false;
            return true;
        },
        20000));
    m_board->grab().save(grabPath("storyboard-favourites-filled"));
    m_board->onAlbumThmClk();
    m_board->hide();
}

// The demo photo book's cover has a spine that grows with the pages: deleting pages from
// the strip and showing the cover again (open, then opened anew) narrows it, in the page and
// in its file, which the export reads.
TEST_F(StoryBoard, TheCoverTakesTheSpineOfThePagesLeftWhenShownAgain)
{
    CAlbumManager* album = m_controller->albumData();
    FOLThumbListCtrl* strip = m_board->m_LstCtrlAlbumPages;
    // The cover's cell of the strip double-clicked as the window system delivers it: press,
    // release, double, release.
    const auto showCover = [&] {
        FOLMacThumbnailMatrix* grid = strip->getThumbnailMatrix();
        const QPoint cell = grid->cellFrame(0).center();
        QTest::mouseClick(grid, Qt::LeftButton, {}, cell);
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(cell), grid->mapToGlobal(QPointF(cell)), Qt::LeftButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(grid, &twice);
        QTest::mouseRelease(grid, Qt::LeftButton, {}, cell);
    };
    const auto coverWidth = [&] {
        const auto* cover = dynamic_cast<FOLDocument*>(album->getDocPtr(0));
        return cover ? cover->getCanvasData()->getWidth() : -1;
    };
    const auto savedWidth = [&] {
        FOLDocument read;
        read.setCanvasData(std::make_unique<CCanvasData>());
        return FOLUnarchiver().unarchivePage(album->getAbsolutePathOfPage(0).toUtf8().constData(), &read)
            ? read.getCanvasData()->getWidth() : -1;
    };
    const auto deleteSpread = [&](int at) {
        strip->selectItem(at, at, true);
        m_board->m_nSelIdx = at;
        m_answers = {0};
        m_board->otlmenudelete->trigger();
    };
    showCover();
    const int width = coverWidth();
    ASSERT_GT(width, 0);
    EXPECT_EQ(savedWidth(), width);

    // Two pages less (a spread) at 0.2 mm a page and 300 DPI: about 4.7 pixels narrower.
    deleteSpread(5);
    ASSERT_EQ(album->noOfPages(), 18);
    showCover();
    const int narrower = coverWidth();
    EXPECT_GE(width - narrower, 4);
    EXPECT_LE(width - narrower, 5);
    EXPECT_EQ(savedWidth(), narrower);

    // The cover closed, a spread deleted, and the cover opened again from the strip.
    m_controller->documentController().closeDocument(dynamic_cast<FOLDocument*>(album->getDocPtr(0)));
    ASSERT_EQ(album->getDocPtr(0), nullptr);
    deleteSpread(4);
    ASSERT_EQ(album->noOfPages(), 16);
    showCover();
    const int narrowest = coverWidth();
    EXPECT_GE(narrower - narrowest, 4);
    EXPECT_LE(narrower - narrowest, 5);
    EXPECT_EQ(savedWidth(), narrowest);
}
