// Pictures found again stay found, with the program's own windows: a photo whose file went
// away is located in the open panel, and the page, the saved album and the renderer take
// the file chosen; the question waits until the page has been drawn; favourites keep their
// paths through a save and a reopen; the demo album travels with its application folder.
#include "../../libraries/tests/support/DemoCategory.h"
#include "support/AppTestSupport.h"
#include "support/OpenAlbumDialog.h"
#include "support/ListDrop.h"
#include "support/WholeProgram.h"

#include "CAlbumManager.h"
#include "CAlphaData.h"
#include "CAppInfo.h"
#include "CCanvasData.h"
#include "CCategoryInfo.h"
#include "CDlgOpenAlbum.h"
#include "CExportDetails.h"
#include "CFillPattern.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "DlgAlbumPageController.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLOutpressRunner.h"
#include "FOLSmallControls.h"
#include "FOLStoryBoardController.h"
#include "FOLStringTable.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlUnarchiver.h"
#include "FOLuBitmapButton.h"
#include "PaintPropertyId.h"
#include "FOLQImageBridge.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using namespace AppTestSupport;

namespace {

FOLStoryBoardController& strip() { return *FOLStoryBoardController::sharedStoryBoardController(); }

// The page strip's item double-clicked: its page comes to the front.
void showPageFromStrip(int index) { doubleClickCell(strip().m_LstCtrlAlbumPages->getThumbnailMatrix(), index); }

const QColor kOld(230, 20, 20), kLocated(20, 40, 230), kFound(20, 200, 40);

void writePicture(const QString& path, const QColor& colour)
{
    QImage picture(90, 60, QImage::Format_RGB32);
    picture.fill(colour);
    fs::create_directories(fs::path(path.toStdString()).parent_path());
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
}

bool near(const QColor& c, const QColor& want)
{
    return std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) < 60;
}

QPointF centreOf(const CPaintPhoto& photo)
{
    const FOLRect r = photo.getPosition();
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

// The colour the page window shows at the photo's centre, drawn afresh.
QColor onScreen(FOLDrawView& view, const CPaintPhoto& photo)
{
    view.update();
    QApplication::processEvents();
    return view.grab().toImage().pixelColor(view.pageTransform().map(centreOf(photo)).toPoint());
}

// The colour of the exported page at the photo's centre (the page's origin is its centre).
QColor inPrint(const QImage& print, FOLDocument& page, const CPaintPhoto& photo)
{
    const double W = page.getCanvasData()->getWidth(), H = page.getCanvasData()->getHeight();
    const QPointF c = centreOf(photo);
    return print.pixelColor(int((c.x() + W / 2) * print.width() / W), int((c.y() + H / 2) * print.height() / H));
}

// The saved page as the renderer exports it.
QImage exported(const FOLController& controller, const CAlbumManager& album, int index, const QString& out)
{
    const FOLOutpressResult result = FOLOutpressRunner(FOLOutpressRunner::programIn(controller.getApplicationPath()))
                                         .run(album.getAbsolutePathOfPage(index), out, FOLOutpressRunner::kExport);
    EXPECT_TRUE(result.succeeded()) << result.failureText().toStdString();
    auto bitmap = FOLMacCMBitmap::fromFile(out.toStdString(), FOLImagePassword().c_str(), false);
    return bitmap ? FOLImageFromBitmap(*bitmap).convertToFormat(QImage::Format_RGB32) : QImage();
}

void setBackgroundTexture(FOLDocument& page, const QString& file)
{
    auto texture = std::make_unique<CTextureFillPattern>();
    texture->setTextureFileName(file.toStdString());
    CPaintShape* background = page.getCanvasData()->getShapeObj();
    background->setFillPattern(std::move(texture));
    background->setFillType(FILL_TYPE_TEXTURE);
}

QString backgroundTexture(FOLDocument& page)
{
    const auto* texture = dynamic_cast<const CTextureFillPattern*>(page.getCanvasData()->getShapeObj()->getFillPattern());
    return texture ? QString::fromStdString(texture->m_strTextureFileName) : QString();
}

std::string readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

CPaintPhoto* photoOf(FOLDocument& page, const QString& file)
{
    return const_cast<CPaintPhoto*>(photoShowing(page, file));
}

// The questions about missing files asked so far.
qsizetype questions(FoliantoSession& session)
{
    return session.alerts().filter(QStringLiteral("cannot be found")).size();
}

// The album closed from the menu bar and opened again on its first page.
FOLDocument* reopened(FOLController& controller, const QString& albumFile)
{
    EXPECT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
    EXPECT_TRUE(controller.openAlbumFile(albumFile));
    FOLDrawView* view = frontView(controller);
    return view ? view->folDocument() : nullptr;
}

// While the open panel is up: whether a picture can be had from the working-bitmap cache
// meanwhile, and the page windows drawn; then the file is chosen in it.
struct PanelVisit {
    bool seen = false;
    bool cacheFree = false;
    QImage page, otherPage;
};

void answerPanelWith(const QString& file, PanelVisit& visit, const QString& otherPicture,
                     const std::function<void(PanelVisit&)>& whileUp)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [=, &visit] {
        auto* panel = qobject_cast<FOL_Mac_OpenPanel*>(QApplication::activeModalWidget());
        if (!panel)
            return;
        poll->deleteLater();
        visit.seen = true;
        // Another picture of the cache, from another thread, while the user is in the panel.
        // Left to end on its own when it cannot: it may wait for the user's answer.
        auto done = std::make_shared<std::promise<bool>>();
        std::future<bool> other = done->get_future();
        std::thread([done, path = otherPicture.toStdString()] { done->set_value(g_ExportDetails().GetBitmap(path) != nullptr); })
            .detach();
        visit.cacheFree = other.wait_for(std::chrono::seconds(20)) == std::future_status::ready && other.get();
        // A paint waiting on the cache's lock would never end: draw only when it is free.
        if (visit.cacheFree)
            whileUp(visit);
        panel->selectFile(file);
        QMetaObject::invokeMethod(panel, "accept");
    });
    poll->start(10);
}

// A photo placed from the favourites, its file moved away and located again: the page takes
// the file chosen, whichever way the question came (while the page was drawn, or while it
// was read), and the saved album, a reopen and the renderer agree with the screen, also
// once the old file is back.
TEST(LocatedPictures, TheFileChosenIsThePagesAndThePrintsAndTheQuestionWaitsForTheDrawing)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString old = session.scratchPath(QStringLiteral("Trip/Old.png"));
    const QString away = session.scratchPath(QStringLiteral("Away.png"));
    const QString located = session.scratchPath(QStringLiteral("Found/Located.png"));
    const QString found = session.scratchPath(QStringLiteral("Found/Again.png"));
    writePicture(old, kOld);
    writePicture(located, kLocated);
    writePicture(found, kFound);
    const QString demoPicture = session.appPath(QStringLiteral("Demo Album/Pictures/photo2.jpg"));

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = frontView(controller);
        ASSERT_TRUE(view);
        CAlbumManager& album = *controller.albumData();
        const QString albumFile = album.get_LBM_FilePath();
        // A second page window, drawn behind the first.
        showPageFromStrip(1);
        FOLDrawView* second = frontView(controller);
        ASSERT_TRUE(second && second != view);
        showPageFromStrip(0);
        view = frontView(controller);
        FOLDocument* page = view->folDocument();

        // Placed from the favourites strip and drawn.
        ASSERT_TRUE(controller.onUpdateFavourites(old, true));
        strip().onFavouriteThmClk();
        view->select(nullptr, false);
        doubleClickCell(strip().m_LstCtrlFavPhotos->getThumbnailMatrix(), 0);
        strip().onAlbumThmClk();
        CPaintPhoto* photo = photoOf(*page, QStringLiteral("Old.png"));
        ASSERT_TRUE(photo);
        EXPECT_TRUE(near(onScreen(*view, *photo), kOld));
        // The page's background is a texture of the same file.
        setBackgroundTexture(*page, old);

        // The file gone, Edit > Undo and Edit > Redo put the photo back, which looks for its
        // file again: the page is drawn with the photo missing, and asks once the drawing is over.
        ASSERT_TRUE(QFile::rename(old, away));
        ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
        ASSERT_FALSE(photoOf(*page, QStringLiteral("Old.png")));
        PanelVisit visit;
        answerPanelWith(located, visit, demoPicture, [&](PanelVisit& v) {
            // A file of the old name turns up in the application folder while the user is
            // asked: the page drawn meanwhile does not search again, the user's answer holds.
            writePicture(session.appPath(QStringLiteral("Old.png")), kFound);
            v.page = view->grab().toImage();
            v.otherPage = second->grab().toImage();
        });
        const qsizetype asked = questions(session);
        ASSERT_TRUE(chooseFromMenuBar(controller, "redoClicked:"));
        ASSERT_EQ(photoOf(*page, QStringLiteral("Old.png")), photo);
        ASSERT_TRUE(waitUntil([&] { return visit.seen && QApplication::activeModalWidget() == nullptr; }));
        EXPECT_TRUE(visit.cacheFree) << "the cache's lock was held while the user was asked";
        EXPECT_FALSE(visit.page.isNull());
        EXPECT_FALSE(visit.otherPage.isNull());
        EXPECT_EQ(questions(session), asked + 1) << "asked once";
        ASSERT_EQ(photo->getPhotoFileName(), located.toStdString());
        EXPECT_EQ(backgroundTexture(*page), located);
        EXPECT_TRUE(page->isDocumentEdited());
        EXPECT_TRUE(album.isFileUsedInAlbum(located));
        EXPECT_FALSE(album.isFileUsedInAlbum(old));
        EXPECT_TRUE(waitUntil([&] { return near(onScreen(*view, *photo), kLocated); })) << "the located picture is shown";

        // Saved, closed and opened again: the page names the file chosen, and so does the print.
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        page = reopened(controller, albumFile);
        ASSERT_TRUE(page);
        EXPECT_EQ(questions(session), asked + 1) << "nothing asked again";
        photo = photoOf(*page, QStringLiteral("Located.png"));
        ASSERT_TRUE(photo);
        EXPECT_EQ(backgroundTexture(*page), located);
        QImage print = exported(controller, *controller.albumData(), 0, session.scratchPath(QStringLiteral("p1.qvz")));
        EXPECT_TRUE(near(inPrint(print, *page, *photo), kLocated)) << inPrint(print, *page, *photo).name().toStdString();

        // The old file back: the screen and the print still show the file chosen.
        ASSERT_TRUE(QFile::rename(away, old));
        view = frontView(controller);
        EXPECT_TRUE(near(onScreen(*view, *photo), kLocated));
        print = exported(controller, *controller.albumData(), 0, session.scratchPath(QStringLiteral("p2.qvz")));
        EXPECT_TRUE(near(inPrint(print, *page, *photo), kLocated));

        // Moved while the album was closed: asked while the album is opened, and the page
        // names the file chosen from then on.
        ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
        ASSERT_TRUE(QFile::rename(located, session.scratchPath(QStringLiteral("Located elsewhere.png"))));
        PanelVisit reading;
        answerPanelWith(found, reading, demoPicture, [](PanelVisit&) {});
        ASSERT_TRUE(controller.openAlbumFile(albumFile));
        EXPECT_TRUE(reading.seen);
        EXPECT_EQ(session.alerts().filter(QStringLiteral("cannot be found")).last(),
                  FOLMac_Edtr_Alert::text(QStringLiteral("IDS_FILE_X_FOUND_MSG"), located, QFileInfo(albumFile).completeBaseName()));
        EXPECT_FALSE(session.alerts().last().contains(QStringLiteral("%2")));
        // The album's file list follows the page to the file chosen.
        EXPECT_TRUE(controller.albumData()->isFileUsedInAlbum(found));
        EXPECT_FALSE(controller.albumData()->isFileUsedInAlbum(located));
        page = frontView(controller)->folDocument();
        ASSERT_TRUE(photoOf(*page, QStringLiteral("Again.png")));
        EXPECT_EQ(backgroundTexture(*page), found);
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        const qsizetype again = questions(session);
        page = reopened(controller, albumFile);
        ASSERT_TRUE(page);
        EXPECT_EQ(questions(session), again);
        photo = photoOf(*page, QStringLiteral("Again.png"));
        ASSERT_TRUE(photo);
        EXPECT_TRUE(near(onScreen(*frontView(controller), *photo), kFound));
        print = exported(controller, *controller.albumData(), 0, session.scratchPath(QStringLiteral("p3.qvz")));
        EXPECT_TRUE(near(inPrint(print, *page, *photo), kFound));
    });
    ASSERT_TRUE(ran);
}

// The picture file placed on the page in front from the favourites strip; the photo placed.
CPaintPhoto* placeFavourite(FOLController& controller, FOLDrawView& view, const QString& file)
{
    const CAlbumManager& album = *controller.albumData();
    bool favourite = false;
    for (int i = 0; i < album.getNoFavPhotosInAlbum(); ++i)
        favourite = favourite || album.getAtOfFavFileName(i) == file;
    if (!favourite)
        EXPECT_TRUE(controller.onUpdateFavourites(file, true));
    strip().onFavouriteThmClk();
    FOLThumbListCtrl& favourites = *strip().m_LstCtrlFavPhotos;
    int cell = -1;
    for (int i = 0; i < favourites.getTotalCount(); ++i)
        if (const auto* item = favourites.item(i); item && QString::fromStdString(item->szPath) == file)
            cell = i;
    EXPECT_GE(cell, 0) << file.toStdString();
    view.select(nullptr, false);
    doubleClickCell(favourites.getThumbnailMatrix(), cell);
    strip().onAlbumThmClk();
    return photoOf(*view.folDocument(), QFileInfo(file).fileName());
}

// A picture whose left half is white and right half black: as a mask it keeps the left half
// of a photo; mirrored, the right half.
void writeHalfMask(const QString& path, bool keepLeft)
{
    QImage mask(90, 60, QImage::Format_RGB32);
    mask.fill(Qt::black);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = keepLeft ? 0 : 45; x < (keepLeft ? 45 : 90); ++x)
            mask.setPixelColor(x, y, Qt::white);
    fs::create_directories(fs::path(path.toStdString()).parent_path());
    ASSERT_TRUE(mask.save(path)) << path.toStdString();
}

// A point of the photo, as shares of its width and height from its top left.
QPointF pointOf(const CPaintPhoto& photo, double x, double y)
{
    const FOLRect r = photo.getPosition();
    return {r.origin.x + r.size.width * x, r.origin.y + r.size.height * y};
}

QColor onScreenAt(FOLDrawView& view, QPointF at)
{
    view.update();
    QApplication::processEvents();
    return view.grab().toImage().pixelColor(view.pageTransform().map(at).toPoint());
}

QColor inPrintAt(const QImage& print, FOLDocument& page, QPointF at)
{
    const double W = page.getCanvasData()->getWidth(), H = page.getCanvasData()->getHeight();
    return print.pixelColor(int((at.x() + W / 2) * print.width() / W), int((at.y() + H / 2) * print.height() / H));
}

// A mask whose file goes away while its page is open goes the road of a photo: drawn again,
// it is asked about once the drawing is over, and the file located is the mask of the page
// on the screen, in the saved page and in the print.
TEST(LocatedPictures, AMaskGoneWhileItsPageIsOpenIsAskedAboutAndTheFileLocatedIsTheMask)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString picture = session.scratchPath(QStringLiteral("Trip/Photo.png"));
    const QString mask = session.scratchPath(QStringLiteral("Masks/Left half.png"));
    const QString away = session.scratchPath(QStringLiteral("Left half.png"));
    const QString located = session.scratchPath(QStringLiteral("Found/Right half.png"));
    writePicture(picture, kOld);
    writeHalfMask(mask, true);
    writeHalfMask(located, false);
    const QString demoPicture = session.appPath(QStringLiteral("Demo Album/Pictures/photo2.jpg"));

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = frontView(controller);
        ASSERT_TRUE(view);
        CAlbumManager& album = *controller.albumData();
        const QString albumFile = album.get_LBM_FilePath();
        FOLDocument* page = view->folDocument();
        CPaintPhoto* photo = placeFavourite(controller, *view, picture);
        ASSERT_TRUE(photo);
        // The mask set as the gallery sets it.
        photo->setProperty(PROP_ALPHA_MASK_FILE, mask.toStdString());
        album.addToFileList(mask, false);
        photo->m_bValueChanged = true;
        const QPointF left = pointOf(*photo, 0.2, 0.5), right = pointOf(*photo, 0.8, 0.5);
        ASSERT_TRUE(near(onScreenAt(*view, left), kOld));
        ASSERT_FALSE(near(onScreenAt(*view, right), kOld)) << "the mask cuts the right half away";

        // The mask's file gone; Edit > Undo and Edit > Redo put the photo back, drawn anew.
        ASSERT_TRUE(QFile::rename(mask, away));
        PanelVisit visit;
        answerPanelWith(located, visit, demoPicture, [](PanelVisit&) {});
        const qsizetype asked = questions(session);
        ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
        ASSERT_TRUE(chooseFromMenuBar(controller, "redoClicked:"));
        view->update();
        QApplication::processEvents();
        EXPECT_TRUE(waitUntil([&] { return visit.seen && QApplication::activeModalWidget() == nullptr; }, 20000))
            << "the missing mask was not asked about";
        EXPECT_EQ(questions(session), asked + 1);
        EXPECT_EQ(photo->getStringPropertyValue(PROP_ALPHA_MASK_FILE), located.toStdString());
        EXPECT_TRUE(page->isDocumentEdited());
        EXPECT_TRUE(album.isFileUsedInAlbum(located));
        EXPECT_TRUE(waitUntil([&] { return near(onScreenAt(*view, right), kOld) && !near(onScreenAt(*view, left), kOld); }))
            << "the located mask is not shown";

        // Saved and opened again: the page names the mask located, and the print cuts with it.
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        page = reopened(controller, albumFile);
        ASSERT_TRUE(page);
        photo = photoOf(*page, QStringLiteral("Photo.png"));
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->getStringPropertyValue(PROP_ALPHA_MASK_FILE), located.toStdString());
        const QImage print = exported(controller, *controller.albumData(), 0, session.scratchPath(QStringLiteral("p.qvz")));
        ASSERT_FALSE(print.isNull());
        EXPECT_TRUE(near(inPrintAt(print, *page, pointOf(*photo, 0.8, 0.5)), kOld));
        EXPECT_FALSE(near(inPrintAt(print, *page, pointOf(*photo, 0.2, 0.5)), kOld));
    });
    ASSERT_TRUE(ran);
}

// Where a mask whose file went away is found again: located by the user in the panel the
// question brings, or found below the application folder with no question.
struct MaskRoad {
    const char* name;
    bool asked;
};

void PrintTo(const MaskRoad& road, std::ostream* os) { *os << road.name; }

class LocatedMirroredMask : public ::testing::TestWithParam<MaskRoad> {};

// The first photo of a page that has a mask (and shows the picture named `picture`, when
// given), with what the mask's record says.
struct MaskedPhoto {
    CPaintPhoto* photo = nullptr;
    std::string file;
    bool mirrored = false;
    int opacity = 0;
};

MaskedPhoto maskedPhotoOf(const FOLDocument& page, const QString& picture = {})
{
    for (const auto& object : page.getObjects())
        if (auto* photo = dynamic_cast<CPaintPhoto*>(object.get());
            photo && photo->alphaData()
            && (picture.isEmpty() || QString::fromStdString(photo->getPhotoFileName()).endsWith(picture)))
            return {photo, photo->getStringPropertyValue(PROP_ALPHA_MASK_FILE), photo->alphaData()->m_bFlipObjectFlag,
                    photo->getIntPropertyValue(PROP_ALPHA_OPACITY)};
    return {};
}

MaskedPhoto maskedPhotoInFile(const QString& path, FOLDocument& page)
{
    page.setCanvasData(std::make_unique<CCanvasData>());
    std::string error;
    EXPECT_TRUE(FOLUnarchiver().unarchivePage(path.toUtf8().constData(), &page, &error)) << error;
    return maskedPhotoOf(page);
}

// A mirrored mask that cuts a photo unevenly, its file gone, found again: only its path
// changes. The page in front shows it mirrored and saves it mirrored with its other settings,
// the print cuts the mirrored way, the closed page that names it keeps its own mirror, and
// the album counts the mask as no photo.
TEST_P(LocatedMirroredMask, OnlyItsPathChanges)
{
    const MaskRoad road = GetParam();
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString picture = session.scratchPath(QStringLiteral("Trip/Photo.png"));
    const QString mask = session.scratchPath(QStringLiteral("Masks/Left half.png"));
    const QString away = session.scratchPath(QStringLiteral("Left half.png"));
    const QString found = road.asked ? session.scratchPath(QStringLiteral("Found/Left half.png"))
                                     : session.appPath(QStringLiteral("Masks/Found/Left half.png"));
    writePicture(picture, kOld);
    writeHalfMask(mask, true);
    writeHalfMask(found, true);
    const QString demoPicture = session.appPath(QStringLiteral("Demo Album/Pictures/photo2.jpg"));
    // The closed second page cuts its first photo with the same mask, mirrored on its own.
    QString secondPage;
    {
        FOLUnarchiver reader;
        const auto album = reader.unarchiveAlbum(session.demoAlbum());
        ASSERT_TRUE(album) << reader.lastError();
        secondPage = album->getAbsolutePathOfPage(1);
        FOLDocument page;
        page.setCanvasData(std::make_unique<CCanvasData>());
        std::string error;
        ASSERT_TRUE(FOLUnarchiver().unarchivePage(secondPage.toUtf8().constData(), &page, &error)) << error;
        CPaintPhoto* photo = nullptr;
        for (const auto& object : page.getObjects())
            if (!photo)
                photo = dynamic_cast<CPaintPhoto*>(object.get());
        ASSERT_TRUE(photo);
        photo->setProperty(PROP_ALPHA_MASK_FILE, mask.toStdString());
        photo->setProperty(PROP_ALPHA_OPACITY, 70);
        photo->alphaData()->m_bFlipObjectFlag = true;
        ASSERT_TRUE(FOLArchiver().archivePage(secondPage.toStdString(), &page, &error)) << error;
    }

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = frontView(controller);
        ASSERT_TRUE(view);
        CAlbumManager& album = *controller.albumData();
        const QString albumFile = album.get_LBM_FilePath();
        FOLDocument* page = view->folDocument();
        ASSERT_EQ(album.getIndex(page), 0);
        CPaintPhoto* photo = placeFavourite(controller, *view, picture);
        ASSERT_TRUE(photo);
        // The mask set as the gallery sets it, a little see-through; then Page > Flip Page
        // Layout mirrors the page, the mask with its photo.
        photo->setProperty(PROP_ALPHA_MASK_FILE, mask.toStdString());
        photo->setProperty(PROP_ALPHA_OPACITY, 90);
        album.addToFileList(mask, false);
        photo->m_bValueChanged = true;
        ASSERT_TRUE(chooseFromMenuBar(controller, "flipTemplates:"));
        ASSERT_TRUE(photo->alphaData() && photo->alphaData()->m_bFlipObjectFlag);
        const auto left = [&] { return pointOf(*photo, 0.2, 0.5); };
        const auto right = [&] { return pointOf(*photo, 0.8, 0.5); };
        const auto cutMirrored = [&] {
            return near(onScreenAt(*view, right()), kOld) && !near(onScreenAt(*view, left()), kOld);
        };
        ASSERT_TRUE(cutMirrored()) << "the mirrored mask keeps the photo's right half";
        const int photos = album.getNoOfUniquePhotosUsedInAlbum();

        // The mask's file gone; Edit > Undo and Edit > Redo put the photo back, drawn anew.
        ASSERT_TRUE(QFile::rename(mask, away));
        PanelVisit visit;
        if (road.asked)
            answerPanelWith(found, visit, demoPicture, [](PanelVisit&) {});
        const qsizetype asked = questions(session);
        ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
        ASSERT_TRUE(chooseFromMenuBar(controller, "redoClicked:"));
        view->update();
        QApplication::processEvents();
        const QString placed = QStringLiteral("/Photo.png");
        ASSERT_TRUE(waitUntil([&] { return maskedPhotoOf(*page, placed).file == found.toStdString()
                                           && QApplication::activeModalWidget() == nullptr; }, 20000))
            << "the mask was not found again";
        EXPECT_EQ(questions(session), asked + (road.asked ? 1 : 0));
        MaskedPhoto shown = maskedPhotoOf(*page, placed);
        EXPECT_TRUE(shown.mirrored) << "the mask found again is no longer mirrored";
        EXPECT_EQ(shown.opacity, 90);
        EXPECT_TRUE(waitUntil(cutMirrored)) << "the mask found again does not cut the mirrored way";
        EXPECT_EQ(album.getNoOfUniquePhotosUsedInAlbum(), photos) << "the mask is counted as a photo";
        EXPECT_FALSE(album.getUniquePhotoList().contains(mask.toUpper()));
        EXPECT_TRUE(album.isFileUsedInAlbum(found));
        EXPECT_FALSE(album.isFileUsedInAlbum(mask));

        // The closed page, shown from the strip, takes the file found with its own settings.
        showPageFromStrip(1);
        ASSERT_TRUE(frontView(controller));
        const MaskedPhoto second = maskedPhotoOf(*frontView(controller)->folDocument());
        EXPECT_EQ(second.file, found.toStdString());
        EXPECT_TRUE(second.mirrored);
        EXPECT_EQ(second.opacity, 70);
        showPageFromStrip(0);

        // Saved and opened again: both pages' files name the mask found, mirrored, and the
        // print cuts the mirrored way.
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        page = reopened(controller, albumFile);
        ASSERT_TRUE(page);
        shown = maskedPhotoOf(*page, placed);
        ASSERT_TRUE(shown.photo);
        EXPECT_EQ(shown.file, found.toStdString());
        EXPECT_TRUE(shown.mirrored) << "saved un-mirrored";
        EXPECT_EQ(shown.opacity, 90);
        EXPECT_EQ(controller.albumData()->getNoOfUniquePhotosUsedInAlbum(), photos);
        FOLDocument stored;
        const MaskedPhoto storedSecond = maskedPhotoInFile(secondPage, stored);
        EXPECT_EQ(storedSecond.file, found.toStdString());
        EXPECT_TRUE(storedSecond.mirrored);
        const QImage print = exported(controller, *controller.albumData(), 0, session.scratchPath(QStringLiteral("p.qvz")));
        ASSERT_FALSE(print.isNull());
        EXPECT_TRUE(near(inPrintAt(print, *page, pointOf(*shown.photo, 0.8, 0.5)), kOld)) << "printed un-mirrored";
        EXPECT_FALSE(near(inPrintAt(print, *page, pointOf(*shown.photo, 0.2, 0.5)), kOld)) << "printed un-mirrored";
        QDir().mkpath(QStringLiteral("grabs"));
        EXPECT_TRUE(print.save(QStringLiteral("grabs/located-mirrored-mask-%1-print.png").arg(road.name)));
    });
    ASSERT_TRUE(ran);
}

const MaskRoad kMaskRoads[] = {{"LocatedInTheQuestionsPanel", true}, {"FoundWithoutAQuestion", false}};

INSTANTIATE_TEST_SUITE_P(Roads, LocatedMirroredMask, ::testing::ValuesIn(kMaskRoads),
                         [](const ::testing::TestParamInfo<MaskRoad>& info) { return std::string(info.param.name); });

// How a photo whose file went away is found again: located by the user in the panel the
// question brings, or back in its place before its question comes, found with no question
// and none of the repaints a closing question brings.
struct SignRoad {
    const char* name;
    bool asked;
};

// What ctest names the row by.
void PrintTo(const SignRoad& road, std::ostream* os) { *os << road.name; }

class MissingPhotosSign : public ::testing::TestWithParam<SignRoad> {};

// A small photo whose file went away shows the large warning sign, reaching far past the
// photo, while something is selected. Once the file is found again, the page window shows
// what a full repaint shows: no piece of the sign stays around the photo.
TEST_P(MissingPhotosSign, NoPieceOfTheSignStaysOnceThePhotoIsFound)
{
    const SignRoad road = GetParam();
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString old = session.scratchPath(QStringLiteral("Trip/Small.png"));
    const QString away = session.scratchPath(QStringLiteral("Small.png"));
    const QString located = session.scratchPath(QStringLiteral("Found/Small.png"));
    writePicture(old, kOld);
    writePicture(located, kLocated);
    const QString demoPicture = session.appPath(QStringLiteral("Demo Album/Pictures/photo2.jpg"));

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = frontView(controller);
        ASSERT_TRUE(view);
        FOLDocument* page = view->folDocument();
        ASSERT_TRUE(controller.onUpdateFavourites(old, true));
        strip().onFavouriteThmClk();
        view->select(nullptr, false);
        doubleClickCell(strip().m_LstCtrlFavPhotos->getThumbnailMatrix(), 0);
        strip().onAlbumThmClk();
        CPaintPhoto* photo = photoOf(*page, QStringLiteral("Small.png"));
        ASSERT_TRUE(photo);
        const QString found = road.asked ? located : old;
        ASSERT_TRUE(QFile::rename(old, away));
        ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
        const qsizetype asked = questions(session);
        // The window as it shows the sign over the photo's place: while the user is asked, or
        // as the drawing leaves it before its question comes.
        QImage withSign;
        PanelVisit visit;
        if (road.asked)
            answerPanelWith(located, visit, demoPicture, [&](PanelVisit& v) {
                v.page = QGuiApplication::primaryScreen()->grabWindow(view->window()->winId()).toImage();
            });
        ASSERT_TRUE(chooseFromMenuBar(controller, "redoClicked:"));
        // Selected and drawn while its file is missing: the sign shows.
        view->select(photo, false);
        view->repaint();
        if (road.asked) {
            ASSERT_TRUE(waitUntil([&] { return visit.seen && QApplication::activeModalWidget() == nullptr; }));
            withSign = visit.page;
        } else {
            withSign = QGuiApplication::primaryScreen()->grabWindow(view->window()->winId()).toImage();
            ASSERT_TRUE(QFile::rename(away, old));
        }
        ASSERT_EQ(photo->getPhotoFileName(), found.toStdString());
        ASSERT_FALSE(withSign.isNull());
        {
            // The sign's red, well outside the photo, above its top edge.
            const QRect r = view->pageTransform().mapRect(QRectF(photo->getPosition().origin.x, photo->getPosition().origin.y,
                                                                 photo->getPosition().size.width,
                                                                 photo->getPosition().size.height))
                                .toAlignedRect()
                                .translated(view->mapTo(view->window(), QPoint(0, 0)));
            long red = 0;
            for (int y = std::max(0, r.top() - 120); y < r.top() - 4; ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    red += near(withSign.pixelColor(x, y), QColor(255, 0, 0));
            ASSERT_GT(red, 0) << "the sign was not shown while the file was missing";
        }
        // Only what the program repaints of itself once the file is found.
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents();
            QTest::qWait(20);
        }
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(view->window()->winId()).toImage();
        const QImage shown =
            screen.copy(QRect(view->mapTo(view->window(), QPoint(0, 0)), view->size())).convertToFormat(QImage::Format_RGB32);
        const QImage full = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), full.size());
        // The view's outermost pixels, where its active marker lines lie, are left out.
        long stale = 0;
        for (int y = 2; y < full.height() - 2; ++y)
            for (int x = 2; x < full.width() - 2; ++x)
                stale += !near(shown.pixelColor(x, y), full.pixelColor(x, y));
        if (stale > 0) {
            shown.save(QStringLiteral("%1-sign-shown.png").arg(QLatin1String(road.name)));
            full.save(QStringLiteral("%1-sign-full.png").arg(QLatin1String(road.name)));
        }
        EXPECT_EQ(stale, 0) << "pixels of the window that a full repaint draws otherwise";
        EXPECT_EQ(questions(session), asked + (road.asked ? 1 : 0));
        EXPECT_TRUE(near(onScreen(*view, *photo), road.asked ? kLocated : kOld)) << "the photo found is shown";
    });
    ASSERT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Roads, MissingPhotosSign,
                         ::testing::Values(SignRoad{"LocatedInThePanel", true}, SignRoad{"BackBeforeItsQuestion", false}),
                         [](const ::testing::TestParamInfo<SignRoad>& info) { return std::string(info.param.name); });

// The locate panel's runs, answered by a poll while the program waits on them: each run
// is seen once (the panel is shared), then answered as `answer` says.
struct PanelRuns {
    struct Run {
        QString folder;
        qsizetype questions = 0;  // the questions asked by then
        QString answer;           // the file chosen; none: Cancel
        int turns = 0;            // the poll's turns the panel stayed up with it
    };
    std::vector<Run> runs;
    int finished = 0;
    bool busy = false;
};

// The turns an answer is offered before the panel is taken to refuse it: the panel takes it
// on the next turn, unless it put back a name of its own meanwhile while reading its folder.
constexpr int kPanelTurns = 100;

void answerPanels(FoliantoSession& session, PanelRuns& seen,
                  const std::function<QString(FOL_Mac_OpenPanel&, const PanelRuns::Run&)>& answer)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [&session, &seen, answer] {
        auto* panel = qobject_cast<FOL_Mac_OpenPanel*>(QApplication::activeModalWidget());
        if (!panel || seen.busy)
            return;
        if (static_cast<int>(seen.runs.size()) == seen.finished) {
            if (seen.runs.empty())
                QObject::connect(panel, &QDialog::finished, panel, [&seen] { ++seen.finished; });
            seen.busy = true;
            seen.runs.push_back({panel->directory().absolutePath(), questions(session), {}, 0});
            seen.runs.back().answer = answer(*panel, seen.runs.back());
            seen.busy = false;
        }
        // The file's path is typed into the panel's name field and chosen once the panel
        // takes it, however long a turn of a loaded machine took meanwhile. Only an answer
        // the panel keeps refusing closes it, so that the test ends, and the test fails.
        PanelRuns::Run& run = seen.runs.back();
        if (run.answer.isEmpty()) {
            panel->reject();
        } else if (++run.turns > kPanelTurns) {
            ADD_FAILURE() << "the open panel did not take " << run.answer.toStdString() << " in " << kPanelTurns
                          << " turns";
            panel->reject();
        } else if (panel->selectedFiles().contains(run.answer)) {
            QMetaObject::invokeMethod(panel, "accept");
        } else if (auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setText(run.answer);  // typed, as the panel keeps its name field while it has the focus
        }
    });
    poll->start(10);
}

// Two page windows, each with a photo whose file went away and that has no working copy:
// the second page drawn while the first file is asked about waits for its own question
// until the first is answered, and gets its own panel in its own file's folder.
TEST(LocatedPictures, TwoMissingFilesAreAskedAboutOneAfterTheOther)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString first = session.scratchPath(QStringLiteral("Trip/Harbour at dawn.png"));
    const QString second = session.scratchPath(QStringLiteral("Other/Market street.png"));
    const QString firstFound = session.scratchPath(QStringLiteral("Found/Harbour located.png"));
    const QString secondFound = session.scratchPath(QStringLiteral("Found/Market located.png"));
    writePicture(first, kOld);
    writePicture(second, kOld);
    writePicture(firstFound, kLocated);
    writePicture(secondFound, kFound);

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = frontView(controller);
        ASSERT_TRUE(view);
        FOLDocument* page = view->folDocument();
        showPageFromStrip(1);
        FOLDrawView* other = frontView(controller);
        ASSERT_TRUE(other && other != view);
        // Each photo placed and drawn, its file moved away, Edit > Undo.
        CPaintPhoto* secondPhoto = placeFavourite(controller, *other, second);
        ASSERT_TRUE(secondPhoto);
        EXPECT_TRUE(near(onScreen(*other, *secondPhoto), kOld));
        ASSERT_TRUE(QFile::rename(second, session.scratchPath(QStringLiteral("Second away.png"))));
        ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
        ASSERT_LT(other->folDocument()->indexOf(secondPhoto), 0);
        showPageFromStrip(0);
        ASSERT_EQ(frontView(controller), view);
        CPaintPhoto* firstPhoto = placeFavourite(controller, *view, first);
        ASSERT_TRUE(firstPhoto);
        EXPECT_TRUE(near(onScreen(*view, *firstPhoto), kOld));
        ASSERT_TRUE(QFile::rename(first, session.scratchPath(QStringLiteral("First away.png"))));
        ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
        ASSERT_LT(page->indexOf(firstPhoto), 0);

        // Edit > Redo puts each photo back without its picture; the second page goes behind
        // the first before it is drawn.
        const qsizetype asked = questions(session);
        PanelRuns seen;
        answerPanels(session, seen, [&](FOL_Mac_OpenPanel&, const PanelRuns::Run& run) {
            if (seen.runs.size() == 1) {
                // The page behind drawn while the user is in the panel: its file is missing too.
                EXPECT_FALSE(other->grab().isNull());
                EXPECT_FALSE(view->grab().isNull());
                for (int i = 0; i < 5; ++i)
                    QApplication::processEvents();
                EXPECT_EQ(questions(session), asked + 1) << "a second question while the first panel is up";
            }
            return run.folder == QFileInfo(first).absolutePath() ? firstFound
                   : run.folder == QFileInfo(second).absolutePath() ? secondFound
                                                                   : QString();
        });
        showPageFromStrip(1);
        ASSERT_TRUE(chooseFromMenuBar(controller, "redoClicked:"));
        ASSERT_GE(other->folDocument()->indexOf(secondPhoto), 0);
        controller.bringPageToFront(*page);
        ASSERT_TRUE(chooseFromMenuBar(controller, "redoClicked:"));
        ASSERT_GE(page->indexOf(firstPhoto), 0);
        EXPECT_FALSE(view->grab().isNull());
        ASSERT_TRUE(waitUntil([&] { return seen.finished >= 2 && !QApplication::activeModalWidget(); }))
            << seen.runs.size() << " panels seen, " << seen.finished << " answered";
        ASSERT_EQ(seen.runs.size(), 2u);
        EXPECT_EQ(seen.runs[0].folder, QFileInfo(first).absolutePath());
        EXPECT_EQ(seen.runs[1].folder, QFileInfo(second).absolutePath()) << "the second file's own folder";
        EXPECT_EQ(seen.runs[1].questions, asked + 2) << "the second question after the first answer";
        EXPECT_EQ(firstPhoto->getPhotoFileName(), firstFound.toStdString());
        EXPECT_EQ(secondPhoto->getPhotoFileName(), secondFound.toStdString());
        EXPECT_TRUE(waitUntil([&] { return near(onScreen(*view, *firstPhoto), kLocated); }));
    });
    ASSERT_TRUE(ran);
}

// The file names a saved page names, and how many objects it holds.
struct SavedPage {
    QStringList files;
    qsizetype objects = 0;
};

SavedPage savedPage(const CAlbumManager& album, int index)
{
    const QString text = QString::fromStdString(readBytes(album.getAbsolutePathOfPage(index)));
    SavedPage saved;
    static const QRegularExpression fileName(QStringLiteral("<FileName>([^<]*)</FileName>"));
    for (auto match = fileName.globalMatch(text); match.hasNext();)
        saved.files << match.next().captured(1);
    saved.objects = text.count(QStringLiteral("<BaseObj>"));
    return saved;
}

// File > Open, the open-album dialog's own OK on the demo album's first page.
void openDemoAlbumFromMenu(FOLController& controller, FoliantoSession& session)
{
    answerDemoAlbumDialog(controller, session, "onOpenAlbumMenuClick:", 0);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(controller.albumData());
}

// A photo whose file went away, the question cancelled in the panel: the page shows the
// placeholder photo and Save writes it, whether the file was gone before the page was read
// or went away while the page was open.
TEST(LocatedPictures, ACancelledQuestionGivesThePlaceholderWhenEverTheFileWentAway)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    struct Row {
        const char* road;
        bool goneBeforeOpening;
        int page;
        QString file;
    };
    const std::vector<Row> rows{
        {"gone on the open page", false, 0, session.scratchPath(QStringLiteral("Trip/Drawn harbour.png"))},
        {"gone before the page was read", true, 1, session.scratchPath(QStringLiteral("Trip/Read harbour.png"))},
    };
    for (const Row& row : rows)
        writePicture(row.file, kOld);

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        const QString albumFile = controller.albumData()->get_LBM_FilePath();
        PanelRuns seen;
        answerPanels(session, seen, [](FOL_Mac_OpenPanel&, const PanelRuns::Run&) { return QString(); });
        // Clip-art added from the gallery, its file moved away, Edit > Undo and Edit > Redo:
        // the question cancelled drops it as a step of the page's history, so that a later
        // Edit > Undo and Edit > Redo neither put the missing clip-art back for Save nor
        // count its file twice.
        {
            showPageFromStrip(0);
            FOLDrawView* view = frontView(controller);
            ASSERT_TRUE(view);
            FOLDocument& page = *view->folDocument();
            const auto sortedFiles = [&] {
                QStringList files = controller.albumData()->getFileList();
                files.sort();
                return files;
            };
            const QStringList files = sortedFiles();
            const size_t objects = page.getObjects().size();
            using G = FOLGalleryController;
            G& panel = *G::sharedGalleryController();
            const int index = listedIndex(panel, G::kClipArt, demoCategoryOf(G::kClipArt), QStringLiteral("bowl_of_steaming_soup_01.png"));
            ASSERT_GE(index, 0);
            FOLGallery& gallery = *panel.currentGallery();
            const QString clipArt = gallery.getItemText(index);
            view->select(nullptr, false);
            gallery.selectIndexes({index});
            emit gallery.thumbList()->getThumbnailMatrix()->ThumbClickedNotification(index, clipArt, 1);
            QTest::mouseClick(panel.button(G::kAdd), Qt::LeftButton);
            ASSERT_EQ(page.getObjects().size(), objects + 1);
            EXPECT_FALSE(view->grab().isNull());
            const int answered = seen.finished;
            ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
            ASSERT_TRUE(QFile::rename(clipArt, session.scratchPath(QStringLiteral("Clip-art away.png"))));
            ASSERT_TRUE(chooseFromMenuBar(controller, "redoClicked:"));
            ASSERT_TRUE(waitUntil([&] { return seen.finished > answered && !QApplication::activeModalWidget(); }));
            ASSERT_TRUE(waitUntil([&] { return page.getObjects().size() == objects; })) << "the clip-art is not dropped";
            EXPECT_EQ(sortedFiles().join(QLatin1Char(' ')).toStdString(), files.join(QLatin1Char(' ')).toStdString());
            ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
            EXPECT_FALSE(view->grab().isNull());
            ASSERT_TRUE(chooseFromMenuBar(controller, "redoClicked:"));
            EXPECT_FALSE(view->grab().isNull());
            EXPECT_EQ(page.getObjects().size(), objects) << "the missing clip-art is back";
            EXPECT_EQ(sortedFiles().join(QLatin1Char(' ')).toStdString(), files.join(QLatin1Char(' ')).toStdString());
            ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
            EXPECT_FALSE(savedPage(*controller.albumData(), 0).files.contains(clipArt));
        }

        for (const Row& row : rows) {
            SCOPED_TRACE(row.road);
            showPageFromStrip(row.page);
            FOLDrawView* view = frontView(controller);
            ASSERT_TRUE(view);
            // The page as saved before, and with the photo.
            view->folDocument()->setModifiedFlag(true);
            ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
            const qsizetype objects = savedPage(*controller.albumData(), row.page).objects + 1;
            CPaintPhoto* photo = placeFavourite(controller, *view, row.file);
            ASSERT_TRUE(photo);
            const FOLSize size = photo->getPosition().size;
            const QString placeholder =
                QString::fromStdString(FOLLocalizedString(size.width >= size.height ? "IDS_DUMMY_PHOTO1" : "IDS_DUMMY_PHOTO2"));
            const int answered = seen.finished;
            const QString away = session.scratchPath(QFileInfo(row.file).fileName());
            if (row.goneBeforeOpening) {
                ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
                ASSERT_EQ(savedPage(*controller.albumData(), row.page).objects, objects);
                ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
                ASSERT_TRUE(QFile::rename(row.file, away));
                ASSERT_TRUE(controller.openAlbumFile(albumFile));
                showPageFromStrip(row.page);
            } else {
                ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
                ASSERT_TRUE(QFile::rename(row.file, away));
                ASSERT_TRUE(chooseFromMenuBar(controller, "redoClicked:"));
            }
            ASSERT_TRUE(waitUntil([&] { return seen.finished > answered && !QApplication::activeModalWidget(); }));
            FOLDocument& page = *frontView(controller)->folDocument();
            EXPECT_TRUE(waitUntil([&] { return photoOf(page, placeholder) != nullptr; })) << "the placeholder is shown";
            EXPECT_FALSE(photoOf(page, QFileInfo(row.file).fileName()));
            // The album's list of used files loses the file, and does not count the stand-in.
            EXPECT_FALSE(controller.albumData()->isFileUsedInAlbum(row.file));
            EXPECT_FALSE(controller.albumData()->isFileUsedInAlbum(session.appPath(placeholder)));
            ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
            const SavedPage saved = savedPage(*controller.albumData(), row.page);
            EXPECT_EQ(saved.objects, objects);
            EXPECT_FALSE(saved.files.contains(row.file)) << "the file not located is still saved";
            EXPECT_EQ(saved.files.filter(QRegularExpression(QStringLiteral("(^|/)") + QRegularExpression::escape(placeholder) + QStringLiteral("$"))).size(), 1)
                << saved.files.join(QLatin1Char(' ')).toStdString();
        }

        // A photo whose folder is gone as a whole (a card not inserted) keeps its path when
        // the question is cancelled, and each later open of the album asks again, also one
        // with File > Open.
        const QString unplugged = session.scratchPath(QStringLiteral("Card/Unplugged harbour.png"));
        writePicture(unplugged, kOld);
        showPageFromStrip(0);
        ASSERT_TRUE(placeFavourite(controller, *frontView(controller), unplugged));
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
        ASSERT_TRUE(QDir().rename(session.scratchPath(QStringLiteral("Card")), session.scratchPath(QStringLiteral("Card away"))));
        for (int open = 1; open <= 2; ++open) {
            SCOPED_TRACE(open);
            const int answered = seen.finished;
            if (open == 1)
                ASSERT_TRUE(controller.openAlbumFile(albumFile));
            else
                openDemoAlbumFromMenu(controller, session);
            EXPECT_TRUE(waitUntil([&] { return seen.finished > answered && !QApplication::activeModalWidget(); }))
                << "not asked";
            showPageFromStrip(0);
            EXPECT_TRUE(photoOf(*frontView(controller)->folDocument(), QFileInfo(unplugged).fileName()));
            ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
        }
    });
    ASSERT_TRUE(ran);
}

// The next modal window other than the open panel is closed; `window` takes its class name.
// The validation window runs modally without becoming the active modal widget offscreen:
// the visible modal windows are looked at too.
void closeNextWindow(QString& window)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [&window, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!modal && w->isVisible() && w->isModal())
                modal = w;
        if (!modal || qobject_cast<FOL_Mac_OpenPanel*>(modal))
            return;
        poll->deleteLater();
        window = QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    });
    poll->start(10);
}

// A photo whose file went away while its page stays drawn from the working copy: File >
// Export asks about it, and the file located there is the open page's too, so that the screen,
// the next save, the renderer and a reopen all take it.
TEST(LocatedPictures, AFileLocatedForTheExportIsTheOpenPagesFile)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString old = session.scratchPath(QStringLiteral("Trip/Old.png"));
    const QString located = session.scratchPath(QStringLiteral("Found/Located.png"));
    writePicture(old, kOld);
    writePicture(located, kLocated);
    const QString demoPicture = session.appPath(QStringLiteral("Demo Album/Pictures/photo2.jpg"));

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = frontView(controller);
        ASSERT_TRUE(view);
        FOLDocument* page = view->folDocument();
        CAlbumManager& album = *controller.albumData();
        const QString albumFile = album.get_LBM_FilePath();
        CPaintPhoto* photo = placeFavourite(controller, *view, old);
        ASSERT_TRUE(photo);
        EXPECT_TRUE(near(onScreen(*view, *photo), kOld));
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        ASSERT_TRUE(QFile::rename(old, session.scratchPath(QStringLiteral("Away.png"))));
        EXPECT_TRUE(near(onScreen(*view, *photo), kOld)) << "drawn from its working copy";
        const qsizetype asked = questions(session);

        // The export's check asks; the file is located in the panel, and the export dialog
        // that follows is closed.
        PanelVisit visit;
        answerPanelWith(located, visit, demoPicture, [](PanelVisit&) {});
        QString next;  // the window that came after the question
        closeNextWindow(next);
        ASSERT_TRUE(chooseFromMenuBar(controller, "onExportClick:"));
        ASSERT_TRUE(waitUntil([&] { return !next.isEmpty(); }));
        EXPECT_TRUE(visit.seen);
        EXPECT_EQ(next, QStringLiteral("FOLMacDlgExportController")) << "the export goes on";
        EXPECT_EQ(questions(session), asked + 1);
        ASSERT_EQ(photo->getPhotoFileName(), located.toStdString());
        EXPECT_TRUE(album.isFileUsedInAlbum(located));
        EXPECT_FALSE(album.isFileUsedInAlbum(old));
        EXPECT_TRUE(waitUntil([&] { return near(onScreen(*view, *photo), kLocated); })) << "the located picture is shown";

        // Moved a little, so that Save writes the page again.
        view->select(photo, false);
        QTest::keyClick(view, Qt::Key_Right);
        EXPECT_TRUE(page->isDocumentEdited());
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        EXPECT_NE(readBytes(album.getAbsolutePathOfPage(album.getIndex(page))).find(located.toStdString()), std::string::npos);
        const QImage print = exported(controller, album, album.getIndex(page), session.scratchPath(QStringLiteral("p.qvz")));
        EXPECT_TRUE(near(inPrint(print, *page, *photo), kLocated)) << inPrint(print, *page, *photo).name().toStdString();
        page = reopened(controller, albumFile);
        ASSERT_TRUE(page);
        EXPECT_EQ(questions(session), asked + 1) << "nothing asked again";
        photo = photoOf(*page, QStringLiteral("Located.png"));
        ASSERT_TRUE(photo);

        // Gone again and declined in the export's question: the validation window lists it,
        // and the next File > Export asks about it again.
        EXPECT_TRUE(near(onScreen(*frontView(controller), *photo), kLocated));
        ASSERT_TRUE(QFile::rename(located, session.scratchPath(QStringLiteral("Located away.png"))));
        PanelRuns seen;
        answerPanels(session, seen, [](FOL_Mac_OpenPanel&, const PanelRuns::Run&) { return QString(); });
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            const int answered = seen.finished;
            QString window;
            closeNextWindow(window);
            ASSERT_TRUE(chooseFromMenuBar(controller, "onExportClick:"));
            ASSERT_TRUE(waitUntil([&] { return !window.isEmpty(); }));
            EXPECT_NE(window, QStringLiteral("FOLMacDlgExportController")) << "the export goes on without the file";
            EXPECT_EQ(seen.finished, answered + 1) << "asked " << seen.finished - answered << " times";
            // Unlike a page read or drawn, the page keeps the path: the validation window
            // names the file to bring back, and no placeholder is saved over it.
            EXPECT_EQ(photo->getPhotoFileName(), located.toStdString());
        }
    });
    ASSERT_TRUE(ran);
}

// A photo on two pages, its file moved away while the album is open: the file located when
// the first page is opened is the second page's too, though that page is not open, so that the
// next run of the program asks nothing and the second page shows the file located.
TEST(LocatedPictures, AFileLocatedOnOnePageIsTheClosedPagesFileInTheNextRun)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString old = session.scratchPath(QStringLiteral("Trip/Harbour.png"));
    const QString located = session.scratchPath(QStringLiteral("Found/Harbour located.png"));
    writePicture(old, kOld);
    writePicture(located, kLocated);
    qsizetype asked = 0;
    // The panel is answered in both runs: the file located in the first, Cancel in the next.
    int run = 1;
    PanelRuns seen;
    answerPanels(session, seen, [&](FOL_Mac_OpenPanel&, const PanelRuns::Run&) { return run == 1 ? located : QString(); });

    bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        const QString albumFile = controller.albumData()->get_LBM_FilePath();
        for (int index : {1, 2}) {
            showPageFromStrip(index);
            FOLDrawView* view = frontView(controller);
            ASSERT_TRUE(view);
            ASSERT_TRUE(placeFavourite(controller, *view, old));
        }
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        // Opened again on its first page: the other pages are not read.
        ASSERT_TRUE(reopened(controller, albumFile));
        ASSERT_FALSE(controller.albumData()->getDocPtr(2));
        ASSERT_TRUE(QFile::rename(old, session.scratchPath(QStringLiteral("Harbour away.png"))));
        showPageFromStrip(1);
        ASSERT_TRUE(waitUntil([&] { return seen.finished == 1 && !QApplication::activeModalWidget(); }));
        FOLDocument& page = *frontView(controller)->folDocument();
        EXPECT_TRUE(photoOf(page, QFileInfo(located).fileName()));
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        ASSERT_FALSE(controller.albumData()->getDocPtr(2));
        const SavedPage closed = savedPage(*controller.albumData(), 2);
        EXPECT_TRUE(closed.files.contains(located)) << closed.files.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(closed.files.contains(old));
        // Both pages' uses are the located file's.
        EXPECT_EQ(controller.albumData()->getFileList().count(located.toUpper()), 2);
        EXPECT_FALSE(controller.albumData()->isFileUsedInAlbum(old));
        asked = questions(session);
    });
    ASSERT_TRUE(ran);

    // The next run: nothing asked, and the page shows the file located.
    run = 2;
    ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        EXPECT_EQ(seen.finished, 1) << "asked again";
        EXPECT_EQ(questions(session), asked) << "asked again";
        showPageFromStrip(2);
        FOLDrawView* view = frontView(controller);
        ASSERT_TRUE(view);
        CPaintPhoto* photo = photoOf(*view->folDocument(), QFileInfo(located).fileName());
        ASSERT_TRUE(photo);
        EXPECT_TRUE(waitUntil([&] { return near(onScreen(*view, *photo), kLocated); }));
        EXPECT_EQ(questions(session), asked) << "asked again";
        EXPECT_EQ(controller.albumData()->getFileList().count(located.toUpper()), 2);
    });
    ASSERT_TRUE(ran);
}

// What the album file on disk says of one file, as the next run reads it, beside what its
// page files say.
struct StoredUses {
    qsizetype listed = 0;   // entries in the album's file list
    qsizetype inPages = 0;  // references in the page files
    bool favourite = false;
};

StoredUses storedUses(const QString& albumFile, const QString& file)
{
    FOLUnarchiver reader;
    std::unique_ptr<CAlbumManager> album = reader.unarchiveAlbum(albumFile, nullptr);
    StoredUses uses;
    if (!album) {
        ADD_FAILURE() << reader.lastError();
        return uses;
    }
    album->setProjPath(QFileInfo(albumFile).absolutePath());
    album->setProjName(QFileInfo(albumFile).completeBaseName());
    uses.listed = album->getFileList().count(file.toUpper());
    for (int i = 0; i < album->getNoOfAlbumPages(); ++i)
        uses.inPages += savedPage(*album, i).files.count(file);
    uses.favourite = album->isFileUsedInFavorites(file);
    return uses;
}

// A favourite photo on three pages, its file moved away and located once: whichever road
// the question comes by, the album's file list moves every use to the located file and the
// favourite follows it; and the album file on disk agrees with the page files on disk (which
// the checks and the closed pages get at once) also when the album is closed without saving.
TEST(LocatedPictures, TheAlbumsListsFollowTheLocatedFileOnEveryRoad)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    enum Road { kAtOpening, kPageRead, kPageDrawn, kExport };
    const std::vector<std::pair<Road, const char*>> rows{{kAtOpening, "the album checked at opening"},
                                                         {kPageRead, "the page read"},
                                                         {kPageDrawn, "the page drawn"},
                                                         {kExport, "File > Export's check"}};
    const QString demoPicture = session.appPath(QStringLiteral("Demo Album/Pictures/photo2.jpg"));

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        const QString albumFile = controller.albumData()->get_LBM_FilePath();
        QString answer;
        PanelRuns seen;
        answerPanels(session, seen, [&](FOL_Mac_OpenPanel&, const PanelRuns::Run&) { return answer; });
        const auto closeWithoutSaving = [&] {
            session.answerNext(controller.isAlbumSaveRequired() ? QList<int>{0, 1} : QList<int>{0});
            EXPECT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
        };
        for (const auto& [road, name] : rows) {
            SCOPED_TRACE(name);
            const QString folder = QStringLiteral("Road %1/").arg(int(road));
            const QString old = session.scratchPath(folder + QStringLiteral("Trip/Harbour.png"));
            const QString located = session.scratchPath(folder + QStringLiteral("Found/Harbour.png"));
            writePicture(old, kOld);
            writePicture(located, kLocated);
            answer = located;
            for (int index : {1, 2, 3}) {
                showPageFromStrip(index);
                ASSERT_TRUE(placeFavourite(controller, *frontView(controller), old));
            }
            ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
            // Opened again on its first page: pages 1 to 3 are closed.
            ASSERT_TRUE(reopened(controller, albumFile));
            const QString away = session.scratchPath(folder + QStringLiteral("Harbour away.png"));
            const int answered = seen.finished;
            int uses = 3;
            switch (road) {
            case kAtOpening:
                ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
                ASSERT_TRUE(QFile::rename(old, away));
                ASSERT_TRUE(controller.openAlbumFile(albumFile));
                break;
            case kPageRead:
                ASSERT_TRUE(QFile::rename(old, away));
                showPageFromStrip(1);
                break;
            case kPageDrawn:
                // A second use on page 1, placed, taken back, and put again once the file is away.
                showPageFromStrip(1);
                ASSERT_TRUE(placeFavourite(controller, *frontView(controller), old));
                ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
                ASSERT_TRUE(QFile::rename(old, away));
                ASSERT_TRUE(chooseFromMenuBar(controller, "redoClicked:"));
                uses = 4;
                break;
            case kExport: {
                showPageFromStrip(1);
                ASSERT_TRUE(QFile::rename(old, away));
                QString next;
                closeNextWindow(next);
                ASSERT_TRUE(chooseFromMenuBar(controller, "onExportClick:"));
                ASSERT_TRUE(waitUntil([&] { return !next.isEmpty(); }));
                EXPECT_EQ(next, QStringLiteral("FOLMacDlgExportController")) << "the export goes on";
                break;
            }
            }
            ASSERT_TRUE(waitUntil([&] { return seen.finished == answered + 1 && !QApplication::activeModalWidget(); }))
                << "asked " << seen.finished - answered << " times";
            CAlbumManager& album = *controller.albumData();
            EXPECT_EQ(album.getFileList().count(located.toUpper()), uses);
            EXPECT_EQ(album.getFileList().count(old.toUpper()), 0);
            EXPECT_TRUE(album.isFileUsedInFavorites(located));
            EXPECT_FALSE(album.isFileUsedInFavorites(old));

            closeWithoutSaving();
            for (const QString& file : {old, located}) {
                const StoredUses stored = storedUses(albumFile, file);
                EXPECT_EQ(stored.listed, stored.inPages) << QFileInfo(file).dir().dirName().toStdString();
            }
            EXPECT_TRUE(storedUses(albumFile, located).favourite) << "the favourite located is lost";
            EXPECT_FALSE(storedUses(albumFile, old).favourite);
            ASSERT_TRUE(controller.openAlbumFile(albumFile));
            EXPECT_EQ(seen.finished, answered + 1) << "asked again";
        }
    });
    ASSERT_TRUE(ran);
}

// Files of every kind on a page, their folder one level shallower since the page was saved:
// the page read finds them with nothing asked, and the album's lists count each as placing it
// counts it: the photo in the file and unique-photo lists, the mask and the frame in the file
// list only, the texture of a rectangle in neither.
TEST(LocatedPictures, FilesFoundAgainAreCountedByTheirKind)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const auto before = [&](const char* name) { return session.scratchPath(QStringLiteral("Pictures/2019/Trip/") + QLatin1String(name)); };
    const auto after = [&](const char* name) { return session.scratchPath(QStringLiteral("Pictures/Trip/") + QLatin1String(name)); };
    const char* const names[] = {"Photo.png", "Mask.png", "Frame.png", "Wood.png"};
    for (const char* name : names)
        writePicture(before(name), kOld);

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        showPageFromStrip(1);
        FOLDrawView* view = frontView(controller);
        ASSERT_TRUE(view);
        FOLDocument& page = *view->folDocument();
        CPaintPhoto* photo = placeFavourite(controller, *view, before("Photo.png"));
        ASSERT_TRUE(photo);
        // The mask and the frame counted as the gallery counts them when it sets them.
        CAlbumManager& album = *controller.albumData();
        photo->setProperty(PROP_ALPHA_MASK_FILE, before("Mask.png").toStdString());
        photo->setProperty(PROP_FRAME_FILE, before("Frame.png").toStdString());
        album.addToFileList(before("Mask.png"), false);
        album.addToFileList(before("Frame.png"), false);
        auto rectangle = std::make_shared<CPaintShape>(FOLMakeRect(-40, -30, 80, 60), false);
        rectangle->setPatternTypeForFill(FILL_TYPE_TEXTURE);
        rectangle->setPatternArgumentForFill(before("Wood.png").toStdString());
        page.Add(rectangle, false);
        page.setModifiedFlag(true);
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));

        ASSERT_TRUE(QDir().rename(session.scratchPath(QStringLiteral("Pictures/2019/Trip")), session.scratchPath(QStringLiteral("Pictures/Trip"))));
        ASSERT_TRUE(QDir().rmdir(session.scratchPath(QStringLiteral("Pictures/2019"))));
        const qsizetype asked = questions(session);
        openDemoAlbumFromMenu(controller, session);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        showPageFromStrip(1);
        ASSERT_TRUE(photoOf(*frontView(controller)->folDocument(), QStringLiteral("Photo.png")));
        EXPECT_EQ(questions(session), asked) << "found with nothing asked";
        const CAlbumManager& reopened = *controller.albumData();
        struct Want {
            const char* name;
            qsizetype listed;
            bool photo;
        };
        for (const Want& want : {Want{"Photo.png", 1, true}, Want{"Mask.png", 1, false}, Want{"Frame.png", 1, false},
                                 Want{"Wood.png", 0, false}}) {
            SCOPED_TRACE(want.name);
            EXPECT_EQ(reopened.getFileList().count(after(want.name).toUpper()), want.listed);
            EXPECT_FALSE(reopened.isFileUsedInAlbum(before(want.name)));
            EXPECT_EQ(reopened.getUniquePhotoList().contains(after(want.name).toUpper()), want.photo);
        }
    });
    ASSERT_TRUE(ran);
}

// A page imported while its photo's folder lost a level: the import counts the page's files
// once the page is read, so the file found for it moves no use of the pages already in the
// album, which still name the photo's old path.
TEST(LocatedPictures, AnImportedPageCountsTheFileFoundForItOnce)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString old = session.scratchPath(QStringLiteral("Pictures/2019/Trip/Harbour.png"));
    const QString tidied = session.scratchPath(QStringLiteral("Pictures/Trip/Harbour.png"));
    writePicture(old, kOld);

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        const QString albumFile = controller.albumData()->get_LBM_FilePath();
        for (int index : {1, 2, 3}) {
            showPageFromStrip(index);
            ASSERT_TRUE(placeFavourite(controller, *frontView(controller), old));
        }
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        ASSERT_TRUE(reopened(controller, albumFile));
        const CAlbumManager& album = *controller.albumData();
        ASSERT_EQ(album.getFileList().count(old.toUpper()), 3);
        ASSERT_TRUE(QDir().rename(session.scratchPath(QStringLiteral("Pictures/2019/Trip")), session.scratchPath(QStringLiteral("Pictures/Trip"))));
        ASSERT_TRUE(QDir().rmdir(session.scratchPath(QStringLiteral("Pictures/2019"))));

        // Page > Import Pages: one of the album's pages, with or without its photos.
        const auto importPage = [&](bool withPhotos) {
            const int pages = album.getNoOfAlbumPages();
            importDemoPage(controller, session, 1, withPhotos, false);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            ASSERT_EQ(album.getNoOfAlbumPages(), pages + 1);
        };
        importPage(true);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(controller.getActiveDoc());
        ASSERT_TRUE(photoShowing(*controller.getActiveDoc(), QStringLiteral("Harbour.png")));
        EXPECT_EQ(album.getFileList().count(old.toUpper()), 3) << "a use of a page not imported moved";
        EXPECT_TRUE(album.isFileUsedInAlbum(tidied));

        // Gone for good, and imported without its photos: the placeholder takes its place,
        // and nobody is asked to locate a photo the import gives up.
        ASSERT_TRUE(QFile::remove(tidied));
        PanelRuns seen;
        answerPanels(session, seen, [](FOL_Mac_OpenPanel&, const PanelRuns::Run&) { return QString(); });
        const qsizetype asked = questions(session);
        importPage(false);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_EQ(questions(session), asked) << "asked about a photo the import gives up";
        EXPECT_EQ(seen.finished, 0);
        ASSERT_TRUE(controller.getActiveDoc());
        EXPECT_FALSE(photoShowing(*controller.getActiveDoc(), QStringLiteral("Harbour.png")));
    });
    ASSERT_TRUE(ran);
}

// A favourite photo on pages 1 and 2, found one level up when page 1 is read (page 1 and the
// favourite follow), then moved again and located in the panel when page 2 is read: page 1,
// saved naming the first find, and the favourite follow the file located too.
TEST(LocatedPictures, AFileLocatedAfterItsFindWentToReachesWhatFollowedTheFind)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString old = session.scratchPath(QStringLiteral("Pictures/2019/Trip/Harbour.png"));
    const QString found = session.scratchPath(QStringLiteral("Pictures/Trip/Harbour.png"));
    const QString located = session.scratchPath(QStringLiteral("Found/Harbour.png"));
    writePicture(old, kOld);
    writePicture(located, kLocated);
    PanelRuns seen;
    answerPanels(session, seen, [&](FOL_Mac_OpenPanel&, const PanelRuns::Run&) { return located; });

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        const QString albumFile = controller.albumData()->get_LBM_FilePath();
        for (int index : {1, 2}) {
            showPageFromStrip(index);
            ASSERT_TRUE(placeFavourite(controller, *frontView(controller), old));
        }
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
        ASSERT_TRUE(QDir().rename(session.scratchPath(QStringLiteral("Pictures/2019/Trip")), session.scratchPath(QStringLiteral("Pictures/Trip"))));
        ASSERT_TRUE(QDir().rmdir(session.scratchPath(QStringLiteral("Pictures/2019"))));
        openDemoAlbumFromMenu(controller, session);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        showPageFromStrip(1);
        ASSERT_TRUE(photoOf(*frontView(controller)->folDocument(), QStringLiteral("Harbour.png")));
        EXPECT_TRUE(controller.albumData()->isFileUsedInFavorites(found));
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        ASSERT_TRUE(savedPage(*controller.albumData(), 1).files.contains(found));
        EXPECT_EQ(seen.finished, 0);

        // Moved again; page 2, which still names the first path, is read with page 1 closed.
        ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
        ASSERT_TRUE(QFile::rename(found, session.scratchPath(QStringLiteral("Harbour away.png"))));
        openDemoAlbumFromMenu(controller, session);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        showPageFromStrip(2);
        ASSERT_TRUE(waitUntil([&] { return seen.finished == 1 && !QApplication::activeModalWidget(); }));
        EXPECT_TRUE(photoOf(*frontView(controller)->folDocument(), QStringLiteral("Harbour.png")));
        ASSERT_FALSE(controller.albumData()->getDocPtr(1));
        const QStringList closed = savedPage(*controller.albumData(), 1).files;
        EXPECT_TRUE(closed.contains(located)) << closed.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(controller.albumData()->isFileUsedInFavorites(located)) << "the favourite stays on the first find";
        EXPECT_FALSE(controller.albumData()->isFileUsedInFavorites(found));
    });
    ASSERT_TRUE(ran);
}

// A page deleted in the strip without being shown gives up the files its file names as they
// stand: nothing is searched for and nobody is asked, also about a file gone for good, and
// another page's use of a file found elsewhere stays counted.
TEST(LocatedPictures, APageDeletedUnseenGivesUpTheFilesItsFileNames)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString old = session.scratchPath(QStringLiteral("Pictures/2019/Trip/Harbour.png"));
    const QString tidied = session.scratchPath(QStringLiteral("Pictures/Trip/Harbour.png"));
    const QString gone = session.scratchPath(QStringLiteral("Card/Gone.png"));
    writePicture(old, kOld);
    writePicture(gone, kOld);
    PanelRuns seen;
    answerPanels(session, seen, [](FOL_Mac_OpenPanel&, const PanelRuns::Run&) { return QString(); });

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        const QString albumFile = controller.albumData()->get_LBM_FilePath();
        showPageFromStrip(1);
        ASSERT_TRUE(placeFavourite(controller, *frontView(controller), old));
        // Two pages added, which the book can do without again.
        std::vector<int> added;
        for (const QString& file : {old, gone}) {
            ASSERT_TRUE(chooseFromMenuBar(controller, "newPage:"));
            FOLDrawView* view = frontView(controller);
            ASSERT_TRUE(view);
            ASSERT_TRUE(placeFavourite(controller, *view, file));
            added.push_back(controller.albumData()->getIndex(view->folDocument()));
        }
        ASSERT_EQ(added[1], added[0] + 1);
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        ASSERT_TRUE(reopened(controller, albumFile));
        ASSERT_TRUE(QDir().rename(session.scratchPath(QStringLiteral("Pictures/2019/Trip")), session.scratchPath(QStringLiteral("Pictures/Trip"))));
        ASSERT_TRUE(QDir().rmdir(session.scratchPath(QStringLiteral("Pictures/2019"))));
        ASSERT_TRUE(QFile::remove(gone));
        // Page 1 read: the photo is found one level up, with nothing asked.
        showPageFromStrip(1);
        const CAlbumManager& album = *controller.albumData();
        ASSERT_EQ(album.getFileList().count(tidied.toUpper()), 1);
        const qsizetype asked = questions(session);
        FOLMacThumbnailMatrix* cells = strip().m_LstCtrlAlbumPages->getThumbnailMatrix();
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            // The first page added, then the one after it, chosen in the strip and deleted
            // from the menu bar.
            const int pages = album.getNoOfAlbumPages();
            ASSERT_FALSE(album.getDocPtr(added[0]));
            QTest::mouseClick(cells, Qt::LeftButton, {}, cells->cellFrame(added[0]).center());
            ASSERT_TRUE(chooseFromMenuBar(controller, "deletePage:"));
            ASSERT_EQ(album.getNoOfAlbumPages(), pages - 1);
            EXPECT_EQ(questions(session), asked) << "asked about a page being deleted";
            EXPECT_EQ(seen.finished, 0);
        }
        EXPECT_EQ(album.getFileList().count(tidied.toUpper()), 1) << "page 1's use is gone";
        EXPECT_FALSE(album.isFileUsedInAlbum(old));
        EXPECT_FALSE(album.isFileUsedInAlbum(gone));
    });
    ASSERT_TRUE(ran);
}

// The photo "Trip/Beach.png" (in kOld, 90 x 60), and its working-format twin "Beach.tlb" (in
// kLocated, a third of its size, as a working copy is) below the application folder; the
// photo's path.
QString beachWithItsTwin(FoliantoSession& session)
{
    const QString beach = session.scratchPath(QStringLiteral("Trip/Beach.png"));
    writePicture(beach, kOld);
    const QString twinSource = session.scratchPath(QStringLiteral("Twin.png"));
    QImage twin(30, 20, QImage::Format_RGB32);
    twin.fill(kLocated);
    EXPECT_TRUE(twin.save(twinSource));
    auto twinPicture = FOLMacCMBitmap::fromFile(twinSource.toStdString(), FOLImagePassword().c_str());
    EXPECT_TRUE(twinPicture);
    fs::create_directories(session.app() / "Twins");
    EXPECT_TRUE(twinPicture && twinPicture->saveImageToFile((session.app() / "Twins" / "Beach.tlb").string(), "image/tlb", 100, false));
    return beach;
}

// A photo whose file went away while its working-format twin ("<name>.tlb") lies below the
// application folder: the page shows the twin, asks nothing, and keeps naming the photo, so
// that neither Save nor the export takes the reduced copy for the picture.
TEST(LocatedPictures, AWorkingFormatTwinIsDrawnButNotThePagesFile)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString beach = beachWithItsTwin(session);

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        const QString albumFile = controller.albumData()->get_LBM_FilePath();
        showPageFromStrip(1);
        ASSERT_TRUE(placeFavourite(controller, *frontView(controller), beach));
        // Gone while the page is open (Edit > Undo and Edit > Redo put the photo back), and
        // gone when the album is opened.
        ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
        ASSERT_TRUE(QFile::rename(beach, session.scratchPath(QStringLiteral("Beach away.png"))));
        ASSERT_TRUE(chooseFromMenuBar(controller, "redoClicked:"));
        for (const char* road : {"drawn", "read"}) {
            SCOPED_TRACE(road);
            FOLDrawView* view = frontView(controller);
            ASSERT_TRUE(view);
            CPaintPhoto* photo = photoOf(*view->folDocument(), QStringLiteral("Beach.png"));
            ASSERT_TRUE(photo) << "the page does not name the photo";
            EXPECT_TRUE(waitUntil([&] { return near(onScreen(*view, *photo), kLocated); })) << "the twin is not shown";
            EXPECT_EQ(photo->getPhotoFileName(), beach.toStdString());
            // The photo keeps its picture's size, which Save writes, not the twin's.
            EXPECT_EQ(photo->m_structImgInfo.m_nImageSize.width, 90);
            EXPECT_EQ(photo->m_structImgInfo.m_nImageSize.height, 60);
            EXPECT_EQ(questions(session), 0);
            ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
            EXPECT_TRUE(savedPage(*controller.albumData(), 1).files.contains(beach));
            ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
            ASSERT_TRUE(controller.openAlbumFile(albumFile));
            showPageFromStrip(1);
        }
        EXPECT_FALSE(frontView(controller)->folDocument()->isDocumentEdited());

        // File > Export wants the picture itself: it asks, and the file located is the page's.
        const QString located = session.scratchPath(QStringLiteral("Found/Beach found.png"));
        writePicture(located, kFound);
        PanelRuns seen;
        answerPanels(session, seen, [&](FOL_Mac_OpenPanel&, const PanelRuns::Run&) { return located; });
        QString next;
        closeNextWindow(next);
        ASSERT_TRUE(chooseFromMenuBar(controller, "onExportClick:"));
        ASSERT_TRUE(waitUntil([&] { return !next.isEmpty(); }));
        EXPECT_EQ(seen.finished, 1);
        EXPECT_EQ(next, QStringLiteral("FOLMacDlgExportController")) << "the export goes on";
        EXPECT_TRUE(photoOf(*frontView(controller)->folDocument(), QStringLiteral("Beach found.png")));
        EXPECT_TRUE(savedPage(*controller.albumData(), 1).files.contains(located));
    });
    ASSERT_TRUE(ran);
}

// A favourite of mixed case (a demo photo, double-clicked on the page) survives a save and a
// reopen: the strip shows it and a double click places it. Favourites follow a file located
// in the panel, and an application folder the album came from.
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
        EXPECT_TRUE(controller.isAlbumSaveRequired()) << "File > Close would drop the favourite unasked";

        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        const QString albumFile = controller.albumData()->get_LBM_FilePath();
        page = reopened(controller, albumFile);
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

        // The favourite double-clicked in the strip: the page gains a photo of that file.
        const auto placedFromStrip = [&](const QString& favourite) {
            if (!controller.albumData()->isFileUsedInFavorites(favourite))
                return false;
            const size_t before = page->getObjects().size();
            placeFavourite(controller, *view, favourite);
            return page->getObjects().size() == before + 1 &&
                   dynamic_cast<const CPaintPhoto&>(*page->getObjects().back()).getPhotoFileName() == favourite.toStdString();
        };
        // A favourite whose file went away and was located in the panel names the file located.
        const QString old = session.scratchPath(QStringLiteral("Trip/Harbour.png"));
        const QString located = session.scratchPath(QStringLiteral("Found/Harbour located.png"));
        writePicture(old, kOld);
        writePicture(located, kLocated);
        CPaintPhoto* harbour = placeFavourite(controller, *view, old);
        ASSERT_TRUE(harbour);
        EXPECT_FALSE(view->grab().isNull());
        ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
        ASSERT_TRUE(QFile::rename(old, session.scratchPath(QStringLiteral("Harbour away.png"))));
        PanelRuns seen;
        answerPanels(session, seen, [&](FOL_Mac_OpenPanel&, const PanelRuns::Run&) { return located; });
        ASSERT_TRUE(chooseFromMenuBar(controller, "redoClicked:"));
        ASSERT_TRUE(waitUntil([&] { return seen.finished == 1 && !QApplication::activeModalWidget(); }));
        ASSERT_EQ(harbour->getPhotoFileName(), located.toStdString());
        EXPECT_TRUE(controller.albumData()->isFileUsedInFavorites(located));
        EXPECT_FALSE(controller.albumData()->isFileUsedInFavorites(old));
        EXPECT_TRUE(placedFromStrip(located));

        // Favourites whose files moved while the album was closed, the album then opened with
        // File > Open: one saved with its path into another application folder that is then
        // removed (the album came along with a copy of that folder) is found in this
        // application folder, one whose folder lost a level is found one level up, as the
        // pages' files are, with nothing asked.
        const fs::path elsewhere = session.scratchPath(QStringLiteral("Old place/Folianto")).toStdString();
        fs::create_directories(elsewhere);
        fs::copy(session.app() / "Demo Album", elsewhere / "Demo Album", fs::copy_options::recursive);
        const QString copied = QString::fromStdString((elsewhere / "Demo Album" / "Pictures" / "photo3.jpg").string());
        ASSERT_TRUE(placeFavourite(controller, *view, copied));
        const QString sea = session.scratchPath(QStringLiteral("Pictures/2019/Sea.png"));
        writePicture(sea, kFound);
        ASSERT_TRUE(placeFavourite(controller, *view, sea));
        // Taken off the page again: only the favourites name them.
        ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
        ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
        ASSERT_FALSE(photoOf(*page, QStringLiteral("Sea.png")));
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
        fs::remove_all(elsewhere.parent_path());
        const QString tidied = session.scratchPath(QStringLiteral("Pictures/Sea.png"));
        ASSERT_TRUE(QFile::rename(sea, tidied));
        fs::remove_all(QFileInfo(sea).absolutePath().toStdString());
        const qsizetype asked = questions(session);
        openDemoAlbumFromMenu(controller, session);
        view = frontView(controller);
        ASSERT_TRUE(view);
        page = view->folDocument();
        const QString here = session.appPath(QStringLiteral("Demo Album/Pictures/photo3.jpg"));
        EXPECT_TRUE(controller.albumData()->isFileUsedInFavorites(here));
        EXPECT_FALSE(controller.albumData()->isFileUsedInFavorites(copied));
        // What was found is the album's change: File > Close asks, and Save writes it.
        ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
        EXPECT_TRUE(storedUses(albumFile, here).favourite) << "the favourite found is not saved";
        EXPECT_TRUE(storedUses(albumFile, tidied).favourite);
        openDemoAlbumFromMenu(controller, session);
        view = frontView(controller);
        ASSERT_TRUE(view);
        page = view->folDocument();
        EXPECT_TRUE(placedFromStrip(here));
        EXPECT_TRUE(controller.albumData()->isFileUsedInFavorites(tidied));
        EXPECT_TRUE(placedFromStrip(tidied));
        EXPECT_EQ(questions(session), asked);
    });
    ASSERT_TRUE(ran);
}

// The build's own tool makes the demo album afresh in `album`, its pages from the pictures
// shipped beside it.
void makeDemoAlbum(const fs::path& album)
{
    fs::remove_all(album / "Demo");
    fs::remove(album / "Demo.xlb");
    QProcess tool;
    QStringList arguments{QString::fromStdString(album.string())};
    for (const char* picture : {"photo1.jpg", "photo2.jpg", "photo3.jpg", "clipart1.png", "clipart2.png"})
        arguments << QString::fromStdString((album / "Pictures" / picture).string());
    tool.start(QStringLiteral(FOL_MAKE_DEMO_ALBUM), arguments);
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// The demo album made by its tool in one application folder, the folder then moved: the
// program opens it from its start with every picture found in the folder's new place,
// asking nothing and changing nothing, and the renderer draws its pages with the photos.
TEST(LocatedPictures, TheDemoAlbumTravelsWithItsApplicationFolder)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const fs::path app = session.app();
    const fs::path made = session.scratchPath(QStringLiteral("Build/Folianto")).toStdString();
    fs::create_directories(made.parent_path());
    fs::rename(app, made);
    const fs::path album = made / "Demo Album";
    ASSERT_NO_FATAL_FAILURE(makeDemoAlbum(album));
    fs::rename(made, app);
    ASSERT_FALSE(fs::exists(made));

    // The renderer of the moved folder draws a page of the album as it was copied.
    const QString lastPage = QString::fromStdString((app / "Demo Album" / "Demo" / "Page003.xpg").string());
    const std::string pageBytes = readBytes(lastPage);
    const QString printed = session.scratchPath(QStringLiteral("moved.qvz"));
    const FOLOutpressResult rendered =
        FOLOutpressRunner(FOLOutpressRunner::programIn(app)).run(lastPage, printed, FOLOutpressRunner::kExport);
    ASSERT_TRUE(rendered.succeeded()) << rendered.failureText().toStdString();
    auto printBitmap = FOLMacCMBitmap::fromFile(printed.toStdString(), FOLImagePassword().c_str(), false);
    ASSERT_TRUE(printBitmap);
    const QImage print = FOLImageFromBitmap(*printBitmap).convertToFormat(QImage::Format_RGB32);

    const std::string inside = app.string() + "/";
    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        CAlbumManager& demo = *controller.albumData();
        ASSERT_EQ(demo.getNoOfAlbumPages(), 3);
        for (int index = 0; index < 3; ++index) {
            SCOPED_TRACE(index);
            showPageFromStrip(index);
            FOLDrawView* view = frontView(controller);
            ASSERT_TRUE(view);
            FOLDocument& page = *view->folDocument();
            int pictures = 0;
            for (const auto& object : page.getObjects()) {
                std::vector<std::string> files{object->getStringPropertyValue(PROP_ALPHA_MASK_FILE),
                                               object->getStringPropertyValue(PROP_FRAME_FILE)};
                if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get()))
                    files.push_back(photo->getPhotoFileName());
                for (const std::string& file : files) {
                    if (file.empty())
                        continue;
                    ++pictures;
                    EXPECT_EQ(file.rfind(inside, 0), 0u) << file;
                    EXPECT_TRUE(fs::exists(file)) << file;
                }
            }
            EXPECT_GE(pictures, 4);
            EXPECT_FALSE(page.isDocumentEdited()) << "the page was changed by opening it";
        }
        EXPECT_EQ(questions(session), 0);
        for (const QString& file : demo.getFileList())
            EXPECT_TRUE(file.startsWith(QString::fromStdString(inside).toUpper())) << file.toStdString();

        // The page in front, as the renderer drew it: its photos.
        FOLDrawView* view = frontView(controller);
        FOLDocument& page = *view->folDocument();
        int photos = 0;
        for (const auto& object : page.getObjects()) {
            const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get());
            if (!photo || photo->m_nPaintImg != 0)
                continue;
            ++photos;
            const QColor screen = onScreen(*view, *photo);
            EXPECT_TRUE(near(inPrint(print, page, *photo), screen)) << photo->getPhotoFileName() << " shows "
                                                                    << screen.name().toStdString() << " on screen, "
                                                                    << inPrint(print, page, *photo).name().toStdString()
                                                                    << " in the print";
        }
        EXPECT_EQ(photos, 3);
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(readBytes(lastPage), pageBytes) << "the page file was rewritten";
}


// The largest difference, block by block, between a page's preview and the page as the
// renderer exports it, brought to the preview's size: the blocks' mean colours compared, so
// that a preview drawn a pixel or two aside still matches while a missing mask, frame or
// effect does not.
int largestBlockDifference(const QImage& preview, const QImage& print)
{
    // The preview's page leaves a dark edge of a few pixels at its right: compared is the page.
    int width = preview.width();
    while (width > preview.width() * 9 / 10 && qGray(preview.pixel(width - 1, preview.height() / 2)) < 24)
        --width;
    const QImage a = preview.copy(0, 0, width, preview.height()).convertToFormat(QImage::Format_RGB32);
    const QImage b = print.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    const auto mean = [](const QImage& image, const QRect& block) {
        long r = 0, g = 0, bl = 0;
        for (int y = block.top(); y <= block.bottom(); ++y)
            for (int x = block.left(); x <= block.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                r += qRed(p);
                g += qGreen(p);
                bl += qBlue(p);
            }
        const long n = long(block.width()) * block.height();
        return std::array<long, 3>{r / n, g / n, bl / n};
    };
    constexpr int kColumns = 8, kRows = 6;
    long largest = 0;
    for (int by = 0; by < kRows; ++by)
        for (int bx = 0; bx < kColumns; ++bx) {
            const QRect block(bx * a.width() / kColumns, by * a.height() / kRows, a.width() / kColumns,
                              a.height() / kRows);
            const auto p = mean(a, block), q = mean(b, block);
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(p[size_t(c)] - q[size_t(c)]));
        }
    return int(largest);
}

// The demo album as the tool writes it: every page's preview shows the page as it prints,
// its photos, masks, frames and effects, not stand-ins or bare photos.
TEST(LocatedPictures, TheDemoAlbumsPreviewsShowItsPages)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const fs::path app = session.app();
    const fs::path album = app / "Demo Album";
    fs::remove_all(album / ".profile");
    ASSERT_NO_FATAL_FAILURE(makeDemoAlbum(album));
    // The album ships as the tool leaves it: nothing of the tool's own working state.
    EXPECT_FALSE(fs::exists(album / ".profile")) << "the tool left its profile in the album";
    QDir().mkpath(QStringLiteral("grabs"));
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QString base = QString::fromStdString((album / "Demo").string()) + QStringLiteral("/Page%1").arg(page, 3, 10, QLatin1Char('0'));
        const QImage preview(base + QStringLiteral(".jpg"));
        ASSERT_FALSE(preview.isNull());
        const QString out = session.scratchPath(QStringLiteral("page%1.qvz").arg(page));
        const FOLOutpressResult rendered = FOLOutpressRunner(FOLOutpressRunner::programIn(app))
                                               .run(base + QStringLiteral(".xpg"), out, FOLOutpressRunner::kExport);
        ASSERT_TRUE(rendered.succeeded()) << rendered.failureText().toStdString();
        auto bitmap = FOLMacCMBitmap::fromFile(out.toStdString(), FOLImagePassword().c_str(), false);
        ASSERT_TRUE(bitmap);
        const QImage print = FOLImageFromBitmap(*bitmap);
        EXPECT_TRUE(preview.save(QStringLiteral("grabs/demo-preview-page%1.png").arg(page)));
        EXPECT_TRUE(print.scaled(preview.size()).save(QStringLiteral("grabs/demo-print-page%1.png").arg(page)));
        EXPECT_LT(largestBlockDifference(preview, print), 30) << "the preview does not show the page as it prints";
    }
}

// The categories of every library kind as "name -> folder", for a failure message.
QStringList categoriesOf(CAppInfo& settings)
{
    QStringList all;
    for (int kind : {CAppInfo::kPhotos, CAppInfo::kClipArt, CAppInfo::kBorders, CAppInfo::kMasks,
                     CAppInfo::kBackgrounds, CAppInfo::kTextures, CAppInfo::kProjects, CAppInfo::kSlideShows})
        for (const auto& info : settings.getCategoryGrp(kind)->list())
            all << QStringLiteral("%1: %2 -> %3").arg(kind).arg(info->m_szName, info->m_szPath);
    return all;
}

// Started, an album made with "Your own size", categories made inside the application folder
// and elsewhere and an export folder chosen; then the application folder moved and started
// again from its new place: the album opens from there, the libraries and Open Album show
// every category under its own name in its place (the ones inside the folder in the new
// place, the one elsewhere where it was), "Your own size" offers the new Projects, the export
// folder follows, and nothing is made again in the old place.
TEST(LocatedPictures, AMovedApplicationFolderUsesItsOwnFolders)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString old = QString::fromStdString(session.app().string());
    const QString moved = session.scratchPath(QStringLiteral("Elsewhere/Folianto"));
    const QString elsewhere = session.scratchPath(QStringLiteral("My pictures"));
    writePicture(elsewhere + QStringLiteral("/beach.png"), kOld);
    writePicture(session.appPath(QStringLiteral("Photos/Summer/sun.png")), kFound);
    writePicture(session.appPath(QStringLiteral("Scans/scan.png")), kLocated);
    QDir().mkpath(session.appPath(QStringLiteral("Exports")));

    const bool first = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        ASSERT_TRUE(chooseDialogFromMenuBar<DlgAlbumPageController>(controller, "newDocument:", [&](DlgAlbumPageController& wizard) {
            wizard.otlPopCategory->setCurrentIndex(wizard.otlPopCategory->findText(QStringLiteral("Your own size")));
            wizard.selProductCat(QStringLiteral("Your own size"));
            EXPECT_EQ(wizard.m_txtPath->text(), old + QStringLiteral("/Projects"));
            wizard.m_txtName->setText(QStringLiteral("Trip"));
            wizard.otlNext->click();
        }));
        ASSERT_TRUE(controller.albumData());
        ASSERT_EQ(controller.albumData()->get_LBM_FilePath(), old + QStringLiteral("/Projects/Trip.xlb"));
        // Two photo categories the user makes, as the library makes them, and the export
        // folder chosen in the export dialog.
        CCategoryInfoGrp& photos = *controller.appInfo().getCategoryGrp(CAppInfo::kPhotos);
        photos.insertCatInfo(QStringLiteral("Holidays"), elsewhere, QStringLiteral("All format"), false, false);
        photos.insertCatInfo(QStringLiteral("Scans"), old + QStringLiteral("/Scans"), QStringLiteral("All format"), false,
                             false);
        controller.writeProfileString("Preferences", "ExportPath", (old + QStringLiteral("/Exports")).toStdString());
        ASSERT_TRUE(chooseFromMenuBar(controller, "onQuitFOL:"));
    });
    ASSERT_TRUE(first);

    QDir().mkpath(QFileInfo(moved).path());
    ASSERT_TRUE(QDir().rename(old, moved));
    FOLSetApplicationFolder(moved.toStdString());
    FOLStringTable::resetShared();
    const QString trip = moved + QStringLiteral("/Projects/Trip.xlb");
    const bool second = runProgram(session, trip, [&](FOLController& controller) {
        ASSERT_TRUE(controller.albumData());
        EXPECT_EQ(controller.albumData()->get_LBM_FilePath(), trip);
        CAppInfo& settings = controller.appInfo();
        const QString listed = categoriesOf(settings).join(QLatin1Char('\n'));
        for (int kind : {CAppInfo::kPhotos, CAppInfo::kClipArt, CAppInfo::kBorders, CAppInfo::kMasks,
                         CAppInfo::kBackgrounds, CAppInfo::kTextures, CAppInfo::kProjects, CAppInfo::kSlideShows}) {
            QStringList names;
            for (const auto& info : settings.getCategoryGrp(kind)->list()) {
                EXPECT_FALSE(info->m_szPath.startsWith(old + QLatin1Char('/')) || info->m_szPath == old)
                    << "a category of the old place: " << listed.toStdString();
                EXPECT_TRUE(QFileInfo(info->m_szPath).isDir()) << info->m_szPath.toStdString();
                EXPECT_FALSE(names.contains(info->m_szName, Qt::CaseInsensitive))
                    << "listed twice: " << listed.toStdString();
                names << info->m_szName;
            }
        }
        const auto folderOf = [&](int kind, const char* name) {
            const auto info = settings.getCategoryGrp(kind)->getCatInfoFromName(QLatin1String(name));
            return info ? info->m_szPath : QString();
        };
        EXPECT_EQ(folderOf(CAppInfo::kProjects, "Projects"), moved + QStringLiteral("/Projects")) << listed.toStdString();
        EXPECT_EQ(folderOf(CAppInfo::kPhotos, "Photos"), moved + QStringLiteral("/Photos")) << listed.toStdString();
        EXPECT_EQ(folderOf(CAppInfo::kPhotos, "Summer"), moved + QStringLiteral("/Photos/Summer"));
        EXPECT_EQ(folderOf(CAppInfo::kPhotos, "Scans"), moved + QStringLiteral("/Scans"));
        EXPECT_EQ(folderOf(CAppInfo::kPhotos, "Holidays"), elsewhere);
        EXPECT_EQ(settings.getCategoryGrp(CAppInfo::kProjects)->getCatInfoFromIdx(0)->m_szName, "Projects")
            << "Open Album does not open on the album's own projects";
        EXPECT_EQ(QString::fromStdString(controller.getProfileString("Preferences", "ExportPath", "")),
                  moved + QStringLiteral("/Exports"));
        ASSERT_TRUE(chooseDialogFromMenuBar<DlgAlbumPageController>(controller, "newDocument:", [&](DlgAlbumPageController& wizard) {
            wizard.otlPopCategory->setCurrentIndex(wizard.otlPopCategory->findText(QStringLiteral("Your own size")));
            wizard.selProductCat(QStringLiteral("Your own size"));
            EXPECT_EQ(wizard.m_txtPath->text(), moved + QStringLiteral("/Projects"));
        }));
        ASSERT_TRUE(chooseFromMenuBar(controller, "onQuitFOL:"));
    });
    ASSERT_TRUE(second);
    EXPECT_FALSE(QFileInfo::exists(old)) << "the old place was made again";
    // The settings written on leaving name no folder of the old place.
    QFile written(QString::fromStdString(CAppInfo::settingsPath(moved.toStdString()).string()));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains(old.toUtf8() + '/'));
}

// The textures a saved page names.
QStringList savedTextures(const CAlbumManager& album, int index)
{
    const QString text = QString::fromStdString(readBytes(album.getAbsolutePathOfPage(index)));
    QStringList files;
    static const QRegularExpression name(QStringLiteral("<TextureFileName>([^<]*)</TextureFileName>"));
    for (auto match = name.globalMatch(text); match.hasNext();)
        files << match.next().captured(1);
    return files;
}

// The file a shape's or a text's texture fill names; empty for any other fill.
QString textureOf(const CPaintObj* object)
{
    const CFillPattern* fill = nullptr;
    if (const auto* shape = dynamic_cast<const CPaintShape*>(object))
        fill = shape->getFillPattern();
    else if (const auto* text = dynamic_cast<const CPaintText*>(object))
        fill = text->getFillPattern();
    const auto* texture = dynamic_cast<const CTextureFillPattern*>(fill);
    return texture ? QString::fromStdString(texture->m_strTextureFileName) : QString();
}

// A texture that fills a rectangle on two pages, and on the second page a text and the right
// page's background too, its file moved away while the album is closed: the file located when
// the first page is read is written into the second page, though that page is not open, so
// that it opens naming the file located, unchanged and asking nothing.
TEST(LocatedPictures, ALocatedTextureIsTheClosedPagesTextureToo)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString texture = session.scratchPath(QStringLiteral("Tex/t.png"));
    const QString located = session.scratchPath(QStringLiteral("Tex2/t.png"));
    writePicture(texture, kOld);
    writePicture(located, kLocated);
    PanelRuns seen;
    answerPanels(session, seen, [&](FOL_Mac_OpenPanel&, const PanelRuns::Run&) { return located; });

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        for (int index : {1, 2}) {
            showPageFromStrip(index);
            FOLDrawView* view = frontView(controller);
            ASSERT_TRUE(view);
            FOLDocument& page = *view->folDocument();
            auto rectangle = std::make_shared<CPaintShape>(FOLMakeRect(-40, -30, 80, 60), false);
            rectangle->setPatternTypeForFill(FILL_TYPE_TEXTURE);
            rectangle->setPatternArgumentForFill(texture.toStdString());
            page.Add(rectangle, false);
            if (index == 2) {
                auto text = std::make_shared<CPaintText>(FOLMakeRect(-40, 40, 80, 20));
                text->setTextString("Harbour");
                text->setPatternTypeForFill(FILL_TYPE_TEXTURE);
                text->setPatternArgumentForFill(texture.toStdString());
                page.Add(text, false);
                CCanvasData& canvas = *page.getCanvasData();
                auto right = std::make_unique<CPaintShape>(canvas.getShapeObj()->getPosition(), true);
                right->setPatternTypeForFill(FILL_TYPE_TEXTURE);
                right->setPatternArgumentForFill(texture.toStdString());
                canvas.setShapeObjRight(std::move(right));
            }
            page.setModifiedFlag(true);
        }
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        ASSERT_EQ(savedTextures(*controller.albumData(), 2).count(texture), 3);

        // Closed and opened again from the menu bar: only the first page is read.
        ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
        openDemoAlbumFromMenu(controller, session);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_FALSE(controller.albumData()->getDocPtr(1));
        ASSERT_FALSE(controller.albumData()->getDocPtr(2));
        ASSERT_TRUE(QFile::rename(texture, session.scratchPath(QStringLiteral("Texture away.png"))));
        const qsizetype asked = questions(session);
        showPageFromStrip(1);
        ASSERT_TRUE(waitUntil([&] { return seen.finished == 1 && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(questions(session), asked + 1);
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
        ASSERT_FALSE(controller.albumData()->getDocPtr(2));
        const QStringList closed = savedTextures(*controller.albumData(), 2);
        EXPECT_EQ(closed.count(located), 3) << closed.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(closed.contains(texture));

        ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
        openDemoAlbumFromMenu(controller, session);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        showPageFromStrip(2);
        FOLDrawView* view = frontView(controller);
        ASSERT_TRUE(view);
        FOLDocument& page = *view->folDocument();
        EXPECT_FALSE(view->grab().isNull());
        QApplication::processEvents();
        EXPECT_EQ(seen.finished, 1) << "asked again";
        EXPECT_EQ(questions(session), asked + 1) << "asked again";
        EXPECT_FALSE(page.isDocumentEdited()) << "the page took the file only when it was read";
        EXPECT_EQ(textureOf(page.getCanvasData()->getShapeObjRight()), located);
        QStringList objects;
        for (const auto& object : page.getObjects())
            if (!textureOf(object.get()).isEmpty())
                objects << textureOf(object.get());
        EXPECT_EQ(objects, QStringList({located, located}));
    });
    ASSERT_TRUE(ran);
}

// A photo on two pages, found by the search where its folder moved while the first page was
// read, then gone from there too, and File > Export: whether or not the first page was saved
// naming the file found, the export asks once, and the file located there answers for the
// second page too, which still names the photo's first path; the export goes on, and the next
// File > Export asks nothing.
TEST(LocatedPictures, AFileFoundTwiceAnswersForItsFirstPath)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    struct Row {
        const char* road;
        bool saved;  // the first page saved naming the file found
        QString first, found, located;
    };
    const std::vector<Row> rows{
        {"saved naming the file found", true, session.scratchPath(QStringLiteral("Trip/2019/Harbour.png")),
         session.scratchPath(QStringLiteral("Trip/Harbour.png")), session.scratchPath(QStringLiteral("Found/Harbour again.png"))},
        {"not saved", false, session.scratchPath(QStringLiteral("Bay/2020/Beach.png")),
         session.scratchPath(QStringLiteral("Bay/Beach.png")), session.scratchPath(QStringLiteral("Found/Beach again.png"))},
    };
    for (const Row& row : rows) {
        writePicture(row.first, kOld);
        writePicture(row.located, kLocated);
    }
    const Row* current = &rows.front();
    PanelRuns seen;
    answerPanels(session, seen, [&](FOL_Mac_OpenPanel&, const PanelRuns::Run&) { return current->located; });

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.road);
            current = &row;
            for (int index : {1, 2}) {
                showPageFromStrip(index);
                FOLDrawView* view = frontView(controller);
                ASSERT_TRUE(view);
                ASSERT_TRUE(placeFavourite(controller, *view, row.first));
            }
            ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
            ASSERT_TRUE(chooseFromMenuBar(controller, "closeAlbum:"));
            openDemoAlbumFromMenu(controller, session);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            ASSERT_FALSE(controller.albumData()->getDocPtr(2));

            // The year's folder tidied away: the first page finds the photo one level higher.
            ASSERT_TRUE(QFile::rename(row.first, row.found));
            ASSERT_TRUE(QDir(QFileInfo(row.first).path()).removeRecursively());
            const int answered = seen.finished;
            showPageFromStrip(1);
            FOLDocument& page = *frontView(controller)->folDocument();
            ASSERT_TRUE(photoOf(page, QFileInfo(row.found).fileName()));
            if (row.saved)
                ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));
            ASSERT_TRUE(savedPage(*controller.albumData(), 2).files.contains(row.first));
            EXPECT_EQ(seen.finished, answered);

            // Gone from there too: File > Export asks once, and the file located answers for
            // both pages.
            ASSERT_TRUE(QFile::rename(row.found, row.found + QStringLiteral(" away.png")));
            for (int round = 1; round <= 2; ++round) {
                SCOPED_TRACE(round);
                QString next;
                closeNextWindow(next);
                ASSERT_TRUE(chooseFromMenuBar(controller, "onExportClick:"));
                ASSERT_TRUE(waitUntil([&] { return !next.isEmpty(); }));
                EXPECT_EQ(seen.finished, answered + 1) << "asked " << seen.finished - answered << " times";
                EXPECT_EQ(next.toStdString(), "FOLMacDlgExportController") << "the export stops";
                for (int index : {1, 2}) {
                    const QStringList files = savedPage(*controller.albumData(), index).files;
                    EXPECT_TRUE(files.contains(row.located)) << index << ": " << files.join(QLatin1Char(' ')).toStdString();
                    EXPECT_FALSE(files.contains(row.first)) << index;
                }
            }
            if (row.saved)
                EXPECT_TRUE(photoOf(page, QFileInfo(row.located).fileName()));
        }
    });
    ASSERT_TRUE(ran);
}

// The page points of the view's photos of kind 0 (front-most first), and one of the page
// with no object under it; the point is the page's centre when none is found.
CPaintPhoto* frontPhotoAt(FOLDocument& page, const QPointF& p)
{
    const FOLObjectList& objects = page.getObjects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const FOLRect r = (*it)->getPosition();
        auto* photo = dynamic_cast<CPaintPhoto*>(it->get());
        if (photo && photo->m_nPaintImg == 0 && QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height).contains(p))
            return photo;
    }
    return nullptr;
}

bool emptyPointOf(FOLDrawView& view, FOLPoint& point)
{
    const FOLRect page = view.getBgRect();
    for (float y = page.origin.y + 10; y < page.origin.y + page.size.height; y += 15)
        for (float x = page.origin.x + 10; x < page.origin.x + page.size.width; x += 15) {
            bool free = view.rect().contains(view.pageTransform().map(QPointF(x, y)).toPoint());
            for (const auto& object : view.folDocument()->getObjects()) {
                const FOLRect r = object->getPosition();
                free = free && !QRectF(r.origin.x - 5, r.origin.y - 5, r.size.width + 10, r.size.height + 10).contains(x, y);
            }
            if (free) {
                point = FOLPoint{x, y};
                return true;
            }
        }
    return false;
}

QStringList photoFiles(const FOLDocument& page)
{
    QStringList files;
    for (const auto& object : page.getObjects())
        if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get()))
            files << QString::fromStdString(photo->getPhotoFileName());
    files.sort();
    return files;
}

// A favourite whose file went away, double-clicked in the favourites strip or dragged from
// it onto the page: the file is looked for, and asked about with the alert and the locate
// panel when the search does not find it; the file found or located is placed (or given to
// the photo it was dropped on) and the favourite names it. Cancel places nothing, not even
// the placeholder, and leaves the favourite, the page and the album's file list as they were;
// the favourite is asked about again the next time.
TEST(LocatedPictures, AMissingFavouriteIsAskedAboutWhenPlacedFromTheStrip)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    enum Road { kDoubleClick, kDropOnPhoto, kDropBeside };
    struct Row {
        const char* road;
        Road how;
        const char* name;
        bool located;
        const char* movedTo = nullptr;  // where the search finds the file; none: moved away
    };
    const std::vector<Row> rows{
        {"double-clicked, cancelled", kDoubleClick, "Harbour", false},
        {"double-clicked again, located", kDoubleClick, "Harbour", true},
        {"dropped on a photo, cancelled", kDropOnPhoto, "Market", false},
        {"dropped on a photo, located", kDropOnPhoto, "Market", true},
        {"dropped beside the photos, located", kDropBeside, "Beach", true},
        {"double-clicked, found one folder up", kDoubleClick, "Sea", true, "Trip/Sea.png"},
    };

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = frontView(controller);
        ASSERT_TRUE(view);
        FOLDocument& page = *view->folDocument();
        CAlbumManager& album = *controller.albumData();
        QString answer;
        PanelRuns seen;
        answerPanels(session, seen, [&](FOL_Mac_OpenPanel&, const PanelRuns::Run&) { return answer; });
        const auto favouriteCell = [&](const QString& file) {
            FOLThumbListCtrl& favourites = *strip().m_LstCtrlFavPhotos;
            for (int i = 0; i < favourites.getTotalCount(); ++i)
                if (const auto* item = favourites.item(i); item && QString::fromStdString(item->szPath) == file)
                    return i;
            return -1;
        };
        const auto sortedFiles = [&] {
            QStringList files = album.getFileList();
            files.sort();
            return files;
        };
        // The gallery shows the clip-art library meanwhile: the questions leave it showing it.
        using G = FOLGalleryController;
        G& panel = *G::sharedGalleryController();
        ASSERT_GE(listedIndex(panel, G::kClipArt, demoCategoryOf(G::kClipArt), QStringLiteral("bowl_of_steaming_soup_01.png")), 0);
        const auto galleryShown = [&] {
            FOLGallery& gallery = *panel.currentGallery();
            QStringList shown{gallery.categoryList()->selectedItemText()};
            for (int i = 0; i < gallery.categoryList()->count(); ++i)
                shown << gallery.categoryList()->itemAtIndex(i);
            for (int i = 0; i < gallery.thumbList()->getTotalCount(); ++i)
                shown << gallery.getItemText(i);
            return shown;
        };
        const QStringList clipArtShown = galleryShown();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.road);
            // Large enough to show without the sign of a picture of too few pixels.
            const auto writeLarge = [](const QString& path, const QColor& colour) {
                QImage picture(1800, 1200, QImage::Format_RGB32);
                picture.fill(colour);
                fs::create_directories(QFileInfo(path).absolutePath().toStdString());
                return picture.save(path);
            };
            const QString file = session.scratchPath(QStringLiteral("Trip/%1%2.png").arg(row.movedTo ? "2019/" : "", row.name));
            const QString located = row.movedTo ? session.scratchPath(QString::fromLatin1(row.movedTo))
                                                : session.scratchPath(QStringLiteral("Found/%1 located.png").arg(row.name));
            if (!album.isFileUsedInFavorites(file)) {
                ASSERT_TRUE(writeLarge(file, row.movedTo ? kLocated : kOld));
                ASSERT_TRUE(controller.onUpdateFavourites(file, true));
                ASSERT_TRUE(QFile::rename(file, row.movedTo ? located : session.scratchPath(QStringLiteral("%1 away.png").arg(row.name))));
            }
            // The folder the file left goes (a thumbnail still being read may hold it a moment).
            if (row.movedTo)
                ASSERT_TRUE(waitUntil([&] { return QDir(QFileInfo(file).absolutePath()).removeRecursively(); }))
                    << QDir(QFileInfo(file).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
            else
                ASSERT_TRUE(writeLarge(located, kLocated));
            answer = row.located ? located : QString();
            strip().onFavouriteThmClk();
            const int cell = favouriteCell(file);
            ASSERT_GE(cell, 0) << "the missing favourite is not in the strip";
            CPaintPhoto* target = nullptr;
            FOLPoint at{};
            if (row.how == kDropOnPhoto) {
                for (const auto& object : page.getObjects())
                    if (auto* photo = dynamic_cast<CPaintPhoto*>(object.get()); photo && photo->m_nPaintImg == 0 && !target)
                        target = frontPhotoAt(page, centreOf(*photo));
                ASSERT_TRUE(target);
                at = FOLPoint{float(centreOf(*target).x()), float(centreOf(*target).y())};
            } else if (row.how == kDropBeside) {
                ASSERT_TRUE(emptyPointOf(*view, at));
            }
            const QStringList before = photoFiles(page), files = sortedFiles();
            const std::string targetFile = target ? target->getPhotoFileName() : std::string();
            const qsizetype asked = questions(session);
            const int answered = seen.finished;

            view->select(nullptr, false);
            if (row.how == kDoubleClick) {
                doubleClickCell(strip().m_LstCtrlFavPhotos->getThumbnailMatrix(), cell);
            } else {
                const std::unique_ptr<QMimeData> data = ListDrop::dragDataOf(*strip().m_LstCtrlFavPhotos, cell);
                ASSERT_TRUE(data) << "the strip started no drag";
                ASSERT_TRUE(ListDrop::dropOn(*view, *data, at));
            }
            if (row.movedTo) {
                ASSERT_TRUE(waitUntil([&] { return photoOf(page, QFileInfo(located).fileName()) != nullptr; }, 10000))
                    << "the file found is not placed";
                EXPECT_EQ(questions(session), asked) << "asked about a file the search finds";
            } else {
                ASSERT_TRUE(waitUntil([&] { return seen.finished > answered && !QApplication::activeModalWidget(); }, 10000))
                    << "nothing asked";
                EXPECT_EQ(questions(session), asked + 1);
                EXPECT_EQ(seen.runs.back().folder, QFileInfo(file).absolutePath()) << "the panel opens in the file's folder";
            }
            strip().onAlbumThmClk();
            EXPECT_EQ(galleryShown(), clipArtShown) << "the gallery shows another library or category";
            if (!row.located) {
                EXPECT_EQ(photoFiles(page), before) << "placed though cancelled";
                EXPECT_TRUE(album.isFileUsedInFavorites(file));
                EXPECT_EQ(sortedFiles(), files);
                if (target)
                    EXPECT_EQ(target->getPhotoFileName(), targetFile);
                continue;
            }
            CPaintPhoto* placed = photoOf(page, QFileInfo(located).fileName());
            ASSERT_TRUE(placed) << "the file located is not placed";
            if (target)
                EXPECT_EQ(placed, target) << "the photo dropped on did not take the file located";
            EXPECT_TRUE(album.isFileUsedInFavorites(located));
            EXPECT_FALSE(album.isFileUsedInFavorites(file));
            strip().onFavouriteThmClk();
            EXPECT_GE(favouriteCell(located), 0) << "the strip does not show the favourite's new file";
            EXPECT_LT(favouriteCell(file), 0);
            strip().onAlbumThmClk();
            EXPECT_EQ(album.getFileList().count(located.toUpper()), 1);
            // Shown where it was placed (a photo dropped beside the others lies below and to
            // the right of the drop point).
            const QPointF shown = row.how == kDropBeside ? QPointF(at.x + 5, at.y + 5) : centreOf(*placed);
            EXPECT_TRUE(waitUntil([&] {
                view->update();
                QApplication::processEvents();
                return near(view->grab().toImage().pixelColor(view->pageTransform().map(shown).toPoint()), kLocated);
            }));
        }
    });
    ASSERT_TRUE(ran);
}

// A photo only its working-format twin stands in for, asked about by File > Export and not
// located there (Cancel): the page keeps the photo's path, and the page drawn again still
// shows the twin instead of the photo as missing.
TEST(LocatedPictures, AWorkingFormatTwinIsStillDrawnAfterTheExportsQuestionIsCancelled)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString beach = beachWithItsTwin(session);

    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        showPageFromStrip(1);
        FOLDrawView* view = frontView(controller);
        ASSERT_TRUE(view);
        FOLDocument& page = *view->folDocument();
        ASSERT_TRUE(placeFavourite(controller, *view, beach));
        ASSERT_TRUE(chooseFromMenuBar(controller, "undoClicked:"));
        ASSERT_TRUE(QFile::rename(beach, session.scratchPath(QStringLiteral("Beach away.png"))));
        ASSERT_TRUE(chooseFromMenuBar(controller, "redoClicked:"));
        CPaintPhoto* photo = photoOf(page, QStringLiteral("Beach.png"));
        ASSERT_TRUE(photo);
        ASSERT_TRUE(waitUntil([&] { return near(onScreen(*view, *photo), kLocated); })) << "the twin is not shown";
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));

        PanelRuns seen;
        answerPanels(session, seen, [](FOL_Mac_OpenPanel&, const PanelRuns::Run&) { return QString(); });
        QString next;
        closeNextWindow(next);
        ASSERT_TRUE(chooseFromMenuBar(controller, "onExportClick:"));
        ASSERT_TRUE(waitUntil([&] { return !next.isEmpty() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(seen.finished, 1) << "the export did not ask about the photo";
        EXPECT_NE(next.toStdString(), "FOLMacDlgExportController") << "the export went on without the photo";
        const qsizetype asked = questions(session);

        // Drawn again: Edit > Cut and Edit > Paste put the photo back, which looks for its
        // picture afresh.
        view->select(photo, false);
        ASSERT_TRUE(chooseFromMenuBar(controller, "cut:"));
        ASSERT_FALSE(photoOf(page, QStringLiteral("Beach.png")));
        ASSERT_TRUE(chooseFromMenuBar(controller, "paste:"));
        photo = photoOf(page, QStringLiteral("Beach.png"));
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->getPhotoFileName(), beach.toStdString());
        EXPECT_TRUE(waitUntil([&] { return near(onScreen(*view, *photo), kLocated); }, 5000))
            << "the twin is no longer shown: " << onScreen(*view, *photo).name().toStdString();
        EXPECT_EQ(questions(session), asked) << "asked again while drawn";
    });
    ASSERT_TRUE(ran);
}

} // namespace
