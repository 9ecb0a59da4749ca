#pragma once
#include <QLineEdit>

class FOLWheelClaim;
class FOLWheelGesture;

// Number fields whose value the scroll wheel and the up and down arrow keys step. One
// wheel notch is a delta of 1. `action` is the field's action: sent after a step and when
// editing ends.

// The panels' field: whole numbers within iMinValue..iMaxValue.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);
    void setMaxMinVal(int max, int min) { m_iMaxValue = max; m_iMinValue = min; }
    void setNeedsToSendAction(bool send) { m_bSendAction = send; }
    void shouldRespondIfNotEditable(bool respond) { m_bShouldRespondIfNotEditable = respond; }
    // The wheel's clicks make one gesture, as on the panels' sliders: the field steps with
    // each click and sends its action once, as Return would, when the clicks pause, a
    // touchpad's scroll ends or anything is pressed. Off: each click is a step of its own.
    void setWheelGestures(bool gestures) { m_bWheelGestures = gestures; }
    bool wheelGesturePending() const;
    // The wheel over a stepper beside the field turns the field instead.
    void takeWheelOf(QWidget* stepper);

    // The steps, as the wheel and the keys make them (vertical delta positive upwards).
    void stepWheel(double deltaX, double deltaY, double deltaZ = 0);
    void stepKey(int key);

signals:
    void action();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ignoresSteps() const;
    int clamped(int value) const { return qBound(m_iMinValue, value, m_iMaxValue); }
    int wheelStepped(int value, double deltaY) const;
    void wheelGesture(QWheelEvent* event, double deltaX, double deltaY);

    int m_iMaxValue = 0;
    int m_iMinValue = 0;
    bool m_bSendAction = false;
    bool m_bShouldRespondIfNotEditable = false;
    bool m_bWheelGestures = false;
    FOLWheelGesture* m_wheel;
    FOLWheelClaim* m_wheelClaim;
    FOLWheelClaim* m_stepperClaim = nullptr;
    // The gesture's value: a repaint may show the objects' value in the field meanwhile.
    int m_wheelValue = 0;
    QWidget* m_stepper = nullptr;
};

// The photo editor's field: a float or integer value within fMinimum..fMaximum; the keys
// step by fStepSize, the wheel by its delta. Always sends its action after a step.
class FOLMac_Edtr_TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit FOLMac_Edtr_TextField(QWidget* parent = nullptr);
    void setMyState(float fMin, float fMax, float fStep, bool bType);
    // The wheel then steps through 0..255 and wraps around (255 up gives 0, 0 down gives
    // 255) instead of stopping at the range; the keys keep the range.
    void setWheelWraps(bool wraps) { m_bWheelWraps = wraps; }
    float floatValue() const { return text().toFloat(); }
    int intValue() const { return text().toInt(); }
    void setFloatValue(float value);
    void setIntValue(int value) { setText(QString::number(value)); }

    void stepWheel(double deltaX, double deltaY, double deltaZ = 0);
    void stepKey(int key);

signals:
    void action();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void writeValue(double value);

    float m_fMinimum = 0;
    float m_fMaximum = 0;
    float m_fStepSize = 0;
    bool m_bFloatType = false;
    bool m_bWheelWraps = false;
    FOLWheelClaim* m_wheelClaim;
};
