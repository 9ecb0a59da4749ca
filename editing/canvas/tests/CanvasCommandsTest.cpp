// The canvas's drawing-order and arrangement commands on the demo album, and its menus:
// which items are enabled, and which context menu a right click opens.
#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLPasteboardArchive.h"
#include "GridLine.h"
#include "support/CanvasFixture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

namespace {

class CanvasCommands : public Canvas {
protected:
    void SetUp() override
    {
        Canvas::SetUp();
        QGuiApplication::clipboard()->clear();
        FOLDrawView::setContextMenuRunner([this](QMenu* menu, const QPoint&) { m_opened.push_back(menu); });
    }
    void TearDown() override
    {
        FOLDrawView::setContextMenuRunner({});
        Canvas::TearDown();
    }
    void selectAll(const std::vector<CPaintObj*>& objects)
    {
        view().select(nullptr, false);
        for (CPaintObj* o : objects)
            view().select(o, true);
    }
    bool enabled(const char* selector) { return view().validateCommand(selector, nullptr); }

    std::vector<QMenu*> m_opened;
};

TEST_F(CanvasCommands, DrawingOrderMovesTheFirstSelectedObjectOneUndoStepEach)
{
    auto made = onlyShapes({FOLMakeRect(0, 0, 10, 10), FOLMakeRect(5, 5, 10, 10), FOLMakeRect(9, 9, 10, 10)});
    CPaintObj* A = made[0].get();
    CPaintObj* B = made[1].get();
    CPaintObj* C = made[2].get();
    const struct {
        const char* selector;
        std::vector<CPaintObj*> order;
    } cases[] = {
        {"CustomMoveFront:", {A, C, B}},
        {"CustomMoveBack:", {B, A, C}},
        {"CustomMoveForward:", {A, C, B}},
        {"CustomMoveBackward:", {B, A, C}},
    };
    auto order = [this] {
        std::vector<CPaintObj*> now;
        for (const auto& o : objects())
            now.push_back(o.get());
        return now;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        // With two selected, the one selected first moves.
        selectAll({B, A});
        ASSERT_TRUE(view().performCommand(c.selector));
        EXPECT_EQ(order(), c.order);
        view().onEditUndo();
        EXPECT_EQ(order(), (std::vector<CPaintObj*>{A, B, C}));
        EXPECT_FALSE(view().canUndoStep());
    }
    // To Front on the front-most object: the alert, and no undo step.
    QStringList alerts;
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
        alerts << text;
        return 0;
    });
    view().select(C, false);
    view().performCommand("CustomMoveFront:");
    view().select(A, false);
    view().performCommand("CustomMoveBackward:");
    EXPECT_EQ(alerts, (QStringList{FOLMac_Edtr_Alert::text("IDS_FRONT_MSG"), FOLMac_Edtr_Alert::text("IDS_BACKWARD_MSG")}));
    EXPECT_EQ(order(), (std::vector<CPaintObj*>{A, B, C}));
    EXPECT_FALSE(view().canUndoStep());
    // A page of one object offers none of the four, even with it selected.
    onlyShapes({FOLMakeRect(0, 0, 10, 10)});
    view().select(objects().front().get(), false);
    for (const char* s : {"CustomMoveFront:", "CustomMoveBack:", "CustomMoveForward:", "CustomMoveBackward:"})
        EXPECT_FALSE(enabled(s)) << s;
}

TEST_F(CanvasCommands, ArrangementIsOneUndoStepAndFollowsTheSafeArea)
{
    auto made = onlyShapes({FOLMakeRect(10, 0, 20, 20), FOLMakeRect(50, 40, 20, 20), FOLMakeRect(30, 80, 20, 20)});
    const std::vector<FOLRect> start = {made[0]->getPosition(), made[1]->getPosition(), made[2]->getPosition()};
    auto positions = [&] {
        return std::vector<FOLRect>{made[0]->getPosition(), made[1]->getPosition(), made[2]->getPosition()};
    };
    selectAll({made[0].get(), made[1].get(), made[2].get()});
    // Left alignment to the last selected (x = 30), then one undo.
    view().performCommand("onObjectLeftAlign:");
    for (const auto& o : made)
        EXPECT_EQ(o->getPosition().origin.x, 30);
    view().onEditUndo();
    EXPECT_EQ(positions(), start);
    // Centring on the page both ways is one step.
    selectAll({made[0].get(), made[1].get(), made[2].get()});
    view().performCommand("pgCenterHV:");
    EXPECT_NE(positions(), start);
    view().onEditUndo();
    EXPECT_EQ(positions(), start);
    EXPECT_FALSE(view().canUndoStep());
    // With undo recording off alignment adds no step; the centre-line commands still do.
    selectAll({made[0].get(), made[1].get(), made[2].get()});
    view().Lock_UnlockUndoAction(0);
    view().performCommand("onObjectTopAlign:");
    EXPECT_FALSE(view().canUndoStep());
    view().performCommand("onAlignVerCen:");
    EXPECT_TRUE(view().canUndoStep());
    view().Lock_UnlockUndoAction(1);
    view().onEditUndo();
    // Equal spacing is one step and empties the selection.
    selectAll({made[0].get(), made[1].get(), made[2].get()});
    const std::vector<FOLRect> beforeSpacing = positions();
    view().performCommand("onEqualSpacingHorizontalWhSafeArea:");
    EXPECT_TRUE(view().selection().empty());
    view().onEditUndo();
    EXPECT_EQ(positions(), beforeSpacing);

    // The safe-area toggle: pgLeft keeps the page's left margin.
    const FOLRect pageRect = view().getBgRect();
    page()->getCanvasData()->setCanvasLeftMargin(20);
    const float margin = 20;
    std::optional<bool> checked;
    EXPECT_TRUE(view().validateCommand("onAlignMenuWithinSafeArea:", &checked));
    EXPECT_EQ(checked, std::optional<bool>(false));
    view().performCommand("onAlignMenuWithinSafeArea:");
    view().validateCommand("onAlignMenuWithinSafeArea:", &checked);
    EXPECT_EQ(checked, std::optional<bool>(true));
    EXPECT_EQ(m_controller->getProfileInt("Preferences", "SafeAreaBasedAlignment", 0), 1);
    selectAll({made[0].get(), made[1].get()});
    view().performCommand("pgLeft:");
    EXPECT_FLOAT_EQ(made[0]->getPosition().origin.x, pageRect.origin.x + margin);
    view().performCommand("onAlignMenuWithinSafeArea:");
    view().performCommand("pgLeft:");
    EXPECT_FLOAT_EQ(made[0]->getPosition().origin.x, pageRect.origin.x);
}

TEST_F(CanvasCommands, SameSizeKeepsAPhotosProportions)
{
    page()->getObjects().clear();
    auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 400, 260));
    photo->m_structImgInfo.m_nImageSize = {300, 200};
    auto reference = std::make_shared<CPaintShape>(FOLMakeRect(-200, -200, 150, 90), false);
    page()->Add(photo, false);
    page()->Add(reference, false);
    selectAll({photo.get(), reference.get()});
    EXPECT_TRUE(enabled("onObjectSizeSameWidth:"));
    view().performCommand("onObjectSizeSameWidth:");
    EXPECT_EQ(photo->getBaseRect(), FOLMakeRect(0, 0, 150, 100));
    EXPECT_EQ(reference->getBaseRect(), FOLMakeRect(-200, -200, 150, 90));
    view().onEditUndo();
    EXPECT_EQ(photo->getBaseRect(), FOLMakeRect(0, 0, 400, 260));
    // A picture of no size keeps its other side.
    photo->m_structImgInfo.m_nImageSize = {0, 0};
    selectAll({photo.get(), reference.get()});
    view().performCommand("onObjectSizeSameHeight:");
    EXPECT_EQ(photo->getBaseRect(), FOLMakeRect(0, 0, 400, 90));
}

TEST_F(CanvasCommands, MenuItemsFollowTheSelectionAndCropMode)
{
    auto made = onlyShapes({FOLMakeRect(0, 0, 10, 10), FOLMakeRect(20, 0, 10, 10), FOLMakeRect(40, 0, 10, 10)});
    auto text = std::make_shared<CPaintText>(FOLMakeRect(60, 0, 40, 20));
    page()->Add(text, false);
    // Equal spacing needs three selected; the page-wide variants two.
    selectAll({made[0].get(), made[1].get()});
    EXPECT_FALSE(enabled("onEqualHorizontalSpace:"));
    EXPECT_TRUE(enabled("onEqualSpacingVerticalWSafeArea:"));
    EXPECT_TRUE(enabled("onObjectSizeSameBoth:"));
    view().select(made[2].get(), true);
    EXPECT_TRUE(enabled("onEqualVerticalSpace:"));
    view().select(text.get(), true);
    EXPECT_FALSE(enabled("onObjectSizeSameWidth:"));  // a text in the selection
    view().select(nullptr, false);
    EXPECT_FALSE(enabled("pgLeft:"));
    EXPECT_FALSE(enabled("onEqualSpacingHorizontalWhSafeArea:"));
    EXPECT_FALSE(enabled("onEditCopy:"));
    EXPECT_FALSE(enabled("onRightClickPaste:"));
    // In crop mode the page commands stay (pageEnable) only where the crop list allows.
    view().select(made[0].get(), false);
    EXPECT_TRUE(enabled("onEditCopy:"));
    view().onEditCopy();
    EXPECT_TRUE(enabled("onRightClickPaste:"));
    page()->setEditMode(FOLDocument::kEditModeCrop);
    for (const char* s : {"onEditCopy:", "onRightClickPaste:", "CustomMoveFront:", "pgLeft:", "onEditDelete:"})
        EXPECT_FALSE(enabled(s)) << s;
    EXPECT_FALSE(view().performCommand("onEditCopy:"));
    page()->setEditMode(FOLDocument::kEditModeNormal);
    EXPECT_FALSE(view().handlesCommand("onZoomIn:"));
}

TEST_F(CanvasCommands, RightClickChoosesTheMenu)
{
    auto made = onlyShapes({FOLMakeRect(0, 0, 40, 40), FOLMakeRect(100, 0, 40, 40), FOLMakeRect(200, 0, 40, 40)});
    selectAll({made[0].get(), made[1].get()});
    // An unselected object: selected alone, object menu.
    EXPECT_EQ(view().onContextMenu({210, 10}, {}), view().objectContextMenu());
    ASSERT_EQ(view().selection().size(), 1u);
    EXPECT_EQ(view().selection().front(), made[2].get());
    // An empty spot without our objects on the pasteboard: no menu, selection emptied.
    EXPECT_EQ(view().onContextMenu({-300, -200}, {}), nullptr);
    EXPECT_TRUE(view().selection().empty());
    // With them: the object menu, whose Paste pastes at the spot.
    view().select(made[0].get(), false);
    view().onEditCopy();
    EXPECT_EQ(view().onContextMenu({-300, -200}, {}), view().objectContextMenu());
    QAction* paste = view().objectContextMenu()->findChild<QAction*>(QStringLiteral("otlcanvasmenupaste"));
    ASSERT_TRUE(paste);
    view().validateCommand("onRightClickPaste:", nullptr);
    paste->trigger();
    EXPECT_EQ(objects().back()->getPosition(), FOLMakeRect(-300, -200, 40, 40));
    // A guide line under the pointer: the guide-line menu, the line current.
    auto line = std::make_shared<GridLine>();
    line->setGirddLine_Direction(1);
    line->setGirddLine_Start_Point({500, -400});
    line->setGirddLine_End_Point({500, 400});
    line->setGirddLineRect(FOLMakeRect(495, -400, 10, 800));
    ASSERT_TRUE(page()->addGridLine(line));
    entry().setCurrentActiveGridLine(nullptr);
    EXPECT_EQ(view().onContextMenu({501, 0}, {}), view().guideLineMenu());
    EXPECT_EQ(entry().currentActiveGridLine(), line.get());
    EXPECT_EQ(m_opened.size(), 3u);

    // The three menus, looked at.
    const QString folder = QString::fromLocal8Bit(qgetenv("FOL_CANVAS_MENU_PNG_DIR"));
    view().select(made[0].get(), false);
    for (QMenu* menu : {view().objectContextMenu(), view().cropContextMenu(), view().guideLineMenu()}) {
        menu->adjustSize();
        emit menu->aboutToShow();
        const QImage picture = menu->grab().toImage();
        EXPECT_GT(picture.height(), 20) << menu->objectName().toStdString();
        if (!folder.isEmpty())
            picture.save(QDir(folder).filePath(menu->objectName() + QStringLiteral(".png")));
    }
}

} // namespace
