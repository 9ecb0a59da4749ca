// Crop mode on a real X11 desktop (Xvfb and openbox, started and ended by the test) with the
// program's own windows: a photo chosen with the X server's pointer, crop mode entered with
// the Photos panel's crop button, the crop rectangle chosen from the canvas's menu, its
// corner dragged and the photo dragged under it, and the crop applied; what the screen shows
// is read back from the X server at each step.
#include "../../panels/controls/tests/support/DrawnLook.h"
#include "../../panels/controls/tests/support/XDesktop.h"
#include "support/AppTestSupport.h"
#include "support/DesktopPointer.h"
#include "support/WholeProgram.h"

#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLEffectsBoxController.h"
#include "FOLGalleryController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLProgramWindows.h"
#include "FOLTemplateController.h"
#include "FOLToolbarController.h"
#include "FOLuBitmapButton.h"

#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <span>

#include <gtest/gtest.h>

namespace {

using namespace XDesktop;
using AppTestSupport::onScreen;
using AppTestSupport::rectText;
using G = FOLGalleryController;

void screenshot(const QString& name)
{
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("desktop-crop-%1.png").arg(name));
}

// The page point of the canvas under a screen point, the reverse of onScreen.
FOLPoint onPage(const FOLDrawView* view, QPoint global)
{
    const QPointF p = view->pageTransform().inverted().map(QPointF(view->mapFromGlobal(global)));
    return {float(p.x()), float(p.y())};
}

QColor meanOf(const QImage& image, const QRect& area)
{
    const QRect r = area.intersected(image.rect());
    long red = 0, green = 0, blue = 0, n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            red += qRed(c), green += qGreen(c), blue += qBlue(c), ++n;
        }
    return n ? QColor(int(red / n), int(green / n), int(blue / n)) : QColor();
}

QString nameOf(const QColor& c) { return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

bool inside(const FOLRect& r, const FOLPoint& p, float margin)
{
    return p.x > r.origin.x + margin && p.x < r.origin.x + r.size.width - margin && p.y > r.origin.y + margin &&
           p.y < r.origin.y + r.size.height - margin;
}

// The crop rectangle's fill over a plain photo, as it lies over the photo while the photo is
// edited: the translucent magenta faded to the rectangle's opacity of 70.
QColor underCropFill(const QColor& photo)
{
    const double a = 150.0 / 255.0 * 0.70;
    const auto blend = [&](int under, int over) { return int(std::lround(under * (1 - a) + over * a)); };
    return QColor(blend(photo.red(), 255), blend(photo.green(), 0), blend(photo.blue(), 255));
}

// An item of the canvas's context menu chosen with the pointer: a right click at the page
// point, the pointer over the submenu's title, a click on the item.
bool chooseFromContextMenu(FOLDrawView* view, const FOLPoint& at, const char* submenu, const char* item)
{
    QProcess hand;
    bool chosen = false;
    QTimer poll;
    // The menu runs a loop of its own: it is driven from inside that loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || hand.state() != QProcess::NotRunning)
            return;
        for (QAction* action : menu->actions()) {
            const QString name = action->objectName();
            // The pointer resting on the submenu's title opens it.
            if (name == QLatin1String(submenu) && action->menu() && !action->menu()->isVisible()) {
                hand.start(QStringLiteral("xdotool"), moveTo(menu->mapToGlobal(menu->actionGeometry(action).center())));
                return;
            }
            if (name == QLatin1String(item)) {
                poll.stop();
                chosen = true;
                hand.start(QStringLiteral("xdotool"),
                           moveTo(menu->mapToGlobal(menu->actionGeometry(action).center())) +
                               QStringList{"sleep", "0.2", "click", "1"});
                return;
            }
        }
    });
    poll.start(100);
    const bool clicked = pointer(moveTo(onScreen(view, at)) + QStringList{"sleep", "0.2", "click", "3"});
    waitFor([&] { return chosen && hand.state() == QProcess::NotRunning && !QApplication::activePopupWidget(); }, kPatience);
    settle();
    return clicked && chosen;
}

// The first page of the demo album on the desktop, holding one plain photo (no mask, frame or
// effect) of the demo's wood picture in a 200 x 200 frame around the page's centre that shows
// the part `window` of the 1600 x 1600 picture; what the screen shows of it, read back from
// the X server.
struct CropScene {
    AppTestSupport::FoliantoSession& session;
    FOLDrawView* view = nullptr;
    QImage picture;
    std::shared_ptr<CPaintPhoto> photo;
    FOLuBitmapButton* cropButton = nullptr;

    // What the screen shows around a page point (a square of 20 page pixels), and the part of
    // the picture that a photo whose whole picture lies at `whole` shows there.
    QColor shownAt(const QImage& screen, const FOLPoint& p) const
    {
        const QPoint a = onScreen(view, {p.x - 10, p.y - 10}), b = onScreen(view, {p.x + 10, p.y + 10});
        return meanOf(screen, QRect(a, b - QPoint(1, 1)));
    }
    QColor pictureAt(const FOLRect& whole, const FOLPoint& p) const
    {
        const float sx = 1600 / whole.size.width, sy = 1600 / whole.size.height;
        return meanOf(picture, QRect(int((p.x - 10 - whole.origin.x) * sx), int((p.y - 10 - whole.origin.y) * sy),
                                     int(20 * sx), int(20 * sy)));
    }

    // Each point of the photo shows its picture, under the crop fill inside `fill` (none
    // when empty); a screenshot to look at.
    void expectShown(const QString& what, const FOLRect& whole, const std::vector<FOLPoint>& points,
                     const std::optional<FOLRect>& fill) const
    {
        settle();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        int looked = 0;
        for (const FOLPoint& p : points) {
            // Away from the edges of the photo and of the crop frame (outlines and handles).
            if (!inside(whole, p, 12) || (fill && !inside(*fill, p, 12) && inside(*fill, p, -12)))
                continue;
            ++looked;
            const QColor own = pictureAt(whole, p);
            const QColor expected = fill && inside(*fill, p, 0) ? underCropFill(own) : own;
            const QColor shown = shownAt(screen, p);
            EXPECT_TRUE(near(shown, expected, 16))
                << what.toStdString() << ": at (" << p.x << ", " << p.y << ") the screen shows " << nameOf(shown).toStdString()
                << ", expected " << nameOf(expected).toStdString() << " (the picture there " << nameOf(own).toStdString() << ")";
        }
        EXPECT_GE(looked, 2) << what.toStdString();
        screenshot(what);
    }

    // The photo chosen with a click, crop mode entered with the Photos panel's crop button.
    void enterCropMode()
    {
        ASSERT_TRUE(pointer(moveTo(onScreen(view, {30, 30})) + QStringList{"sleep", "0.2", "click", "1"}));
        ASSERT_EQ(view->selection(), std::vector<CPaintObj*>{photo.get()}) << "the click did not choose the photo";
        ASSERT_TRUE(waitFor([&] { return cropButton->isVisible() && cropButton->isEnabled(); }, kPatience)) << "no crop button";
        clickAndSettle(cropButton, cropButton->rect().center());
        ASSERT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeCrop)
            << "the crop button did not enter crop mode; alerts: " << session.alerts().join(" / ").toStdString();
        ASSERT_TRUE(view->folDocument()->m_CropRect);
    }

    // Applied with the crop button again, its question answered Yes.
    void applyCrop()
    {
        clickAndSettle(cropButton, cropButton->rect().center());
        ASSERT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeNormal) << "the crop was not applied";
        EXPECT_TRUE(session.alerts().join(' ').contains(FOLMac_Edtr_Alert::text(QStringLiteral("CROP_MSG"))));
    }
};

// The program with its own windows on the X desktop, run on the demo album or on none;
// drive is called once its event loop runs. Skipped where no desktop can be started.
void runOnTheDesktop(bool demoAlbum, const std::function<void(AppTestSupport::FoliantoSession&, FOLController&)>& drive)
{
    Desktop desktop;
    if (const QString why = desktop.start(QStringLiteral("1280x1024x24")); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    FOLInstallProgramWindows();
    AppTestSupport::FoliantoSession session(
        {AppTestSupport::pageWindowsOf<FOLDrawWindowController>(), FOLInstallProgramPanels, 1280, 1024, 0, "xcb"});
    ASSERT_TRUE(session.ready());
    const bool ran = session.run(demoAlbum ? session.demoAlbum() : QString(), [&](FOLController& controller) {
        const auto quit = qScopeGuard([&] { session.application().exit(0); });
        drive(session, controller);
    });
    EXPECT_TRUE(ran);
}

void onTheDesktop(const FOLRect& window, const std::function<void(CropScene&)>& drive)
{
    runOnTheDesktop(true, [&](AppTestSupport::FoliantoSession& session, FOLController& controller) {
        CropScene scene{session, nullptr, QImage(), nullptr, nullptr};
        scene.view = AppTestSupport::frontView(controller);
        ASSERT_NE(scene.view, nullptr);
        QWidget* page = scene.view->window();
        ASSERT_TRUE(waitFor([&] { return page->isVisible() && activeWindow() == xid(page); }, kPatience))
            << "the page window is not up";
        const QString file = session.appPath(QStringLiteral("Backgrounds/Demo/wood-l.jpg"));
        scene.picture = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(scene.picture.size(), QSize(1600, 1600));
        FOLDocument* document = scene.view->folDocument();
        scene.view->select(nullptr, false);
        document->getObjects().clear();
        scene.photo = std::make_shared<CPaintPhoto>(FOLMakeRect(-100, -100, 200, 200));
        scene.photo->setPhotoFileName(file.toStdString());
        scene.photo->m_iShape = 1;
        scene.photo->m_rcShapeRect = window;
        document->Add(scene.photo, false);
        scene.view->update();
        scene.cropButton = G::sharedGalleryController()->button(G::kCrop);
        ASSERT_NE(scene.cropButton, nullptr);
        const QPoint centre = scene.view->pageTransform().map(QPointF(0, 0)).toPoint();
        if (QScrollArea* area = scene.view->scrollArea())
            area->ensureVisible(centre.x(), centre.y(), 300, 300);
        settle();
        drive(scene);
    });
}

// Points of the page around its centre, for the colours of the photo.
const std::vector<FOLPoint> kAround{{-160, -160}, {150, -150}, {-150, 160}, {160, 120}, {0, -160},
                                    {-40, -40},   {0, 0},      {50, 60},    {-70, 70}};

// A photo showing the middle of its picture (four picture pixels to a page pixel): crop mode
// widens it to the whole picture under the crop rectangle; the crop rectangle chosen from the
// canvas's menu resizes by its corner handle, the photo chosen again moves under it, and the
// crop applied shows what lay under the frame, in the picture's colours throughout.
TEST(DesktopCrop, CropModeShowsThePictureInItsColoursAndTheFrameResizesByItsHandles)
{
    onTheDesktop(FOLMakeRect(400, 400, 800, 800), [](CropScene& scene) {
        FOLDrawView* view = scene.view;
        CPaintPhoto* photo = scene.photo.get();
        const FOLRect widened = FOLMakeRect(-200, -200, 400, 400);
        scene.expectShown(QStringLiteral("placed"), widened, {{-60, -60}, {0, 0}, {60, 40}}, std::nullopt);

        ASSERT_NO_FATAL_FAILURE(scene.enterCropMode());
        CPaintShape* frame = view->folDocument()->m_CropRect.get();
        // The photo is the one edited: selected alone and free, the crop rectangle locked.
        EXPECT_EQ(view->selection(), std::vector<CPaintObj*>{photo});
        EXPECT_FALSE(photo->m_bLock);
        EXPECT_TRUE(frame->m_bLock);
        EXPECT_EQ(rectText(photo->getPosition()), rectText(widened));
        EXPECT_EQ(rectText(frame->getPosition()), rectText(FOLMakeRect(-100, -100, 200, 200)));
        // Beside the crop rectangle the picture in its own colours, under it the picture under
        // the translucent magenta.
        scene.expectShown(QStringLiteral("crop-mode"), widened, kAround, frame->getPosition());

        // The crop rectangle chosen from the canvas's menu, its lower right corner handle
        // dragged up and left: the frame shrinks towards its upper left corner, which stays;
        // the picture stays where it is.
        ASSERT_TRUE(chooseFromContextMenu(view, {0, 0}, "otlmenuselect", "otlmenucroparea"));
        EXPECT_EQ(view->selection(), std::vector<CPaintObj*>{frame});
        EXPECT_TRUE(photo->m_bLock);
        EXPECT_FALSE(frame->m_bLock);
        screenshot(QStringLiteral("crop-rectangle-chosen"));
        const FOLPoint corner = frame->getHandle(3);
        const QPoint to = onScreen(view, {corner.x - 60, corner.y - 60});
        ASSERT_TRUE(drag(onScreen(view, corner), to));
        const FOLRect resized = frame->getPosition();
        EXPECT_NEAR(resized.origin.x, -100, 0.01);
        EXPECT_NEAR(resized.origin.y, -100, 0.01);
        EXPECT_NEAR(resized.origin.y + resized.size.height, onPage(view, to).y, 2 / view->zoomScale())
            << rectText(resized);
        EXPECT_LT(resized.size.width, 160) << rectText(resized);
        EXPECT_EQ(rectText(photo->getPosition()), rectText(widened)) << "the picture moved";
        scene.expectShown(QStringLiteral("crop-rectangle-resized"), widened, kAround, resized);

        // The photo chosen again from the menu and dragged from inside: the picture moves,
        // the frame stays.
        ASSERT_TRUE(chooseFromContextMenu(view, {-20, -20}, "otlmenuselect", "otlmenuphoto"));
        EXPECT_EQ(view->selection(), std::vector<CPaintObj*>{photo});
        const QPoint grip = onScreen(view, {-30, -30});
        ASSERT_TRUE(drag(grip, grip + QPoint(30, 20)));
        const FOLPoint pointer{onPage(view, grip + QPoint(30, 20)).x - onPage(view, grip).x,
                               onPage(view, grip + QPoint(30, 20)).y - onPage(view, grip).y};
        const FOLRect shifted = photo->getPosition();
        // Each step of the pointer moves the picture by whole page pixels: it may lag behind
        // the pointer by less than one page pixel a step.
        constexpr float kSteps = 9;
        EXPECT_NEAR(shifted.origin.x, -200 + pointer.x, kSteps) << rectText(shifted);
        EXPECT_NEAR(shifted.origin.y, -200 + pointer.y, kSteps) << rectText(shifted);
        EXPECT_GT(shifted.origin.x, -195) << rectText(shifted);
        EXPECT_EQ(shifted.size.width, 400) << "the picture changed size";
        EXPECT_EQ(shifted.size.height, 400) << "the picture changed size";
        EXPECT_EQ(rectText(frame->getPosition()), rectText(resized)) << "the frame moved with the picture";
        scene.expectShown(QStringLiteral("photo-dragged"), shifted, kAround, resized);

        // Applied: the photo's frame is the dragged crop frame, its picture window the part of
        // the picture that lay under it, shown in the picture's own colours.
        ASSERT_NO_FATAL_FAILURE(scene.applyCrop());
        EXPECT_EQ(rectText(photo->getPosition()), rectText(resized));
        const FOLRect window = photo->m_rcShapeRect;
        const float scale = 1600 / shifted.size.width;
        EXPECT_NEAR(window.origin.x, (resized.origin.x - shifted.origin.x) * scale, 1) << rectText(window);
        EXPECT_NEAR(window.size.width, resized.size.width * scale, 1) << rectText(window);
        EXPECT_NEAR(window.size.height, resized.size.height * scale, 1) << rectText(window);
        view->select(nullptr, false);
        std::vector<FOLPoint> underFrame;
        for (const FOLPoint& p : kAround)
            if (inside(resized, p, 12))
                underFrame.push_back(p);
        scene.expectShown(QStringLiteral("applied"), shifted, underFrame, std::nullopt);
    });
}

// A photo showing its whole picture: right after entering crop mode the photo's corner handles
// lie on the corners of the crop frame, and a drag from the frame's corner resizes the frame
// (its opposite corner stays), not the picture.
TEST(DesktopCrop, ADragFromTheFramesCornerResizesTheFrameWhereThePhotosCornerLiesOnIt)
{
    onTheDesktop(FOLMakeRect(0, 0, 1600, 1600), [](CropScene& scene) {
        FOLDrawView* view = scene.view;
        CPaintPhoto* photo = scene.photo.get();
        ASSERT_NO_FATAL_FAILURE(scene.enterCropMode());
        CPaintShape* frame = view->folDocument()->m_CropRect.get();
        const FOLRect whole = FOLMakeRect(-100, -100, 200, 200);
        EXPECT_EQ(rectText(photo->getPosition()), rectText(whole));
        EXPECT_EQ(view->selection(), std::vector<CPaintObj*>{photo});
        scene.expectShown(QStringLiteral("whole-crop-mode"), whole, kAround, frame->getPosition());

        // The corner the screen shows at the frame's lower right.
        const FOLPoint corner = frame->getHandle(3);
        const QPoint to = onScreen(view, {corner.x - 50, corner.y - 50});
        ASSERT_TRUE(drag(onScreen(view, corner), to));
        const FOLRect resized = frame->getPosition();
        EXPECT_EQ(rectText(photo->getPosition()), rectText(whole)) << "the picture changed";
        EXPECT_NEAR(resized.origin.x, -100, 0.01) << rectText(resized);
        EXPECT_NEAR(resized.origin.y, -100, 0.01) << rectText(resized);
        EXPECT_NEAR(resized.origin.y + resized.size.height, onPage(view, to).y, 2 / view->zoomScale())
            << rectText(resized);
        // The crop rectangle is now the one edited, as when chosen from the menu.
        EXPECT_EQ(view->selection(), std::vector<CPaintObj*>{frame});
        EXPECT_TRUE(photo->m_bLock);
        EXPECT_FALSE(frame->m_bLock);
        scene.expectShown(QStringLiteral("whole-corner-dragged"), whole, kAround, resized);

        // Applied: the photo shows the part of its picture that lay under the frame.
        ASSERT_NO_FATAL_FAILURE(scene.applyCrop());
        EXPECT_EQ(rectText(photo->getPosition()), rectText(resized));
        view->select(nullptr, false);
        scene.expectShown(QStringLiteral("whole-applied"), whole, {{-60, -60}, {-20, -30}}, std::nullopt);
    });
}

// A photo showing its whole picture with a green photo and a text in front of it: crop mode
// shows only the picture being cropped and its frame. Chosen from the canvas's menu, the
// photo is sized from the corner it shares with the frame, and the frame, which now reaches
// past the smaller picture, is applied within it.
TEST(DesktopCrop, CropModeShowsOnlyThePhotoAndItsFrameAndTheChosenPhotoKeepsItsCorners)
{
    onTheDesktop(FOLMakeRect(0, 0, 1600, 1600), [](CropScene& scene) {
        FOLDrawView* view = scene.view;
        CPaintPhoto* photo = scene.photo.get();
        FOLDocument* document = view->folDocument();
        QImage green(100, 100, QImage::Format_RGB32);
        green.fill(QColor(0, 200, 0));
        const QString greenFile = scene.session.scratchPath(QStringLiteral("green.png"));
        ASSERT_TRUE(green.save(greenFile));
        auto front = std::make_shared<CPaintPhoto>(FOLMakeRect(-90, -90, 120, 120));
        front->setPhotoFileName(greenFile.toStdString());
        document->Add(front, false);
        auto text = std::make_shared<CPaintText>();
        text->m_rcPosition = FOLMakeRect(-20, 20, 110, 70);
        text->setBaseRect(text->m_rcPosition);
        text->setTextString("FFF");
        text->setFontName("DejaVu Sans");
        text->m_fFontSize = 60;
        document->Add(text, false);
        // And a block of running text over the photo's lower left.
        auto block = std::make_shared<CPaintMultiLineText>(FOLMakeRect(-90, 40, 60, 50));
        block->setTextString("Block");
        document->Add(block, false);
        const FOLRect blockAt = block->getPosition();
        view->update();
        settle();
        // The photo, chosen where nothing lies in front of it.
        ASSERT_TRUE(pointer(moveTo(onScreen(view, {70, -70})) + QStringList{"sleep", "0.2", "click", "1"}));
        ASSERT_EQ(view->selection(), std::vector<CPaintObj*>{photo});
        ASSERT_TRUE(waitFor([&] { return scene.cropButton->isEnabled(); }, kPatience));
        clickAndSettle(scene.cropButton, scene.cropButton->rect().center());
        ASSERT_EQ(document->getEditMode(), FOLDocument::kEditModeCrop) << scene.session.alerts().join(" / ").toStdString();
        CPaintShape* frame = document->m_CropRect.get();
        const FOLRect whole = FOLMakeRect(-100, -100, 200, 200);
        // Where the green photo and the text lie, the picture under the crop fill.
        // Where the green photo's quality sign would be (its centre), the picture as well.
        scene.expectShown(QStringLiteral("front-hidden"), whole,
                          {{-60, -60}, {-30, -30}, {-20, -20}, {10, 10}, {30, 50}, {60, 60}}, frame->getPosition());
        // What crop mode hides takes no press: a click where the block lies chooses no block.
        ASSERT_TRUE(pointer(moveTo(onScreen(view, {-60, 65})) + QStringList{"sleep", "0.2", "click", "1"}));
        for (CPaintObj* chosen : view->selection())
            EXPECT_TRUE(chosen == photo || chosen == frame) << "a hidden object was chosen in crop mode";
        EXPECT_EQ(rectText(block->getPosition()), rectText(blockAt));

        // Select > Photo, then the shared lower right corner dragged up and left: the picture
        // is sized, the frame stays.
        ASSERT_TRUE(chooseFromContextMenu(view, {70, -70}, "otlmenuselect", "otlmenuphoto"));
        EXPECT_EQ(view->selection(), std::vector<CPaintObj*>{photo});
        const FOLPoint corner = photo->getHandle(3);
        ASSERT_TRUE(drag(onScreen(view, corner), onScreen(view, {corner.x - 50, corner.y - 50})));
        const FOLRect sized = photo->getPosition();
        EXPECT_EQ(rectText(frame->getPosition()), rectText(whole)) << "the frame took the corner";
        EXPECT_NEAR(sized.origin.x, -100, 0.01) << rectText(sized);
        EXPECT_LT(sized.size.width, 170) << rectText(sized);
        EXPECT_EQ(view->selection(), std::vector<CPaintObj*>{photo});
        screenshot(QStringLiteral("photo-sized"));

        // Applied: the frame, reaching past the smaller picture, keeps within it.
        ASSERT_NO_FATAL_FAILURE(scene.applyCrop());
        const FOLRect applied = photo->getPosition();
        EXPECT_EQ(rectText(applied), rectText(sized));
        EXPECT_GE(photo->m_rcShapeRect.origin.x, 0);
        EXPECT_LE(photo->m_rcShapeRect.origin.x + photo->m_rcShapeRect.size.width, 1600.5f) << rectText(photo->m_rcShapeRect);
        EXPECT_LE(photo->m_rcShapeRect.origin.y + photo->m_rcShapeRect.size.height, 1600.5f) << rectText(photo->m_rcShapeRect);
    });
}

} // namespace

namespace {

// The gallery buttons of one window by tag, named as the user reads them.
struct GalleryButton {
    int tag;
    const char* name;
};
const GalleryButton kSmallButtons[] = {
    {G::kPhotos, "Photos"}, {G::kClipArt, "Clip-art"}, {G::kBorders, "Borders"}, {G::kMasks, "Masks"},
    {G::kBackgrounds, "Backgrounds"}, {G::kAdd, "Add"}, {G::kSetAsBG, "As Background"},
    {G::kRemoveBorder, "No Border"}, {G::kRemoveMask, "No Mask"}, {G::kRemoveTexture, "No Texture"},
    {G::kCrop, "Crop"}, {G::kColorBal, "Colour"}, {G::kEffects, "Effects"}, {G::kShapes, "Shapes"},
    {G::kText, "Text"}, {G::kMultiLineText, "Text Block"}, {G::kLasso, "Enhance"}, {G::kRetintor, "Adjust"},
    {G::kPrevious, "<"}, {G::kNext, ">"}, {G::kBigGallery, "Big Gallery"}};
const GalleryButton kBigButtons[] = {
    {G::kPhotos, "Photos"}, {G::kClipArt, "Clip-art"}, {G::kBorders, "Borders"}, {G::kMasks, "Masks"},
    {G::kBackgrounds, "Backgrounds"}, {G::kAdd, "Add"}, {G::kSetAsBG, "As Background"},
    {G::kRemoveBorder, "No Border"}, {G::kRemoveMask, "No Mask"}, {G::kRemoveTexture, "No Texture"},
    {G::kLasso, "Enhance"}, {G::kCrop, "Crop"}, {G::kBigGallery, "Small Gallery"}};

// What the windows show of the mode: the page's edit mode, which gallery window is up and the
// states of its buttons.
std::string galleryState(FOLDrawView* view, bool big)
{
    G* panel = G::sharedGalleryController();
    std::string out = "edit mode " + std::to_string(view->folDocument()->getEditMode()) + ", view mode " +
                      std::to_string(panel->m_nViewMode) + ";";
    for (const GalleryButton& b : big ? std::span<const GalleryButton>(kBigButtons) : std::span<const GalleryButton>(kSmallButtons)) {
        FOLuBitmapButton* button = big ? panel->bigButton(b.tag) : panel->button(b.tag);
        out += std::string(" ") + b.name + "=" + std::to_string(button->state());
    }
    return out;
}

} // namespace

// Crop mode entered and left with each gallery window's own Crop, pressed with the X server's
// pointer: while it lasts Crop is the one button of that window drawn lit, a press on any
// other changes nothing, and Crop pressed again (the question answered Yes) ends it, in the
// big window as in the small panel.
TEST(DesktopCrop, EachGalleryWindowsCropEntersAndLeavesCropModeAndIsItsOnlyLitButtonMeanwhile)
{
    onTheDesktop(FOLMakeRect(400, 400, 800, 800), [](CropScene& scene) {
        G* panel = G::sharedGalleryController();
        FOLDrawView* view = scene.view;
        for (const bool big : {false, true}) {
            SCOPED_TRACE(big ? "big gallery window" : "small gallery panel");
            if (big) {
                FOLuBitmapButton* toBig = panel->button(G::kBigGallery);
                ASSERT_TRUE(toBig->isEnabled());
                clickAndSettle(toBig, toBig->rect().center());
                ASSERT_TRUE(waitFor([&] { return panel->otlBigGalleryWindow()->isVisible(); }, kPatience))
                    << "the big gallery window did not come";
                ASSERT_EQ(panel->m_nViewMode, 1);
            }
            QWidget* window = big ? panel->otlBigGalleryWindow() : static_cast<QWidget*>(panel);
            const auto buttonOf = [&](int tag) { return big ? panel->bigButton(tag) : panel->button(tag); };
            FOLuBitmapButton* crop = buttonOf(G::kCrop);
            view->select(scene.photo.get(), false);
            ASSERT_TRUE(waitFor([&] { return crop->isEnabled(); }, kPatience)) << "Crop stays grey with a photo selected";
            clickAndSettle(crop, crop->rect().center());
            ASSERT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeCrop)
                << "Crop did not enter crop mode; alerts: " << scene.session.alerts().join(" / ").toStdString();
            window->grab().save(QStringLiteral("desktop-crop-%1-cropping.png").arg(big ? "big" : "small"));
            screenshot(big ? QStringLiteral("big-gallery-cropping") : QStringLiteral("small-gallery-cropping"));
            for (const GalleryButton& b : big ? std::span<const GalleryButton>(kBigButtons)
                                              : std::span<const GalleryButton>(kSmallButtons)) {
                FOLuBitmapButton* button = buttonOf(b.tag);
                const bool lit = button->currentFrame() != FOLuBitmapButton::Disabled;
                EXPECT_EQ(lit, b.tag == G::kCrop) << b.name << (lit ? " is drawn lit" : " is drawn grey") << " in crop mode";
                if (b.tag == G::kCrop || !button->isVisible())
                    continue;
                const std::string before = galleryState(view, big);
                clickAndSettle(button, button->rect().center());
                EXPECT_EQ(galleryState(view, big), before) << "a press on " << b.name << " in crop mode changed the windows";
            }
            // No template can be placed meanwhile, whichever gallery window entered the mode.
            FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
            for (int tag : {FOLTemplateController::kBlank, FOLTemplateController::kBackground, FOLTemplateController::kImport,
                            FOLTemplateController::kBig, FOLTemplateController::kTemplates})
                EXPECT_EQ(templates->button(tag)->currentFrame(), FOLuBitmapButton::Disabled)
                    << "template panel button " << tag << " is drawn lit in crop mode";
            EXPECT_EQ(crop->state(), big ? 1 : 0) << "the big window's Crop shows crop mode; the small panel's never stays on";
            const qsizetype asked = scene.session.alerts().size();
            clickAndSettle(crop, crop->rect().center());
            EXPECT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeNormal) << "Crop pressed again did not leave crop mode";
            ASSERT_GT(scene.session.alerts().size(), asked);
            EXPECT_EQ(scene.session.alerts().back(), FOLMac_Edtr_Alert::text(QStringLiteral("CROP_MSG")));
            EXPECT_EQ(crop->state(), 0);
            for (const GalleryButton& b : big ? std::span<const GalleryButton>(kBigButtons)
                                              : std::span<const GalleryButton>(kSmallButtons))
                if (b.tag == G::kPhotos || b.tag == G::kClipArt || b.tag == G::kBigGallery)
                    EXPECT_NE(buttonOf(b.tag)->currentFrame(), FOLuBitmapButton::Disabled) << b.name << " stays grey after crop mode";
            screenshot(big ? QStringLiteral("big-gallery-left") : QStringLiteral("small-gallery-left"));
        }
    });
}

namespace {

// The centre of `photo`, its page scrolled so that the screen shows it.
FOLPoint centreShown(FOLDrawView* view, CPaintPhoto& photo)
{
    const FOLRect at = photo.getPosition();
    const FOLPoint centre{at.origin.x + at.size.width / 2, at.origin.y + at.size.height / 2};
    if (QScrollArea* area = view->scrollArea()) {
        const QPoint c = view->pageTransform().map(QPointF(centre.x, centre.y)).toPoint();
        area->ensureVisible(c.x(), c.y(), 100, 100);
    }
    settle();
    return centre;
}

bool anyLit(const std::vector<const FOLuBitmapButton*>& buttons)
{
    return std::any_of(buttons.begin(), buttons.end(),
                       [](const FOLuBitmapButton* b) { return b->currentFrame() != FOLuBitmapButton::Disabled; });
}

// A new user's first look: the toolbar at the start, before any album, keeps export, e-mail
// and the slideshow grey; then a photo of the demo album given an outline and a turn, left
// with a click beside it and picked again with the X server's pointer, has exactly those two
// effects marked on the effects box's buttons as the screen shows them (each button against
// a plain twin of its own title and state).
TEST(DesktopCrop, TheToolbarWaitsForAPageAndTheEffectsBoxMarksThePickedPhotosEffects)
{
    runOnTheDesktop(false, [](AppTestSupport::FoliantoSession& session, FOLController& controller) {
        // The wizard of the first start, closed.
        ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() != nullptr; }, kPatience)) << "no wizard at the start";
        QApplication::activeModalWidget()->close();
        ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() == nullptr; }, kPatience));
        FOLToolbarController* toolbar = FOLToolbarController::sharedToolbarController();
        ASSERT_TRUE(waitFor([&] { return toolbar->isVisible(); }, kPatience));
        settle();
        const QRect bar(toolbar->mapToGlobal(QPoint()), toolbar->size());
        QGuiApplication::primaryScreen()->grabWindow(0).copy(bar).save(QStringLiteral("desktop-first-start-toolbar.png"));
        for (auto b : {FOLToolbarController::Export, FOLToolbarController::EmailPages, FOLToolbarController::GenerateSlideShow})
            EXPECT_EQ(toolbar->button(b)->currentFrame(), FOLuBitmapButton::Disabled)
                << "toolbar button " << b << " is drawn lit at the first start";

        ASSERT_TRUE(controller.openAlbumFile(session.demoAlbum()));
        FOLDrawView* view = nullptr;
        ASSERT_TRUE(waitFor([&] { return (view = AppTestSupport::frontView(controller)) && view->window()->isVisible(); },
                            kPatience));
        settle();
        for (auto b : {FOLToolbarController::Export, FOLToolbarController::EmailPages, FOLToolbarController::GenerateSlideShow})
            EXPECT_NE(toolbar->button(b)->currentFrame(), FOLuBitmapButton::Disabled)
                << "toolbar button " << b << " stays grey with a page open";
        // A photo of the demo's wood picture laid on the page with an outline and a turn, and
        // no other effect.
        auto added = std::make_shared<CPaintPhoto>(FOLMakeRect(-100, -100, 200, 200));
        added->setPhotoFileName(session.appPath(QStringLiteral("Backgrounds/Demo/wood-l.jpg")).toStdString());
        added->setProperty(PROP_OUTER_OUTLINE_SIZE, 6);
        added->m_bRotation = true;
        added->setProperty(PROP_ROTATION_ANGLE, 12);
        view->select(nullptr, false);
        view->folDocument()->Add(added, false);
        view->update();
        CPaintPhoto* photo = added.get();
        const FOLPoint centre = centreShown(view, *photo);

        // The box shown with the gallery's Effects switch.
        G* gallery = G::sharedGalleryController();
        FOLEffectsBoxController* box = FOLEffectsBoxController::sharedEffectsBoxController();
        if (!box->isVisible())
            clickAndSettle(gallery->button(G::kEffects), gallery->button(G::kEffects)->rect().center());
        ASSERT_TRUE(waitFor([&] { return box->isVisible(); }, kPatience)) << "the Effects switch showed no box";

        // Picked, left with a click beside every object, picked again.
        ASSERT_TRUE(pointer(moveTo(onScreen(view, centre)) + QStringList{"sleep", "0.2", "click", "1"}));
        ASSERT_TRUE(waitFor([&] { return view->lastSelectedObject() == photo; }, kPatience)) << "the click did not pick the photo";
        std::optional<FOLPoint> beside;
        const QRect shown = view->visibleRegion().boundingRect();
        for (int y = shown.top() + 20; y < shown.bottom() - 20 && !beside; y += 15)
            for (int x = shown.left() + 20; x < shown.right() - 20 && !beside; x += 15) {
                const FOLPoint p = onPage(view, view->mapToGlobal(QPoint(x, y)));
                if (std::none_of(view->folDocument()->getObjects().begin(), view->folDocument()->getObjects().end(),
                                 [&](const auto& o) { return inside(o->getPosition(), p, -12); }))
                    beside = p;
            }
        ASSERT_TRUE(beside) << "no room beside the page's objects";
        ASSERT_TRUE(pointer(moveTo(onScreen(view, *beside)) + QStringList{"sleep", "0.2", "click", "1"}));
        ASSERT_TRUE(waitFor([&] { return view->selection().empty(); }, kPatience)) << "the click beside kept the photo picked";
        ASSERT_TRUE(pointer(moveTo(onScreen(view, centre)) + QStringList{"sleep", "0.2", "click", "1"}));
        ASSERT_TRUE(waitFor([&] { return view->lastSelectedObject() == photo; }, kPatience)) << "the photo was not picked again";
        box->raise();
        settle();

        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        screen.copy(QRect(box->mapToGlobal(QPoint()), box->size())).save(QStringLiteral("desktop-effects-box-marks.png"));
        using E = FOLEffectsBoxController;
        const std::pair<E::Effect, bool> expected[] = {{E::Outline, true}, {E::Glow, false}, {E::Filter, false},
                                                       {E::Shadow, false}, {E::Rotate, true}};
        for (const auto& [effect, marked] : expected) {
            FOLuBitmapButton* b = box->effectButton(effect);
            const QRect onScreenRect(b->mapToGlobal(QPoint()), b->size());
            ASSERT_TRUE(liesWithin(xid(box), windowUnder(onScreenRect.center()))) << "effect button " << effect << " is covered";
            const QImage shown = screen.copy(onScreenRect);
            if (marked)
                EXPECT_TRUE(DrawnLook::marked(shown, *b)) << "effect button " << effect << " is not drawn marked";
            else
                EXPECT_TRUE(DrawnLook::plain(shown, *b)) << "effect button " << effect << " is not drawn plain";
        }
    });
}

} // namespace

// The demo album on the desktop: its first page's photo picked with the pointer, ">" to the
// next page (nothing selected there) and "<" back, pressed with the pointer: the gallery's
// Crop, Colour, Enhance and Adjust show each page's selection. Crop mode and File > Close grey
// the toolbar's and the template panel's page commands at once; the windows are grabbed.
TEST(DesktopCrop, TheGalleryFollowsThePageInFrontAndTheWindowsGreyWhatCannotAct)
{
    runOnTheDesktop(true, [](AppTestSupport::FoliantoSession& session, FOLController& controller) {
        G* panel = G::sharedGalleryController();
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        FOLToolbarController* toolbar = FOLToolbarController::sharedToolbarController();
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_NE(view, nullptr);
        QWidget* page = view->window();
        ASSERT_TRUE(waitFor([&] { return page->isVisible() && activeWindow() == xid(page); }, kPatience));
        FOLDocument* first = view->folDocument();
        CPaintPhoto* photo = nullptr;
        for (const auto& o : first->getObjects())
            if (auto* p = dynamic_cast<CPaintPhoto*>(o.get()); p && p->m_nPaintImg == 0 && !p->m_bSetAsBG && !photo)
                photo = p;
        ASSERT_NE(photo, nullptr);
        const FOLPoint centre = centreShown(view, *photo);
        ASSERT_TRUE(pointer(moveTo(onScreen(view, centre)) + QStringList{"sleep", "0.2", "click", "1"}));
        ASSERT_EQ(view->lastSelectedObject(), photo) << "the click did not pick the photo";
        const auto selectionButtons = [&] {
            return std::vector<const FOLuBitmapButton*>{panel->button(G::kCrop), panel->button(G::kColorBal),
                                                        panel->button(G::kLasso), panel->button(G::kRetintor)};
        };
        EXPECT_TRUE(waitFor([&] { return panel->button(G::kCrop)->currentFrame() != FOLuBitmapButton::Disabled; }, kPatience));

        FOLuBitmapButton* next = panel->button(G::kNext);
        clickAndSettle(next, next->rect().center());
        ASSERT_TRUE(waitFor([&] { return controller.getActiveDoc() && controller.getActiveDoc() != first; }, kPatience))
            << "> brought no other page to the front";
        ASSERT_TRUE(AppTestSupport::frontView(controller)->selection().empty());
        EXPECT_FALSE(anyLit(selectionButtons())) << "after >, the gallery shows the previous page's photo as selected";
        panel->grab().save(QStringLiteral("desktop-crop-gallery-after-next.png"));
        FOLuBitmapButton* previous = panel->button(G::kPrevious);
        clickAndSettle(previous, previous->rect().center());
        ASSERT_TRUE(waitFor([&] { return controller.getActiveDoc() == first; }, kPatience)) << "< did not come back";
        ASSERT_EQ(view->lastSelectedObject(), photo) << "the page came back without its photo picked";
        EXPECT_TRUE(waitFor([&] { return panel->button(G::kCrop)->currentFrame() != FOLuBitmapButton::Disabled; }, 5000))
            << "back on the page with its photo picked, Crop stays grey";
        FOLEffectsBoxController* effects = FOLEffectsBoxController::sharedEffectsBoxController();
        EXPECT_TRUE(waitFor([&] {
            for (int e = 0; e < FOLEffectsBoxController::EffectCount; ++e)
                if (effects->effectButton(FOLEffectsBoxController::Effect(e))->currentFrame() != FOLuBitmapButton::Disabled)
                    return true;
            return false;
        }, 5000)) << "back on the page with its photo picked, the effects box stays grey";

        // Crop mode: the template panel is grey as a whole, the toolbar keeps the zoom only.
        view->select(photo, false);
        FOLuBitmapButton* crop = panel->button(G::kCrop);
        ASSERT_TRUE(waitFor([&] { return crop->isEnabled(); }, kPatience));
        clickAndSettle(crop, crop->rect().center());
        ASSERT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeCrop);
        settle();
        screenshot(QStringLiteral("windows-in-crop-mode"));
        toolbar->grab().save(QStringLiteral("desktop-crop-toolbar-cropping.png"));
        templates->grab().save(QStringLiteral("desktop-crop-templates-cropping.png"));
        for (int tag : {FOLTemplateController::kBlank, FOLTemplateController::kBackground, FOLTemplateController::kImport,
                        FOLTemplateController::kBig, FOLTemplateController::kTemplates})
            EXPECT_EQ(templates->button(tag)->currentFrame(), FOLuBitmapButton::Disabled)
                << "template panel button " << tag << " is drawn lit in crop mode";
        for (auto b : {FOLToolbarController::SaveAlbum, FOLToolbarController::SaveAlbumAs, FOLToolbarController::Print})
            EXPECT_EQ(toolbar->button(b)->currentFrame(), FOLuBitmapButton::Disabled) << "toolbar button " << b << " in crop mode";
        clickAndSettle(crop, crop->rect().center());
        ASSERT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeNormal);

        // File > Close: grey at once, before the pointer goes anywhere.
        controller.m_bSaveAs = true;
        ASSERT_TRUE(AppTestSupport::chooseFromMenuBar(controller, "closeAlbum:"));
        ASSERT_EQ(controller.albumData(), nullptr);
        QApplication::processEvents();
        screenshot(QStringLiteral("windows-after-close"));
        toolbar->grab().save(QStringLiteral("desktop-crop-toolbar-closed.png"));
        templates->grab().save(QStringLiteral("desktop-crop-templates-closed.png"));
        for (auto b : {FOLToolbarController::SaveAlbum, FOLToolbarController::SaveAlbumAs, FOLToolbarController::Print,
                       FOLToolbarController::CloseAlbum})
            EXPECT_EQ(toolbar->button(b)->currentFrame(), FOLuBitmapButton::Disabled) << "toolbar button " << b << " after Close";
        for (int tag : {FOLTemplateController::kBackground, FOLTemplateController::kImport})
            EXPECT_EQ(templates->button(tag)->currentFrame(), FOLuBitmapButton::Disabled)
                << "template panel button " << tag << " after Close";
        // A blank page offers to start a new album.
        EXPECT_NE(templates->button(FOLTemplateController::kBlank)->currentFrame(), FOLuBitmapButton::Disabled);
    });
}
