#include "CAlbumManager.h"
#include "CHeadlessApplicationContext.h"
#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLApplicationFolder.h"
#include "FOLDocument.h"
#include "GridLine.h"
#include "PageTestDoubles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        CApplicationContext::setShared(&m_context);
    }
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    // A page of n photos side by side, 10 pixels wide each, from x = 0.
    static std::vector<std::shared_ptr<CPaintObj>> fill(FOLDocument& doc, int n)
    {
        std::vector<std::shared_ptr<CPaintObj>> objects;
        for (int i = 0; i < n; ++i) {
            auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(10.0f * i, 0, 10, 10));
            objects.push_back(photo);
            doc.Add(photo, false);
        }
        return objects;
    }

    QTemporaryDir m_dir;
    CHeadlessApplicationContext m_context{{.applicationFolder = FOL_TEST_APP_DIR,
                                           .profileFolder = m_dir.path().toStdString()}};
};

} // namespace

TEST_F(DocumentTest, ANewDocumentStartsAsTheEditorExpects)
{
    FOLDocument doc;
    EXPECT_EQ(doc.getPaperColor().alphaF(), 0);
    EXPECT_EQ(doc.getPageCnt(), -1);
    EXPECT_EQ(doc.getCurrentPage(), 1);
    EXPECT_EQ(doc.getEditMode(), 0);
    EXPECT_EQ(doc.getCanvasData(), nullptr);
    EXPECT_TRUE(doc.isDocumentEmpty());
    EXPECT_EQ(doc.getImageOrigin(), FOLPoint{});
    EXPECT_EQ(doc.undoCapacity(), 10);

    // The undo capacity follows the profile, held to 1 to 10, and crop mode keeps five
    // steps.
    m_context.writeProfileInt("Preferences", "UndoLevel", 7);
    FOLDocument configured;
    EXPECT_EQ(configured.undoCapacity(), 7);
    configured.setEditMode(FOLDocument::kEditModeCrop);
    EXPECT_EQ(configured.undoCapacity(), 5);
    configured.setEditMode(FOLDocument::kEditModeNormal);
    EXPECT_EQ(configured.undoCapacity(), 7);
    m_context.writeProfileInt("Preferences", "UndoLevel", 25);
    EXPECT_EQ(FOLDocument().undoCapacity(), 10);
}

TEST_F(DocumentTest, AddPutsObjectsWhereTheDrawingOrderNeedsThem)
{
    FOLDocument doc;
    const auto objects = fill(doc, 3);
    auto head = std::make_shared<CPaintLine>();
    doc.Add(head, true);
    EXPECT_EQ(doc.indexOf(head.get()), 0);

    auto behind = std::make_shared<CPaintLine>();
    doc.Add(behind, objects[1].get());
    EXPECT_EQ(doc.indexOf(behind.get()), doc.indexOf(objects[1].get()) - 1);

    // A reference that is not on the page (or none) appends instead of indexing out of
    // the list.
    CPaintLine stranger;
    auto appended = std::make_shared<CPaintLine>();
    doc.Add(appended, &stranger);
    EXPECT_EQ(doc.getObjects().back(), appended);
    auto appended2 = std::make_shared<CPaintLine>();
    doc.Add(appended2, static_cast<const CPaintObj*>(nullptr));
    EXPECT_EQ(doc.getObjects().back(), appended2);
    EXPECT_EQ(doc.getObjects().size(), 7u);
}

TEST_F(DocumentTest, RemoveFindAndHitTest)
{
    FOLDocument doc;
    RecordingView view;
    doc.setDrawView(&view);
    const auto objects = fill(doc, 3);

    EXPECT_EQ(doc.findObjectAfter(objects[0].get(), 3), objects[1].get());
    EXPECT_EQ(doc.findObjectAfter(objects[2].get(), 3), nullptr);  // frontmost
    CPaintLine stranger;
    EXPECT_EQ(doc.findObjectAfter(&stranger, 3), nullptr);

    EXPECT_EQ(doc.objectAt({15, 5}), objects[1].get());
    EXPECT_EQ(doc.objectAt({100, 100}), nullptr);
    // On current page 0 only objects marked for all pages are hit.
    doc.setCurrentPage(0);
    EXPECT_EQ(doc.objectAt({15, 5}), nullptr);
    objects[1]->m_bForAllPages = true;
    EXPECT_EQ(doc.objectAt({15, 5}), objects[1].get());

    EXPECT_TRUE(doc.Remove(objects[1].get()));
    EXPECT_EQ(view.removed, std::vector<CPaintObj*>{objects[1].get()});
    EXPECT_TRUE(doc.removeObjectFromList(objects[0].get()));
    EXPECT_EQ(view.deselected, std::vector<CPaintObj*>{objects[0].get()});
    EXPECT_TRUE(doc.Remove(&stranger));  // not on the page: nothing changes
    EXPECT_EQ(doc.getObjects().size(), 1u);
    EXPECT_EQ(view.removed.size(), 1u);
}

TEST_F(DocumentTest, PhotoCountCountsPhotosOnly)
{
    FOLDocument doc;
    fill(doc, 2);
    auto clipArt = std::make_shared<CPaintPhoto>();
    clipArt->m_nPaintImg = 1;
    doc.Add(clipArt, false);
    doc.Add(std::make_shared<CPaintLine>(), false);
    EXPECT_EQ(doc.getNoOfPhotos(), 2);
}

TEST_F(DocumentTest, CropModeAllowsOnlyTheViewAndCropCommands)
{
    FOLDocument doc;
    EXPECT_TRUE(doc.validateMenuItem("onCut:"));
    doc.setEditMode(FOLDocument::kEditModeCrop);
    EXPECT_FALSE(doc.validateMenuItem("onCut:"));
    EXPECT_FALSE(doc.validateMenuItem("saveDocument:"));
    for (const char* action : {"onZoomIn:", "onExitCrop:", "onShowSafeArea:", "onCropResetRotation:"})
        EXPECT_TRUE(doc.validateMenuItem(action)) << action;
}

TEST_F(DocumentTest, GuideLinesGoToThisPagesOwnEntry)
{
    CAlbumManager album;
    FOLDocument first;
    FOLDocument second;
    album.addActiveDoc(&first, 0);
    album.addActiveDoc(&second, 1);
    first.setAlbum(&album);
    second.setAlbum(&album);
    // The application shows page 0, but the line belongs to the second page.
    m_context.setCurrentAlbumIndex(0);

    auto a = std::make_shared<GridLine>();
    auto b = std::make_shared<GridLine>();
    ASSERT_TRUE(second.addGridLine(a));
    ASSERT_TRUE(second.addGridLine(b));
    const auto entry = album.getActiveAlbumPage(1);
    EXPECT_EQ(album.getActiveAlbumPage(0)->getPageGridLinesCount(), 0);
    EXPECT_EQ(entry->getPageGridLinesCount(), 2);
    EXPECT_EQ(entry->currentActiveGridLine(), b.get());

    ASSERT_TRUE(second.removeGridLine());
    EXPECT_EQ(entry->getPageGridLinesCount(), 1);
    EXPECT_EQ(entry->currentActiveGridLine(), a.get());
    ASSERT_TRUE(second.removeGridLine());
    EXPECT_EQ(entry->currentActiveGridLine(), nullptr);

    FOLDocument loose;
    EXPECT_FALSE(loose.addGridLine(std::make_shared<GridLine>()));
}

TEST_F(DocumentTest, PageGeometryComesFromTheCanvas)
{
    FOLDocument doc;
    RecordingView view;
    doc.setDrawView(&view);
    auto canvas = std::make_unique<CCanvasData>();
    canvas->setWidth(400);
    canvas->setHeight(300);
    doc.setCanvasData(std::move(canvas));
    EXPECT_EQ(doc.getImageOrigin(), (FOLPoint{-200, -150}));
    doc.computePageSize();
    EXPECT_EQ(view.pageSize, (FOLSize{400, 300}));
    EXPECT_EQ(doc.getCanvasData()->getCanvasRect(), FOLMakeRect(-50, -25, 100, 50));
}

namespace {

class DocumentUndoTest : public DocumentTest {
protected:
    static long undoSize(const FOLDocument& doc) { return gUndoManager->GetStackSize(&doc, CUndoManager::UNDO); }
    static long redoSize(const FOLDocument& doc) { return gUndoManager->GetStackSize(&doc, CUndoManager::REDO); }
    static void add(FOLDocument& doc) { AddObjectAction::record(doc, std::make_shared<CPaintLine>()); }

    UndoManagerScope m_undo;
};

} // namespace

TEST_F(DocumentUndoTest, APageRegistersWithTheProfilesUndoLevel)
{
    struct Case {
        int level;  // 0: no entry
        long capacity;
    };
    for (const Case c : {Case{0, 10}, Case{4, 4}, Case{25, 10}, Case{-3, 1}}) {
        if (c.level)
            m_context.writeProfileInt("Preferences", "UndoLevel", c.level);
        FOLDocument doc;
        EXPECT_EQ(gUndoManager->GetStackCapacity(&doc), c.capacity) << c.level;
        EXPECT_EQ(gUndoManager->GetNotifyFn(&doc), gUMDefaultNotifier);
    }
    EXPECT_EQ(gUMDefaultNotifier, &UMCmdTargetNotifier);

    // A page made before the undo manager existed is no target, and switching crop mode
    // does not ask for one.
    delete gUndoManager;
    gUndoManager = nullptr;
    FOLDocument early;
    gUndoManager = new CUndoManager;
    EXPECT_EQ(gUndoManager->FindActionManager(&early), nullptr);
    early.setEditMode(FOLDocument::kEditModeCrop);
    early.setEditMode(FOLDocument::kEditModeNormal);
    early.setModifiedFlag(false);
}

TEST_F(DocumentUndoTest, UndoAndRedoDriveThePagesChangeState)
{
    FOLDocument doc;
    add(doc);
    EXPECT_TRUE(doc.isDocumentEdited());
    gUndoManager->Undo(&doc, 1);
    EXPECT_FALSE(doc.isDocumentEdited());  // back to the page as it was
    EXPECT_TRUE(doc.isDocumentEmpty());
    gUndoManager->Redo(&doc, 1);
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_EQ(doc.getObjects().size(), 1u);

    // A page saved elsewhere is clean at this depth and edited on either side of it.
    doc.clearChangeCount();
    gUndoManager->Undo(&doc, 1);
    EXPECT_TRUE(doc.isDocumentEdited());
    gUndoManager->Redo(&doc, 1);
    EXPECT_FALSE(doc.isDocumentEdited());

    // A change the history does not hold (a re-layout) keeps the page edited whatever is
    // undone.
    auto canvas = std::make_unique<CCanvasData>();
    canvas->setWidth(400);
    canvas->setHeight(300);
    doc.setCanvasData(std::move(canvas));
    doc.flipTheObjectArrangements(0);
    add(doc);
    gUndoManager->Undo(&doc, 1);
    EXPECT_TRUE(doc.isDocumentEdited());

    // Targets that are not pages are left alone by the pages' notify function.
    int other = 0;
    gUndoManager->RegisterTarget(&other, 2, gUMDefaultNotifier);
    (new CAction(&other, 33009, true))->Do();
    gUndoManager->Undo(&other, 1);
    EXPECT_EQ(other, 0);
}

TEST_F(DocumentUndoTest, CropModeStartsAndEndsWithAnEmptyHistory)
{
    m_context.writeProfileInt("Preferences", "UndoLevel", 8);
    RecordingView view;
    FOLDocument doc;
    doc.setDrawView(&view);
    add(doc);
    add(doc);
    gUndoManager->Undo(&doc, 1);
    ASSERT_NE(view.lastAction, nullptr);
    doc.setEditMode(FOLDocument::kEditModeCrop);
    EXPECT_EQ(view.lastAction, nullptr);  // it was destroyed with the history
    EXPECT_EQ(undoSize(doc), 0);
    EXPECT_EQ(redoSize(doc), 0);
    EXPECT_EQ(gUndoManager->GetStackCapacity(&doc), 5);
    // The page keeps its unsaved edit: undoing the crop steps cannot make it clean.
    EXPECT_TRUE(doc.isDocumentEdited());
    add(doc);
    gUndoManager->Undo(&doc, 1);
    EXPECT_TRUE(doc.isDocumentEdited());
    add(doc);
    doc.setEditMode(FOLDocument::kEditModeNormal);
    EXPECT_EQ(undoSize(doc), 0);
    EXPECT_EQ(redoSize(doc), 0);
    EXPECT_EQ(gUndoManager->GetStackCapacity(&doc), 8);

    // A clean page stays clean through crop mode and can still undo back to clean.
    FOLDocument clean;
    clean.setEditMode(FOLDocument::kEditModeCrop);
    EXPECT_FALSE(clean.isDocumentEdited());
    add(clean);
    gUndoManager->Undo(&clean, 1);
    EXPECT_FALSE(clean.isDocumentEdited());
}

TEST_F(DocumentUndoTest, EmptyingOrDestroyingAPageDropsItsHistory)
{
    RecordingView view;
    auto doc = std::make_unique<FOLDocument>();
    doc->setDrawView(&view);
    auto line = std::make_shared<CPaintLine>();
    std::weak_ptr<CPaintObj> held = line;
    AddObjectAction::record(*doc, std::move(line));
    add(*doc);
    gUndoManager->Undo(doc.get(), 1);

    ASSERT_NE(view.lastAction, nullptr);
    doc->clearDocData();
    EXPECT_EQ(view.lastAction, nullptr);
    EXPECT_EQ(undoSize(*doc), 0);
    EXPECT_EQ(redoSize(*doc), 0);
    EXPECT_TRUE(held.expired());  // the actions let go of the objects

    add(*doc);
    const void* address = doc.get();
    doc.reset();
    EXPECT_EQ(gUndoManager->FindActionManager(address), nullptr);
    // Its stale history cannot reach a later page, and nothing is sent to the old one.
    FOLDocument later;
    EXPECT_EQ(undoSize(later), 0);
    add(later);
    gUndoManager->Undo(&later, 1);
    EXPECT_FALSE(later.isDocumentEdited());
}
