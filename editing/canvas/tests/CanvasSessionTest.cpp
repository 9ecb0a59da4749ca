// A mouse and key session on the demo album's first page, through the page window's own
// event handling: every shape drawn, a click that draws nothing, three objects dragged, a
// handle resize, a rotation, a snap to a guide line, a guide pulled and dropped back, Tab,
// a nudge at 200 %, a space-bar pan. Undo to the start gives the opened page, field by
// field and, written again, the very text of its file; redo gives the edits back.
#include "CDrawTool.h"
#include "CPaintObj.h"
#include "CRotateTracker.h"
#include "CPaintMultiLineText.h"
#include "CUndoManager.h"
#include "FOLXmlArchiver.h"
#include "support/CanvasFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

struct ObjectState {
    const CPaintObj* object;
    FOLRect position;
    FOLRect base;
    int angle;
    bool operator==(const ObjectState&) const = default;
};

// A guide line's place: its direction and where it crosses the page (its length follows
// the visible area at every paint).
struct GuideState {
    int direction;
    float at;
    bool operator==(const GuideState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ObjectState& s)
{
    return out << "{" << s.position.origin.x << "," << s.position.origin.y << " " << s.position.size.width << "x"
               << s.position.size.height << " angle " << s.angle << "}";
}

std::ostream& operator<<(std::ostream& out, const GuideState& s)
{
    return out << "{" << (s.direction == 0 ? "y " : "x ") << s.at << "}";
}

class CanvasSession : public Canvas {
protected:
    void SetUp() override
    {
        Canvas::SetUp();
        if (HasFatalFailure())
            return;
        window()->show();
        window()->activateWindow();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        CDrawTool::setDrawShape(kShapeSelect);
        Canvas::TearDown();
    }

    // What the window shows of the view against a full repaint of it. A stale strip or a
    // seam is a run of wrong pixels along a row or a column; a picture drawn scaled under a
    // smaller clip may differ in a stray pixel of its texture. The outermost pixels shown,
    // where the strips' marker lines lie, are left out.
    void compare(const std::string& step)
    {
        FOLDrawView& v = view();
        QCoreApplication::processEvents();  // the step's own partial repaint
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(window()->winId()).toImage();
        // What of the view its scroll view shows.
        const QRect seen = v.visibleRegion().boundingRect();
        const QImage shown =
            screen.copy(QRect(v.mapTo(window(), seen.topLeft()), seen.size())).convertToFormat(QImage::Format_RGB32);
        const QImage full = v.grab(seen).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), full.size()) << step;
        auto wrong = [&](int x, int y) {
            const QRgb a = shown.pixel(x, y), b = full.pixel(x, y);
            return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 32;
        };
        int stray = 0, longest = 0;
        std::vector<int> column(size_t(full.width()), 0);
        for (int y = 1; y < full.height() - 1; ++y) {
            int row = 0;
            for (int x = 1; x < full.width() - 1; ++x) {
                const bool w = wrong(x, y);
                stray += w;
                row = w ? row + 1 : 0;
                column[size_t(x)] = w ? column[size_t(x)] + 1 : 0;
                longest = std::max({longest, row, column[size_t(x)]});
            }
        }
        EXPECT_LT(longest, 24) << step << ": a run of " << longest << " wrong pixels";
        EXPECT_LT(stray, 400) << step;
        if (longest >= 24 || stray >= 400) {
            shown.save(QString::fromStdString("repaint-" + step + ".png"));
            full.save(QString::fromStdString("repaint-" + step + "-full.png"));
        }
    }

    std::vector<ObjectState> snapshot() const
    {
        std::vector<ObjectState> state;
        for (const auto& o : objects())
            state.push_back({o.get(), o->getPosition(), o->getBaseRect(), o->getIntPropertyValue(PROP_ROTATION_ANGLE)});
        return state;
    }

    std::vector<GuideState> guides() const
    {
        std::vector<GuideState> state;
        for (int i = 0; i < entry().getPageGridLinesCount(); ++i) {
            const auto line = entry().getGridLineObject(i);
            const FOLPoint p = line->getGirddLine_Start_Point();
            state.push_back({line->getGirddLine_Direction(), line->getGirddLine_Direction() == 0 ? p.y : p.x});
        }
        return state;
    }

    void press(const FOLPoint& p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mousePress(&view(), Qt::LeftButton, m, at(p));
    }
    void move(const FOLPoint& p) { QTest::mouseMove(&view(), at(p)); }
    void release(const FOLPoint& p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseRelease(&view(), Qt::LeftButton, m, at(p));
    }
    void click(const FOLPoint& p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(p, m);
        release(p, m);
    }
    // A drag in two steps, as a hand makes it.
    void drag(const FOLPoint& from, const FOLPoint& to, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(from, m);
        move({(from.x + to.x) / 2, (from.y + to.y) / 2});
        move(to);
        release(to, m);
    }

    // Undoes every step the session made, which must all be in the page's history: the
    // page is then the one opened, field by field and written out as its file's text.
    // Redo then gives the session's edits back. The page ends as it was opened.
    void undoToTheOpenedPageAndRedo(int steps)
    {
        FOLDrawView& v = view();
        const std::vector<ObjectState> edited = snapshot();
        const std::vector<GuideState> editedGuides = guides();
        ASSERT_LE(steps, page()->undoCapacity());
        int undone = 0;
        while (v.canUndoStep()) {
            v.onEditUndo();
            ++undone;
        }
        EXPECT_EQ(undone, steps);
        EXPECT_EQ(snapshot(), m_opened);
        EXPECT_EQ(guides(), m_openedGuides);
        EXPECT_FALSE(page()->isDocumentEdited());
        const std::string written = FOLArchiver().archivePageText(*page());
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(m_openedText.substr(0, written.size()), written);
        const size_t end = written.rfind("</PageOrTemplate>");
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(written.find_first_not_of("\r\n", end + 17), std::string::npos);

        int redone = 0;
        while (v.canRedoStep()) {
            v.onEditRedo();
            ++redone;
        }
        EXPECT_EQ(redone, steps);
        EXPECT_EQ(snapshot(), edited);
        EXPECT_EQ(guides(), editedGuides);
        EXPECT_TRUE(page()->isDocumentEdited());
        while (v.canUndoStep())
            v.onEditUndo();
    }

    // The page as the program writes it, opened again: the text it was opened from is
    // what a save of the same page writes.
    void openPage()
    {
        std::string error;
        ASSERT_TRUE(page()->saveDocument(page()->fileURL().toStdString(), error)) << error;
        m_controller->closeAlbum();
        ASSERT_EQ(page(), nullptr);
        ASSERT_TRUE(m_controller->openAlbumFile(QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string())));
        ASSERT_TRUE(page() && window());
        window()->resize(1000, 760);
        window()->show();
        QCoreApplication::processEvents();
        FOLDrawView& v = view();
        ASSERT_TRUE(v.isVisible());
        v.onActivateView(true);
        m_controller->appInfo().blGridShow = true;
        m_controller->appInfo().blSnapToGrid = false;
        m_controller->appInfo().iToleranceLevel = 40;
        ruler().blVisible = true;
        ruler().blGridOnOff = true;
        v.doZoomFitToScreen();
        QCoreApplication::processEvents();
        QFile file(page()->fileURL());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page()->fileURL().toStdString();
        m_openedText = file.readAll().toStdString();
        m_opened = snapshot();
        m_openedGuides = guides();
    }

    std::string m_openedText;
    std::vector<ObjectState> m_opened;
    std::vector<GuideState> m_openedGuides;

    static FOLPoint centre(const CPaintObj* o)
    {
        const FOLRect r = o->getPosition();
        return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    }
};

TEST_F(CanvasSession, ShapesMovesResizeRotationAndTabUndoToTheOpenedPageAndRedo)
{
    openPage();
    FOLDrawView& v = view();
    const size_t count = objects().size();

    // Each shape tool draws its shape where it is dragged; a click alone draws nothing.
    const int shapes[] = {kShapeLine, kShapeRect, kShapeRoundRect, kShapeEllipse};
    for (int i = 0; i < 4; ++i) {
        CDrawTool::setDrawShape(shapes[i]);
        const float x = -380.f + 190.f * float(i);
        drag({x, -250}, {x + 120, -160});
        ASSERT_EQ(objects().size(), count + size_t(i) + 1) << shapes[i];
        const FOLRect r = objects().back()->getPosition();
        EXPECT_NEAR(r.origin.x, x, 2) << shapes[i];
        EXPECT_NEAR(r.origin.y + r.size.height, -160, 2) << shapes[i];
    }
    CDrawTool::setDrawShape(kShapeRect);
    click({300, 250});
    EXPECT_EQ(objects().size(), count + 4);
    CDrawTool::setDrawShape(kShapeSelect);
    CPaintObj* line = object(count);
    CPaintObj* rect = object(count + 1);
    CPaintObj* round = object(count + 2);
    CPaintObj* ellipse = object(count + 3);

    // Three objects picked with Shift and dragged together; the line stays.
    const FOLRect lineBefore = line->getPosition();
    const FOLPoint before[] = {rect->getPosition().origin, round->getPosition().origin, ellipse->getPosition().origin};
    click(centre(rect));
    click(centre(round), Qt::ShiftModifier);
    const FOLPoint grip = centre(ellipse);
    drag(grip, {grip.x + 25, grip.y + 150}, Qt::ShiftModifier);
    ASSERT_EQ(v.selection().size(), 3u);
    const FOLPoint d{rect->getPosition().origin.x - before[0].x, rect->getPosition().origin.y - before[0].y};
    EXPECT_NEAR(d.x, 25, 2);
    EXPECT_NEAR(d.y, 150, 2);
    for (int i = 1; i < 3; ++i) {
        const FOLPoint now = object(count + 1 + size_t(i))->getPosition().origin;
        EXPECT_FLOAT_EQ(now.x - before[i].x, d.x) << i;
        EXPECT_FLOAT_EQ(now.y - before[i].y, d.y) << i;
    }
    EXPECT_EQ(line->getPosition(), lineBefore);

    // The rectangle alone, its bottom-right handle pulled out.
    click(centre(rect));
    ASSERT_EQ(v.selection(), std::vector<CPaintObj*>{rect});
    const FOLRect unsized = rect->getPosition();
    const FOLPoint corner{unsized.origin.x + unsized.size.width + 1.5f, unsized.origin.y + unsized.size.height + 1.5f};
    drag(corner, {corner.x + 60, corner.y + 40});
    EXPECT_NEAR(rect->getPosition().size.width, unsized.size.width + 60, 3);
    EXPECT_NEAR(rect->getPosition().size.height, unsized.size.height + 40, 3);
    EXPECT_FLOAT_EQ(rect->getPosition().origin.x, unsized.origin.x);

    // The ellipse turned a quarter from the outer ring of its top-right handle: the
    // pointer over the ring offers the rotation, the drag moves the tracker.
    click(centre(ellipse));
    const FOLRect square = ellipse->getHandleRect(3, v.zoomScale(), page()->getCanvasData()->getDPI(), 0);
    const FOLPoint ring{square.origin.x + square.size.width / 8, square.origin.y + square.size.height / 8};
    move(ring);
    ASSERT_TRUE(v.rotateFlag());
    const FOLPoint c = centre(ellipse);
    const FOLPoint turned{c.x - (ring.y - c.y), c.y + (ring.x - c.x)};
    press(ring);
    EXPECT_EQ(v.rotateMode(), 1);
    move({c.x + (ring.x - c.x + turned.x - c.x) * 0.7f, c.y + (ring.y - c.y + turned.y - c.y) * 0.7f});
    move(turned);
    EXPECT_TRUE(v.rotateTracker()->isTracking());
    release(turned);
    EXPECT_NEAR(ellipse->getIntPropertyValue(PROP_ROTATION_ANGLE), 90, 1);
    EXPECT_EQ(v.rotateMode(), 0);

    // Tab steps from the rectangle to the next object, Shift-Tab back; the focus stays.
    click(centre(rect));
    QTest::keyClick(&v, Qt::Key_Tab);
    EXPECT_EQ(v.selection(), std::vector<CPaintObj*>{round});
    QTest::keyClick(&v, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(v.selection(), std::vector<CPaintObj*>{rect});
    EXPECT_TRUE(v.hasFocus());

    undoToTheOpenedPageAndRedo(7);  // 4 shapes, the move, the resize, the turn
}

TEST_F(CanvasSession, GuidesSnapNudgeAndPanUndoToTheOpenedPageAndRedo)
{
    openPage();
    FOLDrawView& v = view();
    CPaintObj* clipArt = object(2);

    // A guide pulled from the top strip; the clip-art dropped near it snaps onto it.
    const FOLRect V = v.visiblePageRect();
    drag({V.origin.x + 100, V.origin.y + 10}, {V.origin.x + 100, 250});
    ASSERT_EQ(guides().size(), m_openedGuides.size() + 1);
    const float guideY = guides().back().at;
    EXPECT_EQ(guides().back().direction, 0);
    EXPECT_NEAR(guideY, 250, 2);
    // Pulling it was one step: one undo takes it away, redo brings it back where it was left.
    v.onEditUndo();
    EXPECT_EQ(guides(), m_openedGuides);
    v.onEditRedo();
    ASSERT_EQ(guides().size(), m_openedGuides.size() + 1);
    EXPECT_EQ(guides().back().at, guideY);
    m_controller->appInfo().blSnapToGrid = true;
    const FOLPoint from = centre(clipArt);
    const float lift = guideY - 20 - (clipArt->getPosition().origin.y + clipArt->getPosition().size.height);
    press(from);
    move({from.x, from.y + lift / 2});
    move({from.x, from.y + lift});
    const FOLRect dropped = clipArt->getPosition();
    const float bottom = dropped.origin.y + dropped.size.height;
    EXPECT_GT(guideY - bottom, 10);
    EXPECT_LT(guideY - bottom, 30);
    release({from.x, from.y + lift});
    // The offset and the height are taken in whole units.
    const float top = dropped.origin.y - std::trunc(bottom - guideY);
    EXPECT_FLOAT_EQ(clipArt->getPosition().origin.y, top);
    EXPECT_FLOAT_EQ(clipArt->getPosition().size.height, std::trunc(dropped.size.height));
    EXPECT_NEAR(clipArt->getPosition().origin.y + clipArt->getPosition().size.height, guideY, 2);
    m_controller->appInfo().blSnapToGrid = false;

    // Another guide pulled and dropped back on the strip leaves nothing.
    drag({V.origin.x + 300, V.origin.y + 10}, {V.origin.x + 300, V.origin.y + 12});
    EXPECT_EQ(guides().size(), m_openedGuides.size() + 1);

    // At 200 % an arrow moves the selection one screen pixel: half a page unit.
    v.setZoomScale(2.0f);
    QCoreApplication::processEvents();
    click(centre(clipArt));
    ASSERT_EQ(v.selection(), std::vector<CPaintObj*>{clipArt});
    const float x = clipArt->getPosition().origin.x;
    QTest::keyClick(&v, Qt::Key_Right);
    EXPECT_FLOAT_EQ(clipArt->getPosition().origin.x, x + 0.5f);

    // With the space bar held the mouse pans the page and edits nothing.
    const std::vector<ObjectState> edited = snapshot();
    const std::vector<GuideState> editedGuides = guides();
    QScrollArea* area = window()->scrollView();
    QScrollBar* h = area->horizontalScrollBar();
    QScrollBar* vs = area->verticalScrollBar();
    h->setValue(h->maximum() / 2);
    vs->setValue(vs->maximum() / 2);
    const QPoint scrolled(h->value(), vs->value());
    QTest::keyPress(&v, Qt::Key_Space);
    EXPECT_TRUE(v.isSpaceBarPressed());
    const QPoint grab = v.mapFrom(area->viewport(), area->viewport()->rect().center());
    QTest::mousePress(&v, Qt::LeftButton, {}, grab);
    QTest::mouseMove(&v, grab - QPoint(120, 90));
    QTest::mouseRelease(&v, Qt::LeftButton, {}, grab - QPoint(120, 90));
    EXPECT_EQ(QPoint(h->value(), vs->value()), scrolled + QPoint(120, 90));
    QTest::keyRelease(&v, Qt::Key_Space);
    EXPECT_FALSE(v.isSpaceBarPressed());
    EXPECT_EQ(snapshot(), edited);
    EXPECT_EQ(guides(), editedGuides);

    undoToTheOpenedPageAndRedo(3);  // the guide pulled, the snap, the nudge
}

TEST_F(CanvasSession, AGuideDroppedOnTheRulerLeavesNoStepOrOneDelete)
{
    openPage();
    FOLDrawView& v = view();
    const FOLRect V = v.visiblePageRect();
    auto steps = [&](CUndoManager::StackKind kind) { return gUndoManager->GetStackSize(v.getActionTarget(), kind); };
    // A guide pulled onto the page, then undone: its step waits for redo.
    drag({V.origin.x + 100, V.origin.y + 10}, {V.origin.x + 100, 250});
    ASSERT_EQ(guides().size(), m_openedGuides.size() + 1);
    const float at = guides().back().at;
    EXPECT_EQ(steps(CUndoManager::UNDO), 1);
    v.onEditUndo();
    EXPECT_EQ(steps(CUndoManager::REDO), 1);

    // Another pulled out over the page and back onto the ruler strip: nothing changed, so
    // no step, the redo kept and the page not edited.
    const FOLPoint strip{V.origin.x + 300, V.origin.y + 5};
    press({strip.x, V.origin.y + 10});
    move({strip.x, 200});
    move({strip.x, 300});
    EXPECT_EQ(guides().size(), m_openedGuides.size() + 1) << "the line follows the pointer";
    move(strip);
    release(strip);
    EXPECT_EQ(guides(), m_openedGuides);
    EXPECT_EQ(steps(CUndoManager::UNDO), 0);
    EXPECT_EQ(steps(CUndoManager::REDO), 1);
    EXPECT_FALSE(page()->isDocumentEdited());

    // The first guide back, then picked and dragged onto the ruler: one step, whose undo
    // puts it back where it was picked.
    v.onEditRedo();
    ASSERT_EQ(guides().size(), m_openedGuides.size() + 1);
    EXPECT_EQ(guides().back().at, at);
    press({V.origin.x + 400, at});
    move({V.origin.x + 400, at - 60});
    move(strip);
    release(strip);
    EXPECT_EQ(guides(), m_openedGuides);
    EXPECT_EQ(steps(CUndoManager::UNDO), 2);
    v.onEditUndo();
    ASSERT_EQ(guides().size(), m_openedGuides.size() + 1);
    EXPECT_EQ(guides().back().at, at);
    v.onEditRedo();
    EXPECT_EQ(guides(), m_openedGuides);
    undoToTheOpenedPageAndRedo(2);  // the guide pulled, the guide deleted
}

// What the window shows after each step of a drag, repainted only where the step changed
// it, is what a full repaint of the same state draws: no seam at the edge of a repainted
// area, no strip left from where the object was.
TEST_F(CanvasSession, DragStepsRepaintWhatAFullRepaintDraws)
{
    FOLDrawView& v = view();
    v.onActivateView(true);
    v.doZoomFitToScreen();
    QCoreApplication::processEvents();
    v.repaint();
    CPaintObj* photo = object(0);  // the ellipse with its shadow
    CPaintObj* text = nullptr;
    for (const auto& o : objects())
        if (!text && dynamic_cast<CPaintMultiLineText*>(o.get()))
            text = o.get();
    ASSERT_NE(text, nullptr);
    QCoreApplication::processEvents();
    compare("start");
    // Each object moved in steps, the last one back across where it was.
    for (CPaintObj* o : {photo, text}) {
        const FOLPoint from = centre(o);
        const std::string name = o == photo ? "photo" : "text";
        press(from);
        const FOLPoint path[] = {{from.x + 3, from.y + 2}, {from.x + 40, from.y + 25}, {from.x + 90, from.y - 30},
                                 {from.x - 20, from.y + 5}};
        for (size_t i = 0; i < std::size(path); ++i) {
            move(path[i]);
            compare(name + "-move-" + std::to_string(i));
        }
        release(path[std::size(path) - 1]);
        compare(name + "-moved");
    }
    // The photo's bottom-right handle pulled out and pushed in.
    click(centre(photo));
    const FOLRect r = photo->getPosition();
    const FOLPoint corner{r.origin.x + r.size.width + 1.5f, r.origin.y + r.size.height + 1.5f};
    press(corner);
    const FOLPoint sizes[] = {{corner.x + 30, corner.y + 20}, {corner.x + 70, corner.y + 45}, {corner.x - 40, corner.y - 30}};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        move(sizes[i]);
        compare("photo-resize-" + std::to_string(i));
    }
    release(sizes[2]);
    compare("photo-resized");
    // The photo turned from the outer ring of its top-right handle.
    click(centre(photo));
    const FOLRect square = photo->getHandleRect(3, v.zoomScale(), page()->getCanvasData()->getDPI(), 0);
    const FOLPoint ring{square.origin.x + square.size.width / 8, square.origin.y + square.size.height / 8};
    move(ring);
    ASSERT_TRUE(v.rotateFlag());
    const FOLPoint c = centre(photo);
    press(ring);
    for (int i = 1; i <= 3; ++i) {
        const float a = 0.35f * float(i);
        const float dx = ring.x - c.x, dy = ring.y - c.y;
        move({c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a)});
        compare("photo-turn-" + std::to_string(i));
    }
    release({c.x + (ring.x - c.x) * std::cos(1.05f) - (ring.y - c.y) * std::sin(1.05f),
             c.y + (ring.x - c.x) * std::sin(1.05f) + (ring.y - c.y) * std::cos(1.05f)});
    compare("photo-turned");
    EXPECT_NE(photo->getIntPropertyValue(PROP_ROTATION_ANGLE), 0);
}

// At Actual Size the page is larger than its window: scrolled by its scroll bars and by the
// wheel, down, across and back, the window shows at each step what a full repaint draws, with
// no copy of the page's dashed edge or of a text left behind.
TEST_F(CanvasSession, ScrollingAtActualSizeRepaintsWhatAFullRepaintDraws)
{
    FOLDrawView& v = view();
    v.onActivateView(true);
    window()->resize(520, 400);  // smaller than the page
    v.doZoomActualSize();
    QCoreApplication::processEvents();
    v.repaint();
    QScrollArea* area = window()->scrollView();
    QScrollBar* h = area->horizontalScrollBar();
    QScrollBar* vs = area->verticalScrollBar();
    ASSERT_GT(h->maximum(), 0) << "the page fits its window at Actual Size";
    ASSERT_GT(vs->maximum(), 0) << "the page fits its window at Actual Size";
    compare("actual-size");
    const struct {
        QScrollBar* bar;
        int to;
        const char* step;
    } moves[] = {{vs, vs->maximum() / 3, "bar-down"}, {h, h->maximum() / 2, "bar-across"},
                 {vs, vs->maximum(), "bar-to-the-bottom"}, {h, 0, "bar-back"}};
    for (const auto& m : moves) {
        m.bar->setValue(m.to);
        compare(m.step);
    }
    // The wheel, a notch at a time, up and then right.
    const QPoint at = area->viewport()->rect().center();
    for (int i = 0; i < 6; ++i) {
        const QPoint delta = i < 3 ? QPoint(0, 120) : QPoint(-120, 0);
        QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area->viewport(), &wheel);
        compare("wheel-" + std::to_string(i));
    }
    EXPECT_LT(vs->value(), vs->maximum()) << "the wheel did not scroll up";
    EXPECT_GT(h->value(), 0) << "the wheel did not scroll across";
}

} // namespace
