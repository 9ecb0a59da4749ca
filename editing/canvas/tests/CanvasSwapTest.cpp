// Crop reset, picture swap and rotation commands on a page of the demo album.
#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "CSelectTool.h"
#include "PaintPropertyId.h"
#include "support/CanvasFixture.h"
#include "support/PagePictures.h"

#include <QImage>

#include <functional>

namespace {

class CanvasSwap : public Canvas {
protected:
    QString picture(const QString& name, int w, int h) { return writePicture(m_dir.path(), name, w, h); }
    CPaintPhoto* addPhoto(const FOLRect& frame, const QString& file) { return addPhotoObject(*page(), frame, file); }
    int undoAll()
    {
        int steps = 0;
        for (; view().canUndoStep(); ++steps)
            view().onEditUndo();
        return steps;
    }
};

TEST_F(CanvasSwap, ResetCropShowsTheWholePictureAsOneStepPerPhoto)
{
    CPaintPhoto* cropped = addPhoto(FOLMakeRect(0, 0, 200, 100), picture("wide.png", 600, 200));
    cropped->m_rcShapeRect = FOLMakeRect(100, 0, 400, 200);
    cropped->m_iShape = 1;
    cropped->m_rcBackupBaseRect = FOLMakeRect(0, 0, 200, 100);
    CPaintPhoto* plain = addPhoto(FOLMakeRect(10, 10, 50, 50), picture("square.png", 50, 50));
    plain->m_rcBackupBaseRect = FOLMakeRect(1, 1, 5, 5);
    plain->m_iRotateAngelB4Crop = 90;

    view().select(cropped, false);
    view().select(plain, true);
    EXPECT_TRUE(view().onUpdateResetCrop());
    m_controller->bCropApplied = true;
    view().onResetCrop();
    // 300 x 100, moved 50 to the left, the whole picture.
    EXPECT_EQ(cropped->m_rcPosition, FOLMakeRect(-50, 0, 300, 100));
    EXPECT_EQ(cropped->m_rcShapeRect, FOLRect{});
    EXPECT_EQ(cropped->m_iShape, 0);
    EXPECT_EQ(cropped->m_rcBackupBaseRect, FOLRect{});
    // Without a window only the crop memory goes.
    EXPECT_EQ(plain->m_rcPosition, FOLMakeRect(10, 10, 50, 50));
    EXPECT_EQ(plain->m_rcBackupBaseRect, FOLRect{});
    EXPECT_EQ(plain->m_iRotateAngelB4Crop, 0);
    EXPECT_FALSE(m_controller->bCropApplied);
    EXPECT_FALSE(view().onUpdateResetCrop());

    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(cropped->m_rcPosition, FOLMakeRect(0, 0, 200, 100));
    EXPECT_EQ(cropped->m_rcShapeRect, FOLMakeRect(100, 0, 400, 200));
    EXPECT_EQ(cropped->m_rcBackupBaseRect, FOLMakeRect(0, 0, 200, 100));
    EXPECT_EQ(plain->m_iRotateAngelB4Crop, 90);

    // The menu: a text first, or a locked uncropped photo, is not offered.
    auto text = std::make_shared<CPaintText>(FOLMakeRect(0, 0, 10, 10));
    page()->Add(text, false);
    view().select(text.get(), false);
    EXPECT_FALSE(view().onUpdateResetCrop());
    plain->m_bLock = true;
    m_controller->bCropApplied = true;
    view().select(plain, false);
    EXPECT_FALSE(view().onUpdateResetCrop());
    plain->m_bLock = false;
    EXPECT_TRUE(view().onUpdateResetCrop());
    page()->setEditMode(FOLDocument::kEditModeCrop);
    view().onResetCrop();
    EXPECT_FALSE(view().canUndoStep());
    page()->setEditMode(FOLDocument::kEditModeNormal);
}

TEST_F(CanvasSwap, SwapExchangesPicturesKeepingFramesOrRecordsNothing)
{
    const QString wideFile = picture("wide.png", 400, 100), tallFile = picture("tall.png", 100, 400);
    CPaintPhoto* a = addPhoto(FOLMakeRect(0, 0, 100, 100), wideFile);
    CPaintPhoto* b = addPhoto(FOLMakeRect(200, 0, 200, 100), tallFile);
    view().select(a, false);
    view().select(b, true);
    ASSERT_TRUE(view().onUpdateEditSwapPhotos());
    view().onEditSwapPhotos();
    EXPECT_EQ(a->getPhotoFileName(), tallFile.toStdString());
    EXPECT_EQ(b->getPhotoFileName(), wideFile.toStdString());
    EXPECT_EQ(a->m_rcPosition, FOLMakeRect(0, 0, 100, 100));
    EXPECT_EQ(b->m_rcPosition, FOLMakeRect(200, 0, 200, 100));
    EXPECT_EQ(a->m_rcShapeRect, FOLMakeRect(0, 150, 100, 100));
    EXPECT_EQ(b->m_rcShapeRect, FOLMakeRect(100, 0, 200, 100));
    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(a->getPhotoFileName(), wideFile.toStdString());
    EXPECT_EQ(b->getPhotoFileName(), tallFile.toStdString());

    // One picture gone: nothing changes and nothing is recorded.
    b->setPhotoFileName((m_dir.path() + "/gone.png").toStdString());
    view().select(a, false);
    view().select(b, true);
    view().onEditSwapPhotos();
    EXPECT_EQ(a->getPhotoFileName(), wideFile.toStdString());
    EXPECT_FALSE(view().canUndoStep());

    // The same file, in any case, is not offered; nor clip-art, nor one photo.
    b->setPhotoFileName(wideFile.toUpper().toStdString());
    EXPECT_FALSE(view().onUpdateEditSwapPhotos());
    b->setPhotoFileName(tallFile.toStdString());
    b->m_nPaintImg = 1;
    EXPECT_FALSE(view().onUpdateEditSwapPhotos());
    view().select(a, false);
    EXPECT_FALSE(view().onUpdateEditSwapPhotos());
}

TEST_F(CanvasSwap, ResetRotationAndTheRotationHandle)
{
    CPaintPhoto* turned = addPhoto(FOLMakeRect(0, 0, 100, 50), picture("p.png", 100, 50));
    turned->setProperty(PROP_ROTATION_ANGLE, 30);
    CPaintPhoto* straight = addPhoto(FOLMakeRect(0, 100, 100, 50), picture("q.png", 100, 50));
    view().select(straight, false);
    EXPECT_FALSE(view().onUpdateResetRotation());
    view().select(turned, true);
    EXPECT_TRUE(view().onUpdateResetRotation());
    straight->m_bValueChanged = false;
    view().onCropResetRotation();
    EXPECT_EQ(turned->getIntPropertyValue(PROP_ROTATION_ANGLE), 0);
    EXPECT_TRUE(turned->m_bRotation);
    // Without rotation it still counts as handled and is redrawn.
    EXPECT_TRUE(straight->m_bRotation);
    EXPECT_TRUE(straight->m_bValueChanged);
    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(turned->getIntPropertyValue(PROP_ROTATION_ANGLE), 30);

    // The handle of a line starts no turn; that of a photo does, as one pending edit.
    auto line = std::make_shared<CPaintLine>(FOLMakeRect(0, 0, 50, 0));
    page()->Add(line, false);
    view().select(line.get(), false);
    view().onSetRotationMode();
    EXPECT_EQ(view().rotateMode(), 0);
    view().select(turned, false);
    view().onSetRotationMode();
    EXPECT_EQ(view().rotateMode(), 1);
    EXPECT_TRUE(turned->m_bRotation);
    ASSERT_NE(view().lastAction(), nullptr);
    EXPECT_FALSE(view().lastAction()->IsDone());
    // The release ends the turn and its pending edit.
    FOLEndRotationMode(view(), FOLToolEvent{}, FOLPoint{});
    EXPECT_EQ(view().rotateMode(), 0);
    EXPECT_TRUE(!view().lastAction() || view().lastAction()->IsDone());
}

// An edit made while a turn is pending: a failed one leaves the turn pending, a made one
// completes the turn first, so both are steps of their own in the history.
TEST_F(CanvasSwap, AnEditKeepsOrCompletesAPendingTurn)
{
    CPaintPhoto* photo = addPhoto(FOLMakeRect(0, 0, 100, 50), picture("p.png", 100, 50));
    photo->setProperty(PROP_ROTATION_ANGLE, 30);
    CPaintPhoto* other = addPhoto(FOLMakeRect(0, 100, 100, 50), picture("q.png", 100, 50));
    view().select(photo, false);
    view().onSetRotationMode();
    CMAction* turn = view().lastAction();
    ASSERT_NE(turn, nullptr);
    ASSERT_FALSE(turn->IsDone());

    other->setPhotoFileName((m_dir.path() + "/gone.png").toStdString());
    view().select(other, true);
    view().onEditSwapPhotos();
    EXPECT_EQ(view().lastAction(), turn);
    EXPECT_FALSE(turn->IsDone());
    EXPECT_FALSE(view().canUndoStep());

    view().select(photo, false);
    view().onCropResetRotation();
    ASSERT_EQ(photo->getIntPropertyValue(PROP_ROTATION_ANGLE), 0);
    EXPECT_NE(view().lastAction(), turn);
    EXPECT_TRUE(turn->IsDone() && turn->IsFinished());
    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(photo->getIntPropertyValue(PROP_ROTATION_ANGLE), 30);
    // The release that ends the turn finds nothing left to record.
    FOLEndRotationMode(view(), FOLToolEvent{}, FOLPoint{});
    EXPECT_FALSE(view().canUndoStep());
}

// The page commands that make a step of their own, given while a turn is pending: the
// turn becomes a step first, so undoing both gives the page as it was before the turn and
// nothing is left over (the sanitizer build's leak checker fails a dropped turn).
TEST_F(CanvasSwap, PageCommandsCompleteAPendingTurnFirst)
{
    struct Case {
        const char* name;
        std::function<void(FOLDrawView&, CPaintPhoto* turned, CPaintPhoto* other)> command;
        int steps;  // the command's own
    };
    const Case cases[] = {
        {"delete", [](FOLDrawView& v, CPaintPhoto*, CPaintPhoto*) { v.onEditDelete(); }, 1},
        {"paste",
         [](FOLDrawView& v, CPaintPhoto* turned, CPaintPhoto*) {
             v.select(turned, false);
             v.onEditCopy();
             v.onEditPaste();
         },
         1},
        {"paste properties",
         [](FOLDrawView& v, CPaintPhoto* turned, CPaintPhoto* other) {
             v.select(other, false);
             v.onCopyProperties();
             v.select(turned, false);
             v.onPasteProperties();
         },
         1},
        {"centre on the reference",
         [](FOLDrawView& v, CPaintPhoto*, CPaintPhoto* other) {
             v.select(other, true);
             v.onAlignHorizontalCenter();
         },
         1},
        {"align to the reference",
         [](FOLDrawView& v, CPaintPhoto*, CPaintPhoto* other) {
             v.select(other, true);
             v.alignObjects(0, true);
         },
         1},
        {"same size",
         [](FOLDrawView& v, CPaintPhoto*, CPaintPhoto* other) {
             v.select(other, true);
             v.makeSameSize(0);
         },
         1},
        {"to the front", [](FOLDrawView& v, CPaintPhoto*, CPaintPhoto*) { v.onObjectMoveToFront(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPaintPhoto* turned = addPhoto(FOLMakeRect(0, 0, 100, 50), picture("p.png", 100, 50));
        turned->setProperty(PROP_ROTATION_ANGLE, 30);
        CPaintPhoto* other = addPhoto(FOLMakeRect(200, 100, 80, 60), picture("q.png", 80, 60));
        const size_t before = page()->getObjects().size();
        view().select(turned, false);
        view().onSetRotationMode();
        CMAction* turn = view().lastAction();
        ASSERT_NE(turn, nullptr);
        ASSERT_FALSE(turn->IsDone());
        turned->setProperty(PROP_ROTATION_ANGLE, 45);

        c.command(view(), turned, other);
        EXPECT_NE(view().lastAction(), turn);
        EXPECT_TRUE(turn->IsDone() && turn->IsFinished());
        EXPECT_EQ(undoAll(), c.steps + 1);
        EXPECT_EQ(page()->getObjects().size(), before);
        EXPECT_EQ(turned->getIntPropertyValue(PROP_ROTATION_ANGLE), 30);
        EXPECT_EQ(turned->getPosition(), FOLMakeRect(0, 0, 100, 50));
        EXPECT_EQ(other->getPosition(), FOLMakeRect(200, 100, 80, 60));
        FOLEndRotationMode(view(), FOLToolEvent{}, FOLPoint{});
        EXPECT_FALSE(view().canUndoStep());
    }
}

TEST_F(CanvasSwap, ATurnNeverReleasedGoesWithTheCanvas)
{
    CPaintPhoto* photo = addPhoto(FOLMakeRect(0, 0, 100, 50), picture("p.png", 100, 50));
    view().select(photo, false);
    view().onSetRotationMode();
    ASSERT_EQ(view().rotateMode(), 1);
    ASSERT_NE(view().lastAction(), nullptr);
    ASSERT_FALSE(view().lastAction()->IsDone());
    // The album closes with the turn still pending: the canvas takes its pending edit
    // along (the leak checker of the sanitizer build fails this test otherwise).
    m_controller->closeAlbum();
    EXPECT_EQ(m_controller->getActiveDoc(), nullptr);
}

} // namespace
