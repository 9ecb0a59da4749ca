// The effects box in the album designer: what a selection shows and highlights, the reset
// of every effect, the Effects menu command, and a look at each panel.
#include "CDlgFXGlow.h"
#include "CDlgFXOutline.h"
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLDrawView.h"
#include "FOLEditPhotoController.h"
#include "FOLEffectsBoxController.h"
#include "FOLEffectsShadow.h"
#include "FOLFilterPhoto.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMenuBars.h"
#include "FOLSteppedFields.h"
#include "FOLuBitmapButton.h"
#include "TECustomSlider.h"
#include "support/PanelHarness.h"
#include "../controls/tests/support/DrawnLook.h"

#include <QAction>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace {

using Box = FOLEffectsBoxController;
using EffectsBox = PanelHarness;

// The effect buttons drawn in their highlighted look, each as the box draws it against a
// plain twin of its own title and state; a button is drawn one way or the other.
std::vector<Box::Effect> highlighted(Box& box)
{
    std::vector<Box::Effect> on;
    for (Box::Effect e : {Box::Outline, Box::Glow, Box::Filter, Box::Shadow, Box::Rotate}) {
        FOLuBitmapButton* b = box.effectButton(e);
        const QImage drawn = b->grab().toImage();
        if (DrawnLook::marked(drawn, *b))
            on.push_back(e);
        else
            EXPECT_TRUE(DrawnLook::plain(drawn, *b)) << "effect button " << e << " is drawn neither plain nor highlighted";
    }
    return on;
}

TEST_F(EffectsBox, SelectionsHighlightLoadAndClearThePanels)
{
    Box& b = box();
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::vector<Box::Effect> highlights;
        bool resetAllEnabled;
    };
    const std::vector<Case> cases = {
        {"outer outline and shadow",
         [&] {
             photo()->setProperty(PROP_OUTER_OUTLINE_SIZE, 5);
             photo()->setProperty(PROP_SHADOW_DEPTH, 8);
         },
         {Box::Outline, Box::Shadow}, true},
        {"flipped without a rotation record", [&] { photo()->m_iFlipH = true; }, {Box::Rotate}, true},
        {"only a colour adjustment", [&] { photo()->setProperty(PROP_COLOR_RED, 20); }, {}, true},
        {"glow and blur", [&] {
             photo()->setProperty(PROP_INNER_GLOW_SIZE, 10);
             photo()->setProperty(PROP_BLUR_SHARP_AMOUNT, -5);
         },
         {Box::Glow, Box::Filter}, true},
        {"nothing", [] {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view().select(nullptr, false);
        auto saved = photo()->Clone1();
        c.prepare();
        clickSelect({photo()});
        EXPECT_EQ(highlighted(b), c.highlights);
        EXPECT_EQ(b.otlResetAllButton()->isEnabled(), c.resetAllEnabled);
        EXPECT_TRUE(b.effectButton(Box::Glow)->isEnabled());
        EXPECT_TRUE(b.shadowPanel()->channel(PROP_SHADOW_DEPTH)->slider()->isEnabled());
        EXPECT_EQ(b.outlinePanel()->channel(PROP_OUTER_OUTLINE_SIZE)->value(),
                  photo()->getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE));
        // Deselecting clears the highlights and the panels and disables them.
        view().select(nullptr, false);
        EXPECT_TRUE(highlighted(b).empty());
        EXPECT_FALSE(b.effectButton(Box::Glow)->isEnabled());
        EXPECT_FALSE(b.shadowPanel()->channel(PROP_SHADOW_DEPTH)->slider()->isEnabled());
        EXPECT_EQ(b.shadowPanel()->channel(PROP_SHADOW_DEPTH)->value(), 0);
        photo()->retrieveData1(*saved);
    }
    // With no other effect button on, deselecting turns the outline button on.
    EXPECT_EQ(b.effectButton(Box::Outline)->state(), 1);
}

TEST_F(EffectsBox, LinesLeaveTheBoxAndTextBlocksResetIt)
{
    Box& b = box();
    rect()->setProperty(PROP_SHADOW_DEPTH, 12);
    clickSelect({rect()});
    ASSERT_EQ(b.shadowPanel()->channel(PROP_SHADOW_DEPTH)->value(), 12);
    const std::vector<Box::Effect> rectHighlights = highlighted(b);
    ASSERT_NE(std::find(rectHighlights.begin(), rectHighlights.end(), Box::Shadow), rectHighlights.end());
    // A line's selection report does not touch the box's panels or highlights.
    line()->Select(false);
    EXPECT_EQ(b.shadowPanel()->channel(PROP_SHADOW_DEPTH)->value(), 12);
    EXPECT_EQ(highlighted(b), rectHighlights);
    // A text block loads the panels and at once resets and disables them.
    clickSelect({block()});
    EXPECT_EQ(b.shadowPanel()->channel(PROP_SHADOW_DEPTH)->value(), 0);
    EXPECT_FALSE(b.filterPanel()->opacity()->slider()->isEnabled());
    EXPECT_FALSE(b.effectButton(Box::Outline)->isEnabled());
}

TEST_F(EffectsBox, ResetAllIsOneStepAndKeepsMaskFrameAndColour)
{
    const std::string mask = photo()->getStringPropertyValue(PROP_ALPHA_MASK_FILE);
    for (CPaintObj* o : {static_cast<CPaintObj*>(rect()), static_cast<CPaintObj*>(photo())}) {
        o->setProperty(PROP_OUTER_GLOW_SIZE, 40);
        o->setProperty(PROP_SHADOW_DEPTH, 9);
        o->setProperty(PROP_CENTER_OUTLINE_SIZE, 3);
        o->setProperty(PROP_ALPHA_OPACITY, 60);
        o->setProperty(PROP_COLOR_GREEN, 15);
        o->m_iFlipV = true;
    }
    photo()->m_bRotation = true;
    photo()->setProperty(PROP_ROTATION_ANGLE, 30);
    photo()->setProperty(PROP_SKEW_DELTA_X, 10);
    clickSelect({rect(), photo()});
    const auto before = states();
    const int steps = undoSteps();
    ASSERT_TRUE(box().otlResetAllButton()->isEnabled());

    // "No" changes nothing.
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; });
    click(box().otlResetAllButton());
    EXPECT_EQ(undoSteps(), steps);
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
    click(box().otlResetAllButton());
    EXPECT_EQ(undoSteps() - steps, 1);  // one step for the whole selection
    for (CPaintObj* o : {static_cast<CPaintObj*>(rect()), static_cast<CPaintObj*>(photo())}) {
        EXPECT_FALSE(o->glowData());
        EXPECT_FALSE(o->shadowData());
        EXPECT_FALSE(o->centerOutlineData());
        EXPECT_FALSE(o->rotationData());
        EXPECT_FALSE(o->m_iFlipV);
        EXPECT_FALSE(o->m_bRotation);
        EXPECT_EQ(o->getIntPropertyValue(PROP_ALPHA_OPACITY), 100);
        EXPECT_EQ(o->getIntPropertyValue(PROP_SKEW_DELTA_X), 0);
        EXPECT_EQ(o->getIntPropertyValue(PROP_COLOR_GREEN), 15);  // colour adjustments stay
    }
    EXPECT_EQ(photo()->getStringPropertyValue(PROP_ALPHA_MASK_FILE), mask);
    EXPECT_EQ(box().glowPanel()->channel(PROP_OUTER_GLOW_SIZE)->value(), 0);
    undoAndExpect(1, before);
}

// Reset all is drawn lit exactly while it can act: the last selected object carries an
// effect. Whichever road leaves nothing selected greys it, and a click on it then asks
// nothing and changes nothing.
TEST_F(EffectsBox, ResetAllFollowsTheSelectionWhicheverRoadChangedIt)
{
    FOLuBitmapButton* reset = box().otlResetAllButton();
    const auto drawnLit = [&] {
        QCoreApplication::processEvents();
        return reset->currentFrame() != FOLuBitmapButton::Disabled;
    };
    const auto clickPage = [&](float x, float y) {
        const QPoint at = view().pageTransform().map(QPointF(x, y)).toPoint();
        QTest::mouseClick(&view(), Qt::LeftButton, {}, at);
    };
    const struct {
        const char* road;
        std::function<void()> leave;
    } roads[] = {
        {"a click beside every object", [&] { clickPage(100, -20); }},
        {"Edit > Delete", [&] { m_windows->menus().commandAction("onDeleteObjectClick:")->trigger(); }},
        {"a click on a text without effects", [&] { clickPage(-200, 90); }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        photo()->setProperty(PROP_SHADOW_DEPTH, 8);
        clickSelect({photo()});
        ASSERT_TRUE(drawnLit()) << "grey with a shadowed photo picked";
        r.leave();
        EXPECT_FALSE(drawnLit()) << "lit once the shadowed photo is no longer picked";
        int asked = 0;
        FOLMac_Edtr_Alert::setAnswerer([&](const QString&, const QStringList&) { return ++asked, 0; });
        const int steps = undoSteps();
        click(reset);
        EXPECT_EQ(asked, 0) << "the grey button asked its question";
        EXPECT_EQ(undoSteps(), steps);
        FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
        // The deleted photo comes back for the next road.
        if (std::find(page()->getObjects().begin(), page()->getObjects().end(), m_objects[1]) == page()->getObjects().end())
            view().onEditUndo();
    }
}

TEST_F(EffectsBox, EffectButtonsShowTheirPanelAndTheMenuTogglesTheBox)
{
    Box& b = box();
    clickSelect({photo()});
    const struct {
        Box::Effect effect;
        QWidget* panel;
    } pages[] = {{Box::Glow, b.glowPanel()}, {Box::Filter, b.filterPanel()}, {Box::Shadow, b.shadowPanel()},
                 {Box::Rotate, b.dlgEditPhoto()}, {Box::Outline, b.outlinePanel()}};
    for (const auto& p : pages) {
        click(b.effectButton(p.effect));
        EXPECT_EQ(b.panelStack()->currentWidget(), p.panel);
        EXPECT_EQ(b.effectButton(p.effect)->state(), 1);
    }
    // The shadow button leaves an "on" bevel button alone.
    click(b.effectButton(Box::Bevel));
    click(b.effectButton(Box::Shadow));
    EXPECT_EQ(b.effectButton(Box::Bevel)->state(), 1);
    EXPECT_EQ(b.effectButton(Box::Outline)->state(), 0);

    QAction* effects = m_windows->menus().commandAction("onEffectsMenuClk:");
    ASSERT_TRUE(effects);
    const bool shown = b.isVisible();
    effects->trigger();
    EXPECT_NE(b.isVisible(), shown);
    EXPECT_EQ(m_controller->m_layoutFlags.m_bIsEffectsBoxVisible, b.isVisible());
    if (b.isVisible()) {
        // At the backdrop's right edge, standing on its bottom (no gallery is open), wholly on it.
        const QRect backdrop = m_windows->roles().window(FOLPanel::Backdrop)->geometry();
        EXPECT_EQ(b.frameGeometry().right(), backdrop.right());
        EXPECT_EQ(b.frameGeometry().bottom(), backdrop.bottom());
    }
    effects->trigger();
    EXPECT_EQ(b.isVisible(), shown);
    EXPECT_EQ(b.windowFlags() & Qt::Tool, Qt::Tool);
}

TEST_F(EffectsBox, EachPanelLooksRight)
{
    Box& b = box();
    photo()->setProperty(PROP_SHADOW_DEPTH, 20);
    photo()->setProperty(PROP_INNER_GLOW_SIZE, 30);
    photo()->setProperty(PROP_OUTER_OUTLINE_SIZE, 4);
    clickSelect({photo()});
    const struct {
        Box::Effect effect;
        const char* name;
    } pages[] = {{Box::Outline, "outline"}, {Box::Glow, "glow"}, {Box::Filter, "filter"}, {Box::Shadow, "shadow"},
                 {Box::Rotate, "rotate"}};
    for (const auto& p : pages) {
        click(b.effectButton(p.effect));
        const QImage image = grab(&b, QStringLiteral("effects-box-%1").arg(QLatin1String(p.name)));
        ASSERT_FALSE(image.isNull());
        // The palette's grey shows at a corner of the box.
        const QColor corner = image.pixelColor(image.width() - 2, image.height() - 2);
        EXPECT_NEAR(corner.redF(), 0.74, 0.02) << p.name;
    }
}

// In a box lower than its panels, each effect's panel scrolls as far as that panel reaches:
// a short one (the filter) does not scroll on into the room the tallest one takes.
TEST_F(EffectsBox, EachPanelScrollsOnlyAsFarAsItReaches)
{
    Box& b = box();
    clickSelect({photo()});
    b.show();
    auto* scroller = b.findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    QScrollBar* bar = scroller->verticalScrollBar();
    b.resize(b.width(), b.sizeHint().height() / 2);
    for (Box::Effect e : {Box::Outline, Box::Glow, Box::Filter, Box::Shadow, Box::Rotate}) {
        SCOPED_TRACE(int(e));
        click(b.effectButton(e));
        QCoreApplication::processEvents();
        QWidget* panel = b.panelStack()->currentWidget();
        const int view = scroller->viewport()->height();
        EXPECT_LE(bar->maximum(), std::max(0, panel->sizeHint().height() - view))
            << "the panel is " << panel->sizeHint().height() << " high in a view " << view << " high";
        EXPECT_GE(bar->maximum() + view, panel->minimumSizeHint().height()) << "the panel's end is out of reach";
        grab(&b, QStringLiteral("effects-box-low-%1").arg(int(e)));
    }
}

} // namespace
