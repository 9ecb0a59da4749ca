/*
 * Checks buttons, sliders, number fields, formatters, icon strips and the open panel by sending
 * them Qt events or calling them directly, then reading back values, signal counts and grabbed
 * pixels. The fixture creates the application and registers a strip whose bands carry their own
 * numbers, so one pixel tells which frame is drawn. Events are delivered synchronously, and the
 * tests that depend on a pause or on window activation turn the event loop up to a deadline. The
 * input guard and the open panel's answerer are static hooks, which the tests that set them clear
 * again before they end.
 */
#include "FOLFormatters.h"
#include "FOLIconStrips.h"
#include "FOLSmallControls.h"
#include "FOLSteppedFields.h"
#include "FOLuBitmapButton.h"
#include "FOLWheelGesture.h"
#include "TECustomSlider.h"
#include "support/TestApplication.h"
#include "support/TestEventLoop.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A 40 × 100 strip whose five bands have distinct colours, band i (from the bottom) grey 10 + 40 i.
QPixmap bandStrip()
{
    // The band's value sits in the red channel: i = 0 fills rows 80 to 99 with 10, and i = 4 fills
    // rows 0 to 19 with 170. Band numbers therefore match the values of the button's Frame enum.
    QImage strip(40, 100, QImage::Format_RGB32);
    for (int i = 0; i < 5; ++i)
        for (int y = 100 - (i + 1) * 20; y < 100 - i * 20; ++y)
            for (int x = 0; x < 40; ++x)
                strip.setPixel(x, y, qRgb(10 + 40 * i, 0, 0));
    return QPixmap::fromImage(strip);
}

// Turns the red of the middle pixel back into a band number: 170 gives (170 - 10) / 40 = 4. The
// middle is taken from the grabbed image's own size, so a scaled grab is read in the right place
// too.
int shownBand(FOLuBitmapButton& button)
{
    const QImage shown = button.grab().toImage();
    return (qRed(shown.pixel(shown.width() / 2, shown.height() / 2)) - 10) / 40;
}

void mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The last button argument is the set of buttons held after the event, which is empty once the
    // button is released. A move is sent with the button still held, so it reads as a drag.
    QMouseEvent event(type, at, w.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, modifiers);
    QApplication::sendEvent(&w, &event);
}

// The click that gives a control the wheel; the middle button leaves a slider's value alone and
// a combo box's list closed.
void claimWheel(QWidget& control)
{
    // TECustomSlider returns from a middle press before QSlider sees it, so neither the value nor
    // the tracking flag changes. Other controls get the ordinary left click.
    const Qt::MouseButton button =
        qobject_cast<QSlider*>(&control) || qobject_cast<QComboBox*>(&control) ? Qt::MiddleButton : Qt::LeftButton;
    mouse(control, QEvent::MouseButtonPress, {5, 5}, button);
    mouse(control, QEvent::MouseButtonRelease, {5, 5}, button);
}

// Runs SetUp before each test, so a test can build a button titled "Strip" without preparing
// anything.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A QPixmap needs the application object, so this has to come before the strip is made.
        TestApplication();
        FOLuBitmapButton::registerStrip("Strip", bandStrip());
    }
};

// Takes a push button through a whole pointer gesture and compares the frame number with the band
// really drawn, then checks what a disabled button refuses.
TEST_F(ControlsTest, BitmapButtonShowsTheFrameOfItsState)
{
    FOLuBitmapButton button("Strip");
    // The size of one frame of the 40 by 100 strip: 100 / 5 = 20 rows.
    button.resize(40, 20);
    EXPECT_EQ(button.currentFrame(), FOLuBitmapButton::Normal);
    EXPECT_EQ(shownBand(button), 4); // the top band of the strip

    // Push: hover, press, drag out and back, release inside.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.currentFrame(), FOLuBitmapButton::Hover);
    EXPECT_EQ(shownBand(button), 0);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    mouse(button, QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(button.currentFrame(), FOLuBitmapButton::Pressed);
    // x = 80 lies outside the button's width of 40. With the mouse button still held the frame
    // goes back to Hover, not to Normal, and coming back inside presses it again.
    mouse(button, QEvent::MouseMove, {80, 5});
    EXPECT_EQ(button.currentFrame(), FOLuBitmapButton::Hover);
    mouse(button, QEvent::MouseMove, {6, 5});
    EXPECT_EQ(button.currentFrame(), FOLuBitmapButton::Pressed);
    mouse(button, QEvent::MouseButtonRelease, {6, 5});
    // The release ends on Normal although the pointer is still inside; a hover frame needs a new
    // enter event.
    EXPECT_EQ(button.currentFrame(), FOLuBitmapButton::Normal);
    EXPECT_EQ(clicks, 1);

    // A push button ignores states; a disabled one ignores presses.
    button.setState(1);
    EXPECT_EQ(button.state(), 0);
    button.setEnabled(false);
    // Checked by pixel: band 1 is the Disabled frame.
    EXPECT_EQ(shownBand(button), 1);
    mouse(button, QEvent::MouseButtonPress, {5, 5});
    mouse(button, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(clicks, 1);
    // The key equivalent reports its refusal by returning false, as it would for a radio button
    // that is on.
    EXPECT_FALSE(button.performKeyEquivalent());
}

// Contrasts the two kinds of button that hold a state: disabling clears a toggle for good, whereas
// a radio button keeps its state and shows it again once enabled.
TEST_F(ControlsTest, ToggleAndRadioStates)
{
    FOLuBitmapButton toggle("Strip");
    toggle.setButtonType(FOLuBitmapButton::Toggle);
    toggle.resize(40, 20);
    // A press and release inside flips the toggle from 0 to 1, and the frame settles on On instead
    // of Normal.
    mouse(toggle, QEvent::MouseButtonPress, {5, 5});
    mouse(toggle, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(toggle.state(), 1);
    EXPECT_EQ(toggle.currentFrame(), FOLuBitmapButton::On);
    toggle.setEnabled(false); // disabling an ON toggle shows the disabled frame and turns it off
    EXPECT_EQ(toggle.state(), 0);
    EXPECT_EQ(toggle.currentFrame(), FOLuBitmapButton::Disabled);
    toggle.setState(1); // ignored while disabled
    EXPECT_EQ(toggle.state(), 0);
    toggle.setEnabled(true);
    // Enabling does not bring back the state lost on disabling, so the frame is Normal and not On.
    EXPECT_EQ(toggle.currentFrame(), FOLuBitmapButton::Normal);

    FOLuBitmapButton radio("Strip");
    radio.setButtonType(FOLuBitmapButton::Radio);
    radio.resize(40, 20);
    radio.setState(1);
    radio.setEnabled(false);
    // A radio button's choice survives disabling, otherwise a group would come back with nothing
    // chosen.
    EXPECT_EQ(radio.state(), 1);
    radio.setEnabled(true);
    EXPECT_EQ(radio.currentFrame(), FOLuBitmapButton::On);
    // Already on, so there is nothing to choose and the key is refused.
    EXPECT_FALSE(radio.performKeyEquivalent());
    mouse(radio, QEvent::MouseButtonPress, {5, 5}); // ON radio ignores presses
    EXPECT_EQ(radio.currentFrame(), FOLuBitmapButton::On);
    // The respond flag lets a radio button that is on be pressed again. It shows Pressed while
    // held, and the release leaves its state at 1 instead of flipping it as a toggle would.
    radio.setRespondFlag(true);
    mouse(radio, QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(radio.currentFrame(), FOLuBitmapButton::Pressed);
    mouse(radio, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(radio.state(), 1);
}

// Follows the ring, the two signals and the reset through right-clicks and plain presses, in
// normal mode, in continuous mode and finally disabled. The counters run on through the test, so
// each expected number includes the steps before it.
TEST_F(ControlsTest, SliderRingAndResets)
{
    TECustomSlider slider;
    slider.setRange(0, 100);
    slider.resize(200, 24);
    // The fractional cutoff shows the truncation: a reset lands on 2, which is below 2.7 and so
    // carries the default colour's ring.
    slider.setSliderAttributes(QColor(0, 0, 255), QColor(255, 0, 0), 2.7f);
    int actions = 0, mouseUps = 0;
    QObject::connect(&slider, &TECustomSlider::sliderAction, [&] { ++actions; });
    QObject::connect(&slider, &TECustomSlider::mouseUpOnSlider, [&] { ++mouseUps; });

    slider.setIntValue(50);
    EXPECT_EQ(slider.ringSide(), 1);
    EXPECT_EQ(actions, 0); // set by code: no action
    slider.grab();         // draws, which places the knob
    // rcKnobPos is filled in by paintEvent, so before the first grab it would be an empty
    // rectangle.
    const QPoint knob = slider.rcKnobPos().center();

    // The drawn knob is at most 24 wide, the slider's height, so 60 pixels to the right is clear
    // of it. The reset happens on the press, which is why no release follows.
    mouse(slider, QEvent::MouseButtonPress, {knob.x() + 60, knob.y()}, Qt::RightButton); // off the knob
    EXPECT_EQ(slider.value(), 50);
    mouse(slider, QEvent::MouseButtonPress, knob, Qt::RightButton);
    EXPECT_EQ(slider.value(), 2); // cutoff 2.7 truncated
    EXPECT_EQ(slider.ringSide(), -1);
    // The reset moves the value silently and sends the action once by itself; without the silence
    // this would be 2.
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(mouseUps, 1);

    // Normal mode: one notification after the release; continuous mode: none for a plain press.
    slider.grab();
    // The reset moved the knob from 50 to 2, so its place is read again after the new drawing. The
    // press changes no value, yet the release still reports the end of the gesture.
    mouse(slider, QEvent::MouseButtonPress, slider.rcKnobPos().center());
    mouse(slider, QEvent::MouseButtonRelease, slider.rcKnobPos().center());
    EXPECT_EQ(mouseUps, 2);
    // From here on a plain press is not tracked, so the count stays at 2.
    slider.setContinuos();
    mouse(slider, QEvent::MouseButtonPress, slider.rcKnobPos().center());
    mouse(slider, QEvent::MouseButtonRelease, slider.rcKnobPos().center());
    EXPECT_EQ(mouseUps, 2);

    slider.setEnabled(false);
    // Disabling stops the user, not the program: the value can still be set by code. The
    // right-click that follows would have put it back to 2.
    slider.setIntValue(40);
    slider.grab();
    mouse(slider, QEvent::MouseButtonPress, slider.rcKnobPos().center(), Qt::RightButton);
    EXPECT_EQ(slider.value(), 40);
}

// A disabled slider is drawn disabled: the filled part of its groove loses its highlight.
TEST_F(ControlsTest, ADisabledSliderDrawsNoHighlightedFill)
{
    TECustomSlider slider;
    slider.setRange(-100, 100);
    slider.resize(200, 24);
    // 60 is above the default cutoff of 0, so the knob also has a blue ring; it lies within the
    // knob's rectangle and is left out of the count.
    slider.setIntValue(60);
    // Pixels of a plainly blue hue, outside the knob (whose picture is blue in both looks).
    const auto highlighted = [&](const char* grab) {
        const QImage look = slider.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(QStringLiteral("grabs"));
        look.save(QStringLiteral("grabs/") + QLatin1String(grab));
        // Read after the grab, whose drawing sets it. The two extra pixels on each side cover the
        // softened edge of the knob.
        const QRect knob = slider.rcKnobPos().adjusted(-2, -2, 2, 2);
        int blue = 0;
        for (int y = 0; y < look.height(); ++y)
            for (int x = 0; x < look.width(); ++x) {
                const QRgb p = look.pixel(x, y);
                // Adds 1 for a pixel outside the knob whose blue exceeds its red by more than 50.
                // Greys have nearly equal channels and add 0.
                blue += !knob.contains(x, y) && qBlue(p) > qRed(p) + 50;
            }
        return blue;
    };
    // Makes the zero below meaningful: with a style that draws no coloured fill, the disabled
    // check would pass without proving anything.
    EXPECT_GT(highlighted("slider-enabled.png"), 20) << "the enabled slider shows its fill";
    slider.setEnabled(false);
    EXPECT_EQ(highlighted("slider-disabled.png"), 0);
}

// A control-click is the key table's Control (Meta) with the left button, in either mode; a
// Command-click (Ctrl) is an ordinary press and leaves the value where it was.
TEST_F(ControlsTest, OnlyTheKeyTablesControlClickResetsTheSlider)
{
    // 2 is the cutoff of 2.7 truncated, so it means a reset; 50 is the starting value, so it means
    // the press was an ordinary one.
    const struct {
        const char* name;
        bool continuous;
        Qt::KeyboardModifiers keys;
        int value;  // after the press and release on the knob
    } cases[] = {
        {"control-click, continuous", true, Qt::MetaModifier, 2},
        {"command-click, continuous", true, Qt::ControlModifier, 50},
        {"option chord, continuous", true, Qt::ControlModifier | Qt::AltModifier, 50},
        {"control-click, normal", false, Qt::MetaModifier, 2},
        {"command-click, normal", false, Qt::ControlModifier, 50},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A new slider for each case, because the class offers no way back from continuous mode.
        TECustomSlider slider;
        slider.setRange(0, 100);
        slider.resize(200, 24);
        slider.setSliderAttributes(QColor(0, 0, 255), QColor(255, 0, 0), 2.7f);
        if (k.continuous)
            slider.setContinuos();
        slider.setIntValue(50);
        slider.grab();
        const QPoint knob = slider.rcKnobPos().center();
        mouse(slider, QEvent::MouseButtonPress, knob, Qt::LeftButton, k.keys);
        // In continuous mode the reset comes with the press, in normal mode with the release, so
        // both are sent before the value is read.
        mouse(slider, QEvent::MouseButtonRelease, knob, Qt::LeftButton, k.keys);
        EXPECT_EQ(slider.value(), k.value);
    }
}

// The wheel's clicks come one by one: a gesture ends when they pause, at the end of a
// touchpad scroll, or when the user presses anything, and is committed once. The same for
// the panels' slider and their number field.
TEST_F(ControlsTest, AWheelGestureEndsOnce)
{
    TECustomSlider slider;
    slider.setRange(0, 100);
    slider.resize(200, 24);
    TextField field;
    field.setMaxMinVal(100, 0);
    field.setText(QStringLiteral("0"));
    field.setWheelGestures(true);
    field.resize(44, 24);
    // Lets one loop drive two unlike controls: how to read the value, how to put it at its upper
    // end without a gesture, and what was seen at the last commit. The initial -1 lies outside the
    // range 0 to 100, so it cannot pass for a committed value.
    struct Rig {
        const char* name;
        QWidget* control;
        std::function<int()> value;
        std::function<void()> toTheTop;
        int commits = 0, valueAtCommit = -1;
    };
    Rig rigs[] = {{"slider", &slider, [&] { return slider.value(); }, [&] { slider.setIntValue(100); }},
                  {"field", &field, [&] { return field.text().toInt(); }, [&] { field.setText(QStringLiteral("100")); }}};
    // Refers to the array's own element, so the counts read in the loop are the ones raised here.
    // The value is read inside the signal to show that it is already final when the commit
    // arrives.
    QObject::connect(&slider, &TECustomSlider::mouseUpOnSlider, [&r = rigs[0]] {
        ++r.commits;
        r.valueAtCommit = r.value();
    });
    QObject::connect(&field, &TextField::action, [&r = rigs[1]] {
        ++r.commits;
        r.valueAtCommit = r.value();
    });
    for (Rig& r : rigs) {
        SCOPED_TRACE(r.name);
        // Without this click the control would refuse the wheel and the gesture would never begin.
        claimWheel(*r.control);
        auto wheel = [&](int delta, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
            QWheelEvent event(QPointF(10, 12), QPointF(10, 12), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, phase, false);
            QApplication::sendEvent(r.control, &event);
        };
        // Three notches upwards without a scroll phase, as an ordinary mouse wheel sends them;
        // nothing marks the last one, so only a pause can end the gesture.
        for (int i = 0; i < 3; ++i)
            wheel(120);
        EXPECT_EQ(r.commits, 0);
        // The pause is timed by the event loop, so it has to turn. The deadline of 3 seconds turns
        // a missing commit into a failure instead of an endless wait.
        const QDeadlineTimer deadline(3000);
        while (r.commits == 0 && !deadline.hasExpired())
            FOLTestEventLoop::turn();
        EXPECT_EQ(r.commits, 1);
        EXPECT_EQ(r.valueAtCommit, r.value());
        EXPECT_GT(r.value(), 0);
        // Another 50 ms of turning would bring out a second commit for the same three clicks.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 50)
            FOLTestEventLoop::turn();
        EXPECT_EQ(r.commits, 1);

        // A press elsewhere ends the gesture first.
        QWidget elsewhere;
        // Opens a new gesture that has really changed the value, since the three notches left room
        // below.
        wheel(-120);
        // The press goes to an unrelated widget that is never shown, yet it ends the gesture at
        // once, without waiting for the pause. A panel thus commits the turned value before the
        // press has its own effect.
        mouse(elsewhere, QEvent::MouseButtonPress, {5, 5});
        EXPECT_EQ(r.commits, 2);
        // A touchpad says when its scroll ends; a wheel that changes nothing commits nothing.
        wheel(120, Qt::ScrollUpdate);
        // The end phase carries no movement of its own but commits immediately, so no event loop
        // has to turn here.
        wheel(0, Qt::ScrollEnd);
        EXPECT_EQ(r.commits, 3);
        // Already at 100, a notch upwards changes nothing. The press that would have ended the
        // gesture therefore leaves the count at 3.
        r.toTheTop();
        wheel(120);
        mouse(elsewhere, QEvent::MouseButtonPress, {5, 5});
        EXPECT_EQ(r.commits, 3);
    }
}

// The wheel over the size stepper beside a size field turns the field, as one gesture.
TEST_F(ControlsTest, TheWheelOverAStepperTurnsItsField)
{
    // The parent owns the field and the stepper, so both go when the panel leaves scope.
    QWidget panel;
    auto* field = new TextField(&panel);
    field->setMaxMinVal(500, 1);
    field->setText(QStringLiteral("72"));
    field->setWheelGestures(true);
    auto* stepper = new QSpinBox(&panel);
    stepper->setRange(1, 600);
    stepper->setValue(72);
    stepper->setFixedWidth(18);
    // Hands the stepper's wheel events to the field. The stepper's range and value are set apart
    // from the field's, so a turn that reached the stepper itself would show in its value.
    field->takeWheelOf(stepper);
    int actions = 0;
    QObject::connect(field, &TextField::action, [&] { ++actions; });
    // The click is on the field, while the wheel below turns over the stepper: the field's claim
    // covers both.
    claimWheel(*field);
    for (int i = 0; i < 2; ++i) {
        // The second event both steps and closes the gesture: 72 becomes 73, then 74, and one
        // action goes out for the two steps. The stepper keeps 72 because the event never turned
        // it.
        QWheelEvent event(QPointF(9, 10), QPointF(9, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          i == 0 ? Qt::ScrollUpdate : Qt::ScrollEnd, false);
        QApplication::sendEvent(stepper, &event);
    }
    EXPECT_EQ(field->text(), "74");
    EXPECT_EQ(stepper->value(), 72);
    EXPECT_EQ(actions, 1);
}

// The wheel turned to scroll a panel passes over its controls: a slider, a number field,
// the stepper beside a field and the photo editor's field take it only once clicked (until
// the pointer leaves them) or while they have the focus; otherwise the event goes on.
// The wheel comes as the window system sends it: on its way it may give the focus to a
// control that takes it from the wheel, and what a control leaves goes on to the panel around
// it, which scrolls, as the effects box and the gallery's text boxes do on a low screen.
TEST_F(ControlsTest, TheWheelTurnsOnlyAControlClickedOrFocused)
{
    // A view 200 high over a panel 1000 high leaves room to scroll, so a wheel event that a
    // control passes on becomes visible in the scroll bar.
    QScrollArea area;
    area.resize(300, 200);
    auto* panel = new QWidget;
    panel->resize(300, 1000);
    area.setWidget(panel);
    auto* slider = new TECustomSlider(panel);
    slider->setRange(0, 100);
    slider->setGeometry(0, 0, 200, 24);
    auto* field = new TextField(panel);
    field->setMaxMinVal(100, 0);
    field->setGeometry(0, 30, 44, 24);
    auto* sized = new TextField(panel);
    sized->setMaxMinVal(100, 0);
    sized->setGeometry(0, 60, 44, 24);
    auto* stepper = new QSpinBox(panel);
    stepper->setRange(0, 100);
    stepper->setGeometry(50, 60, 18, 24);
    // The rig named "stepper" turns the wheel over this spin box but reads the value from the
    // field beside it.
    sized->takeWheelOf(stepper);
    auto* edtr = new FOLMac_Edtr_TextField(panel);
    edtr->setMyState(0, 100, 1, false);
    edtr->setGeometry(0, 90, 44, 24);
    // Qt's own combo and spin boxes, held to the same rule by the panels that show them.
    auto* combo = new QComboBox(panel);
    // 101 entries make the index run from 0 to 100 like the other controls' values, so 50 is a
    // middle position here too.
    for (int i = 0; i <= 100; ++i)
        combo->addItem(QString::number(i));
    combo->setGeometry(0, 120, 80, 24);
    auto* spin = new QSpinBox(panel);
    spin->setRange(0, 100);
    spin->setGeometry(0, 150, 60, 24);
    FOLWheelClaim::guardAll(panel);
    // Brings the six controls to one form: where the wheel turns, how the value is read, and how
    // it is put back to 50.
    struct Rig {
        const char* name;
        QWidget* control;  // where the wheel turns
        std::function<int()> value;
        std::function<void()> reset;
    };
    const Rig rigs[] = {
        {"slider", slider, [=] { return slider->value(); }, [=] { slider->setIntValue(50); }},
        {"field", field, [=] { return field->text().toInt(); }, [=] { field->setText(QStringLiteral("50")); }},
        {"stepper", stepper, [=] { return sized->text().toInt(); }, [=] { sized->setText(QStringLiteral("50")); }},
        {"photo editor's field", edtr, [=] { return edtr->intValue(); }, [=] { edtr->setIntValue(50); }},
        {"combo box", combo, [=] { return combo->currentIndex(); }, [=] { combo->setCurrentIndex(50); }},
        {"spin box", spin, [=] { return spin->value(); }, [=] { spin->setValue(50); }}};
    area.show();
    area.activateWindow();
    // Activation arrives through the event loop, and a widget has the keyboard focus only in the
    // active window, so the focus checks below need this wait.
    const QDeadlineTimer active(5000);
    while (!area.isActiveWindow() && !active.hasExpired())
        FOLTestEventLoop::turn();
    ASSERT_TRUE(area.isActiveWindow());
    QScrollBar* scroll = area.verticalScrollBar();
    // If nothing could scroll, an event passed on would look the same as one that was lost.
    ASSERT_GT(scroll->maximum(), 0);
    for (const Rig& r : rigs) {
        SCOPED_TRACE(r.name);
        // The wheel turned down over the control: it turned the control, or scrolled the panel.
        const auto turned = [&] {
            // 50 leaves room in both directions, and a scroll bar at 0 can move down, so either
            // effect of a downward notch can be seen.
            r.reset();
            scroll->setValue(0);
            QWheelEvent event(QPointF(5, 5), r.control->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            // As the window system's events come: sendEvent would take them for the program's own.
            QSpontaneKeyEvent::setSpontaneous(&event);
            // Calls notify directly because sendEvent would clear the mark just set.
            qApp->notify(r.control, &event);
            const bool changed = r.value() != 50;
            // The two conditions must differ: exactly one of control and panel may have moved.
            // Both true means the event was used twice, both false means it got lost.
            EXPECT_NE(changed, scroll->value() > 0) << (changed ? "the wheel turned the control and scrolled the panel"
                                                                : "the wheel neither turned the control nor scrolled the panel");
            return changed;
        };
        // Takes the focus off the controls, so that neither a claim nor the focus speaks for this
        // one.
        area.setFocus();
        EXPECT_FALSE(turned()) << "the wheel turned a control nobody touched";
        claimWheel(*r.control);
        // The claiming click may have given a field the focus. Moving it away again proves that
        // the click alone is enough.
        area.setFocus();
        EXPECT_TRUE(turned()) << "a clicked control ignores the wheel";
        // Leaving gives up the claim. The focus is still on the area, so the next turn scrolls the
        // panel.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(r.control, &leave);
        EXPECT_FALSE(turned()) << "the control keeps the wheel after the pointer left it";
        // The slider's policy refuses focus from clicks and Tab, but a direct call still gives it,
        // so the rule can be tried on it as on the others.
        r.control->setFocus();
        ASSERT_TRUE(r.control->hasFocus());
        EXPECT_TRUE(turned()) << "a focused control ignores the wheel";
        area.setFocus();
    }
}

// Puts possible states of a half-typed text before each formatter. A formatter answers for the
// partial text, so an empty field or a lone minus can be valid although neither is a number yet.
TEST_F(ControlsTest, FormatterChecks)
{
    FOL_Mac_TextFieldFormatter range;
    range.setMaxCharsAllowed(3);
    range.setMinAndMaxVal(0, 100);
    FOL_Mac_TextFieldFormatter signedRange;
    signedRange.hasNegative(true);
    // Four characters leave room for "-100"; "-101" is just as long and is refused for its value
    // instead.
    signedRange.setMaxCharsAllowed(4);
    signedRange.setMinAndMaxVal(-100, 100);
    FOLMac_IntFormatter integer;
    FOLMac_IntFormatter negative;
    negative.hasNegative(true);
    FOLMac_DecFormatter dec;
    dec.setSeparator(".");
    dec.setMaxCharsAllowed(6);
    FOLMac_Edtr_DecFormatter edtrDec;
    edtrDec.setSeparator(".");
    NumberFormatter digits;
    FOL_Mac_AddressFieldFormatter address;
    FOL_Mac_TextFormatter line;
    // Its length limit is left unset to show what that means: even a single character is too long.
    FOL_Mac_TextFieldFormatter zeroLength;
    zeroLength.setMinAndMaxVal(0, 100);

    // The two numbers of an edit rise when something is typed ({"100", 3, 2}) and fall for a
    // deletion ({"10", 2, 3}). "1000" is both too long and out of range and reports the length,
    // which is therefore tested first. A null reason means the message is not compared. The street
    // name is split into two literals because the letter e would otherwise be read as part of the
    // hexadecimal escape before it.
    const struct {
        const FOLFormatter* formatter;
        FOLEdit edit;
        bool ok;
        const char* reason;
    } cases[] = {
        {&range, {"100", 3, 2}, true, ""},
        {&range, {"1000", 4, 3}, false, "Input length is greater than specified."},
        {&range, {"101", 3, 2}, false, "Value is out of range."},
        {&range, {"1a", 2, 1}, false, "Input is not an integer."},
        {&range, {"", 0, 0}, true, ""},
        {&range, {"10", 2, 3}, true, ""}, // a deletion
        {&signedRange, {"-", 1, 0}, true, ""},
        {&signedRange, {"-50", 3, 2}, true, ""},
        {&signedRange, {"-101", 4, 3}, false, "Value is out of range."},
        {&zeroLength, {"1", 1, 0}, false, "Input length is greater than specified."},
        {&integer, {"-", 1, 0}, false, "Input is not an integer."},
        {&negative, {"-", 1, 0}, true, ""},
        {&negative, {"5-", 2, 1}, false, "Input is not an integer."},
        {&negative, {"5", 1, 2}, true, ""},
        {&dec, {"12.5", 4, 3}, true, nullptr},
        {&dec, {"12.", 3, 2}, true, nullptr},
        {&dec, {"12.5.", 5, 4}, false, nullptr},
        {&dec, {"1.2.5", 2, 1}, false, nullptr},
        {&dec, {"12a", 3, 2}, false, nullptr},
        {&edtrDec, {"1.5", 3, 2}, true, nullptr},
        {&edtrDec, {"1a", 2, 1}, false, "\"a\" is not allowed in a decimal number."},
        {&edtrDec, {"1.5.", 4, 3}, false, "\".\" can't be entered more than once."},
        {&edtrDec, {"-1", 1, 0}, false, "\"-\" is not allowed in a decimal number."},
        {&digits, {"12", 2, 1}, true, nullptr},
        {&digits, {"-12", 1, 0}, false, "non-numeric characters."},
        {&address, {"Main St. 5, Flat_2", 0, 0}, true, nullptr},
        {&address, {"Main-St", 0, 0}, false, nullptr},
        {&address, {QString::fromUtf8("Stra\xc3\x9f" "e"), 0, 0}, false, nullptr},
        {&line, {"one\ntwo", 0, 0}, false, nullptr},
        {&line, {"", 0, 0}, true, nullptr},
    };
    for (const auto& c : cases) {
        // Starts with a text no formatter gives, so the accepted cases that expect an empty reason
        // prove that the formatter cleared it.
        QString reason = QStringLiteral("unset");
        EXPECT_EQ(c.formatter->isPartialStringValid(c.edit, &reason), c.ok) << c.edit.newText.toStdString();
        if (c.reason)
            EXPECT_EQ(reason.toStdString(), std::string(c.reason)) << c.edit.newText.toStdString();
    }
}

// Steps two kinds of number field past their ends and counts their actions. The counts show that a
// step which leaves the value as it was can still send the action.
TEST_F(ControlsTest, SteppedFields)
{
    TextField field;
    // The maximum comes first in this call, whereas setMyState below takes the minimum first.
    field.setMaxMinVal(255, 0);
    field.setNeedsToSendAction(true);
    int actions = 0;
    QObject::connect(&field, &TextField::action, [&] { ++actions; });
    // The action counts add up from row to row. 250 + 10 = 260 stops at 255. 300 is first brought
    // into the range and then stepped, 255 - 1 = 254. Half a wheel step changes nothing but sends
    // the action, while a mainly horizontal turn sends none.
    const struct {
        const char* start;
        double dx, dy;
        int key;
        const char* expected;
        int actionsAfter;
    } cases[] = {
        {"250", 0, 10, 0, "255", 1},
        {"0", 0, 0, Qt::Key_Down, "0", 2},
        {"300", 0, 0, Qt::Key_Down, "254", 3},
        {"100", 2, 1, 0, "100", 3}, // horizontal: nothing, not even the action
        {"100", 0, 0.5, 0, "100", 4},
        {"10", 0, -3, 0, "7", 5},
    };
    for (const auto& c : cases) {
        field.setText(c.start);
        // A key of 0 marks a row that turns the wheel instead.
        if (c.key)
            field.stepKey(c.key);
        else
            field.stepWheel(c.dx, c.dy);
        EXPECT_EQ(field.text().toStdString(), std::string(c.expected)) << c.start;
        EXPECT_EQ(actions, c.actionsAfter) << c.start;
    }
    field.setReadOnly(true);
    field.stepKey(Qt::Key_Up);
    // A read-only field ignores the key altogether: the count stays at the 5 reached in the table.
    EXPECT_EQ(actions, 5);

    FOLMac_Edtr_TextField edtr;
    edtr.setMyState(0, 255, 1, false);
    int edtrActions = 0;
    QObject::connect(&edtr, &FOLMac_Edtr_TextField::action, [&] { ++edtrActions; });
    edtr.setText("255");
    edtr.stepKey(Qt::Key_Up);
    EXPECT_EQ(edtr.text(), "255");
    edtr.setText("254");
    // 254 + 3 = 257 stops at 255, since this field was not told to wrap.
    edtr.stepWheel(0, 3);
    EXPECT_EQ(edtr.text(), "255");
    edtr.stepWheel(1, 3);
    // Counted over the key at the upper end and the two wheel turns together.
    EXPECT_EQ(edtrActions, 2);
    edtr.stepWheel(0, 0.5);
    EXPECT_EQ(edtr.text(), "255");
    EXPECT_EQ(edtrActions, 3);
    edtr.setMyState(0.1f, 9.99f, 0.5f, true);
    edtr.setText("9.8");
    edtr.stepKey(Qt::Key_Up);
    // 9.8 + 0.5 = 10.3 is beyond the maximum, so the field stops at 9.99 and not on a multiple of
    // the step.
    EXPECT_FLOAT_EQ(edtr.floatValue(), 9.99f);
}

// With wrapping on, the wheel runs through the range as a ring; the keys of the same field, and
// the wheel of a field without the option, stop at the ends.
TEST_F(ControlsTest, WrappingWheelField)
{
    FOLMac_Edtr_TextField field;
    field.setMyState(0, 255, 1, false);
    field.setWheelWraps(true);
    int actions = 0;
    QObject::connect(&field, &FOLMac_Edtr_TextField::action, [&] { ++actions; });
    // The range 0 to 255 has 256 values, so the ends are neighbours: 254 + 2 = 256 becomes 0, and
    // 1 - 2 = -1 becomes 255. Half a step leaves 100 alone.
    const struct {
        const char* start;
        double dy;
        const char* expected;
    } cases[] = {
        {"254", 1, "255"}, {"255", 1, "0"}, {"0", 1, "1"},  {"1", -1, "0"},   {"0", -1, "255"},
        {"255", -1, "254"}, {"254", 2, "0"}, {"1", -2, "255"}, {"100", 0.5, "100"},
    };
    for (const auto& c : cases) {
        field.setText(c.start);
        field.stepWheel(0, c.dy);
        EXPECT_EQ(field.text().toStdString(), std::string(c.expected)) << c.start << " " << c.dy;
    }
    // Nine rows, nine actions: the half step counts although its value did not change.
    EXPECT_EQ(actions, 9);
    // The keys keep the range.
    field.setText("255");
    field.stepKey(Qt::Key_Up);
    EXPECT_EQ(field.text(), "255");

    // Without the option a -100..100 field stops at its ends.
    FOLMac_Edtr_TextField ranged;
    ranged.setMyState(-100, 100, 1, false);
    ranged.setText("99");
    // 99 + 5 = 104 stops at 100, and below -98 - 5 = -103 stops at -100.
    ranged.stepWheel(0, 5);
    EXPECT_EQ(ranged.text(), "100");
    ranged.setText("-98");
    ranged.stepWheel(0, -5);
    EXPECT_EQ(ranged.text(), "-100");
}

// Tries pointer and key input on a push and a radio button while the guard holds, then again after
// it lets go, to show that the refused input left nothing behind.
TEST_F(ControlsTest, InputGuardHoldsEveryButton)
{
    QPixmap strip(10, 50);
    strip.fill(Qt::gray);
    FOLuBitmapButton::registerStrip("GuardStrip", strip);
    FOLuBitmapButton push("GuardStrip");
    FOLuBitmapButton radio("GuardStrip");
    radio.setButtonType(FOLuBitmapButton::Radio);
    push.resize(10, 10);
    radio.resize(10, 10);
    int clicks = 0;
    QObject::connect(&push, &QAbstractButton::clicked, [&] { ++clicks; });
    QObject::connect(&radio, &QAbstractButton::clicked, [&] { ++clicks; });
    auto click = [](QWidget* w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(w, &release);
    };
    // The guard reads this variable by reference, so changing it later releases the buttons
    // without installing a new guard.
    bool captured = true;
    FOLuBitmapButton::setInputGuard([&] { return captured; });
    for (FOLuBitmapButton* b : {&push, &radio}) {
        click(b);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(b, &enter);
        // Neither the click nor the pointer's entry may show: without the guard the frame would
        // now be Hover.
        EXPECT_EQ(b->currentFrame(), FOLuBitmapButton::Normal);
        EXPECT_FALSE(b->performKeyEquivalent());
    }
    EXPECT_EQ(radio.state(), 0);
    EXPECT_EQ(clicks, 0);
    // With the guard off, the click turns the radio button on and the key equivalent clicks the
    // push button: two clicks in all, none left over from the held input.
    captured = false;
    click(&radio);
    EXPECT_EQ(radio.state(), 1);
    EXPECT_TRUE(push.performKeyEquivalent());
    EXPECT_EQ(clicks, 2);
    // The guard is shared by all buttons and refers to a local variable, so it must be removed
    // before this function returns; a later test's button would otherwise call into a variable
    // that is gone.
    FOLuBitmapButton::setInputGuard(nullptr);
}

// Walks through the five frames of a small strip and checks that each is cut at its exact rows and
// counted from the bottom.
TEST_F(ControlsTest, FortyPixelStripGivesEightPixelPicturesFromTheBottom)
{
    // Five bands of 8 pixels, each its own grey; band 0 is the lowest.
    QImage strip(6, 40, QImage::Format_RGB32);
    // The integer division comes first: rows 0 to 7 give 0 and rows 32 to 39 give 4 * 40 = 160.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 6; ++x)
            strip.setPixel(x, y, qRgb(y / 8 * 40, 0, 0));
    FOLuBitmapButton::registerStrip("FortyStrip", QPixmap::fromImage(strip));
    FOLuBitmapButton button("FortyStrip");
    for (int frame = 0; frame < 5; ++frame) {
        button.useBitmapImageType(frame);
        // The size hint is that of one frame, 40 / 5 = 8 rows, not of the whole strip.
        ASSERT_EQ(button.sizeHint(), QSize(6, 8));
        button.resize(6, 8);
        const QImage shown = button.grab().toImage();
        // Frame 0 is the lowest band, (4 - 0) * 40 = 160. Looking at the first and the last row
        // catches a cut that is off by one, which would show the neighbouring band.
        EXPECT_EQ(qRed(shown.pixel(3, 0)), (4 - frame) * 40) << frame;
        EXPECT_EQ(qRed(shown.pixel(3, 7)), (4 - frame) * 40) << frame;
    }
}

TEST_F(ControlsTest, IconStripsFallBackToTheirWordsAndNameWhatIsMissing)
{
    QTemporaryDir folder;
    QImage red(24, 24, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder.filePath(QStringLiteral("IconOne.png"))));
    // This file exists but cannot be decoded, which must be treated like a file that is not there.
    QFile broken(folder.filePath(QStringLiteral("IconBroken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    const FOLIconStrip strips[] = {{"IconOne", "One"}, {"IconMissing", "Gone"}, {"IconBroken", "Bad"}};
    // 34 by 32 is the size of a face with a picture, 26 the height of a face with a word. The
    // returned names keep the order of the list and cover both the absent and the unreadable icon.
    const QStringList missing = FOLRegisterIconStrips(folder.path(), strips, QSize(34, 32), 26);
    EXPECT_EQ(missing, (QStringList{QStringLiteral("IconMissing"), QStringLiteral("IconBroken")}));

    // Five frames of the icon's size; the picture sits in the middle of each.
    FOLuBitmapButton icon(QStringLiteral("IconOne"));
    // Five faces of 32 rows each make 160.
    EXPECT_EQ(icon.strip().size(), QSize(34, 160));
    const QImage strip = icon.strip().toImage();
    for (int frame = 0; frame < 5; ++frame) {
        // Here the frames are counted from the top of the strip: for frame 0 the middle of the
        // face is row 16, for frame 4 it is row 144.
        const QRgb middle = strip.pixel(17, frame * 32 + 16);
        EXPECT_GT(qRed(middle), 200) << frame;
        // The icon is pure red, so its green is close to 0. The Disabled face is the fourth from
        // the top, 4 - 1 = 3, and may be paler, hence its higher limit.
        EXPECT_LT(qGreen(middle), frame == 4 - FOLuBitmapButton::Disabled ? 140 : 20) << frame;
    }
    // A missing or unreadable icon: a word on a face of the text height.
    for (const char* name : {"IconMissing", "IconBroken"}) {
        FOLuBitmapButton word{QString::fromLatin1(name)};
        // 5 * 26 = 130 rows, where a picture strip has 160, so the height alone tells which kind
        // was made.
        EXPECT_EQ(word.strip().height(), 5 * 26) << name;
    }
}

// Runs the open panel with an answerer in place of the user, once choosing a file and once
// choosing nothing.
TEST_F(ControlsTest, SharedOpenPanel)
{
    FOL_Mac_OpenPanel* panel = FOL_Mac_OpenPanel::sharedOpenPanel();
    // Both calls give the same object, so settings and the last file name are shared by whoever
    // uses the panel.
    EXPECT_EQ(panel, FOL_Mac_OpenPanel::sharedOpenPanel());
    QStringList seen;
    // Records what the panel was asked for, the folder first and then the types, and answers with
    // a path inside that folder.
    FOL_Mac_OpenPanel::setAnswerer([&](const QString& folder, const QStringList& types) {
        seen << folder << types;
        return folder + "/a.ton";
    });
    panel->setCanChooseDirectories(false);
    panel->setCanChooseFiles(true);
    EXPECT_EQ(panel->runModalForDirectory("/x/Tone", QString(), {"ton"}), 1);
    EXPECT_EQ(panel->filename(), "/x/Tone/a.ton");
    EXPECT_EQ(seen, (QStringList{"/x/Tone", "ton"}));
    FOL_Mac_OpenPanel::setAnswerer([](const QString&, const QStringList&) { return QString(); });
    // An answer without a path counts as a cancel: the result is 0, and the file name of the
    // earlier run is cleared rather than kept.
    EXPECT_EQ(panel->runModalForDirectory("/x", QString(), {}), 0);
    EXPECT_TRUE(panel->filename().isEmpty());
    // The answerer is static and would otherwise go on answering for panels opened by later tests.
    FOL_Mac_OpenPanel::setAnswerer(nullptr);
}

} // namespace
