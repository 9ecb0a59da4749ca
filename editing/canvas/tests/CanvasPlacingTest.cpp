// Pictures placed on a page of the demo album: new objects, new pictures for frames, the
// background photo, the size panel's frame, proportional size and the snapshot.
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "GridLine.h"
#include "support/CanvasFixture.h"
#include "support/PagePictures.h"

#include <QImage>

namespace {

// Drives the view's placing, replacing and sizing calls directly and checks the rectangles, file
// names and flags they leave on the page's objects. Test pictures are written with chosen pixel
// sizes, so the expected frames and crops can be worked out by hand. The controller's fields act
// as inputs and have to be set before the view call that reads them. The undo history is shared by
// a whole test, so a step count covers everything recorded since undoAll last emptied it.
class CanvasPlacing : public Canvas {
protected:
    QString picture(const QString& name, int w, int h, int dpi = 72)
    {
        return writePicture(m_dir.path(), name, w, h, dpi);
    }
    // Puts the object on the page without recording an undo step, so the counts from undoAll cover
    // only the calls under test. A kind of 1 makes it clip-art.
    CPaintPhoto* addPhoto(const FOLRect& frame, const QString& file, int kind = 0)
    {
        return addPhotoObject(*page(), frame, file, kind);
    }
    // Undoes until the view reports nothing left, which brings the page back to its state before
    // the first recorded step, and returns how many steps that took.
    int undoAll()
    {
        int steps = 0;
        while (view().canUndoStep()) {
            view().onEditUndo();
            ++steps;
        }
        return steps;
    }
    // Compares with float tolerance because the expected corners come from divisions and
    // subtractions that may round differently in the view. The label tells which table row failed.
    static void expectRect(const FOLRect& r, const FOLRect& e, const char* what)
    {
        EXPECT_FLOAT_EQ(r.origin.x, e.origin.x) << what;
        EXPECT_FLOAT_EQ(r.origin.y, e.origin.y) << what;
        EXPECT_FLOAT_EQ(r.size.width, e.size.width) << what;
        EXPECT_FLOAT_EQ(r.size.height, e.size.height) << what;
    }
};

TEST_F(CanvasPlacing, NewObjectsTakeThePicturesPixelSizeCentredOrAtTheDrop)
{
    const FOLRect pageRect = view().getBgRect();
    // The 300-pixel picture has to fit the page's width, or the first case would test the wrong
    // rule.
    ASSERT_GT(pageRect.size.width, 400);
    const float pw = pageRect.size.width, ph = pageRect.size.height;
    const float cx = pageRect.origin.x + pw / 2, cy = pageRect.origin.y + ph / 2;
    struct Case {
        const char* what;
        int w, h, dpi;
        const QString& kind;
        // The expected size. A picture that fits keeps its pixels: 120 by 80 at 300 dpi stays 120
        // by 80, not 28.8 by 19.2 as scaling by 72/300 would give. One wider than the page gets
        // 0.4 of the page width: on a page 1000 wide, 3000 by 1000 becomes 400 by 133.3.
        FOLSize frame;
        int paintImg;
    } cases[] = {
        {"smaller than the page", 300, 200, 72, FOLDrawView::kKindPhoto, {300, 200}, 0},
        {"a 300-dpi picture places by its pixels", 120, 80, 300, FOLDrawView::kKindCliparts, {120, 80}, 1},
        {"wider than the page", 3000, 1000, 72, FOLDrawView::kKindPhoto, {0.4f * pw, 0.4f * pw / 3}, 0},
    };
    const size_t before = objects().size();
    for (const Case& c : cases) {
        CPaintPhoto* photo = view().creatPlacePhoto(picture(QString(c.what) + ".png", c.w, c.h, c.dpi), c.kind);
        ASSERT_NE(photo, nullptr) << c.what;
        expectRect(photo->m_rcPosition,
                   FOLMakeRect(cx - c.frame.width / 2, cy - c.frame.height / 2, c.frame.width, c.frame.height), c.what);
        EXPECT_EQ(photo->m_rcBaseRect, photo->m_rcPosition) << c.what;
        EXPECT_EQ(photo->m_nPaintImg, c.paintImg) << c.what;
        EXPECT_EQ(photo->m_iOldWidth, c.frame.width) << c.what;
        EXPECT_EQ(objects().back().get(), photo) << c.what;
        // The selection is replaced, not extended: it holds one object on each pass, although
        // earlier passes selected theirs too.
        ASSERT_EQ(view().selection().size(), 1u);
        EXPECT_EQ(view().selection().back(), photo);
    }
    // Dropped: the thumbnail's corner, at two zooms.
    const QString drop = picture("drop.png", 400, 200);
    // The corner lies a fixed 50 by 25 screen pixels up and left of the drop point, divided by the
    // zoom: at 0.5 that is 100 by 50 page units, giving (-90, -30). The frame's own size does not
    // depend on the zoom.
    struct Drop {
        float zoom;
        FOLPoint expected;
    } drops[] = {{1, {10 - 50, 20 - 25}}, {0.5f, {10 - 100, 20 - 50}}};
    for (const Drop& d : drops) {
        view().setZoomScale(d.zoom);
        CPaintPhoto* photo = view().creatPlacePhoto(drop, FOLDrawView::kKindPhoto, FOLPoint{10, 20});
        ASSERT_NE(photo, nullptr);
        EXPECT_EQ(photo->m_rcPosition, FOLMakeRect(d.expected.x, d.expected.y, 400, 200)) << d.zoom;
    }
    // A picture that cannot be read places nothing and records nothing.
    const size_t placed = objects().size();
    EXPECT_EQ(view().creatPlacePhoto(m_dir.path() + "/missing.jpg", FOLDrawView::kKindPhoto), nullptr);
    EXPECT_EQ(objects().size(), placed);
    // Three centred pictures and two dropped ones, one step each; a step from the failed call
    // would make it six.
    EXPECT_EQ(undoAll(), 5);
    EXPECT_EQ(objects().size(), before);
}

TEST_F(CanvasPlacing, NewPictureForAFrameFitsItOrKeepsClipArtsCentre)
{
    const QString wide = picture("wide.png", 400, 300);
    CPaintPhoto* photo = addPhoto(FOLMakeRect(0, 0, 200, 100), picture("old.png", 10, 10));
    CPaintPhoto* clip = addPhoto(FOLMakeRect(-40, -30, 100, 100), picture("oldclip.png", 10, 10), 1);
    // Leftovers of an earlier crop, set to non-zero values so that the checks below can tell they
    // were cleared.
    photo->m_iRotateAngelB4Crop = 30;
    photo->m_rcBackupBaseRect = FOLMakeRect(1, 2, 3, 4);
    m_controller->bCropApplied = true;

    m_controller->m_GalleryMode = 0;
    ASSERT_TRUE(view().replaceDummyPhoto(photo, wide));
    // The crop, in picture pixels. The frame is 2:1, so the full width of 400 is used with a
    // height of 200, and the spare 100 rows are split evenly, which starts the crop at 50.
    EXPECT_EQ(photo->m_rcShapeRect, FOLMakeRect(0, 50, 400, 200));
    EXPECT_EQ(photo->m_rcPosition, FOLMakeRect(0, 0, 200, 100));
    EXPECT_EQ(photo->m_iShape, 1);
    EXPECT_EQ(photo->m_iRotateAngelB4Crop, 0);
    EXPECT_EQ(photo->m_rcBackupBaseRect, FOLRect{});
    EXPECT_FALSE(m_controller->bCropApplied);
    EXPECT_EQ(photo->getPhotoFileName(), wide.toStdString());

    // The same replacement of clip-art while the photo library shows: fitted to the frame.
    ASSERT_TRUE(view().replaceDummyPhoto(clip, wide));
    // A square frame takes 300 by 300 out of 400 by 300, with (400 - 300) / 2 = 50 cut off each
    // side.
    EXPECT_EQ(clip->m_rcShapeRect, FOLMakeRect(50, 0, 300, 300));
    EXPECT_EQ(clip->m_rcPosition, FOLMakeRect(-40, -30, 100, 100));
    // While the clip-art library shows: the picture's own size about the old centre.
    m_controller->m_GalleryMode = 1;
    ASSERT_TRUE(view().replaceDummyPhoto(clip, picture("clip.png", 301, 201)));
    // The old centre is (-40 + 50, -30 + 50) = (10, 20). Halves are whole numbers, so 301 by 201
    // comes out as 300 by 200.
    EXPECT_EQ(clip->m_rcPosition, FOLMakeRect(10 - 150, 20 - 100, 300, 200));
    EXPECT_EQ(clip->m_rcBaseRect, clip->m_rcPosition);
    EXPECT_EQ(clip->m_rcShapeRect, FOLRect{});
    EXPECT_EQ(clip->m_iShape, 0);

    // An unreadable picture changes nothing, not even the path.
    const std::string before = photo->getPhotoFileName();
    EXPECT_FALSE(view().replaceDummyPhoto(photo, m_dir.path() + "/missing.jpg"));
    EXPECT_EQ(photo->getPhotoFileName(), before);
    EXPECT_FALSE(view().setPhotoSize(photo, m_dir.path() + "/missing.jpg", 50, 50, 0, 0, FOLDrawView::kKindPhoto));
    EXPECT_EQ(photo->getPhotoFileName(), before);
    EXPECT_EQ(photo->m_rcPosition, FOLMakeRect(0, 0, 200, 100));
}

TEST_F(CanvasPlacing, BackgroundPhotosTakeThePictureOrOneIsAddedBehind)
{
    CCanvasData* canvas = page()->getCanvasData();
    const FOLPoint origin = page()->getImageOrigin();
    const FOLRect pageFrame = FOLMakeRect(origin.x, origin.y, float(canvas->getWidth()), float(canvas->getHeight()));
    const QString bg = picture("bg.png", 1600, 600);
    const size_t before = objects().size();

    // None yet: one new locked photo behind everything.
    ASSERT_TRUE(view().setPhotoAsBG(bg, FOLDrawView::kKindPhoto));
    ASSERT_EQ(objects().size(), before + 1);
    // Index 0 is the bottom of the drawing order, so the new photo lies behind the rest.
    auto* added = dynamic_cast<CPaintPhoto*>(object(0));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->m_bSetAsBG && added->m_bLock);
    EXPECT_EQ(added->m_rcPosition, pageFrame);
    EXPECT_EQ(added->m_iShape, 1);
    // Adding, locking and framing the photo together make a single step.
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(objects().size(), before);

    // Two background photos: both change, each with its own step.
    CPaintPhoto* one = addPhoto(FOLMakeRect(0, 0, 10, 10), picture("a.png", 10, 10));
    CPaintPhoto* two = addPhoto(FOLMakeRect(5, 5, 10, 10), picture("b.png", 10, 10));
    one->m_bSetAsBG = two->m_bSetAsBG = true;
    ASSERT_TRUE(view().setPhotoAsBG(bg, FOLDrawView::kKindPhoto));
    for (CPaintPhoto* p : {one, two}) {
        EXPECT_EQ(p->getPhotoFileName(), bg.toStdString());
        EXPECT_EQ(p->m_rcPosition, pageFrame);
    }
    // Only the two test photos were added, so no third background was created once flagged ones
    // existed.
    EXPECT_EQ(objects().size(), before + 2);
    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(one->m_rcPosition, FOLMakeRect(0, 0, 10, 10));
    EXPECT_FALSE(view().setPhotoAsBG(m_dir.path() + "/missing.png", FOLDrawView::kKindPhoto));
}

TEST_F(CanvasPlacing, SizePanelFrameIsCheckedWholeBeforeAnythingChanges)
{
    CPaintPhoto* photo = addPhoto(FOLMakeRect(10, 20, 200, 100), picture("p.png", 400, 200));
    auto shape = std::make_shared<CPaintShape>(FOLMakeRect(-100, -50, 60, 40), false);
    shape->m_rcBaseRect = shape->m_rcPosition;
    page()->Add(shape, false);
    view().select(photo, false);
    view().select(shape.get(), true);
    m_controller->oFlagOk = true;

    // A zero width stops everything, the first object included.
    m_controller->fX = 1, m_controller->fY = 2, m_controller->fWidth = 0, m_controller->fHeight = 50;
    view().onUpdatePhoto(0, 0);
    EXPECT_EQ(photo->m_rcPosition, FOLMakeRect(10, 20, 200, 100));
    EXPECT_EQ(shape->m_rcPosition, FOLMakeRect(-100, -50, 60, 40));
    EXPECT_FALSE(view().canUndoStep());

    // Two objects: each keeps its origin and takes the size; one step each.
    m_controller->fWidth = 150, m_controller->fHeight = 50;
    view().onUpdatePhoto(0, 0);
    EXPECT_EQ(photo->m_rcPosition, FOLMakeRect(10, 20, 150, 50));
    EXPECT_EQ(shape->m_rcPosition, FOLMakeRect(-100, -50, 150, 50));
    // The new frame is 3:1, so the 400 by 200 picture is cropped again: 400 / 3 gives 133 whole
    // rows, and (200 - 133) / 2 = 33.5 is left above.
    EXPECT_EQ(photo->m_rcShapeRect, FOLMakeRect(0, 33.5f, 400, 133));
    // One object: the typed origin too.
    view().select(photo, false);
    view().onUpdatePhoto(0, 0);
    EXPECT_EQ(photo->m_rcPosition, FOLMakeRect(1, 2, 150, 50));
    // Two steps from the resize of both objects and one from the single photo.
    EXPECT_EQ(undoAll(), 3);
    EXPECT_EQ(photo->m_rcPosition, FOLMakeRect(10, 20, 200, 100));
    EXPECT_EQ(shape->m_rcPosition, FOLMakeRect(-100, -50, 60, 40));

    // The current guide line follows the typed point only when no object is selected.
    auto line = std::make_shared<GridLine>();
    line->setGirddLine_Start_Point({0, 30});
    line->setGirddLine_End_Point({0, 30});
    entry().addActivePageGridLine(line);
    entry().setCurrentActiveGridLine(line.get());
    view().onUpdatePhoto(0, 0);
    // The photo is still selected here, so the line must not move.
    EXPECT_EQ(line->getGirddLine_Start_Point(), (FOLPoint{0, 30}));
    view().select(nullptr, false);
    view().onUpdatePhoto(0, 0);
    EXPECT_EQ(line->getGirddLine_Start_Point(), (FOLPoint{1, 2}));
    EXPECT_EQ(line->getGirddLine_End_Point(), (FOLPoint{1, 2}));
    m_controller->oFlagOk = false;
}

TEST_F(CanvasPlacing, ProportionalSizeIsHalfwayAndUndoable)
{
    CPaintPhoto* photo = addPhoto(FOLMakeRect(0, 0, 200, 100), picture("square.png", 100, 100));
    view().select(photo, false);
    EXPECT_TRUE(view().onUpdateProByWidth());
    view().onProByWidth();
    // The picture is square and the frame 200 by 100, so each side becomes the mean of the two,
    // 150.
    EXPECT_EQ(photo->m_rcPosition.size, (FOLSize{150, 150}));
    EXPECT_EQ(photo->m_rcBaseRect.size, (FOLSize{150, 150}));
    // The frame now has the picture's proportions, so the command is no longer offered.
    EXPECT_FALSE(view().onUpdateProByWidth());
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(photo->m_rcPosition, FOLMakeRect(0, 0, 200, 100));
    // The undo made the frame 200 by 100 again, so only crop mode can be what turns the command
    // off here.
    page()->setEditMode(FOLDocument::kEditModeCrop);
    EXPECT_FALSE(view().onUpdateProByWidth());
    page()->setEditMode(FOLDocument::kEditModeNormal);
}

TEST_F(CanvasPlacing, SnapshotShowsThePageAndPutsEverythingBack)
{
    // A selection and visible guide lines are set up first, so that a snapshot which failed to
    // restore them would show.
    view().select(object(0), false);
    m_controller->m_blShowGridLine = true;
    const float zoom = view().zoomScale();
    const QImage image = view().getImage();
    const FOLRect pageRect = view().getBgRect();
    // The image has whole pixel sides, so its ratio can only come close to the page's.
    EXPECT_NEAR(double(image.width()) / image.height(), pageRect.size.width / pageRect.size.height, 0.02);
    EXPECT_GT(image.width(), 100);
    EXPECT_EQ(view().selection().size(), 1u);
    EXPECT_TRUE(m_controller->m_blShowGridLine);
    EXPECT_FLOAT_EQ(view().zoomScale(), zoom);
    QDir().mkpath("grabs");
    image.save("grabs/page-snapshot.png");
}

} // namespace
