#include "FOLMac_Edtr_Controller.h"
#include "FOLMac_Edtr_Controls.h"
#include "support/TestApplication.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

void mouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, w.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}
void press(QWidget& w, QPointF at) { mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }
void drag(QWidget& w, QPointF to) { mouse(w, QEvent::MouseMove, to, Qt::LeftButton); }
void release(QWidget& w, QPointF at) { mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton); }
void click(QWidget& w, QPointF at)
{
    press(w, at);
    release(w, at);
}
void forwardDelete(QWidget& w)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &key);
}

struct WithApplication {
    WithApplication() { TestApplication(); }
};

struct CurveView : ::testing::Test, WithApplication {
    BSPCurve curve{Qt::black};
    const std::vector<QPointF>& points() const { return curve.model().interior(); }
};

TEST_F(CurveView, PressesOnTheCurveAddPointsAfterTheirAnchor)
{
    // Exactly on the straight line of an untouched curve: the first point lies there.
    click(curve, {100, 156});
    ASSERT_EQ(points().size(), 1u);
    EXPECT_EQ(points()[0], QPointF(100, 156));
    EXPECT_EQ(curve.activePoint(), 0);

    // Near the curve further right: inserted after the point the curve passes first.
    click(curve, {200, 52});
    ASSERT_EQ(points().size(), 2u);
    EXPECT_EQ(points()[1], QPointF(200, 52));
    EXPECT_EQ(curve.activePoint(), 1);
    // And before it, left of the first point.
    click(curve, {40, 212});
    ASSERT_EQ(points().size(), 3u);
    EXPECT_EQ(points()[0], QPointF(40, 212));
    EXPECT_EQ(curve.activePoint(), 0);

    // A press on an existing point activates it without adding one.
    click(curve, {202, 50});
    EXPECT_EQ(points().size(), 3u);
    EXPECT_EQ(curve.activePoint(), 2);

    // Presses that miss the curve, or use another button, change nothing.
    click(curve, {30, 30});
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(128, 128), curve.mapToGlobal(QPointF(128, 128)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&curve, &right);
    EXPECT_EQ(points().size(), 3u);
    EXPECT_EQ(curve.activePoint(), 2);

    forwardDelete(curve);
    EXPECT_EQ(points().size(), 2u);
    EXPECT_EQ(curve.activePoint(), -1);
}

TEST_F(CurveView, EndPointsAreSelectedNotAdded)
{
    press(curve, {1, 253});
    drag(curve, {50, 200});
    release(curve, {50, 200});
    EXPECT_TRUE(points().empty());
    EXPECT_EQ(curve.model().startPoint(), QPointF(50, 200));
    // The table below the moved start holds the start's output.
    EXPECT_EQ(curve.model().table()[0], 55);
    EXPECT_EQ(curve.model().table()[50], 55);
}

TEST_F(CurveView, AFullCurveActivatesTheNearerNeighbour)
{
    for (int i = 0; i < BSPCurveModel::kMaxInteriorPoints; ++i)
        ASSERT_TRUE(curve.model().insertPoint(i - 1, QPointF(16 * (i + 1), 255 - 16 * (i + 1))));
    // Between the points at x 32 and 48, nearer to 48: nothing is added, 48 becomes active.
    click(curve, {44, 213});
    EXPECT_EQ(points().size(), static_cast<size_t>(BSPCurveModel::kMaxInteriorPoints));
    EXPECT_EQ(curve.activePoint(), 2);
    // Between the start and the first point, nearer the start: no point stays active.
    click(curve, {4, 250});
    EXPECT_EQ(curve.activePoint(), -1);
    EXPECT_EQ(points().size(), static_cast<size_t>(BSPCurveModel::kMaxInteriorPoints));
}

TEST_F(CurveView, LeavingTheSquareEndsTheActivePoint)
{
    click(curve, {100, 156});
    ASSERT_EQ(curve.activePoint(), 0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&curve, &leave);
    EXPECT_EQ(curve.activePoint(), -1);
    forwardDelete(curve);
    EXPECT_EQ(points().size(), 1u);
}

TEST(CurvePage, ReadoutAfterAChannelSwitchShowsTheLastDraggedPoint)
{
    TestApplication();
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_CurveControl page(&controller);
    BSPCurve& red = *page.curve(1);
    page.onSelectionChanged(1);
    press(red, {100, 156});
    drag(red, {110, 120});
    release(red, {110, 120});
    page.onSelectionChanged(0);
    EXPECT_EQ(page.readout(), "Input: 0 Output: 0");  // the untouched master curve: its start
    page.onSelectionChanged(1);
    EXPECT_EQ(page.readout(), "Input: 110 Output: 135");
    // After a reset the index names no point any more: the start point is shown.
    page.doReset();
    page.onSelectionChanged(1);
    EXPECT_EQ(page.readout(), "Input: 0 Output: 0");
}

} // namespace
