/*
 * Gives a horizontal QSlider a hand-drawn knob, a ring that tells on which side of the cutoff the
 * value lies, and a reset to that cutoff. Value changes leave as sliderAction unless m_bSilent is
 * up. Presses pass through the slider's own enabled flag and mode before QSlider sees them; a
 * normal-mode release, a reset or the end of a wheel gesture then sends mouseUpOnSlider. Painting
 * records the knob's square for callers, while hit tests ask the style afresh.
 */
#include "TECustomSlider.h"

#include "FOLApplicationFolder.h"
#include "FOLKeyTable.h"
#include "FOLWheelGesture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

#include <cmath>

TECustomSlider::TECustomSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , m_wheel(new FOLWheelGesture(this, [this] { emit mouseUpOnSlider(this); }))
    , m_wheelClaim(new FOLWheelClaim(this))
{
    // Clicks and Tab leave the focus where it is; setFocus called by the program still works.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QSlider::valueChanged, this, [this] {
        if (!m_bSilent)
            emit sliderAction();
    });
}

// m_bTracking is set in normal mode alone, so a drag in continuous mode never counts as pending.
bool TECustomSlider::gesturePending() const { return m_wheel->pending() || (m_bTracking && isSliderDown()); }

bool TECustomSlider::setSliderAttributes(const QColor& custom, const QColor& defaultColor, float cutoff)
{
    m_threshhold = cutoff;
    m_sliderCustomColor = custom;
    m_sliderDefaultColor = defaultColor;
    update();
    return true;
}

// QSlider emits valueChanged inside setValue, so the flag need only be up for that call. Other
// listeners to valueChanged still hear the change, and the value is clamped to the range.
void TECustomSlider::setIntValue(int value)
{
    m_bSilent = true;
    setValue(value);
    m_bSilent = false;
}

// Hides QWidget::setEnabled, which is not virtual: a call through a QWidget pointer would switch
// the widget itself and leave this flag alone.
void TECustomSlider::setEnabled(bool enabled)
{
    m_bIsEnabled = enabled;
    update();
}

// With a cutoff of 2.7 the value 2 gives -1 and 3 gives 1, so a fractional cutoff never yields 0
// while both colours are valid. An invalid colour drops the ring on its side.
int TECustomSlider::ringSide() const
{
    const float v = static_cast<float>(value());
    if (v < m_threshhold && m_sliderDefaultColor.isValid())
        return -1;
    if (v > m_threshhold && m_sliderCustomColor.isValid())
        return 1;
    return 0;
}

QRect TECustomSlider::knobRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void TECustomSlider::resetToCutoff()
{
    // The cutoff is truncated to a whole value, so a fractional cutoff shows its ring.
    setIntValue(static_cast<int>(m_threshhold));
    // Sent by hand because setIntValue is silent: one action goes out even when the value was
    // already at the cutoff.
    emit sliderAction();
    emit mouseUpOnSlider(this);
}

void TECustomSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    // The slider keeps its own enabled flag: the style draws from the disabled colours only
    // when told, or the filled part of the groove keeps its highlight.
    if (!m_bIsEnabled) {
        option.state &= ~QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    // The knob: a square knob rectangle, the knob picture, and the ring when not neutral.
    QRect k = knobRect();
    const int side = qMin(k.height(), height());
    k = QRect(k.center().x() - side / 2, (height() - side) / 2, side, side);
    m_rcKnobPos = k;
    const QRectF r = QRectF(k).adjusted(1, 1, -1, -1);
    painter.setRenderHint(QPainter::Antialiasing);
    // Loaded once, at the first drawing, and shared by the sliders; a picture that cannot be read
    // leaves the gradient knob below.
    static const QPixmap picture(QString::fromStdString((FOLApplicationFolder() / "Resources" / "smallBlueKnob.tiff").string()));
    if (!m_bIsEnabled)
        painter.setOpacity(0.4); // a disabled slider's knob looks faded, as its groove does
    if (!picture.isNull()) {
        painter.drawPixmap(r, picture, picture.rect());
    } else {
        QRadialGradient gradient(r.center(), r.height() / 2);
        gradient.setColorAt(0, QColor(200, 220, 255));
        gradient.setColorAt(1, m_bIsEnabled ? QColor(40, 90, 200) : QColor(150, 150, 150));
        painter.setBrush(gradient);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(r.adjusted(2, 2, -2, -2));
    }
    const int ring = ringSide();
    if (ring != 0) {
        QPainterPath path;
        // The odd-even rule fills just the band between the two circles: a square of 20 gives
        // radii 6 and 8.
        path.setFillRule(Qt::OddEvenFill);
        path.addEllipse(r.center(), r.height() / 2 - 4, r.height() / 2 - 4);
        path.addEllipse(r.center(), r.height() / 2 - 2, r.height() / 2 - 2);
        painter.fillPath(path, ring < 0 ? m_sliderDefaultColor : m_sliderCustomColor);
    }
}

void TECustomSlider::mousePressEvent(QMouseEvent* event)
{
    // Comes before the enabled check, so a press closes an open wheel gesture even on a slider
    // disabled meanwhile.
    m_wheel->end();
    if (!m_bIsEnabled)
        return;
    const bool onKnob = knobRect().contains(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        if (onKnob)
            resetToCutoff();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const bool control = FOLMacFlagsFromQtModifiers(event->modifiers()) & kFOLControlKeyMask;
    if (m_bIsContinuos) {
        if (control) {
            if (onKnob)
                resetToCutoff();
            return;
        }
        // m_bTracking stays false here, so the release sends no mouseUpOnSlider.
        QSlider::mousePressEvent(event);
        return;
    }
    // Normal mode: tracked as an ordinary slider until the release.
    m_bTracking = true;
    // Noted at the press: letting go of Control during the drag still resets at the release.
    m_bControlPress = control;
    QSlider::mousePressEvent(event);
}

void TECustomSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bIsEnabled)
        QSlider::mouseMoveEvent(event);
}

void TECustomSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bIsEnabled)
        return;
    // Goes first so that the slider is no longer down when listeners to mouseUpOnSlider ask
    // gesturePending.
    QSlider::mouseReleaseEvent(event);
    if (!m_bTracking)
        return;
    m_bTracking = false;
    if (m_bControlPress) {
        m_bControlPress = false;
        setIntValue(static_cast<int>(m_threshhold));
        emit sliderAction();
    }
    emit mouseUpOnSlider(this);
}

void TECustomSlider::wheelEvent(QWheelEvent* event)
{
    if (!m_bIsEnabled || !m_wheelClaim->taken()) {
        // An ignored wheel event travels on to the parent, which can scroll.
        event->ignore();
        return;
    }
    // At the end of the range a turn changes nothing, and the gesture must be told so.
    const int before = value();
    QSlider::wheelEvent(event);
    m_wheel->click(*event, value() != before);
}

void TECustomSlider::keyPressEvent(QKeyEvent* event)
{
    if (m_bIsEnabled)
        QSlider::keyPressEvent(event);
    else
        event->ignore();
}
