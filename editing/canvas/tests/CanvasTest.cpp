// The page window and its canvas on the demo album: selection, Tab, guide lines,
// activation, full screen, undo, the window and its pictures.
#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CUndoManager.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLInstanceBusName.h"
#include "FOLKeyTable.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLRuler.h"
#include "FOLUnits.h"
#include "GridLine.h"
#include "FOLZoomMath.h"
#include "support/CanvasFixture.h"
#include "support/TestEventLoop.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QScrollArea>

#include <algorithm>
#include <memory>

namespace {

TEST_F(Canvas, SelectionKeepsOrderAndListsEachObjectOnce)
{
    FOLDrawView& v = view();
    ASSERT_GE(objects().size(), 3u);
    v.select(object(0), false);
    v.select(object(2), true);
    v.select(object(0), true);  // already selected: stays where it is
    ASSERT_EQ(v.selection().size(), 2u);
    EXPECT_EQ(v.selection().back(), object(2));
    // A band over the whole page with Shift adds the others once.
    v.selectWithInRect(FOLMakeRect(-1e6f, -1e6f, 2e6f, 2e6f), true);
    std::set<CPaintObj*> unique(v.selection().begin(), v.selection().end());
    EXPECT_EQ(unique.size(), v.selection().size());
    EXPECT_EQ(v.selection().size(), objects().size());
    v.select(nullptr, false);
    EXPECT_TRUE(v.selection().empty());
    // Deselect and Remove of an object that is not selected leave the selection alone.
    v.select(object(1), false);
    v.Deselect(object(0));
    v.Remove(object(2));
    EXPECT_EQ(v.selection().size(), 1u);
    v.Remove(object(1));
    EXPECT_TRUE(v.selection().empty());
    // The controller answers the model's questions from the active canvas.
    v.select(object(1), false);
    v.onActivateView(true);
    EXPECT_TRUE(m_controller->isSelected(object(1)));
    EXPECT_FALSE(m_controller->isSelected(object(0)));
    EXPECT_EQ(m_controller->currentCanvas(), page()->getCanvasData());
}

TEST_F(Canvas, SelectAllLeavesBackgroundPhotosAndEndsWithTheFrontObject)
{
    FOLDrawView& v = view();
    auto background = std::make_shared<CPaintPhoto>(FOLMakeRect(-10, -10, 20, 20));
    background->m_bSetAsBG = true;
    page()->Add(background, true);
    EXPECT_TRUE(v.onUpdateEditSelectAll());
    v.onEditSelectAll();
    EXPECT_EQ(v.selection().size(), objects().size() - 1);
    EXPECT_FALSE(v.isSelected(background.get()));
    EXPECT_EQ(v.selection().back(), objects().back().get());
    // A page whose only object is a background photo selects it: it is the front object.
    FOLObjectList saved = objects();
    page()->getObjects() = {background};
    v.select(nullptr, false);
    v.onEditSelectAll();
    ASSERT_EQ(v.selection().size(), 1u);
    EXPECT_EQ(v.selection().front(), background.get());
    v.select(nullptr, false);
    page()->getObjects() = saved;
}

TEST_F(Canvas, TabWalksTheObjectsInDrawingOrder)
{
    FOLDrawView& v = view();
    FOLObjectList saved = objects();
    page()->getObjects() = {saved[0], saved[1], saved[2]};
    v.select(nullptr, false);
    struct Step {
        unsigned long flags;
        size_t expected;
    } steps[] = {{0, 1}, {0, 2}, {0, 0}, {kFOLShiftKeyMask, 2}, {kFOLShiftKeyMask, 1}};
    for (const Step& s : steps) {
        EXPECT_TRUE(v.handleKey(kFOLKeyTab, s.flags));
        ASSERT_EQ(v.selection().size(), 1u);
        EXPECT_EQ(v.selection().front(), object(s.expected));
    }
    // Two selected: only the object after the back-most one stays.
    v.select(object(2), false);
    v.select(object(0), true);
    v.handleKey(kFOLKeyTab, 0);
    ASSERT_EQ(v.selection().size(), 1u);
    EXPECT_EQ(v.selection().front(), object(1));
    // Shift-Tab from the back-most object lands on the front-most.
    v.select(object(0), false);
    v.handleKey(kFOLKeyTab, kFOLShiftKeyMask);
    EXPECT_EQ(v.selection().front(), object(2));
    // A page of one object keeps it.
    page()->getObjects() = {saved[0]};
    v.select(nullptr, false);
    v.handleKey(kFOLKeyTab, 0);
    EXPECT_EQ(v.selection().front(), object(0));
    // Keys the canvas does not know are dropped; crop mode takes no Tab.
    EXPECT_FALSE(v.handleKey(kFOLKeyHome, 0));
    v.select(nullptr, false);
    page()->getObjects() = saved;
}

TEST_F(Canvas, TabStepsThroughPageThenAlbumGuideLines)
{
    FOLDrawView& v = view();
    CAlbumManager& album = *page()->getAlbum();
    auto line = [](float y) {
        auto l = std::make_shared<GridLine>();
        l->setGirddLineRect(FOLMakeRect(-100, y - 5, 200, 10));
        return l;
    };
    auto p1 = line(10), p2 = line(20), a1 = line(30), a2 = line(40);
    entry().addActivePageGridLine(p1);
    entry().addActivePageGridLine(p2);
    album.addAlbumGridLine(a1);
    album.addAlbumGridLine(a2);
    entry().setCurrentActiveGridLine(p1.get());
    const GridLine* expected[] = {p2.get(), a1.get(), a2.get(), p1.get()};
    for (const GridLine* e : expected) {
        v.handleKey(kFOLKeyTab, 0);
        EXPECT_EQ(entry().currentActiveGridLine(), e);
    }
    // A current line in neither list is followed by the page's first line.
    GridLine stray;
    entry().setCurrentActiveGridLine(&stray);
    v.handleKey(kFOLKeyTab, 0);
    EXPECT_EQ(entry().currentActiveGridLine(), p1.get());
    // Selecting an object drops the current line.
    v.select(object(0), false);
    EXPECT_EQ(entry().currentActiveGridLine(), nullptr);
    album.clearAlbumGridLines();
}

TEST_F(Canvas, GuideLinesArePulledFromTheStripsAndDroppedBack)
{
    FOLDrawView& v = view();
    m_controller->appInfo().blGridShow = true;
    ruler().blVisible = true;
    ruler().blGridOnOff = true;
    const FOLRect V = v.visiblePageRect();
    const int before = entry().getPageGridLinesCount();
    // A press 10 units below the top edge: a horizontal line across the visible width.
    const FOLPoint top{V.origin.x + 200, V.origin.y + 10};
    EXPECT_TRUE(v.guidePress(top));
    ASSERT_EQ(entry().getPageGridLinesCount(), before + 1);
    GridLine* created = entry().currentActiveGridLine();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->getGirddLine_Direction(), 0);
    EXPECT_FLOAT_EQ(created->getGirddLine_Start_Point().y, top.y);
    EXPECT_FLOAT_EQ(created->getGirddLine_End_Point().x - created->getGirddLine_Start_Point().x, V.size.width);
    // Released inside the page it stays; picked again and dropped on the strip it goes.
    v.guideRelease(FOLPoint{0, 0});
    EXPECT_EQ(entry().getPageGridLinesCount(), before + 1);
    EXPECT_TRUE(v.guidePress(top));
    EXPECT_EQ(entry().getPageGridLinesCount(), before + 2);  // a press on the strip pulls another
    v.guideRelease(FOLPoint{V.origin.x + 300, V.origin.y + 20});
    EXPECT_EQ(entry().getPageGridLinesCount(), before + 1);
    // The corner where both strips meet makes a horizontal line; the left strip a vertical one.
    v.guidePress(FOLPoint{V.origin.x + 5, V.origin.y + 5});
    EXPECT_EQ(entry().currentActiveGridLine()->getGirddLine_Direction(), 0);
    v.guidePress(FOLPoint{V.origin.x + 5, V.origin.y + 300});
    EXPECT_EQ(entry().currentActiveGridLine()->getGirddLine_Direction(), 1);
    // Made album-wide, a line leaves the page's list and stays current.
    GridLine* vertical = entry().currentActiveGridLine();
    const int pageLines = entry().getPageGridLinesCount();
    v.onGridUniversal();
    EXPECT_EQ(entry().getPageGridLinesCount(), pageLines - 1);
    EXPECT_EQ(page()->getAlbum()->getAlbumGridLinesCount(), 1);
    EXPECT_EQ(entry().currentActiveGridLine(), vertical);
    // Delete with nothing selected removes the current line.
    v.select(nullptr, false);
    entry().setCurrentActiveGridLine(entry().getGridLineObject(0).get());
    const int count = entry().getPageGridLinesCount();
    v.handleKey(kFOLKeyDelete, 0);
    EXPECT_EQ(entry().getPageGridLinesCount(), count - 1);
    page()->getAlbum()->clearAlbumGridLines();
}

TEST_F(Canvas, DeleteZoneIsTheVisibleStripWhereverTheViewIsScrolled)
{
    const FOLRect V = FOLMakeRect(100, 200, 500, 400);
    struct Case {
        FOLPoint p;
        bool top, left, drop;
    } cases[] = {
        {{300, 210}, true, false, true},   {{110, 500}, false, true, true},  {{105, 205}, true, true, true},
        {{300, 260}, false, false, false}, {{50, 500}, false, false, true},  {{300, 100}, false, false, true},
        {{300, 241}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FOLDrawView::inTopStrip(V, c.p), c.top) << c.p.x << "," << c.p.y;
        EXPECT_EQ(FOLDrawView::inLeftStrip(V, c.p), c.left) << c.p.x << "," << c.p.y;
        EXPECT_EQ(FOLDrawView::inDeleteZone(V, c.p), c.drop) << c.p.x << "," << c.p.y;
    }
}

TEST_F(Canvas, ActivationMakesThePageCurrentAndFullScreenToggles)
{
    m_controller->openPage(1);
    FOLDocument* second = page();
    ASSERT_NE(second, nullptr);
    auto* first = dynamic_cast<FOLDocument*>(m_controller->albumData()->getDocPtr(0));
    ASSERT_TRUE(first && first != second);
    auto* firstView = static_cast<FOLDrawView*>(first->drawView());
    firstView->onActivateView(true);
    EXPECT_EQ(m_controller->getActiveDoc(), first);
    EXPECT_EQ(m_controller->m_nCurrentAlbIdx, 0);
    EXPECT_TRUE(m_controller->isViewActive());
    // Deactivating changes neither.
    firstView->onActivateView(false);
    EXPECT_EQ(m_controller->getActiveDoc(), first);
    EXPECT_EQ(m_controller->m_nCurrentAlbIdx, 0);
    // Full screen on and off; other commands do nothing.
    firstView->processCommand(16);
    EXPECT_FALSE(m_controller->m_layoutFlags.m_bFullScreenMode);
    firstView->processCommand(17);
    EXPECT_TRUE(m_controller->m_layoutFlags.m_bFullScreenMode);
    firstView->processCommand(17);
    EXPECT_FALSE(m_controller->m_layoutFlags.m_bFullScreenMode);
}

TEST_F(Canvas, UndoAndRedoGoThroughTheActiveCanvas)
{
    FOLDrawView& v = view();
    v.onActivateView(true);
    EXPECT_FALSE(v.canUndoStep());
    ASSERT_TRUE(gUndoManager);
    const size_t count = objects().size();
    // One recorded step, as the tools record theirs.
    class AddAction : public CMAction {
    public:
        AddAction(FOLDrawView& view, FOLDocument& page, std::shared_ptr<CPaintObj> o)
            : CMAction(&view, 33009), m_page(page), m_object(std::move(o)) {}
        void Do() override { CMAction::Do(); m_page.Add(m_object, false); }
        void Undo() override { CMAction::Undo(); m_page.Remove(m_object.get()); }
        void Redo() override { CMAction::Redo(); m_page.Add(m_object, false); }
    private:
        FOLDocument& m_page;
        std::shared_ptr<CPaintObj> m_object;
    };
    auto* action = new AddAction(v, *page(), std::make_shared<CPaintShape>(FOLMakeRect(0, 0, 50, 50), false));
    v.setLastAction(action);
    action->Do();
    action->Finish();
    EXPECT_EQ(objects().size(), count + 1);
    EXPECT_TRUE(v.canUndoStep());
    m_controller->activeView()->onEditUndo();
    EXPECT_EQ(objects().size(), count);
    EXPECT_TRUE(v.canRedoStep());
    m_controller->activeView()->onEditRedo();
    EXPECT_EQ(objects().size(), count + 1);
    // Nothing to redo: only a redraw.
    v.onEditRedo();
    EXPECT_EQ(objects().size(), count + 1);
}

TEST_F(Canvas, WindowTitleRulersAndFirstFit)
{
    FOLDrawWindowController& w = *window();
    const CAlbumManager& album = *page()->getAlbum();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("%1 : %2 -- %3")
                                   .arg(album.getProjectName(), album.getPageNameForDisplay(0), album.getDescription()));
    // The first resize fitted the page; later ones keep the zoom.
    const FOLSize size = view().documentSize();
    EXPECT_GT(size.width, 100);
    const QSize area = w.scrollView()->viewport()->size();
    EXPECT_NEAR(view().zoomScale(),
                FOLZoomMath::fitZoom(size, FOLSize{float(area.width()), float(area.height())}), 0.02);
    view().doZoomIn();
    const float zoomed = view().zoomScale();
    w.resize(1100, 800);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(view().zoomScale(), zoomed);
    // Ruler mode 2 widens the vertical ruler by 10.
    const int normal = w.verticalRuler()->width();
    ruler().nMode = 2;
    w.initializeRulers();
    EXPECT_EQ(w.verticalRuler()->width(), normal + 10);
    ruler().nMode = 0;
}

// The rulers count in the unit of the ruler setting (which an album in a length unit opens
// with, and the View menu changes), and below zero before the page's edge.
TEST_F(Canvas, RulersCountInTheSettingsUnit)
{
    ruler().blVisible = true;
    window()->initializeRulers();
    CCanvasData& canvas = *page()->getCanvasData();
    const int dpi = canvas.getDPI();
    ASSERT_GT(dpi, 0);
    // Small enough that the ruler runs well beyond the page's left edge.
    view().doZoomFitToScreen();
    for (int i = 0; i < 3 && view().canZoomOut(); ++i)
        view().doZoomOut();
    FOLRuler* h = window()->horizontalRuler();
    const struct { unsigned mode; const char* name; double perInch; } units[] = {
        {2, "mm", 25.4}, {1, "cm", 2.54}, {0, "in", 1}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.name);
        ruler().nMode = u.mode;
        EXPECT_EQ(h->unitName(), QString::fromLatin1(u.name));
        const std::vector<FOLRuler::Label> labels = h->labels();
        const auto zero = std::find_if(labels.begin(), labels.end(), [](const FOLRuler::Label& l) { return l.text == "0"; });
        ASSERT_NE(zero, labels.end());
        bool negative = false;
        for (const FOLRuler::Label& l : labels) {
            const double expected = (l.position - zero->position) / view().zoomScale() / dpi * u.perInch;
            EXPECT_NEAR(l.text.toDouble(), expected, 0.5) << l.text.toStdString() << " at " << l.position;
            negative = negative || l.text.startsWith('-');
        }
        EXPECT_TRUE(negative) << "the ruler reaches left of the page with negative numbers";
    }
    ruler().nMode = 0;
}

// A page window activated while the enhancement editor runs takes the user's click itself:
// the editor is neither brought forward nor handed the chosen photo.
TEST_F(Canvas, ARunningEnhancementEditorStaysWhereItIsWhenAPageBecomesActive)
{
    QStringList opened;
    FOLDrawWindowController::setEnhancementEditorHooks([] { return true; }, [&opened](const QString& photo) {
        opened << photo;
        return true;
    });
    FOLDrawView& v = view();
    v.setActive(false);
    CPaintPhoto* photo = nullptr;
    for (const auto& o : objects())
        if (auto* p = dynamic_cast<CPaintPhoto*>(o.get()); p && p->m_nPaintImg == 0 && !photo)
            photo = p;
    ASSERT_NE(photo, nullptr);
    v.select(photo, false);
    window()->windowDidBecomeKey();
    EXPECT_TRUE(opened.isEmpty()) << "the editor was handed the photo";
    EXPECT_TRUE(v.isActive()) << "the page's canvas stayed inactive";
    FOLDrawWindowController::setEnhancementEditorHooks([] { return false; }, {});
}

} // namespace

namespace {

// The enhancement editor counts as running while its instance name of this application
// folder has an owner on the session bus.
TEST_F(Canvas, EnhancementEditorRunsWhileItsBusNameHasAnOwner)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus";
    const QString name = FOLInstanceBusName(QString::fromStdString(m_app.string()), QStringLiteral("Deduzizivuz"));
    EXPECT_FALSE(FOLDrawWindowController::enhancementEditorRunning());
    ASSERT_TRUE(bus.registerService(name));
    EXPECT_TRUE(FOLDrawWindowController::enhancementEditorRunning());
    // Another folder's editor is not this one's.
    EXPECT_TRUE(bus.unregisterService(name));
    ASSERT_TRUE(bus.registerService(FOLInstanceBusName(QStringLiteral("/elsewhere"), QStringLiteral("Deduzizivuz"))));
    EXPECT_FALSE(FOLDrawWindowController::enhancementEditorRunning());
    bus.unregisterService(FOLInstanceBusName(QStringLiteral("/elsewhere"), QStringLiteral("Deduzizivuz")));
}

// Opening a page over an entry whose earlier page has unsaved changes saves that page
// first; an unchanged one is not written.
TEST_F(Canvas, OpeningAPageSavesOnlyAnEarlierChangedPage)
{
    FOLDocument* earlier = page();
    const QString path = page()->getAlbum()->getAbsolutePathOfPage(0);
    const QDateTime written = QFileInfo(path).lastModified();
    m_controller->m_nCurrentAlbIdx = 0;
    m_controller->documentController().setCurrentDocument(nullptr);
    // Unchanged: not written.
    QThread::msleep(20);
    m_controller->openPage(0);
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    // Changed: written before the page is read again.
    earlier = page();
    earlier->setModifiedFlag(true);
    QThread::msleep(20);
    m_controller->openPage(0);
    EXPECT_NE(QFileInfo(path).lastModified(), written);
    EXPECT_FALSE(earlier->isDocumentEdited());
}

} // namespace

// A moved object asks for its old and its new place: painted as one rectangle, so that no
// fill of the repaint is clipped span by span (Qt hands large clipped fills to its threads
// and waits). Places far apart stay apart, so that the space between is not repainted.
TEST_F(Canvas, OldAndNewPlaceOfAMovedObjectArePaintedAsOneRectangle)
{
    window()->show();
    FOLDrawView& v = view();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    struct PaintRegions : QObject {
        std::vector<QRegion> seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                seen.push_back(static_cast<QPaintEvent*>(event)->region());
            return false;
        }
    } paints;
    v.installEventFilter(&paints);
    const auto repaintOf = [&](const std::vector<FOLRect>& places) {
        paints.seen.clear();
        for (const FOLRect& r : places)
            v.setNeedsDisplayInRect(r);
        QDeadlineTimer deadline(5000);
        while (paints.seen.empty() && !deadline.hasExpired())
            FOLTestEventLoop::turn();
        return paints.seen.empty() ? QRegion() : paints.seen.front();
    };
    const FOLRect old = FOLMakeRect(-120, -90, 240, 180);
    const FOLRect moved = FOLMakeRect(-110, -80, 240, 180);
    const QRegion step = repaintOf({old, moved});
    EXPECT_EQ(step.rectCount(), 1);
    EXPECT_TRUE(QRegion(v.toView(old).toAlignedRect()).subtracted(step).isEmpty());
    EXPECT_TRUE(QRegion(v.toView(moved).toAlignedRect()).subtracted(step).isEmpty());
    const FOLSize page = v.documentSize();
    const FOLRect left = FOLMakeRect(-page.width / 2, -page.height / 2, 20, 20);
    const FOLRect right = FOLMakeRect(page.width / 2 - 20, page.height / 2 - 20, 20, 20);
    const QRegion apart = repaintOf({left, right});
    EXPECT_EQ(apart.rectCount(), 2);
    EXPECT_FALSE(apart.intersects(v.toView(FOLMakeRect(-10, -10, 20, 20)).toAlignedRect()));
    v.removeEventFilter(&paints);
}
