// Crop mode on a page of the demo album: entering, the two objects, apply and cancel.
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CCommonInterface.h"
#include "FOLCanvasDrawing.h"
#include "FOLErrorSink.h"
#include "FOLKeyTable.h"
#include "GridLine.h"
#include "PaintPropertyId.h"
#include "support/CanvasFixture.h"
#include "support/PagePictures.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

namespace {

class CanvasCrop : public Canvas {
protected:
    void SetUp() override
    {
        Canvas::SetUp();
        FOLMac_Edtr_Alert::installErrorSink();
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList&) {
            m_alerts << informative;
            return m_answer;
        });
        m_picture = writePicture(m_dir.path(), "wide.png", 600, 200);
        // A 200 x 100 frame showing (100, 0, 400, 200) of the 600 x 200 picture, with a
        // shadow, locked.
        CPaintPhoto* photo = addPhotoObject(*page(), FOLMakeRect(0, 0, 200, 100), m_picture);
        photo->m_rcShapeRect = FOLMakeRect(100, 0, 400, 200);
        photo->m_iShape = 1;
        photo->m_bLock = true;
        photo->setProperty(PROP_SHADOW_OPACITY, 60);
        m_photo = photo;
        view().select(m_photo, false);
    }
    void TearDown() override
    {
        FOLSetErrorSink(nullptr);
        Canvas::TearDown();
    }

    void enter()
    {
        ASSERT_TRUE(page()->changeToCropMode(m_photo, 1));
        ASSERT_TRUE(page()->m_CropRect);
    }
    // The photo chosen and crop mode entered from the canvas's object menu.
    void enterFromTheObjectMenu()
    {
        view().select(m_photo, false);
        QMenu* objectMenu = view().objectContextMenu();
        emit objectMenu->aboutToShow();
        QAction* crop = objectMenu->findChild<QAction*>(QStringLiteral("otlcanvasmenucrop"));
        ASSERT_TRUE(crop && crop->isEnabled());
        crop->trigger();
        ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeCrop);
    }
    CPaintShape* cropRect() const { return page()->m_CropRect.get(); }
    static QStringList alertOf(const char* key) { return {FOLMac_Edtr_Alert::text(QString::fromLatin1(key))}; }
    // The photo as entered, field by field.
    void expectAsBefore(const char* when)
    {
        EXPECT_EQ(m_photo->m_rcPosition, FOLMakeRect(0, 0, 200, 100)) << when;
        EXPECT_EQ(m_photo->m_rcBaseRect, FOLMakeRect(0, 0, 200, 100)) << when;
        EXPECT_EQ(m_photo->m_rcShapeRect, FOLMakeRect(100, 0, 400, 200)) << when;
        EXPECT_EQ(m_photo->m_iShape, 1) << when;
        EXPECT_TRUE(m_photo->m_bLock) << when;
        EXPECT_EQ(m_photo->getIntPropertyValue(PROP_SHADOW_OPACITY), 60) << when;
        EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal) << when;
        EXPECT_EQ(page()->indexOf(cropRectSeen), -1) << when;
    }

    QString m_picture;
    CPaintPhoto* m_photo = nullptr;
    CPaintShape* cropRectSeen = nullptr;
    QStringList m_alerts;
    int m_answer = 0;
};

TEST_F(CanvasCrop, EnteringShowsTheWholePictureUnderTheCropRectangle)
{
    enter();
    cropRectSeen = cropRect();
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeCrop);
    EXPECT_EQ(page()->undoCapacity(), FOLDocument::kCropUndoCapacity);
    // 300 x 100, starting 50 to the left; no window, no effects.
    EXPECT_EQ(m_photo->m_rcPosition, FOLMakeRect(-50, 0, 300, 100));
    EXPECT_EQ(m_photo->m_iShape, 0);
    EXPECT_FALSE(m_photo->shadowData());
    EXPECT_EQ(cropRect()->m_rcPosition, FOLMakeRect(0, 0, 200, 100));
    EXPECT_EQ(objects().back().get(), cropRect());
    // A plain photo: the translucent magenta fill.
    EXPECT_EQ(cropRect()->getFillType(), 0);
    EXPECT_EQ(cropRect()->getShapeSolidColor().rgba(), QColor(255, 0, 255, 150).rgba());

    // Only the object being edited is unlocked and selected.
    EXPECT_FALSE(m_photo->m_bLock);
    EXPECT_TRUE(cropRect()->m_bLock);
    ASSERT_EQ(view().selection().size(), 1u);
    EXPECT_EQ(view().selection().back(), m_photo);
    view().onSelectCropInCrop();
    EXPECT_TRUE(m_photo->m_bLock);
    EXPECT_FALSE(cropRect()->m_bLock);
    EXPECT_EQ(view().selection().back(), cropRect());
    EXPECT_EQ(view().selection().size(), 1u);
    view().onSelectPhotoInCrop();
    EXPECT_FALSE(m_photo->m_bLock);
    EXPECT_TRUE(cropRect()->m_bLock);

    // Escape cancels: the photo exactly as it was, the crop steps gone.
    EXPECT_TRUE(view().handleKey(kFOLKeyEscape, 0));
    expectAsBefore("after Escape");
    EXPECT_FALSE(view().canUndoStep());
    EXPECT_EQ(page()->undoCapacity(), FOLDocument::kDefaultUndoLevel);
}

TEST_F(CanvasCrop, ApplyingGivesTheWindowUnderTheCropRectangle)
{
    struct Case {
        const char* what;
        FOLRect crop;
        FOLRect frame, window;
    } cases[] = {
        {"unmoved", FOLMakeRect(0, 0, 200, 100), FOLMakeRect(0, 0, 200, 100), FOLMakeRect(100, 0, 400, 200)},
        {"the left third", FOLMakeRect(-50, 0, 100, 100), FOLMakeRect(-50, 0, 100, 100), FOLMakeRect(0, 0, 200, 200)},
        // The upper half: the window's y runs up from the picture's lower edge.
        {"the upper half", FOLMakeRect(-50, 0, 300, 50), FOLMakeRect(-50, 0, 300, 50), FOLMakeRect(0, 100, 600, 100)},
        {"drawn backwards", FOLMakeRect(250, 100, -300, -50), FOLMakeRect(-50, 50, 300, 50),
         FOLMakeRect(0, 0, 600, 100)},
    };
    for (const Case& c : cases) {
        enter();
        cropRectSeen = cropRect();
        cropRect()->m_rcPosition = c.crop;
        m_controller->bCropApplied = false;
        EXPECT_TRUE(view().handleKey(kFOLKeyReturn, 0)) << c.what;
        EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal) << c.what;
        EXPECT_EQ(page()->indexOf(cropRectSeen), -1) << c.what;
        EXPECT_EQ(m_photo->m_rcPosition, c.frame) << c.what;
        EXPECT_EQ(m_photo->m_rcBackupBaseRect, c.frame) << c.what;
        EXPECT_EQ(m_photo->m_rcShapeRect, c.window) << c.what;
        EXPECT_EQ(m_photo->m_iShape, 1) << c.what;
        EXPECT_TRUE(m_photo->m_bLock) << c.what;
        EXPECT_EQ(m_photo->getIntPropertyValue(PROP_SHADOW_OPACITY), 60) << c.what;
        EXPECT_TRUE(m_controller->bCropApplied) << c.what;
        EXPECT_EQ(view().selection().back(), m_photo) << c.what;
        // One step, which gives the photo back as it was before crop mode.
        ASSERT_TRUE(view().canUndoStep()) << c.what;
        view().onEditUndo();
        EXPECT_FALSE(view().canUndoStep()) << c.what;
        expectAsBefore(c.what);
    }
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join("; ").toStdString();
}

TEST_F(CanvasCrop, FailuresCancelOrShowTheWholePicture)
{
    // Too large a crop: refused with its alert; the frame stays, the whole picture shows.
    enter();
    cropRect()->m_rcPosition = FOLMakeRect(0, 0, 1900, 100);
    m_controller->bCropApplied = true;
    ASSERT_TRUE(view().applyCrop());
    EXPECT_EQ(m_alerts, alertOf("IDS_MSG_SMALL_CROP"));
    EXPECT_EQ(m_photo->m_rcPosition, FOLMakeRect(0, 0, 1900, 100));
    EXPECT_EQ(m_photo->m_rcShapeRect, FOLMakeRect(0, 0, 600, 200));
    EXPECT_FALSE(m_controller->bCropApplied);
    view().onEditUndo();

    // A frame moved wholly beside the picture: refused the same way, never an empty photo.
    m_alerts.clear();
    enter();
    const FOLRect picture = m_photo->m_rcPosition;
    cropRect()->m_rcPosition =
        FOLMakeRect(picture.origin.x + picture.size.width + 50, picture.origin.y, 100, 100);
    ASSERT_TRUE(view().applyCrop());
    EXPECT_EQ(m_alerts, alertOf("IDS_MSG_SMALL_CROP"));
    EXPECT_EQ(m_photo->m_rcShapeRect, FOLMakeRect(0, 0, 600, 200));
    view().onEditUndo();

    // A picture gone while cropping: the crop is cancelled, the photo as it was.
    m_alerts.clear();
    enter();
    cropRectSeen = cropRect();
    cropRect()->m_rcPosition = FOLMakeRect(-50, 0, 100, 100);
    ASSERT_TRUE(QFile::rename(m_picture, m_picture + ".gone"));
    EXPECT_FALSE(view().applyCrop());
    EXPECT_EQ(m_alerts, alertOf("IDS_MSG_CROP_UNREADABLE"));
    expectAsBefore("unreadable");
    EXPECT_FALSE(view().canUndoStep());
    // Nor can such a photo enter crop mode.
    m_alerts.clear();
    view().select(m_photo, false);
    view().onCrop();
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
    EXPECT_EQ(m_alerts, alertOf("IDS_FILENOT_FOUND"));
}

TEST_F(CanvasCrop, TheCropButtonAsksAndAPhotoWithAMaskShowsItsShape)
{
    // Nothing to crop: the alert.
    view().select(nullptr, false);
    view().onCrop();
    EXPECT_EQ(m_alerts, alertOf("CROP_SELECT"));
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);

    // A photo with a mask: the crop rectangle shows the mask's shape.
    const QString mask = m_dir.path() + "/mask.png";
    QImage shape(60, 30, QImage::Format_ARGB32);
    shape.fill(Qt::white);
    ASSERT_TRUE(shape.save(mask));
    m_photo->setProperty(PROP_ALPHA_MASK_FILE, mask.toStdString());
    view().select(m_photo, false);
    EXPECT_TRUE(view().onUpdateCrop());
    view().onCrop();
    ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeCrop);
    EXPECT_FALSE(view().onUpdateCrop());
    EXPECT_EQ(cropRect()->getFillType(), 2);

    // In crop mode the button asks; "No" cancels.
    m_alerts.clear();
    m_answer = 1;
    view().onCrop();
    EXPECT_EQ(m_alerts, alertOf("CROP_MSG"));
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
    EXPECT_EQ(m_photo->getStringPropertyValue(PROP_ALPHA_MASK_FILE), mask.toStdString());
    // "Yes" applies.
    view().onCrop();
    m_answer = 0;
    view().onCrop();
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
    EXPECT_TRUE(view().canUndoStep());
}

// Crop mode shows only the photo and its frame, and only they take a press: a text block
// and a line lying in front of the picture, beside the frame, neither take a press there nor
// move; the drag moves the picture. Answered No, the crop goes and they are still as they
// were.
TEST_F(CanvasCrop, OnlyThePhotoAndItsFrameTakeAPress)
{
    m_photo->m_bLock = false;
    // The picture spans (-50, 0, 300, 100) in crop mode, the frame (0, 0, 200, 100).
    auto block = std::make_shared<CPaintMultiLineText>(FOLMakeRect(205, 5, 40, 40));
    block->setTextString("Hidden");
    page()->Add(block, false);
    auto line = std::make_shared<CPaintLine>(FOLMakeRect(205, 55, 40, 40));
    page()->Add(line, false);
    const FOLRect blockAt = block->m_rcPosition, lineAt = line->m_rcPosition;
    ASSERT_NO_FATAL_FAILURE(enterFromTheObjectMenu());
    ASSERT_EQ(m_photo->m_rcPosition, FOLMakeRect(-50, 0, 300, 100));
    // Drawn once, as on screen: the picture is loaded.
    window()->grab();
    const auto dragBy = [&](const FOLPoint& from, float dx) {
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, at(from));
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(&view(), at({from.x + dx * step / 4, from.y}));
        QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, at({from.x + dx, from.y}));
    };
    for (const FOLPoint& on : {FOLPoint{225, 25}, FOLPoint{225, 75}}) {
        SCOPED_TRACE(on.y < 50 ? "on the block" : "on the line");
        const float x = m_photo->m_rcPosition.origin.x;
        dragBy(on, -20);
        EXPECT_EQ(block->m_rcPosition, blockAt) << "the hidden block moved";
        EXPECT_EQ(line->m_rcPosition, lineAt) << "the hidden line moved";
        // To the view's pixel.
        EXPECT_NEAR(m_photo->m_rcPosition.origin.x, x - 20, 1.5) << "the picture did not follow";
        ASSERT_FALSE(view().selection().empty());
        EXPECT_EQ(view().selection().back(), m_photo);
    }
    m_answer = 1;
    view().onCrop();
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
    EXPECT_EQ(block->m_rcPosition, blockAt);
    EXPECT_EQ(line->m_rcPosition, lineAt);
    EXPECT_EQ(m_photo->m_rcPosition, FOLMakeRect(0, 0, 200, 100));
}

// Crop mode draws no marker of the photos it hides: neither the number of an empty
// placeholder nor the quality sign of a photo of too few pixels, lying in front of the
// picture beside the frame. The grab "crop-mode-markers.png" shows the picture there.
TEST_F(CanvasCrop, CropModeDrawsNoMarkersOfTheHiddenPhotos)
{
    m_photo->m_bLock = false;
    // The frame shows a 100 x 100 part of the picture: crop mode spreads the whole picture
    // over (-500, -50, 1200, 200), far beside the frame.
    m_photo->m_rcShapeRect = FOLMakeRect(250, 50, 100, 100);
    const FOLPoint placeholderAt{-325, 50}, coarseAt{325, 50};
    CPaintPhoto* placeholder = addPhotoObject(*page(), FOLMakeRect(-400, 0, 150, 100),
                                              QString::fromStdString(g_CommonInterface().Get_H_Dummy_Path()));
    ASSERT_TRUE(FOLCanvasDrawing::isPlaceholder(*placeholder));
    addPhotoObject(*page(), FOLMakeRect(250, 0, 150, 100), writePicture(m_dir.path(), "coarse.png", 8, 6));
    ASSERT_NO_FATAL_FAILURE(enterFromTheObjectMenu());
    ASSERT_EQ(m_photo->m_rcPosition, FOLMakeRect(-500, -50, 1200, 200));
    window()->grab();  // the pictures loaded, as once on screen
    const QImage shown = view().grab().toImage().convertToFormat(QImage::Format_RGB32);
    shown.save(QStringLiteral("crop-mode-markers.png"));
    for (const FOLPoint& centre : {placeholderAt, coarseAt}) {
        SCOPED_TRACE(centre.x < 0 ? "the placeholder's number" : "the coarse photo's quality sign");
        const QPoint c = at(centre);
        ASSERT_TRUE(shown.rect().contains(c));
        int marked = 0;
        for (int y = c.y() - 12; y <= c.y() + 12; ++y)
            for (int x = c.x() - 12; x <= c.x() + 12; ++x) {
                const QColor p = shown.pixelColor(x, y);
                if (std::abs(p.red() - 0) > 24 || std::abs(p.green() - 128) > 24 || std::abs(p.blue() - 0) > 24)
                    ++marked;
            }
        EXPECT_EQ(marked, 0) << "pixels other than the dark green picture";
    }
}

// Crop mode draws no guide lines and leaves them alone: a right click where one lies opens
// the crop menu and keeps the selection, and the Delete key then deletes no guide, not
// even the one made current before crop mode.
TEST_F(CanvasCrop, CropModeLeavesTheGuideLinesAlone)
{
    m_photo->m_bLock = false;
    // A vertical guide across the picture beside the frame (crop mode spreads the picture
    // over (-50, 0, 300, 100), the frame stays at (0, 0, 200, 100)).
    auto line = std::make_shared<GridLine>();
    line->setGirddLine_Direction(1);
    line->setGirddLine_Start_Point({230, -400});
    line->setGirddLine_End_Point({230, 400});
    line->setGirddLineRect(FOLMakeRect(225, -400, 10, 800));
    ASSERT_TRUE(page()->addGridLine(line));
    std::vector<QMenu*> opened;
    FOLDrawView::setContextMenuRunner([&opened](QMenu* menu, const QPoint&) { opened.push_back(menu); });
    const auto noRunner = qScopeGuard([] { FOLDrawView::setContextMenuRunner({}); });
    const auto rightClick = [&](const FOLPoint& p) {
        const QPoint local = at(p);
        QContextMenuEvent click(QContextMenuEvent::Mouse, local, view().mapToGlobal(local));
        QApplication::sendEvent(&view(), &click);
    };
    // Before crop mode a right click on the guide opens its menu and makes it current.
    rightClick({230, 50});
    ASSERT_FALSE(opened.empty());
    ASSERT_EQ(opened.back(), view().guideLineMenu());
    ASSERT_EQ(entry().currentActiveGridLine(), line.get());
    ASSERT_NO_FATAL_FAILURE(enterFromTheObjectMenu());
    const int guides = entry().getPageGridLinesCount();
    ASSERT_GE(guides, 1);

    rightClick({230, 50});
    EXPECT_EQ(opened.back(), view().cropContextMenu()) << "the menu of a guide crop mode does not show";
    EXPECT_FALSE(view().selection().empty()) << "the right click emptied the selection";
    QTest::keyClick(&view(), Qt::Key_Delete);
    EXPECT_EQ(entry().getPageGridLinesCount(), guides) << "the Delete key deleted a guide crop mode does not show";
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeCrop);
}

TEST_F(CanvasCrop, TheContextMenusReachCropModeAndLeaveIt)
{
    // The photo is locked: unlock it so the object menu's picture items apply.
    m_photo->m_bLock = false;
    QMenu* objectMenu = view().objectContextMenu();
    emit objectMenu->aboutToShow();
    auto item = [](QMenu* menu, const char* outlet) {
        return menu->findChild<QAction*>(QString::fromLatin1(outlet));
    };
    for (const char* outlet : {"otlcanvasmenucrop", "otlcanvasmenuswap", "otlcanvasmenuresetimag"})
        ASSERT_TRUE(item(objectMenu, outlet)) << outlet;
    EXPECT_TRUE(item(objectMenu, "otlcanvasmenucrop")->isEnabled());
    item(objectMenu, "otlcanvasmenucrop")->trigger();
    ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeCrop);
    // In crop mode the object menu's commands are off; the crop menu leaves the mode.
    EXPECT_FALSE(view().validateCommand("onEditSwapPhotos:", nullptr));
    EXPECT_FALSE(view().validateCommand("onCrop:", nullptr));
    QMenu* cropMenu = view().cropContextMenu();
    emit cropMenu->aboutToShow();
    QAction* exit = item(cropMenu, "otlmenuexitcrop");
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->isEnabled());
    exit->trigger();
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
}

} // namespace
