/*
 * Runs the canvas's undoable actions against a real page, a fake view and the undo manager, and
 * checks that undo and redo bring back order, position, selection and side reports. An action is
 * registered as the view's last one, applied with Do and closed with Finish; undo() and redo()
 * then go through the undo manager for the page. The object list is in drawing order, its last
 * entry on top. Actions that record an earlier state have to be constructed before the change and
 * applied after it.
 */
#include "CAddAction.h"
#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CDeleteAction.h"
#include "CEditAction.h"
#include "CGuideActions.h"
#include "CHeadlessApplicationContext.h"
#include "CMoveAction.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPasteAction.h"
#include "CUndoManager.h"
#include "CZOrderActions.h"
#include "FOLApplicationFolder.h"
#include "FOLQImageBridge.h"
#include "PageTestDoubles.h"
#include "support/FakeDocumentView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

namespace {

// A page of the open album shown on a canvas, with the undo manager and an application
// that keeps the used-file reports.
class CanvasActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        CApplicationContext::setShared(&m_context);
        m_album.addActiveDoc(m_page.get(), 0);
        m_page->setAlbum(&m_album);
        m_page->setDrawView(&m_view);
    }
    void TearDown() override
    {
        // The page is destroyed while the application context is still set; only then is the
        // context taken away.
        m_page.reset();
        CApplicationContext::setShared(nullptr);
    }

    // An object that can be moved (it has a bitmap), named by its x for the messages.
    std::shared_ptr<CPaintObj> addShape(float x, float y = 0)
    {
        auto shape = std::make_shared<CPaintShape>(FOLMakeRect(x, y, 10, 10), false);
        QImage image(4, 4, QImage::Format_RGB888);
        image.fill(Qt::gray);
        // The shared pointer takes over the bitmap that the bridge returns as a plain pointer.
        shape->setBmpImage(std::shared_ptr<FOLMacCMBitmap>(FOLBitmapFromImage(image)));
        m_page->Add(shape, false);
        return shape;
    }
    std::vector<CPaintObj*> order() const
    {
        std::vector<CPaintObj*> objects;
        for (const auto& object : m_page->getObjects())
            objects.push_back(object.get());
        return objects;
    }
    // Records a finished action as the canvas does.
    template <class Action>
    Action* record(Action* action)
    {
        // The view gets the action before Do runs. The caller keeps only a plain pointer for
        // looking at the action later and must not delete it.
        m_view.setLastAction(action);
        action->Do();
        action->Finish();
        return action;
    }
    // The comma expression turns the call into true, so the result says whether there was a step
    // to undo. When there is none, Undo is not called at all and the test sees false.
    bool undo() { return gUndoManager->CanUndo(m_page.get(), 1) && (gUndoManager->Undo(m_page.get(), 1), true); }
    bool redo() { return gUndoManager->CanRedo(m_page.get(), 1) && (gUndoManager->Redo(m_page.get(), 1), true); }

    QTemporaryDir m_dir;
    // Uses the temporary folder as the profile, so that member has to be declared before this one.
    // In the same way the view below needs the page.
    CHeadlessApplicationContext m_context{{.applicationFolder = FOL_TEST_APP_DIR,
                                           .profileFolder = m_dir.path().toStdString()}};
    UndoManagerScope m_undo;
    CAlbumManager m_album;
    std::unique_ptr<FOLDocument> m_page = std::make_unique<FOLDocument>();
    FakeDocumentView m_view{m_page.get()};
};

} // namespace

TEST_F(CanvasActions, AnAddedObjectIsSelectedAloneAndUndoTakesItOff)
{
    const auto back = addShape(0);
    auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 10, 10));
    auto* add = record(new CAddAction(&m_view, 33009, photo));
    EXPECT_EQ(order(), (std::vector<CPaintObj*>{back.get(), photo.get()}));
    EXPECT_EQ(m_view.selection(), std::vector<CPaintObj*>{photo.get()});
    EXPECT_TRUE(add->isApplied());
    EXPECT_TRUE(m_page->isModified());
    ASSERT_TRUE(undo());
    EXPECT_EQ(order(), std::vector<CPaintObj*>{back.get()});
    EXPECT_FALSE(m_page->isModified());
    EXPECT_TRUE(m_view.selection().empty());
    ASSERT_TRUE(redo());
    EXPECT_EQ(order().back(), photo.get());

    // Behind everything: a photo set as the background.
    auto background = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 10, 10));
    record(new CAddHeadAction(&m_view, 33055, background));
    EXPECT_EQ(order().front(), background.get());
    ASSERT_TRUE(undo());
    EXPECT_EQ(order(), (std::vector<CPaintObj*>{back.get(), photo.get()}));

    // The first report comes from the add and names the photo as new; the second comes from its
    // undo, names it as old and is flagged as a deletion. The background photo adds further
    // reports, so only a minimum is checked.
    const auto reports = m_context.usedFileReports();
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports[0].newObj, photo.get());
    EXPECT_EQ(reports[1].oldObj, photo.get());
    EXPECT_TRUE(reports[1].blDelete);
}

TEST_F(CanvasActions, UndoingANonAdjacentDeleteRestoresEveryIndex)
{
    std::vector<std::shared_ptr<CPaintObj>> objects;
    for (int i = 0; i < 5; ++i)
        objects.push_back(addShape(10.0f * i));
    const auto before = order();
    // Chosen in selection order, not drawing order; an object not on the page is ignored.
    auto stray = std::make_shared<CPaintShape>(FOLMakeRect(0, 0, 1, 1), false);
    m_view.selected = {objects[3].get(), stray.get(), objects[0].get()};
    auto* del = record(new CDeleteAction(&m_view, 33032, m_view.selected));
    // Positions are kept in ascending order although object 3 was chosen first. Putting 0 back at
    // index 0 and then 3 at index 3 restores the list. The other way round, 3 would land behind 4
    // in the shortened list and end up last.
    EXPECT_EQ(del->positions(), (std::vector<int>{0, 3}));
    EXPECT_EQ(order(), (std::vector<CPaintObj*>{objects[1].get(), objects[2].get(), objects[4].get()}));
    ASSERT_TRUE(undo());
    EXPECT_EQ(order(), before);
    ASSERT_TRUE(redo());
    EXPECT_EQ(order().size(), 3u);
    EXPECT_TRUE(del->isApplied());
}

TEST_F(CanvasActions, AnAbsentObjectHasNoPosition)
{
    const auto on = addShape(0);
    CPaintShape off(FOLMakeRect(0, 0, 1, 1), false);
    EXPECT_EQ(GetObjectPosition(m_page->getObjects(), on.get()), 0);
    EXPECT_EQ(GetObjectPosition(m_page->getObjects(), &off), -1);
}

TEST_F(CanvasActions, PasteKeepsItsOrderThroughUndoAndRedoAndAlwaysCounts)
{
    const auto existing = addShape(0);
    // Nothing of the program's own type: still one paste more, undone to the count before.
    record(new CPasteAction(&m_view, 33033));
    // The count goes from 0 to 1 although the pasteboard is empty, and undo takes it back to 0.
    // The later paste of three objects also adds one, not three.
    EXPECT_EQ(m_view.pasteCount(), 1);
    ASSERT_TRUE(undo());
    EXPECT_EQ(m_view.pasteCount(), 0);

    for (int i = 0; i < 3; ++i) {
        auto copy = std::make_shared<CPaintShape>(FOLMakeRect(5.0f * i, 5.0f * i, 20, 20), false);
        m_view.pasteboard.push_back(copy);
    }
    auto* paste = record(new CPasteAction(&m_view, 33033));
    const auto pasted = order();
    ASSERT_EQ(pasted.size(), 4u);
    EXPECT_EQ(pasted[0], existing.get());
    for (int i = 0; i < 3; ++i) {
        // The comparison is with the objects held by the action, not with those on the pasteboard,
        // so the test does not depend on whether pasting makes copies.
        EXPECT_EQ(pasted[size_t(i) + 1], paste->objects()[size_t(i)].get());
        EXPECT_FLOAT_EQ(pasted[size_t(i) + 1]->getPosition().origin.x, 5.0f * i);
    }
    EXPECT_EQ(m_view.selection(), (std::vector<CPaintObj*>{pasted[1], pasted[2], pasted[3]}));
    ASSERT_TRUE(undo());
    EXPECT_EQ(order(), std::vector<CPaintObj*>{existing.get()});
    ASSERT_TRUE(redo());
    EXPECT_EQ(order(), pasted);
    EXPECT_EQ(m_view.pasteCount(), 1);
}

TEST_F(CanvasActions, MovesSwapBackEvenObjectsLockedAfterTheMove)
{
    const auto a = addShape(0);
    const auto b = addShape(50);
    m_view.selected = {a.get(), b.get()};
    // Built before the loop moves anything, so it can record the old positions 0 and 50. Do comes
    // after the loop and sees the new ones, 7 and 57. Built after the loop, it would have no old
    // position to return to.
    auto* move = new CMoveAction(&m_view, 33013, m_view.selected);
    m_view.setLastAction(move);
    for (CPaintObj* object : m_view.selected) {
        FOLRect r = object->getPosition();
        r.origin.x += 7;
        object->moveTo(r);
    }
    move->Do();
    EXPECT_TRUE(move->IsFinished());
    // The lock is set after the move was recorded. Undo still has to bring the object back, and
    // has to leave the lock as it is.
    b->m_bLock = true;
    ASSERT_TRUE(undo());
    EXPECT_FLOAT_EQ(a->getPosition().origin.x, 0);
    EXPECT_FLOAT_EQ(b->getPosition().origin.x, 50);
    EXPECT_TRUE(b->m_bLock);
    ASSERT_TRUE(redo());
    EXPECT_FLOAT_EQ(a->getPosition().origin.x, 7);
    EXPECT_FLOAT_EQ(b->getPosition().origin.x, 57);

    // A resize recorded before its first step.
    record(new CObjectMove(&m_view, 61446, {a.get()}));
    // Here the action is already applied and finished before the size changes, so undo can only
    // rely on the size of 10 noted at the start.
    a->moveTo(FOLMakeRect(7, 0, 30, 30));
    ASSERT_TRUE(undo());
    EXPECT_FLOAT_EQ(a->getPosition().size.width, 10);
}

TEST_F(CanvasActions, ZOrderStepsAndJumpsComeBackBelowTheirNeighbour)
{
    const auto a = addShape(0);
    const auto b = addShape(10);
    const auto c = addShape(20);
    record(new CMoveOneStepAction(&m_view, 33023, true, a));
    // One step up exchanges a with its direct neighbour b and leaves c on top.
    EXPECT_EQ(order(), (std::vector<CPaintObj*>{b.get(), a.get(), c.get()}));
    ASSERT_TRUE(undo());
    EXPECT_EQ(order(), (std::vector<CPaintObj*>{a.get(), b.get(), c.get()}));

    // a jumps to the front; its neighbour was b. Objects added meanwhile stay above.
    record(new CMoveStepsAction(&m_view, 33023, true, b, a));
    EXPECT_EQ(order(), (std::vector<CPaintObj*>{b.get(), c.get(), a.get()}));
    const auto d = addShape(30);
    // Reorders b behind the action's back. Erasing it leaves c, a, d, and inserting it at index 1
    // gives c, b, a, d. The local pointer keeps b alive in between.
    m_page->getObjects().erase(m_page->getObjects().begin());  // b moves down the list
    m_page->getObjects().insert(m_page->getObjects().begin() + 1, b);
    EXPECT_EQ(order(), (std::vector<CPaintObj*>{c.get(), b.get(), a.get(), d.get()}));
    ASSERT_TRUE(undo());
    // Undo looks for the old neighbour b and puts a directly below it, wherever b is by now. Going
    // back to the old index 0 would have put a below c as well.
    EXPECT_EQ(order(), (std::vector<CPaintObj*>{c.get(), a.get(), b.get(), d.get()}));

    // A former topmost object returns to the top.
    record(new CMoveStepsAction(&m_view, 33023, false, nullptr, d));
    // The action was given no neighbour, which stands for an object that had nothing above it.
    // Undo therefore brings d back to the end of the list.
    EXPECT_EQ(order().front(), d.get());
    ASSERT_TRUE(undo());
    EXPECT_EQ(order().back(), d.get());

    // A step for an object no longer on the page changes nothing.
    auto gone = std::make_shared<CPaintShape>(FOLMakeRect(0, 0, 1, 1), false);
    const auto now = order();
    record(new CMoveOneStepAction(&m_view, 33023, true, gone));
    EXPECT_EQ(order(), now);
}

TEST_F(CanvasActions, APropertyEditRedoesTheStateCapturedAtDo)
{
    const auto shape = addShape(0);
    // The old angle 0 is taken here and the new angle 30 in Do, so the property has to be set
    // between the two.
    auto* edit = new CEditAction(&m_view, 33021, shape);
    m_view.setLastAction(edit);
    shape->setProperty(PROP_ROTATION_ANGLE, 30);
    edit->Do();
    // Another edit after it, undone; then ours undone and redone.
    record(new CMoveAction(&m_view, 33013, {shape.get()}));
    shape->moveTo(FOLMakeRect(40, 0, 10, 10));
    ASSERT_TRUE(undo());
    // With 5 as the current angle, an action that noted the state at undo time would redo to 5.
    // The expected 30 shows that the state from Do is used.
    shape->setProperty(PROP_ROTATION_ANGLE, 5);  // a change outside the history
    ASSERT_TRUE(undo());
    EXPECT_EQ(shape->getIntPropertyValue(PROP_ROTATION_ANGLE), 0);
    EXPECT_EQ(m_view.selection(), std::vector<CPaintObj*>{shape.get()});
    ASSERT_TRUE(redo());
    EXPECT_EQ(shape->getIntPropertyValue(PROP_ROTATION_ANGLE), 30);
}

TEST_F(CanvasActions, ABackgroundTextureEntersAndLeavesTheUsedFiles)
{
    const std::string texture = (m_dir.path() + "/paper.png").toStdString();
    QImage paper(8, 8, QImage::Format_RGB888);
    paper.fill(Qt::yellow);
    ASSERT_TRUE(paper.save(QString::fromStdString(texture)));
    auto canvas = std::make_unique<CCanvasData>();
    canvas->setCanvasSize(FOLSize{200, 100});
    canvas->setPatternTypeForFill(FILL_TYPE_TEXTURE);
    canvas->setPatternArgumentForFill(texture);
    // The page takes over the canvas data below, so a plain pointer is kept for changing and
    // reading it.
    CCanvasData* data = canvas.get();
    m_page->setCanvasData(std::move(canvas));

    // Texture to colour.
    auto* change = new CChangeBGAction(&m_view, 33021, data);
    m_view.setLastAction(change);
    // The action was built while the texture was still in place, so it knows the path to report;
    // from here on the data no longer holds it.
    data->setPatternTypeForFill(FILL_TYPE_SOLID);
    data->setPatternArgumentForFill(QColor(Qt::red));
    change->Do();
    ASSERT_TRUE(undo());
    EXPECT_EQ(data->getFillType(), FILL_TYPE_TEXTURE);
    ASSERT_TRUE(redo());
    EXPECT_EQ(data->getFillType(), FILL_TYPE_SOLID);
    EXPECT_EQ(m_view.activations, 2);

    const auto reports = m_context.usedFileReports();
    ASSERT_EQ(reports.size(), 3u);
    // Do and redo take the texture out of use and report it as removed; undo reports it as added.
    // The side that does not apply stays empty, since a plain colour has no file.
    const struct {
        std::string add, remove;
    } expected[] = {{"", texture}, {texture, ""}, {"", texture}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(reports[i].isPathReport);
        EXPECT_EQ(reports[i].strAdd, expected[i].add) << i;
        EXPECT_EQ(reports[i].strRemove, expected[i].remove) << i;
    }
}

TEST_F(CanvasActions, GuideActionsTakeTheirOwnLineAndKeepAnAlbumLineTheAlbums)
{
    CActiveAlbumPage* entry = m_page->pageEntry();
    ASSERT_NE(entry, nullptr);
    auto first = std::make_shared<GridLine>();
    auto second = std::make_shared<GridLine>();
    record(new CGuideAddAction(&m_view, 11, first));
    record(new CGuideAddAction(&m_view, 11, second));
    // The user picks the first line; undoing the second add still removes the second.
    entry->setCurrentActiveGridLine(first.get());
    // The first line is now the active one, so an undo that removed the active line would take the
    // wrong one. The action has to remember its own.
    ASSERT_TRUE(undo());
    ASSERT_EQ(entry->getPageGridLinesCount(), 1);
    EXPECT_EQ(entry->getGridLineObject(0), first);

    // An album-wide line deleted and brought back stays album-wide.
    auto universal = std::make_shared<GridLine>();
    m_album.addAlbumGridLine(universal);
    entry->setCurrentActiveGridLine(universal.get());
    // The line is found among the album's lines, not the page's, and the action notes that. Undo
    // then returns it to the album and makes it active again, while the page's count stays at 1
    // throughout.
    auto* del = record(new CGuideDeleteAction(&m_view, 33032, universal));
    EXPECT_TRUE(del->isAlbumWide());
    EXPECT_EQ(m_album.getAlbumGridLinesCount(), 0);
    EXPECT_EQ(entry->getPageGridLinesCount(), 1);
    EXPECT_EQ(entry->currentActiveGridLine(), first.get());
    ASSERT_TRUE(undo());
    EXPECT_EQ(m_album.getAlbumGridLinesCount(), 1);
    EXPECT_EQ(entry->getPageGridLinesCount(), 1);
    EXPECT_EQ(entry->currentActiveGridLine(), universal.get());
    ASSERT_TRUE(redo());
    EXPECT_EQ(m_album.getAlbumGridLinesCount(), 0);

    // A moved line goes back and forth.
    auto* edit = new CGuideEditAction(&m_view, 33021, first);
    m_view.setLastAction(edit);
    // The line starts at (0, 0), which the action noted when it was built; Do then records the new
    // point, so undo and redo switch between the two.
    first->setGirddLine_Start_Point(FOLPoint{0, 40});
    edit->Do();
    edit->Finish();
    ASSERT_TRUE(undo());
    EXPECT_EQ(first->getGirddLine_Start_Point(), (FOLPoint{0, 0}));
    ASSERT_TRUE(redo());
    EXPECT_EQ(first->getGirddLine_Start_Point(), (FOLPoint{0, 40}));
}
