// A session in the album designer on the demo album and its demo library: a photo, a
// clip-art, a mask, a border and a background put on the opened page by double click, Add
// and drag, each its own undo step; undoing to the start gives the opened page back field by
// field. Both gallery windows are grabbed on the demo library.
#include "CCanvasData.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "CFOLListBox.h"
#include "CuFolderListBox.h"
#include "DlgNewCategoryController.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLGallery.h"
#include "FOLGalleryController.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLPasteboardArchive.h"
#include "FOLSmallControls.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"
#include "PaintPropertyId.h"
#include "support/AppTestSupport.h"
#include "support/DemoCategory.h"
#include "support/PageState.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTest>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Writes the page's objects, in drawing order, into one byte string with the archive code. Two
// results are equal only when the objects, their order and their archived fields agree, which is
// stricter than comparing chosen properties.
std::vector<uint8_t> pageFields(const FOLDocument& page)
{
    std::vector<CPaintObj*> objects;
    for (const auto& o : page.getObjects())
        objects.push_back(o.get());
    return FOLArchivePaintObjects(objects);
}

using G = FOLGalleryController;

// Shows a library with its demo category listed; the index of the file named `name`.
int showDemo(G& panel, int tag, const QString& name)
{
    const int index = listedIndex(panel, tag, demoCategoryOf(tag), name);
    // A failed EXPECT lets the function go on and return the bad index. ASSERT needs a function
    // returning void, so callers that depend on the index assert it themselves.
    EXPECT_GE(index, 0) << "no demo category or no " << name.toStdString();
    return index;
}

TEST(GallerySession, PlacingByDoubleClickAddAndDragUndoesToTheOpenedPage)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) { FOLGalleryController::install(windows); },
                                             1440, 1024});
    ASSERT_TRUE(session.ready());

    // The steps run inside this lambda. A failed ASSERT in it leaves only the lambda, and the
    // result of run is checked separately after it.
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        FOLDocument* page = controller.getActiveDoc();
        ASSERT_TRUE(windows && page);
        G* panel = G::sharedGalleryController();
        // The window registered for the gallery role and the shared controller must be one object,
        // or the test would drive a panel the application does not use.
        ASSERT_EQ(windows->roles().window(FOLPanel::Gallery), panel);
        ASSERT_EQ(windows->roles().gallery(), panel);
        // Launching showed the panel beside the page.
        EXPECT_TRUE(panel->isVisible());
        panel->show();
        QApplication::processEvents();
        auto* view = static_cast<FOLDrawView*>(page->drawView());
        view->window()->show();
        // Activating the view is what hands it to the panel. The assertion on getView() below
        // confirms it, and the placings that go through the panel need it.
        view->onActivateView(true);
        QApplication::processEvents();
        ASSERT_EQ(panel->getView(), view);
        // Drawing fills the objects' cached sizes: the page is taken as it shows.
        view->grab();
        // Two references for the end of the test: the bytes for an exact comparison, and PageState
        // as a second view of the same page.
        const std::vector<uint8_t> opened = pageFields(*page);
        const PageState openedState = PageState::of(*page);
        const size_t count = page->getObjects().size();
        // The loop does not stop at a match, so it keeps the last ordinary photo in drawing order.
        // Clip-art and photos marked as background are passed over.
        CPaintPhoto* photo = nullptr;
        for (const auto& o : page->getObjects())
            if (auto* p = dynamic_cast<CPaintPhoto*>(o.get()); p && p->m_nPaintImg == 0 && !p->m_bSetAsBG)
                photo = p;
        ASSERT_TRUE(photo);
        int steps = 0;
        // Checks the whole history after each placing: undoes everything, compares with the opened
        // page, redoes the same number of steps and returns that number. After the clip-art it
        // must return 2, one for the photo and one for the clip-art. Callers compare it with
        // ++steps, so a placing that records no step, or two, fails at once.
        const auto stepped = [&] {
            int n = 0;
            while (view->canUndoStep()) {
                view->onEditUndo();
                ++n;
            }
            // Drawn before the comparison because the opened page was also recorded after a
            // drawing; otherwise the cached sizes could differ.
            view->grab();
            EXPECT_TRUE(pageFields(*page) == opened) << "undone " << n << " steps";
            // Puts the placings back, so the next one builds on them and the history is as long as
            // before.
            for (int i = 0; i < n; ++i)
                view->onEditRedo();
            return n;
        };

        // A photo by double click on its thumbnail: the selected photo shows it.
        int index = showDemo(*panel, G::kPhotos, QStringLiteral("blobs.jpg"));
        ASSERT_GE(index, 0);
        FOLGallery* gallery = panel->dlgGallery();
        // With false the photo replaces whatever was selected, so it is the only target.
        view->select(photo, false);
        // The grid's signal is sent directly, so this step tests what the panel does with a double
        // click, not how the grid finds the cell under the mouse.
        emit gallery->thumbList()->getThumbnailMatrix()->ThumbDoubleClickedNotification(index,
                                                                                         gallery->getItemText(index));
        EXPECT_EQ(QString::fromStdString(photo->getPhotoFileName()), gallery->getItemText(index));
        EXPECT_EQ(stepped(), ++steps);

        // A clip-art by Add with nothing selected: a new clip-art object.
        index = showDemo(*panel, G::kClipArt, QStringLiteral("bowl_of_steaming_soup_01.png"));
        ASSERT_GE(index, 0);
        view->select(nullptr, false);
        // Choosing the item and reporting the click are separate: the first marks it in the
        // gallery, the second sends the signal a click on the grid would give.
        gallery->selectIndexes({index});
        emit gallery->thumbList()->getThumbnailMatrix()->ThumbClickedNotification(index, gallery->getItemText(index), 1);
        // A disabled button ignores a mouse click, so its state is asserted first; otherwise the
        // failure would show up only as a missing object.
        ASSERT_TRUE(panel->button(G::kAdd)->isEnabled());
        QTest::mouseClick(panel->button(G::kAdd), Qt::LeftButton);
        // The count is asserted because the next line takes the last object, which is where a new
        // one is expected in drawing order.
        ASSERT_EQ(page->getObjects().size(), count + 1);
        auto* clip = dynamic_cast<CPaintPhoto*>(page->getObjects().back().get());
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->m_nPaintImg, 1);
        // Once Add is done, no items are left waiting in the gallery's list.
        EXPECT_TRUE(gallery->nsMutArr_ListItem.empty());
        EXPECT_EQ(stepped(), ++steps);

        // A mask by double click, a border by Add, both on the selected photo.
        index = showDemo(*panel, G::kMasks, QStringLiteral("Soft oval.png"));
        ASSERT_GE(index, 0);
        // The pointer found at the start is still in use here, after several rounds of undo and
        // redo. Those must restore this very photo object, not put a copy in its place.
        view->select(photo, false);
        emit gallery->thumbList()->getThumbnailMatrix()->ThumbDoubleClickedNotification(index,
                                                                                         gallery->getItemText(index));
        EXPECT_EQ(photo->getStringPropertyValue(PROP_ALPHA_MASK_FILE), gallery->getItemText(index).toStdString());
        EXPECT_EQ(stepped(), ++steps);
        index = showDemo(*panel, G::kBorders, QStringLiteral("Gold border.png"));
        ASSERT_GE(index, 0);
        view->select(photo, false);
        gallery->selectIndexes({index});
        // Goes straight to the panel's button handler, so neither the click signal nor the
        // button's enabled state plays a part in this step.
        panel->pressBtmParentButton(G::kAdd);
        EXPECT_EQ(photo->getStringPropertyValue(PROP_FRAME_FILE), gallery->getItemText(index).toStdString());
        EXPECT_EQ(stepped(), ++steps);

        // A background dragged onto the page, then one by Add.
        index = showDemo(*panel, G::kBackgrounds, QStringLiteral("wood-l.jpg"));
        ASSERT_GE(index, 0);
        // The page area in the view's coordinates. Half its width and height added to its origin
        // give the middle, where the background is dropped.
        const FOLRect area = view->getBgRect();
        // A drag has two ends: the view receives the drop, and the grid then reports that the item
        // was let go outside it. Both are sent, and together they must still make one undo step.
        view->onDropImage(FOLDragSource::SmallGallery, index,
                          {area.origin.x + area.size.width / 2, area.origin.y + area.size.height / 2}, false);
        emit gallery->thumbList()->getThumbnailMatrix()->THCN_DROPOUTSIDE(index);
        EXPECT_EQ(QString::fromStdString(page->getCanvasData()->getTextureFillFileName()), gallery->getItemText(index));
        EXPECT_EQ(stepped(), ++steps);
        const int pixels = showDemo(*panel, G::kBackgrounds, QStringLiteral("pixels-l.jpg"));
        gallery->selectIndexes({pixels});
        // A third way to Add, the click handler itself; like the others it must record one step.
        panel->btnAddClk();
        EXPECT_EQ(QString::fromStdString(page->getCanvasData()->getTextureFillFileName()), gallery->getItemText(pixels));
        EXPECT_EQ(stepped(), ++steps);

        // A photo dragged onto an empty spot of the page: a new photo.
        index = showDemo(*panel, G::kPhotos, QStringLiteral("adwaita-light.jpg"));
        view->select(nullptr, false);
        // Counted afresh, since the clip-art added earlier has already raised the number above
        // count.
        const size_t before = page->getObjects().size();
        // Ten units in from the corner of the page area, with nothing selected, so the drop makes
        // a new object.
        view->onDropImage(FOLDragSource::SmallGallery, index, {area.origin.x + 10, area.origin.y + 10}, true);
        EXPECT_EQ(page->getObjects().size(), before + 1);
        EXPECT_EQ(stepped(), ++steps);

        // Both windows on the demo library.
        QDir().mkpath(QStringLiteral("grabs"));
        QApplication::processEvents();
        panel->grab().save(QStringLiteral("grabs/gallery-panel.png"));
        panel->pressBtmParentButton(G::kBigGallery);
        QWidget* big = panel->otlBigGalleryWindow();
        EXPECT_TRUE(big->isVisible());
        EXPECT_FALSE(panel->isVisible());
        // The wait ends when the scan reports its end or after 20 seconds. Its result is not used;
        // the check that the list holds something decides.
        QSignalSpy bigListed(panel->bigGallery()->thumbList(), &FOLThumbListCtrl::scanFinished);
        bigListed.wait(20000);
        QApplication::processEvents();
        big->grab().save(QStringLiteral("grabs/big-gallery.png"));
        EXPECT_GT(panel->bigGallery()->thumbList()->getTotalCount(), 0);
        panel->onShowSmallGallery();
        EXPECT_TRUE(panel->isVisible());

        // Undo to the start: the page as opened, field by field.
        for (int i = 0; i < steps; ++i)
            view->onEditUndo();
        // Seven placings were made and seven steps undone. Nothing may be left, so grabbing the
        // windows and switching between the galleries recorded no step either.
        EXPECT_FALSE(view->canUndoStep());
        view->grab();
        EXPECT_TRUE(PageState::of(*page) == openedState);
        const std::vector<uint8_t> undone = pageFields(*page);
        // Finds the first byte that differs, for the message only. If one string is the beginning
        // of the other, it stops at the length of the shorter.
        size_t differs = 0;
        while (differs < undone.size() && differs < opened.size() && undone[differs] == opened[differs])
            ++differs;
        // The message shows up to 60 bytes before the difference and 90 after it, kept within the
        // string. With a difference at byte 20, 20 - 60 wraps around as unsigned, becomes -40 when
        // converted to ptrdiff_t, and is raised to 0.
        EXPECT_TRUE(undone == opened) << "first difference at byte " << differs << " of " << opened.size() << ": "
                                      << std::string(undone.begin() + std::max<ptrdiff_t>(0, differs - 60), undone.begin() + std::min(undone.size(), differs + 90)) << " VS " << std::string(opened.begin() + std::max<ptrdiff_t>(0, differs - 60),
                                                     opened.begin() + std::min(opened.size(), differs + 90));
        EXPECT_TRUE(session.alerts().isEmpty()) << "alerts: " << session.alerts().join('|').toStdString();
        controller.onQuitFOL();
    });
    EXPECT_TRUE(ran);
}

// Add Photo of a picture over the size limit onto a selected photo: the picture is checked
// before the photo changes; the user is told once, the page stays as it was, there is no step
// to undo, and drawing the page does not read the picture again nor tell it again. A second
// Add is told why it does nothing, once.
TEST(GallerySession, APictureOverTheSizeLimitLeavesTheSelectedPhotoAlone)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) { FOLGalleryController::install(windows); },
                                             1440, 1024});
    ASSERT_TRUE(session.ready());

    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        FOLDocument* page = controller.getActiveDoc();
        ASSERT_TRUE(page);
        G* panel = G::sharedGalleryController();
        panel->show();
        auto* view = static_cast<FOLDrawView*>(page->drawView());
        view->window()->show();
        view->onActivateView(true);
        QApplication::processEvents();
        ASSERT_EQ(panel->getView(), view);
        view->grab();
        CPaintPhoto* photo = nullptr;
        for (const auto& o : page->getObjects())
            if (auto* p = dynamic_cast<CPaintPhoto*>(o.get()); p && p->m_nPaintImg == 0 && !p->m_bSetAsBG)
                photo = p;
        ASSERT_TRUE(photo);

        // 8001 x 5335 pixels, one over the limit, in the photo library's folder.
        const int demo = showDemo(*panel, G::kPhotos, QStringLiteral("blobs.jpg"));
        ASSERT_GE(demo, 0);
        FOLGallery* gallery = panel->dlgGallery();
        // The folder is taken from a picture already listed, so the new file lands where the
        // library finds it.
        const QString big = QFileInfo(gallery->getItemText(demo)).absolutePath() + QStringLiteral("/too large.jpg");
        {
            // One byte per pixel keeps the 42,685,335 pixels at about 43 MB; a 32-bit format would
            // need four times that. The block frees the picture before the application starts
            // reading the file.
            QImage picture(8001, 5335, QImage::Format_Grayscale8);
            picture.fill(140);
            ASSERT_TRUE(picture.save(big, "JPG", 5));
        }
        // Showing the library again lists the file just written. The events are then handled
        // before the counts are taken, so that what listing brings about is not mistaken for an
        // effect of Add.
        const int index = showDemo(*panel, G::kPhotos, QStringLiteral("too large.jpg"));
        ASSERT_GE(index, 0);
        QApplication::processEvents();
        // The session keeps its alerts in one growing list, so the test counts from here. The
        // value is also the index of the first alert that Add causes.
        const qsizetype alertsBefore = session.alerts().size();
        const std::vector<uint8_t> before = pageFields(*page);
        // Compared afterwards instead of expecting an empty history, so the check holds whether or
        // not there was something to undo before.
        const bool couldUndo = view->canUndoStep();

        view->select(photo, false);
        gallery->selectIndexes({index});
        emit gallery->thumbList()->getThumbnailMatrix()->ThumbClickedNotification(index, gallery->getItemText(index), 1);
        ASSERT_TRUE(panel->button(G::kAdd)->isEnabled());
        QTest::mouseClick(panel->button(G::kAdd), Qt::LeftButton);
        QApplication::processEvents();
        // Exactly one: none would leave the user without a reason, and two would mean the picture
        // was reported twice for one Add.
        EXPECT_EQ(session.alerts().size() - alertsBefore, 1) << session.alerts().join('|').toStdString();
        EXPECT_TRUE(pageFields(*page) == before);
        EXPECT_NE(QString::fromStdString(photo->getPhotoFileName()), big);
        EXPECT_EQ(view->canUndoStep(), couldUndo);

        // Drawn again and again: nothing more to tell.
        for (int i = 0; i < 3; ++i)
            view->grab();
        // Still one alert after three drawings: the refused picture did not stay on the photo,
        // where each drawing could have reported it again.
        EXPECT_EQ(session.alerts().size() - alertsBefore, 1) << session.alerts().join('|').toStdString();
        // The item is chosen and clicked anew for the second Add.
        gallery->selectIndexes({index});
        emit gallery->thumbList()->getThumbnailMatrix()->ThumbClickedNotification(index, gallery->getItemText(index), 1);
        ASSERT_TRUE(panel->button(G::kAdd)->isEnabled());
        QTest::mouseClick(panel->button(G::kAdd), Qt::LeftButton);
        QApplication::processEvents();
        view->grab();
        // Asserted because the next line reads by index. With no alerts before, the list now holds
        // two, and the last must have the same text as alerts()[0].
        ASSERT_EQ(session.alerts().size() - alertsBefore, 2) << session.alerts().join('|').toStdString();
        EXPECT_EQ(session.alerts().back(), session.alerts()[alertsBefore]);
        EXPECT_TRUE(pageFields(*page) == before);
        QFile::remove(big);
        controller.onQuitFOL();
    });
    EXPECT_TRUE(ran);
}

// Backgrounds go to the page of the spread that the template panel's page buttons chose:
// by Add, by double click, and the texture is removed there only.
TEST(GallerySession, BackgroundsGoToTheChosenPageOfTheSpread)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) {
                                                 FOLGalleryController::install(windows);
                                                 FOLTemplateController::install(windows);
                                             },
                                             1440, 1024});
    ASSERT_TRUE(session.ready());
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        FOLDocument* page = controller.getActiveDoc();
        // The canvas data is asserted as well, because a reference to it is taken below and used
        // for the rest of the test.
        ASSERT_TRUE(page && page->getCanvasData());
        G* panel = G::sharedGalleryController();
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        panel->show();
        templates->show();
        auto* view = static_cast<FOLDrawView*>(page->drawView());
        view->window()->show();
        view->onActivateView(true);
        QApplication::processEvents();
        ASSERT_EQ(panel->getView(), view);
        const CCanvasData& canvas = *page->getCanvasData();
        // Gives "-" when there is no such half, which differs from a file path and also from the
        // empty text of a half without a texture.
        const auto texture = [](const CPaintShape* half) {
            return half ? QString::fromStdString(half->getStringPropertyValue(PROP_TEXTURE_FILE)) : QStringLiteral("-");
        };
        FOLGallery* gallery = panel->dlgGallery();
        // Lists the backgrounds and returns the index with the full path. The index is meant for
        // the listing just shown, the path for comparing with the canvas afterwards.
        const auto file = [&](const char* name) {
            const int index = showDemo(*panel, G::kBackgrounds, QLatin1String(name));
            return std::pair{index, gallery->getItemText(index)};
        };
        // Uses real mouse clicks, on the middle of the cell and then on Add, so finding the cell
        // and enabling the button are tested too. A failed ASSERT leaves only this lambda; the
        // texture checks after the call still run.
        const auto add = [&](int index) {
            FOLMacThumbnailMatrix* grid = gallery->thumbList()->getThumbnailMatrix();
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(index).center());
            ASSERT_TRUE(panel->button(G::kAdd)->isEnabled());
            QTest::mouseClick(panel->button(G::kAdd), Qt::LeftButton);
        };

        QTest::mouseClick(templates->button(FOLTemplateController::kLeft), Qt::LeftButton);
        // Position -1 is the left page. It is asserted because the later checks mean nothing if
        // the button did not change the target.
        ASSERT_EQ(templates->getPagePosition(), -1);
        const auto [wood, woodPath] = file("wood-l.jpg");
        add(wood);
        // With the left page chosen, getShapeObj() is the left half, and the right half needs an
        // object of its own. Without one, the spread would have no separate right background to
        // compare.
        EXPECT_EQ(texture(canvas.getShapeObj()), woodPath);
        ASSERT_TRUE(canvas.getShapeObjRight()) << "the right page keeps a background of its own";
        EXPECT_NE(texture(canvas.getShapeObjRight()), woodPath);

        QTest::mouseClick(templates->button(FOLTemplateController::kRight), Qt::LeftButton);
        const auto [pixels, pixelsPath] = file("pixels-l.jpg");
        doubleClickCell(gallery->thumbList()->getThumbnailMatrix(), pixels);
        // Left wood and right pixels now stand side by side: the double click changed the right
        // half and left the other as it was.
        EXPECT_EQ(texture(canvas.getShapeObj()), woodPath);
        EXPECT_EQ(texture(canvas.getShapeObjRight()), pixelsPath);

        // The right page's texture goes; the left one's stays.
        QTest::mouseClick(panel->button(G::kRemoveTexture), Qt::LeftButton);
        EXPECT_EQ(texture(canvas.getShapeObj()), woodPath);
        // Only the loss of the pixels texture is required; what the right half shows instead is
        // left open.
        EXPECT_NE(texture(canvas.getShapeObjRight()), pixelsPath);

        QTest::mouseClick(templates->button(FOLTemplateController::kBoth), Qt::LeftButton);
        const auto [truchet, truchetPath] = file("truchet-l.jpg");
        add(truchet);
        // With both pages chosen, one texture covers the spread: getShapeObj() carries it, and the
        // right half's object is gone rather than given the same file.
        EXPECT_EQ(texture(canvas.getShapeObj()), truchetPath);
        EXPECT_FALSE(canvas.getShapeObjRight());
        controller.onQuitFOL();
    });
    EXPECT_TRUE(ran);
}

// A photo chosen in the list before any page is in front: Add comes alive as soon as a page
// window comes to the front, without a click on the page.
TEST(GallerySession, AddComesAliveWhenAPageComesToTheFront)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) { FOLGalleryController::install(windows); },
                                             1440, 1024});
    ASSERT_TRUE(session.ready());
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        FOLDocument* page = controller.getActiveDoc();
        ASSERT_TRUE(page);
        G* panel = G::sharedGalleryController();
        panel->show();
        QApplication::processEvents();
        // No page window in front yet (the panel was clicked last).
        controller.documentController().setCurrentDocument(nullptr);
        ASSERT_EQ(panel->getView(), nullptr);
        const int index = showDemo(*panel, G::kPhotos, QStringLiteral("blobs.jpg"));
        ASSERT_GE(index, 0);
        FOLMacThumbnailMatrix* grid = panel->dlgGallery()->thumbList()->getThumbnailMatrix();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(index).center());
        // The thumbnail is chosen, but Add needs a page as well as a choice.
        EXPECT_FALSE(panel->button(G::kAdd)->isEnabled()) << "no page to add to";

        auto* view = static_cast<FOLDrawView*>(page->drawView());
        view->window()->show();
        view->onActivateView(true);
        QApplication::processEvents();
        ASSERT_EQ(panel->getView(), view);
        // Nothing was clicked in the list since, so the activation alone must bring the button up
        // to date.
        EXPECT_TRUE(panel->button(G::kAdd)->isEnabled());
        const size_t count = page->getObjects().size();
        QTest::mouseClick(panel->button(G::kAdd), Qt::LeftButton);
        // Add places the photo that was chosen before the page came to the front, as a new object.
        EXPECT_EQ(page->getObjects().size(), count + 1);
        controller.onQuitFOL();
    });
    EXPECT_TRUE(ran);
}

// At a first start the photo library shows its first category, and that category holds
// the demo photos: a new user sees pictures to place, not an empty list.
TEST(GallerySession, TheFirstStartListsTheDemoPhotos)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) { FOLGalleryController::install(windows); },
                                             1440, 1024});
    ASSERT_TRUE(session.ready());
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        // Runs on each way out of the lambda, a failed ASSERT included. The exit is queued because
        // QApplication::exit only acts on a running event loop, so it takes effect once control is
        // back there.
        const auto end = qScopeGuard([&controller] {
            controller.onQuitFOL();
            QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
        });
        G* panel = G::sharedGalleryController();
        panel->show();
        QApplication::processEvents();
        ASSERT_EQ(panel->currentGallery(), panel->dlgGallery());
        EXPECT_EQ(panel->dlgGallery()->categoryList()->selectedItemIndex(), 0);
        FOLThumbListCtrl* list = panel->dlgGallery()->thumbList();
        // The spy is set up before the count is read, so a listing that ends in between is not
        // missed. If the list is already full there is no wait, as the signal might not come again
        // and the full ten seconds would pass.
        QSignalSpy done(list, &FOLThumbListCtrl::listingDone);
        if (list->getTotalCount() == 0)
            done.wait(10000);
        QStringList shown;
        // Only the file names are compared, so the test does not depend on where the library lies.
        for (int i = 0; i < list->getTotalCount(); ++i)
            shown << QFileInfo(panel->dlgGallery()->getItemText(i)).fileName();
        // Sorted because the order of the listing is not what is tested; the names must match
        // exactly, with no extra picture.
        shown.sort();
        EXPECT_EQ(shown, QStringList({"adwaita-dark.jpg", "adwaita-light.jpg", "blobs.jpg"}));
        QDir().mkpath(QStringLiteral("grabs"));
        panel->grab().save(QStringLiteral("grabs/gallery-first-start.png"));
    });
    EXPECT_TRUE(ran);
}

// The photo list shown when the album is closed lists its category again once an album is
// opened: a user goes on where they were.
TEST(GallerySession, ThePhotoListOutlivesClosingAndOpeningTheAlbum)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) { FOLGalleryController::install(windows); },
                                             1440, 1024});
    ASSERT_TRUE(session.ready());
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        // Only the exit of the event loop is guarded here, for a failed ASSERT; the normal way out
        // also quits through the controller at the end.
        const auto end = qScopeGuard([] { QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection); });
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_TRUE(windows);
        G* panel = G::sharedGalleryController();
        panel->show();
        QApplication::processEvents();
        ASSERT_GE(showDemo(*panel, G::kPhotos, QStringLiteral("blobs.jpg")), 0);
        FOLThumbListCtrl* list = panel->dlgGallery()->thumbList();
        // The count serves as the reference, so the test holds for whatever number of photos the
        // category has, as long as it is above zero.
        const int listed = list->getTotalCount();
        ASSERT_GT(listed, 0);
        FOLMenuBars& menus = windows->menus();
        // The album is closed through the menu command, the way a user does it, and not by a
        // direct call to the controller.
        ASSERT_TRUE(menus.perform(menus.commandAction("closeAlbum:")));
        ASSERT_EQ(controller.albumData(), nullptr);
        QApplication::processEvents();
        // The list must stay filled while no album is open, not just come back when one is opened.
        EXPECT_EQ(list->getTotalCount(), listed) << "closing the album emptied the list";
        ASSERT_TRUE(controller.openAlbumFile(session.demoAlbum()));
        QSignalSpy done(list, &FOLThumbListCtrl::listingDone);
        // Reopening may list the category again in the background. The test waits only when the
        // count is not yet right, then checks the same list object as before, which must have
        // outlived the album.
        if (list->getTotalCount() != listed)
            done.wait(10000);
        EXPECT_EQ(list->getTotalCount(), listed) << "the reopened album's panel lists nothing";
        // The category must still be selected as well, not just some list of the same length.
        EXPECT_EQ(panel->dlgGallery()->categoryList()->selectedItemText(), QStringLiteral("Photos"));
        controller.onQuitFOL();
    });
    EXPECT_TRUE(ran);
}

} // namespace

// A text placed earlier (as one read with the album after a start), clicked on the page:
// the panel offers its wording, font and colour, whatever was selected before.
TEST(GallerySession, AClickedTextIsOfferedForEditing)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) { FOLGalleryController::install(windows); },
                                             1440, 1024});
    ASSERT_TRUE(session.ready());
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        FOLDocument* page = controller.getActiveDoc();
        ASSERT_TRUE(page);
        G* panel = G::sharedGalleryController();
        auto* view = static_cast<FOLDrawView*>(page->drawView());
        view->window()->show();
        view->onActivateView(true);
        QApplication::processEvents();
        const FOLRect frame = page->getCanvasData()->getCanvasRect();
        // The box spans 40 to 60 percent of the width and 5 to 10 percent of the height. On a
        // frame of 1000 by 1000 at the origin it starts at 400, 50, measures 200 by 50, and is
        // clicked at 500, 75.
        const FOLRect box = FOLMakeRect(frame.origin.x + frame.size.width * 0.4f, frame.origin.y + frame.size.height * 0.05f,
                                        frame.size.width * 0.2f, frame.size.height * 0.05f);
        // Both kinds of text go through the same steps, since each has its own pane in the panel.
        for (const bool multiLine : {false, true}) {
            SCOPED_TRACE(multiLine ? "text block" : "text");
            // The test shares ownership with the page, so the pointer stays valid after Remove
            // until the round ends.
            std::shared_ptr<CPaintObj> text;
            if (multiLine) {
                auto block = std::make_shared<CPaintMultiLineText>(box);
                block->setTextString("Summer");
                text = block;
            } else {
                auto line = std::make_shared<CPaintText>(box);
                line->setTextString("Summer");
                text = line;
            }
            page->Add(text, false);
            view->select(nullptr, false);
            QApplication::processEvents();
            // The gallery pane is in front before the click, so a text pane seen afterwards can
            // only come from the click.
            ASSERT_EQ(panel->shownChild(), G::kGalleryPane);
            // The box is in page coordinates and the mouse in the view's, so it is converted
            // before its centre is taken.
            QTest::mouseClick(view, Qt::LeftButton, {}, view->toView(box).center().toPoint());
            QApplication::processEvents();
            ASSERT_EQ(view->selection().size(), 1u);
            EXPECT_EQ(view->selection().front(), text.get());
            EXPECT_EQ(panel->shownChild(), multiLine ? G::kMultiLineTextBox : G::kTextBox);
            // Both text buttons are enabled, whichever kind of text was clicked.
            EXPECT_TRUE(panel->button(G::kText)->isEnabled());
            EXPECT_TRUE(panel->button(G::kMultiLineText)->isEnabled());
            // Both rounds use the same box: a text left there would lie under the next one. The
            // pane is put back too, as the next round starts by asserting it.
            page->Remove(text.get());
            panel->showChild(G::kGalleryPane);
        }
        controller.onQuitFOL();
        QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
    });
    EXPECT_TRUE(ran);
}

namespace {

// A category made through the gallery's own "New" row is in the settings file as soon as the
// dialog closes: a run that ends without Quit (killed, crashed) keeps it.
TEST(GallerySession, ACategoryMadeIsWrittenAtOnce)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) { FOLGalleryController::install(windows); },
                                             1440, 1024});
    ASSERT_TRUE(session.ready());
    const QString folder = session.scratchPath(QStringLiteral("Holiday"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Answers the folder chooser with the scratch folder, so no chooser has to be operated. The
    // lambda refers to the local folder, and the guard below, declared later and so destroyed
    // earlier, takes the answerer away before that variable ends.
    FOL_Mac_OpenPanel::setAnswerer([&](const QString&, const QStringList&) { return folder; });
    const auto noChooser = qScopeGuard([] { FOL_Mac_OpenPanel::setAnswerer(nullptr); });
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        // Only the event loop is ended, without onQuitFOL: the category has to be in the file
        // before any Quit could write it.
        const auto quit = qScopeGuard([] { QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection); });
        G* panel = G::sharedGalleryController();
        panel->show();
        QTest::mouseClick(panel->button(G::kPhotos), Qt::LeftButton, {}, panel->button(G::kPhotos)->rect().center());
        CuFolderListBox* list = panel->dlgGallery()->categoryList();
        ASSERT_GT(list->count(), 0);
        // The dialog, shown modally, is answered from the event loop.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll] {
            DlgNewCategoryController& dialog = DlgNewCategoryController::sharedInstance();
            if (!dialog.isVisible())
                return;
            // Stopped before OK is pressed, so it cannot fire again while the dialog is being
            // handled. It is deleted later because this code runs inside its own signal.
            poll->stop();
            poll->deleteLater();
            dialog.nameField()->setText(QStringLiteral("Holiday"));
            dialog.onClickOKButton();
            // If OK did not close the dialog, Cancel does. The test then fails on the missing
            // category instead of waiting in the modal loop.
            if (dialog.isVisible())
                dialog.onClickCancelButton();
        });
        poll->start(10);
        CSelectableMatrix* grid = list->getCategoryListMatrix();
        const int last = list->count() - 1;
        // The cells run down each column first. With 10 rows and last = 13, 13 / 10 gives column 1
        // and 13 % 10 gives row 3, so the click falls at 1.5 cell widths and 3.5 cell heights. The
        // minimum of 1 prevents a division by zero when the grid reports no rows.
        const int rows = std::max(1, grid->numberOfRows());
        QTest::mouseClick(grid, Qt::LeftButton, {},
                          QPoint(int((last / rows + 0.5) * grid->cellWidth()), int((last % rows + 0.5) * grid->cellHeight())));
        ASSERT_TRUE(controller.appInfo().getCategoryGrp(CAppInfo::kPhotos)->getCatInfoFromName(QStringLiteral("Holiday")))
            << "the New row made no category";
        // What a run started now would read.
        CAppInfo stored;
        stored.readAppSettings(controller.getApplicationPath(), controller);
        const auto kept = stored.getCategoryGrp(CAppInfo::kPhotos)->getCatInfoFromName(QStringLiteral("Holiday"));
        ASSERT_TRUE(kept) << "the category is not in the settings file before Quit";
        // The folder must have been stored along with the name, since the name alone would not
        // lead back to the pictures.
        EXPECT_EQ(kept->m_szPath, folder);
    });
    EXPECT_TRUE(ran);
}

} // namespace
