#include "CAlbumManager.h"
#include "CHeadlessApplicationContext.h"
#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLApplicationFolder.h"
#include "FOLDocument.h"
#include "GridLine.h"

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

struct RecordingView : FOLDocumentView {
    void Remove(CPaintObj* object) override { removed.push_back(object); }
    void Deselect(CPaintObj* object) override { deselected.push_back(object); }
    FOLRect getBgRect() const override { return FOLMakeRect(-50, -25, 100, 50); }
    void setPageSize(const FOLSize& size) override { pageSize = size; }
    std::vector<CPaintObj*> removed;
    std::vector<CPaintObj*> deselected;
    FOLSize pageSize;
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

    // The undo capacity follows the profile, and crop mode keeps five steps.
    m_context.writeProfileInt("Preferences", "UndoLevel", 25);
    FOLDocument configured;
    EXPECT_EQ(configured.undoCapacity(), 25);
    configured.setEditMode(FOLDocument::kEditModeCrop);
    EXPECT_EQ(configured.undoCapacity(), 5);
    configured.setEditMode(FOLDocument::kEditModeNormal);
    EXPECT_EQ(configured.undoCapacity(), 25);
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
