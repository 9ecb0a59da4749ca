// The five effect panels of the effects box on a real page: a table of gestures per panel,
// each checked for the values written to every selected object (and nothing else), the
// undo steps it adds and what undo gives back.
#include "CDlgFXGlow.h"
#include "CDlgFXOutline.h"
#include "FOLColorBalanceBoxController.h"
#include "FOLDlgText.h"
#include "FOLShapesBoxController.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "NVXMultiLineTextController.h"
#include "FOLDrawView.h"
#include "FOLEditPhotoController.h"
#include "FOLEffectsBoxController.h"
#include "FOLEffectsShadow.h"
#include "FOLFilterPhoto.h"
#include "FOLToolbarController.h"
#include "CUndoManager.h"
#include "FOLSmallControls.h"
#include "FOLSteppedFields.h"
#include "FOLWheelGesture.h"
#include "FOLuBitmapButton.h"
#include "TECustomSlider.h"
#include "support/PanelHarness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QWheelEvent>

#include <optional>
#include <type_traits>

namespace {

using Panels = PanelHarness;

// The click that gives a control the wheel before a gesture; the middle button leaves its
// value alone.
void claimWheel(QWidget* control)
{
    const QPoint at = control->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, control->mapToGlobal(at), Qt::MiddleButton,
                          type == QEvent::MouseButtonPress ? Qt::MiddleButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &event);
    }
}

TEST_F(Panels, FilterTable)
{
    FOLFilterPhoto& f = *box().filterPanel();
    const std::vector<PanelCase> cases = {
        {"opacity dragged to 40 on three objects", {0, 1, 3}, {}, [&] { dragSlider(f.opacity()->slider(), 40); },
         {{PROP_ALPHA_OPACITY, 40}}, {}, 1},
        {"softness typed 250 is taken as 100, and only softness is written", {0, 1},
         [&] { photo()->setProperty(PROP_BLUR_SHARP_AMOUNT, 30); },
         [&] {
             type(f.softness()->field(), "250");
             EXPECT_EQ(f.softness()->field()->text(), "100");
         },
         {{PROP_ALPHA_SOFTNESS, 100}}, {}, 1},
        {"blur typed -40", {1}, {}, [&] { type(f.blurSharp()->field(), "-40"); }, {{PROP_BLUR_SHARP_AMOUNT, -40}}, {}, 1},
        {"a right-click on the blur knob writes 0 at once", {0, 1},
         [&] { rect()->setProperty(PROP_BLUR_SHARP_AMOUNT, 25); }, [&] { rightClickKnob(f.blurSharp()->slider()); },
         {{PROP_BLUR_SHARP_AMOUNT, 0}}, {}, 1},
        {"reset writes the neutral values, one step for both", {0, 1},
         [&] {
             photo()->setProperty(PROP_ALPHA_OPACITY, 30);
             photo()->setProperty(PROP_ALPHA_FEATHER, 20);
             rect()->setProperty(PROP_BLUR_SHARP_AMOUNT, -10);
         },
         [&] { click(f.resetButton()); },
         {{PROP_ALPHA_OPACITY, 100}, {PROP_ALPHA_SOFTNESS, 0}, {PROP_ALPHA_FEATHER, 0}, {PROP_BLUR_SHARP_AMOUNT, 0}}, {}, 1},
    };
    for (const PanelCase& c : cases)
        run(c);
}

TEST_F(Panels, FilterDragMovesOnlyThePanelAndOutOfRangeTypingChangesNothing)
{
    FOLFilterPhoto& f = *box().filterPanel();
    clickSelect({rect(), photo()});
    const auto before = states();
    const int steps = undoSteps();
    TECustomSlider* s = f.opacity()->slider();
    s->setValue(55);  // the knob moves; the mouse is still down
    EXPECT_EQ(f.opacity()->field()->text(), "55");
    EXPECT_TRUE(states() == before);
    // A value outside the range that reaches the field is ignored.
    f.blurSharp()->field()->setText("-150");
    emit f.blurSharp()->field()->action();
    EXPECT_EQ(f.blurSharp()->value(), 0);
    EXPECT_TRUE(states() == before);
    EXPECT_EQ(undoSteps(), steps);
    // Without a page a slider moves the panel only.
    view().select(nullptr, false);
    dragSlider(s, 70);
    EXPECT_EQ(f.opacity()->value(), 70);
    EXPECT_EQ(undoSteps(), steps);
}

// The page repaints a changed object and selects it again, which makes the panels show
// the stored values, in the middle of a slider gesture: the gesture still commits its own
// value, once.
TEST_F(Panels, ARepaintDuringASliderGestureKeepsItsValue)
{
    FOLFilterPhoto& f = *box().filterPanel();
    TECustomSlider* s = f.opacity()->slider();
    const auto repaintSelected = [&] {
        for (CPaintObj* o : view().selection()) {
            o->m_bValueChanged = true;
            view().InvalObj(o);
        }
        QTest::qWait(50);
    };
    const auto wheelDown = [s] {
        claimWheel(s);
        const QPoint at = s->rect().center();
        QWheelEvent wheel(at, s->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(s, &wheel);
    };
    struct Gesture {
        const char* name;
        std::function<void()> start, end;
        int value;
    };
    const std::vector<Gesture> gestures = {
        {"a drag",
         [&] {
             QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, knobCentre(s));
             s->setValue(60);  // the knob follows the pointer
         },
         [&] { QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, knobCentre(s)); }, 60},
        {"the wheel's clicks", [&] { wheelDown(); },
         [&] {
             const QDeadlineTimer deadline(5000);
             while (s->gesturePending() && !deadline.hasExpired())
                 QTest::qWait(10);
         },
         97},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        clickSelect({rect(), photo()});
        const auto before = states();
        const int steps = undoSteps();
        g.start();
        repaintSelected();
        EXPECT_EQ(f.opacity()->value(), g.value);
        g.end();
        EXPECT_EQ(undoSteps() - steps, 1);
        EXPECT_EQ(rect()->getIntPropertyValue(PROP_ALPHA_OPACITY), g.value);
        EXPECT_EQ(photo()->getIntPropertyValue(PROP_ALPHA_OPACITY), g.value);
        undoAndExpect(1, before);
    }
}

TEST_F(Panels, FilterEnablesWhatTheObjectHas)
{
    FOLFilterPhoto& f = *box().filterPanel();
    // A shape without opacity has nothing to blur; the feather follows the alpha channel.
    rect()->setProperty(PROP_ALPHA_OPACITY, 0);
    rect()->m_bIsImage32Bit = true;
    clickSelect({rect()});
    EXPECT_FALSE(f.blurSharp()->slider()->isEnabled());
    EXPECT_FALSE(f.softness()->field()->isEnabled());
    EXPECT_TRUE(f.feather()->slider()->isEnabled());
    EXPECT_TRUE(f.opacity()->slider()->isEnabled());
    photo()->m_bIsImage32Bit = false;
    clickSelect({photo()});
    EXPECT_TRUE(f.blurSharp()->slider()->isEnabled());
    EXPECT_TRUE(f.softness()->slider()->isEnabled());
    EXPECT_FALSE(f.feather()->slider()->isEnabled());
}

TEST_F(Panels, GlowTable)
{
    CDlgFXGlow& g = *box().glowPanel();
    const QColor green = QColor::fromRgbF(0, 1, 0, 1);
    const std::vector<PanelCase> cases = {
        {"inner size dragged to 20", {0, 1}, {}, [&] { dragSlider(g.channel(PROP_INNER_GLOW_SIZE)->slider(), 20); },
         {{PROP_INNER_GLOW_SIZE, 20}}, {}, 1},
        {"outer spread typed 50 writes only the outer spread", {0, 1},
         [&] { photo()->setProperty(PROP_INNER_GLOW_SIZE, 12); },
         [&] { type(g.channel(PROP_OUTER_GLOW_SPREAD)->field(), "50"); }, {{PROP_OUTER_GLOW_SPREAD, 50}}, {}, 1},
        {"a right-click on a spread knob writes 100", {1}, [&] { photo()->setProperty(PROP_INNER_GLOW_SPREAD, 40); },
         [&] { rightClickKnob(g.channel(PROP_INNER_GLOW_SPREAD)->slider()); }, {{PROP_INNER_GLOW_SPREAD, 100}}, {}, 1},
        {"an accepted inner colour", {0, 1}, {}, [&] { acceptColor(green); click(g.colorButton(true)); }, {},
         {{PROP_INNER_GLOW_COLOR, green}}, 1},
        {"a cancelled colour changes nothing", {0, 1}, {}, [&] { cancelColorDialog(); click(g.colorButton(false)); }, {},
         {}, 0},
        {"the outer reset leaves the inner glow", {1},
         [&] {
             photo()->setProperty(PROP_OUTER_GLOW_SIZE, 30);
             photo()->setProperty(PROP_INNER_GLOW_SIZE, 7);
         },
         [&] { click(g.resetButton(false)); },
         {{PROP_OUTER_GLOW_SIZE, 0}, {PROP_OUTER_GLOW_SPREAD, 100}, {PROP_OUTER_GLOW_OPACITY, 100}}, {}, 1},
    };
    for (const PanelCase& c : cases)
        run(c);
    EXPECT_EQ(m_controller->getPrefrenceInfo("PreviousColorInnerGlow").value<QColor>(), green);
    EXPECT_FALSE(m_controller->getPrefrenceInfo("PreviousColorOuterGlow").isValid());
}

TEST_F(Panels, GlowInCropModeFlagsButRecordsNothing)
{
    CDlgFXGlow& g = *box().glowPanel();
    clickSelect({rect(), photo()});
    page()->setEditMode(FOLDocument::kEditModeCrop);
    rect()->m_bValueChanged = false;
    const int steps = undoSteps();
    dragSlider(g.channel(PROP_INNER_GLOW_OPACITY)->slider(), 60);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(rect()->m_bValueChanged);
    EXPECT_EQ(rect()->getIntPropertyValue(PROP_INNER_GLOW_OPACITY), 100);
    page()->setEditMode(FOLDocument::kEditModeNormal);
}

TEST_F(Panels, OutlineTable)
{
    CDlgFXOutline& o = *box().outlinePanel();
    const QColor orange(255, 128, 0);
    const std::vector<PanelCase> cases = {
        {"outer thickness dragged to 12", {0, 1}, {},
         [&] { dragSlider(o.channel(PROP_OUTER_OUTLINE_SIZE)->slider(), 12); }, {{PROP_OUTER_OUTLINE_SIZE, 12}}, {}, 1},
        {"centre opacity typed 40 writes only that opacity", {0, 1},
         [&] { rect()->setProperty(PROP_INNER_OUTLINE_SIZE, 9); },
         [&] { type(o.channel(PROP_CENTER_OUTLINE_OPACITY)->field(), "40"); }, {{PROP_CENTER_OUTLINE_OPACITY, 40}}, {}, 1},
        {"an accepted inner colour on three objects", {0, 1, 3}, {},
         [&] { acceptColor(orange); click(o.colorButton(CDlgFXOutline::Inside)); }, {},
         {{PROP_INNER_OUTLINE_COLOR, orange}}, 1},
        {"a cancelled colour changes nothing", {0, 1}, {},
         [&] { cancelColorDialog(); click(o.colorButton(CDlgFXOutline::Outside)); }, {}, {}, 0},
        {"the centre reset keeps the colour", {1},
         [&] {
             photo()->setProperty(PROP_CENTER_OUTLINE_SIZE, 5);
             photo()->setProperty(PROP_CENTER_OUTLINE_OPACITY, 50);
         },
         [&] { click(o.resetButton(CDlgFXOutline::Center)); },
         {{PROP_CENTER_OUTLINE_SIZE, 0}, {PROP_CENTER_OUTLINE_OPACITY, 100}}, {}, 1},
    };
    for (const PanelCase& c : cases)
        run(c);
    EXPECT_EQ(m_controller->getPrefrenceInfo("PrevInnerOutLineColor").value<QColor>(), orange);
}

TEST_F(Panels, OutlineDefaultsAreStoredWhenMissing)
{
    CDlgFXOutline& o = *box().outlinePanel();
    o.setInitialValues();
    EXPECT_EQ(o.color(CDlgFXOutline::Outside), QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(m_controller->getPrefrenceInfo("DefaultOutsideOutlineColor").value<QColor>(), QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(m_controller->getPrefrenceInfo("DefaultCenterOutlineColor").value<QColor>(), QColor::fromRgbF(0, 0, 1, 1));
}

TEST_F(Panels, RotateTable)
{
    FOLEditPhotoController& r = *box().dlgEditPhoto();
    auto z = [&] { return r.axis(FOLEditPhotoController::Z); };
    auto x = [&] { return r.axis(FOLEditPhotoController::X); };
    auto turnFrom = [&](int start, FOLEditPhotoController::Button b, int result) {
        return PanelCase{"turn from " + std::to_string(start), {1},
                         [this, start] {
                             photo()->m_bRotation = true;
                             photo()->setProperty(PROP_ROTATION_ANGLE, start);
                         },
                         [&r, b] { click(r.button(b)); }, {{PROP_ROTATION_ANGLE, result}}, {}, 1, {{"rotation", true}}};
    };
    const std::vector<PanelCase> cases = {
        {"Z dragged to 45", {0, 1}, {}, [&] { dragSlider(z()->slider(), 45); }, {{PROP_ROTATION_ANGLE, 45}}, {}, 1,
         {{"rotation", true}}},
        {"released where every object already is: no step", {0, 1}, {}, [&] { dragSlider(z()->slider(), 0); }, {}, {}, 0},
        {"Z typed 500 writes 180", {1}, {}, [&] { type(z()->field(), "500"); }, {{PROP_ROTATION_ANGLE, 180}}, {}, 1,
         {{"rotation", true}}},
        {"Z typed 0 on a turned photo clears the rotation flag", {1},
         [&] {
             photo()->m_bRotation = true;
             photo()->setProperty(PROP_ROTATION_ANGLE, 30);
         },
         [&] { type(z()->field(), "0"); }, {{PROP_ROTATION_ANGLE, 0}}, {}, 1, {{"rotation", false}}},
        {"X typed -120 writes -90 and only X", {1},
         [&] {
             photo()->m_bRotation = true;
             photo()->setProperty(PROP_ROTATION_ANGLE, 20);
         },
         [&] { type(x()->field(), "-120"); }, {{PROP_SKEW_DELTA_X, -90}}, {}, 1, {{"rotation", true}}},
        turnFrom(120, FOLEditPhotoController::CW, -150),
        turnFrom(-120, FOLEditPhotoController::CCW, 150),
        turnFrom(90, FOLEditPhotoController::CW, 180),
        turnFrom(180, FOLEditPhotoController::CW, -90),
        turnFrom(-90, FOLEditPhotoController::CCW, -180),
        {"flipping twice restores the flag in two steps", {1}, {},
         [&] {
             click(r.flipButton(true));
             click(r.flipButton(true));
         },
         {}, {}, 2, {{"flipH", false}}},
        {"the flip reset of an unflipped object records no step", {0}, {},
         [&] { click(r.button(FOLEditPhotoController::ResetFlip)); }, {}, {}, 0},
    };
    for (const PanelCase& c : cases)
        run(c);
}

TEST_F(Panels, RotateSlidersShowTheTiltsAndShapesCannotTilt)
{
    FOLEditPhotoController& r = *box().dlgEditPhoto();
    FOLValueChannel* x = r.axis(FOLEditPhotoController::X);
    clickSelect({photo()});
    EXPECT_EQ(x->slider()->value(), 90);
    EXPECT_EQ(x->field()->text(), "0");
    x->slider()->setValue(0);
    EXPECT_EQ(x->field()->text(), "90");
    x->slider()->setValue(180);
    EXPECT_EQ(x->field()->text(), "-90");
    rightClickKnob(x->slider());
    EXPECT_EQ(x->value(), 0);
    EXPECT_TRUE(x->slider()->isEnabled());
    clickSelect({rect(), photo()});
    EXPECT_FALSE(x->slider()->isEnabled());
    EXPECT_FALSE(r.axis(FOLEditPhotoController::Y)->field()->isEnabled());
}

TEST_F(Panels, ShadowTable)
{
    FOLEffectsShadow& s = *box().shadowPanel();
    const QColor purple(128, 0, 128);
    auto direction = [&](int tag, int code) {
        return PanelCase{"direction button " + std::to_string(tag), {0, 1}, {}, [&s, tag] { click(s.directionButton(tag)); },
                         {{PROP_SHADOW_DIRECTION, code}}, {}, 1, {{"shadowRecord", true}}};
    };
    const std::vector<PanelCase> cases = {
        {"softness dragged to 150", {0, 1}, {}, [&] { dragSlider(s.channel(PROP_SHADOW_SOFTNESS)->slider(), 150); },
         {{PROP_SHADOW_SOFTNESS, 150}}, {}, 1, {{"shadowRecord", true}}},
        {"opacity typed 250 writes 100", {1}, [&] { photo()->setProperty(PROP_SHADOW_OPACITY, 40); },
         [&] { type(s.channel(PROP_SHADOW_OPACITY)->field(), "250"); }, {{PROP_SHADOW_OPACITY, 100}}, {}, 1},
        direction(8, 6),
        direction(9, 0),
        direction(1, 7),
        {"an accepted colour", {0, 1}, {}, [&] { acceptColor(purple); click(s.colorButton()); }, {},
         {{PROP_SHADOW_COLOR, purple}}, 1},
        {"a cancelled colour changes nothing", {0, 1}, {}, [&] { cancelColorDialog(); click(s.colorButton()); }, {}, {}, 0},
        {"reset on an object without a shadow makes one holding the defaults", {1}, {}, [&] { click(s.resetButton()); },
         {{PROP_SHADOW_DEPTH, 0}, {PROP_SHADOW_SOFTNESS, 0}, {PROP_SHADOW_OPACITY, 100}, {PROP_SHADOW_DIRECTION, 3}}, {}, 1,
         {{"shadowRecord", true}}},
    };
    for (const PanelCase& c : cases)
        run(c);
    EXPECT_EQ(s.channel(PROP_SHADOW_OPACITY)->slider()->value(), 100);
    // The colour last chosen is the colour of a shadow made later.
    EXPECT_EQ(m_controller->getPrefrenceInfo("PreviousColorForShadow").value<QColor>(), purple);
    clickSelect({text()});
    dragSlider(s.channel(PROP_SHADOW_DEPTH)->slider(), 10);
    EXPECT_EQ(text()->getColorPropertyValue(PROP_SHADOW_COLOR), purple);
}

TEST_F(Panels, ShadowPanelOfATransparentShapeIsDisabledAndSouthEastIsTheDefault)
{
    FOLEffectsShadow& s = *box().shadowPanel();
    s.setInitialValues();
    EXPECT_EQ(s.directionButton(4)->state(), 1);  // south-east
    rect()->setProperty(PROP_ALPHA_OPACITY, 0);
    clickSelect({rect()});
    EXPECT_FALSE(s.channel(PROP_SHADOW_DEPTH)->slider()->isEnabled());
    EXPECT_FALSE(s.directionButton(1)->isEnabled());
    // In crop mode a depth is not written.
    clickSelect({photo()});
    page()->setEditMode(FOLDocument::kEditModeCrop);
    const int steps = undoSteps();
    dragSlider(s.channel(PROP_SHADOW_DEPTH)->slider(), 40);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(photo()->getIntPropertyValue(PROP_SHADOW_DEPTH), 0);
    page()->setEditMode(FOLDocument::kEditModeNormal);
}

// One click of the wheel (or a touchpad's scroll step) over the middle of a control.
void wheel(QWidget* control, int delta, Qt::ScrollPhase phase)
{
    const QPoint at = control->rect().center();
    QWheelEvent event(at, control->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, phase,
                      false);
    QCoreApplication::sendEvent(control, &event);
}

// Twelve objects of every kind selected at once: each gesture of the effect panels, the
// reset of all effects and the lock is one undo step, one undo gives every object back
// field by field and one redo does it all again, however short the page's history.
class TwelveObjects : public PanelHarness {
protected:
    void SetUp() override
    {
        // Every gesture here ends by the wheel's pause, which each case waits out: a short
        // one, still far longer than the clicks of one gesture, sent one after another, take.
        FOLWheelGesture::setPause(100);
        PanelHarness::SetUp();
        if (HasFatalFailure())
            return;
        // Seven more in the free band between the fixture's rows.
        const std::string photoFile = (m_app / "Fixture" / "photo.png").string();
        for (int i = 0; i < 7; ++i) {
            const FOLRect r = FOLMakeRect(-320 + 90 * i, -80, 70, 60);
            std::shared_ptr<CPaintObj> o;
            if (i % 3 == 0) {
                o = std::make_shared<CPaintShape>(r, i == 3);
            } else if (i % 3 == 1) {
                auto p = std::make_shared<CPaintPhoto>(r);
                p->setPhotoFileName(photoFile);
                o = p;
            } else {
                auto t = std::make_shared<CPaintText>(r);
                t->setTextString("T" + std::to_string(i));
                o = t;
            }
            m_objects.push_back(o);
        }
        page()->getObjects() = FOLObjectList(m_objects.begin(), m_objects.end());
        view().onUpdate(0, nullptr);
        QCoreApplication::processEvents();
    }

    void selectTwelve()
    {
        view().select(nullptr, false);
        clickSelect(all());
        ASSERT_EQ(view().selection().size(), 12u);
    }

    // The gesture is one step: one undo brings back `before`, one redo the state after it.
    void expectOneStep(const std::function<void()>& gesture, const char* name, int atLeast = 6)
    {
        SCOPED_TRACE(name);
        selectTwelve();
        const std::vector<FOLObjectState> before = states();
        const int steps = undoSteps();
        gesture();
        QCoreApplication::processEvents();
        const std::vector<FOLObjectState> after = states();
        EXPECT_EQ(undoSteps() - steps, 1);
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i)
            changed += after[i] == before[i] ? 0 : 1;
        EXPECT_GE(changed, atLeast) << "objects of the kinds the gesture is for";
        undoAndExpect(1, before);
        ASSERT_TRUE(view().canRedoStep());
        view().onEditRedo();
        QCoreApplication::processEvents();  // the page repaints as after the gesture
        const std::vector<FOLObjectState> redone = states();
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_TRUE(redone[i] == after[i]) << "object " << i << ": " << FOLStateDifference(after[i], redone[i]);
        view().onEditUndo();
    }

    void TearDown() override
    {
        PanelHarness::TearDown();
        FOLWheelGesture::setPause(0);
    }
};

TEST_F(TwelveObjects, EveryGestureIsOneUndoStep)
{
    FOLEffectsBoxController& b = box();
    ASSERT_LE(gUndoManager->GetStackCapacity(page()), 10);
    expectOneStep([&] { dragSlider(b.filterPanel()->opacity()->slider(), 40); }, "filter opacity dragged");
    expectOneStep([&] { type(b.glowPanel()->channel(PROP_OUTER_GLOW_SIZE)->field(), "30"); }, "glow size typed");
    expectOneStep([&] { dragSlider(b.outlinePanel()->channel(PROP_OUTER_OUTLINE_SIZE)->slider(), 12); },
                  "outline thickness dragged");
    expectOneStep([&] { dragSlider(b.shadowPanel()->channel(PROP_SHADOW_DEPTH)->slider(), 25); },
                  "shadow depth dragged");
    expectOneStep([&] { type(b.dlgEditPhoto()->axis(FOLEditPhotoController::Z)->field(), "30"); }, "rotation typed");
    for (const auto& o : m_objects) {
        if (o->objectKind() == PaintObjectKind::MultiLineText)
            continue;  // a text block carries no effects
        o->setProperty(PROP_SHADOW_DEPTH, 10);
        o->setProperty(PROP_ALPHA_OPACITY, 70);
    }
    expectOneStep([&] { click(b.otlResetAllButton()); }, "reset all");
    // The boxes of the gallery palette: each writes the kinds it is for, in one step.
    QWidget host;
    auto* balance = new FOLColorBalanceBoxController(&host);
    auto* shapes = new FOLShapesBoxController(&host);
    auto* texts = new FOLDlgText(&host);
    for (FOLEffectPanel* panel : std::initializer_list<FOLEffectPanel*>{balance, shapes, texts})
        panel->enableControls(true);
    expectOneStep([&] { click(balance->readyTone(1)); }, "ready tone", 3);
    expectOneStep([&] { type(shapes->valueChannel(FOLShapesBoxController::kOutlineThickness)->field(), "7"); },
                  "shape outline typed", 5);
    expectOneStep([&] { type(texts->fontSizeField(), "40"); }, "text size typed", 3);
    FOLToolbarController toolbar;
    toolbar.enableControls(true);
    expectOneStep([&] { click(toolbar.button(FOLToolbarController::LockUnlock)); }, "lock");
}

// Every slider of every panel, effects box and gallery boxes alike, turned by the wheel
// with the twelve objects selected: a mouse wheel's clicks end when they pause, a
// touchpad's scroll at its end. Each gesture writes its value once, as one undo step that
// one undo takes back field by field. The page's repaint after each undo selects the
// objects again in the middle of the next gesture.
TEST_F(TwelveObjects, TheWheelOnEveryPanelSliderWritesOnceAndUndoesOnce)
{
    FOLEffectsBoxController& b = box();
    QWidget host;
    const std::vector<FOLEffectPanel*> panels = {b.filterPanel(), b.glowPanel(), b.outlinePanel(), b.shadowPanel(),
                                                 b.dlgEditPhoto(), new FOLShapesBoxController(&host),
                                                 new FOLColorBalanceBoxController(&host), new FOLDlgText(&host)};
    for (FOLEffectPanel* panel : panels)
        panel->enableControls(true);
    int turned = 0;
    for (FOLEffectPanel* panel : panels) {
        for (FOLValueChannel* c : panel->channels()) {
            ASSERT_NO_FATAL_FAILURE(selectTwelve());
            TECustomSlider* slider = c->slider();
            const bool touchpad = turned % 2 == 1;
            SCOPED_TRACE(slider->toolTip().toStdString() + " of " + panel->metaObject()->className() +
                         (touchpad ? " by touchpad" : " by mouse wheel"));
            ++turned;
            // The tilt of photos is off while other kinds are selected.
            if (!slider->isEnabled()) {
                std::vector<CPaintObj*> photos;
                for (CPaintObj* o : all())
                    if (o->objectKind() == PaintObjectKind::Photo)
                        photos.push_back(o);
                view().select(nullptr, false);
                clickSelect(photos);
            }
            ASSERT_TRUE(slider->isEnabled());
            const std::vector<FOLObjectState> before = states();
            const int steps = undoSteps();
            // Three clicks towards the other end of the range.
            const int start = slider->value();
            const int delta = start < slider->maximum() ? 120 : -120;
            claimWheel(slider);
            if (touchpad)
                wheel(slider, 0, Qt::ScrollBegin);
            for (int i = 0; i < 3; ++i)
                wheel(slider, delta, touchpad ? Qt::ScrollUpdate : Qt::NoScrollPhase);
            const int turnedTo = slider->value();
            ASSERT_NE(turnedTo, start);
            EXPECT_EQ(c->field()->text().toInt(), c->value());
            if (touchpad) {
                EXPECT_EQ(undoSteps(), steps) << "nothing is written before the scroll ends";
                wheel(slider, 0, Qt::ScrollEnd);
            }
            const QDeadlineTimer deadline(5000);
            while (undoSteps() == steps && !deadline.hasExpired())
                QTest::qWait(10);
            QTest::qWait(30);
            ASSERT_EQ(undoSteps() - steps, 1) << "turned from " << start << " to " << turnedTo;
            EXPECT_EQ(c->value(), c->sliderToValue(turnedTo));
            bool written = false;
            for (CPaintObj* o : view().selection())
                written = written || o->getIntPropertyValue(c->spec().property) == c->value();
            EXPECT_TRUE(written) << "value " << c->value();
            undoAndExpect(1, before);
        }
    }
    EXPECT_GE(turned, 30);
}

// Every number field of every panel, and the two text-size fields, turned by the wheel
// with one object of the kind the panel is for selected and with the twelve: each gesture
// (the mouse wheel's clicks until they pause, a touchpad's scroll until it ends) is one
// undo step, and afterwards the field shows what the objects hold.
TEST_F(TwelveObjects, TheWheelOnEveryPanelFieldIsOneStepAndTheFieldShowsTheObjects)
{
    FOLEffectsBoxController& b = box();
    QWidget host;
    auto* texts = new FOLDlgText(&host);
    auto* blocks = new NVXMultiLineTextController(&host);
    // Each panel with the fixture object it is for.
    const std::vector<std::pair<FOLEffectPanel*, CPaintObj*>> panels = {
        {b.filterPanel(), photo()}, {b.glowPanel(), photo()}, {b.outlinePanel(), photo()},
        {b.shadowPanel(), photo()}, {b.dlgEditPhoto(), photo()}, {new FOLShapesBoxController(&host), rect()},
        {new FOLColorBalanceBoxController(&host), photo()}, {texts, text()}, {blocks, block()}};
    // A field, what it reads from an object, and the object the one-object case selects.
    struct Field {
        std::string name;
        TextField* field;
        std::function<std::optional<int>(const CPaintObj&)> valueOf;
        CPaintObj* single;
    };
    std::vector<Field> fields;
    for (const auto& [panel, single] : panels) {
        panel->enableControls(true);
        for (FOLValueChannel* c : panel->channels()) {
            const PaintPropertyId property = c->spec().property;
            fields.push_back({c->slider()->toolTip().toStdString() + " of " + panel->metaObject()->className(),
                              c->field(),
                              [property](const CPaintObj& o) { return std::optional(o.getIntPropertyValue(property)); },
                              single});
        }
    }
    // The size of a single-line text or of a text block; none for other kinds.
    const auto sizeOf = [](auto* kind) {
        return [](const CPaintObj& o) -> std::optional<int> {
            if (auto* t = dynamic_cast<const std::remove_pointer_t<decltype(kind)>*>(&o))
                return int(t->getFontSize());
            return std::nullopt;
        };
    };
    fields.push_back({"text size", texts->fontSizeField(), sizeOf(static_cast<CPaintText*>(nullptr)), text()});
    fields.push_back({"text block size", blocks->fontSizeField(), sizeOf(static_cast<CPaintMultiLineText*>(nullptr)),
                      block()});
    // The gesture's end writes to the objects: once it has ended, and what it posted has
    // run, no later write can come of it.
    const auto settleGesture = [](TextField* field) {
        const QDeadlineTimer deadline(3000);
        while (field->wheelGesturePending() && !deadline.hasExpired())
            QTest::qWait(10);
        EXPECT_FALSE(field->wheelGesturePending());
        QCoreApplication::processEvents();
    };
    int turned = 0;
    for (const Field& f : fields) {
        for (const bool twelve : {false, true}) {
            const bool touchpad = turned % 2 == 1;
            SCOPED_TRACE(f.name + (twelve ? " with twelve objects" : " with one object") +
                         (touchpad ? " by touchpad" : " by mouse wheel"));
            ++turned;
            view().select(nullptr, false);
            if (twelve)
                ASSERT_NO_FATAL_FAILURE(selectTwelve());
            else
                ASSERT_NO_FATAL_FAILURE(clickSelect({f.single}));
            // The tilt of photos is off while other kinds are selected.
            if (twelve && !f.field->isEnabled()) {
                std::vector<CPaintObj*> photos;
                for (CPaintObj* o : all())
                    if (o->objectKind() == PaintObjectKind::Photo)
                        photos.push_back(o);
                view().select(nullptr, false);
                clickSelect(photos);
                ASSERT_TRUE(f.field->isEnabled());
            }
            // Shown as the object the panel shows holds it.
            const std::optional<int> shown = f.valueOf(*f.single);
            ASSERT_TRUE(shown);
            f.field->setText(QString::number(*shown));
            const std::vector<FOLObjectState> before = states();
            const int steps = undoSteps();
            // Three clicks: up from the bottom half of the field's range, else down.
            const int delta = *shown < 50 ? 120 : -120;
            const auto turn = [&] {
                claimWheel(f.field);
                if (touchpad)
                    wheel(f.field, 0, Qt::ScrollBegin);
                for (int i = 0; i < 3; ++i)
                    wheel(f.field, delta, touchpad ? Qt::ScrollUpdate : Qt::NoScrollPhase);
                if (touchpad)
                    wheel(f.field, 0, Qt::ScrollEnd);
            };
            // A field the object has no use for is off and ignores the wheel.
            if (!f.field->isEnabled()) {
                turn();
                settleGesture(f.field);
                EXPECT_EQ(f.field->text().toInt(), *shown);
                EXPECT_EQ(undoSteps(), steps);
                continue;
            }
            turn();
            const QDeadlineTimer deadline(3000);
            while (undoSteps() == steps && !deadline.hasExpired())
                QTest::qWait(10);
            settleGesture(f.field);
            EXPECT_EQ(undoSteps() - steps, 1) << "the field shows " << f.field->text().toStdString();
            const int value = f.field->text().toInt();
            EXPECT_NE(value, *shown);
            const std::vector<FOLObjectState> after = states();
            int changed = 0;
            for (size_t i = 0; i < after.size(); ++i) {
                if (after[i] == before[i])
                    continue;
                ++changed;
                // Other kinds may keep the value their own way (a line its width).
                if (all()[i]->objectKind() != f.single->objectKind())
                    continue;
                const std::optional<int> held = f.valueOf(*all()[i]);
                EXPECT_TRUE(held && *held == value) << "object " << i << " holds " << held.value_or(-999);
            }
            EXPECT_GE(changed, 1);
            undoAndExpect(undoSteps() - steps, before);
        }
    }
    EXPECT_GE(turned, 60);
}

} // namespace
