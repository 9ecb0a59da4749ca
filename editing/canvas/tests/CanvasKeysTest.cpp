// Command-"=" and the panels' own keys, pressed on the page window's canvas.
#include "FOLKeyTable.h"
#include "FOLZoomMath.h"
#include "support/StandInRoles.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

using CanvasKeys = CanvasWithStandIns;

TEST_F(CanvasKeys, CommandEqualZoomsTheActivePageInAsTheToolbarButtonDoes)
{
    FOLDrawView& v = view();
    v.setZoomScale(1.0f);
    // Set beforehand, so that finding it off later proves the zoom released the button.
    m_windows.toolbar.states[FOLToolbarButton::ActualSize] = true;
    QTest::keyClick(&v, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(v.zoomScale(), FOLZoomMath::zoomedIn(1.0f));
    EXPECT_FALSE(m_windows.toolbar.buttonState(FOLToolbarButton::ActualSize));
    // "=" alone, and Command with another key, are no zoom.
    const float zoomed = v.zoomScale();
    QTest::keyClick(&v, Qt::Key_Equal);
    QTest::keyClick(&v, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(v.zoomScale(), zoomed);
    // Shift held with Command still counts as the zoom key; Alternate in place of Command does
    // not.
    EXPECT_TRUE(v.performKeyEquivalent(kFOLKeyEqual, kFOLCommandKeyMask | kFOLShiftKeyMask));
    EXPECT_FALSE(v.performKeyEquivalent(kFOLKeyEqual, kFOLAlternateKeyMask));
    EXPECT_FALSE(v.performKeyEquivalent(kFOLKeyS, kFOLCommandKeyMask));
    // Without a toolbar the page still zooms.
    m_windows.roles.setToolbar(nullptr);
    // Read afresh, because the direct call with Shift above may have changed the scale since the
    // last reading.
    const float before = v.zoomScale();
    QTest::keyClick(&v, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(v.zoomScale(), before);
}

TEST_F(CanvasKeys, GalleryAndStoryBoardKeysGoToTheirPanelsAndChangeNothingHere)
{
    FOLDrawView& v = view();
    v.select(object(0), false);
    const FOLRect position = object(0)->getPosition();
    const float zoom = v.zoomScale();
    for (Qt::Key key : {Qt::Key_S, Qt::Key_E, Qt::Key_T, Qt::Key_C, Qt::Key_F, Qt::Key_Q})
        QTest::keyClick(&v, key, key == Qt::Key_T ? Qt::ShiftModifier : Qt::NoModifier);
    using Keys = std::vector<std::pair<int, unsigned long>>;
    // The pairs hold Mac key codes, not Qt's, with the modifier mask: S is 1, E 14, T 17 and C 8,
    // in the order pressed. F and Q arrive at the story board as 3 and 12.
    EXPECT_EQ(m_windows.gallery.keys, (Keys{{1, 0}, {14, 0}, {17, kFOLShiftKeyMask}, {8, 0}}));
    EXPECT_EQ(m_windows.storyBoard.keys, (Keys{{3, 0}, {12, 0}}));
    EXPECT_EQ(object(0)->getPosition(), position);
    EXPECT_EQ(v.selection(), std::vector<CPaintObj*>{object(0)});
    EXPECT_FLOAT_EQ(v.zoomScale(), zoom);
    // Without the panels the keys are taken and go nowhere; other letters are dropped.
    m_windows.roles.setGallery(nullptr);
    m_windows.roles.setStoryBoard(nullptr);
    EXPECT_TRUE(v.handleKey(kFOLKeyS, 0));
    EXPECT_TRUE(v.handleKey(kFOLKeyQ, 0));
    EXPECT_FALSE(v.handleKey(FOLMacKeyCodeFromQtKey(Qt::Key_Z), 0));
}

} // namespace
