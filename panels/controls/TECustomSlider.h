#pragma once
#include <QColor>
#include <QSlider>

class FOLWheelClaim;
class FOLWheelGesture;

// The slider of every property panel and of both editors. It knows the value at which its
// property is neutral (the cutoff): the knob carries a coloured ring whenever the value
// differs from it, and a right-click (or Control-click) on the knob puts the value back.
// `sliderAction` is the slider's action; `mouseUpOnSlider` ends every gesture that can
// change the value, for panels that commit only then.
class TECustomSlider : public QSlider {
    Q_OBJECT
public:
    explicit TECustomSlider(QWidget* parent = nullptr);

    bool setSliderAttributes(const QColor& custom, const QColor& defaultColor, float cutoff);
    void setSliderCustomColor(const QColor& color) { m_sliderCustomColor = color; }
    QColor sliderCustomColor() const { return m_sliderCustomColor; }
    void setSliderDefaultColor(const QColor& color) { m_sliderDefaultColor = color; }
    QColor sliderDefaultColor() const { return m_sliderDefaultColor; }
    float threshhold() const { return m_threshhold; }
    void setContinuos() { m_bIsContinuos = true; }
    bool isContinuos() const { return m_bIsContinuos; }
    // Redraws the knob at once.
    void updateSlider() { update(); }

    // Sets the value without sending the action.
    void setIntValue(int value);
    // Own enabled flag; a disabled slider ignores every press.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_bIsEnabled; }
    // A gesture (a drag, or the wheel's clicks) is under way and not committed yet.
    bool gesturePending() const;

    // The knob rectangle of the last drawing: the hit area of the reset clicks.
    QRect rcKnobPos() const { return m_rcKnobPos; }
    // Which ring the knob carries now: 0 none, -1 the default colour, 1 the custom colour.
    int ringSide() const;

signals:
    void sliderAction();
    void mouseUpOnSlider(TECustomSlider* slider);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A disabled slider is not stepped by the wheel or the keys either.
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void resetToCutoff();
    QRect knobRect() const;

    float m_threshhold = 0.0f;
    QColor m_sliderCustomColor = QColor(0, 0, 255);
    QColor m_sliderDefaultColor = QColor(255, 0, 0);
    bool m_bIsContinuos = false;
    bool m_bIsEnabled = true;
    bool m_bSilent = false;
    bool m_bTracking = false;
    bool m_bControlPress = false;
    mutable QRect m_rcKnobPos;
    // The wheel's clicks: their value is committed once, as a release does.
    FOLWheelGesture* m_wheel;
    FOLWheelClaim* m_wheelClaim;
};
