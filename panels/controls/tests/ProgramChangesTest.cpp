/*
 * Checks that controls stay consistent when the program, rather than the user, changes them. Text
 * fields get a value through setText and are then edited with synthetic keys, which must act on
 * the text shown. A slider is disabled and sent wheel and key events, which must change neither
 * its value nor its action count, and is then enabled again to show that the same wheel event
 * works.
 */
#include "FOLFormatters.h"
#include "FOLSteppedFields.h"
#include "TECustomSlider.h"
#include "support/TestApplication.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

void key(QWidget& w, int k, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(&w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(&w, &release);
}

// A value the program writes into a field is what the user's next keystroke edits.
TEST(ProgramChanges, AFieldSetByTheProgramIsEditedFromWhatItShows)
{
    TestApplication();
    struct Case {
        const char* set;
        // The result of End, Backspace and 2 on the set text: "-50" becomes "-5" and then "-52".
        // With "-7" a lone "-" remains in between, so the formatter has to accept that unfinished
        // number.
        const char* expect;
    } cases[] = {{"-50", "-52"}, {"-7", "-2"}, {"35", "32"}, {"-100", "-102"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        FOLMac_Edtr_TextField editor;
        auto* formatter = new FOLMac_Edtr_IntFormatter(&editor);
        formatter->hasNegative(true);
        editor.setValidator(formatter);
        // Gives the editor an earlier value that differs from each case, so an edit based on 0
        // instead of the new text would not give the expected result.
        editor.setIntValue(0);
        editor.setText(QString::fromLatin1(c.set)); // as a slider writes it
        editor.setFocus();
        key(editor, Qt::Key_End);
        key(editor, Qt::Key_Backspace);
        key(editor, Qt::Key_2, "2");
        EXPECT_EQ(editor.text(), QString::fromLatin1(c.expect));

        TextField panel;
        auto* ranged = new FOL_Mac_TextFieldFormatter(&panel);
        ranged->hasNegative(true);
        ranged->setMaxCharsAllowed(4);
        ranged->setMinAndMaxVal(-100, 100);
        panel.setValidator(ranged);
        panel.setText(QString::fromLatin1(c.set));
        key(panel, Qt::Key_End);
        key(panel, Qt::Key_Backspace);
        key(panel, Qt::Key_2, "2");
        // -102 is below the minimum of -100 set above, so for that case the panel field's text is
        // not compared.
        if (QByteArray(c.expect) != "-102") // out of the panel field's range
            EXPECT_EQ(panel.text(), QString::fromLatin1(c.expect));
    }
}

TEST(ProgramChanges, ADisabledSliderIgnoresWheelAndKeysAndLooksDisabled)
{
    TestApplication();
    TECustomSlider slider;
    slider.setRange(-100, 100);
    slider.setSliderAttributes(QColor(255, 0, 0), QColor(255, 0, 0), 0);
    slider.setIntValue(10);
    slider.resize(200, 24);
    int actions = 0;
    QObject::connect(&slider, &TECustomSlider::sliderAction, [&] { ++actions; });
    // Taken at value 10, the same value the slider has in the disabled picture, so a difference at
    // the knob's centre comes from the drawing and not from a moved knob.
    const QImage enabled = slider.grab().toImage();

    auto wheel = [&] {
        // An angle delta of 120 is one notch of an ordinary wheel, sent here at the middle of the
        // 200 by 24 slider.
        QWheelEvent event(QPointF(100, 12), QPointF(100, 12), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &event);
    };
    slider.setEnabled(false);
    wheel();
    key(slider, Qt::Key_Right);
    key(slider, Qt::Key_PageUp);
    EXPECT_EQ(slider.value(), 10);
    EXPECT_EQ(actions, 0);
    const QImage disabled = slider.grab().toImage();
    const QRect knob = slider.rcKnobPos();
    // An empty rectangle has no meaningful centre, so the pixel comparison below depends on this
    // check.
    ASSERT_FALSE(knob.isEmpty());
    // The knob is drawn faded: its centre differs from the enabled drawing.
    EXPECT_NE(enabled.pixel(knob.center()), disabled.pixel(knob.center()));
    GrabToPng(slider, "slider-disabled");

    slider.setEnabled(true);
    // The wheel turns a slider once it has been clicked (the middle button moves nothing).
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, QPointF(5, 5), QPointF(5, 5), Qt::MiddleButton,
                          type == QEvent::MouseButtonPress ? Qt::MiddleButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&slider, &click);
    }
    wheel();
    // Only a change is required; the direction and size of the step are left open.
    EXPECT_NE(slider.value(), 10);
    EXPECT_GT(actions, 0);
}

} // namespace
