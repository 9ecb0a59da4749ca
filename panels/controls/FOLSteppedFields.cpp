/*
 * Lets the wheel and the up and down keys step the number in a line edit and reports it through
 * `action`. A wheel event counts only once a claim on the field, or on its stepper, is taken; its
 * angle then becomes notches and goes to a step function. The text is the stored value: a step
 * reads it, works out the new number and writes it back. While a wheel gesture is pending in
 * TextField, m_wheelValue takes the text's place, and the action waits for the gesture's end.
 */
#include "FOLSteppedFields.h"
#include "FOLFormatters.h"
#include "FOLWheelGesture.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <cmath>

namespace {
// The formatter finds the user's edit by comparing with the text it last accepted; a text
// the program sets (a slider moved, a step) becomes that reference, so the next keystroke
// is judged against what the field shows.
void followProgramChanges(QLineEdit* field)
{
    // textChanged fires for typed edits as well as for setText, so the reference follows both. The
    // validator is looked up at each change, so one set later is followed too, and a field without
    // a formatter is passed over.
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
        if (auto* formatter = qobject_cast<const FOLFormatter*>(field->validator()))
            const_cast<FOLFormatter*>(formatter)->setAcceptedText(text);
    });
}

// One notch of an ordinary wheel is 120 eighths of a degree: a delta of 1.
constexpr double kNotch = 120.0;
} // namespace

TextField::TextField(QWidget* parent)
    : QLineEdit(parent)
    , m_wheel(new FOLWheelGesture(this, [this] {
        // Applied as a typed value and Return would be.
        setText(QString::number(m_wheelValue));
        emit action();
    }))
    , m_wheelClaim(new FOLWheelClaim(this))
{
    connect(this, &QLineEdit::editingFinished, this, &TextField::action);
    followProgramChanges(this);
}

bool TextField::wheelGesturePending() const { return m_wheel->pending(); }

void TextField::takeWheelOf(QWidget* stepper)
{
    // The claim notes clicks on the stepper, while the field's own filter takes the stepper's
    // wheel. Other events fall through, so a press still reaches both the claim and the stepper.
    m_stepper = stepper;
    m_stepperClaim = new FOLWheelClaim(stepper);
    stepper->installEventFilter(this);
}

bool TextField::ignoresSteps() const
{
    return !isEnabled() || (isReadOnly() && !m_bShouldRespondIfNotEditable);
}

void TextField::stepWheel(double deltaX, double deltaY, double deltaZ)
{
    // A delta with any sideways part is dropped whole, even if it also moves vertically.
    if (ignoresSteps() || deltaX != 0 || deltaZ != 0)
        return;
    // Text that is not a whole number, an empty field included, reads as 0, and the step starts
    // there.
    const int value = text().toInt();
    if (deltaY >= 1 || deltaY <= -1)
        setText(QString::number(wheelStepped(value, deltaY)));
    if (m_bSendAction)
        emit action();
}

// Moves a value by a delta of at least one notch and cuts the fraction: 10 with 1.5 gives 11.
// Smaller deltas return the value unchanged. The sum is made in double and bounded as long long,
// so it cannot overflow int. Downwards the value is first brought into the range: with 0..100, 150
// and -1 give 99.
int TextField::wheelStepped(int value, double deltaY) const
{
    if (deltaY >= 1)
        return int(qMin<long long>(m_iMaxValue, static_cast<long long>(value + deltaY)));
    if (deltaY <= -1)
        return int(qMax<long long>(m_iMinValue, static_cast<long long>(clamped(value) + deltaY)));
    return value;
}

void TextField::wheelGesture(QWheelEvent* event, double deltaX, double deltaY)
{
    if (ignoresSteps() || deltaX != 0)
        return;
    const int from = m_wheel->pending() ? m_wheelValue : text().toInt();
    const int to = wheelStepped(from, deltaY);
    // While a gesture is pending the text is written even at a limit, so that the field shows the
    // gesture's number again if something else replaced it.
    if (to != from || m_wheel->pending()) {
        m_wheelValue = to;
        setText(QString::number(to));
    }
    // Comes last because a scroll-end event ends the gesture inside this call, and the end reads
    // m_wheelValue.
    m_wheel->click(*event, to != from);
}

void TextField::stepKey(int key)
{
    if (ignoresSteps() || (key != Qt::Key_Up && key != Qt::Key_Down))
        return;
    // Clamped before stepping: with 0..100, a typed 150 goes to 99 on Down and to 100 on Up.
    const int value = clamped(text().toInt());
    setText(QString::number(key == Qt::Key_Up ? qMin(m_iMaxValue, value + 1) : qMax(m_iMinValue, value - 1)));
    if (m_bSendAction)
        emit action();
}

void TextField::wheelEvent(QWheelEvent* event)
{
    if (!m_wheelClaim->taken() && !(m_stepperClaim && m_stepperClaim->taken())) {
        event->ignore();
        return;
    }
    // A raw angle of 60 becomes 0.5, less than the full notch a step needs.
    const double dx = event->angleDelta().x() / kNotch, dy = event->angleDelta().y() / kNotch;
    if (m_bWheelGestures)
        wheelGesture(event, dx, dy);
    else
        stepWheel(dx, dy);
    event->accept();
}

bool TextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_stepper && event->type() == QEvent::Wheel) {
        // Unclaimed, the wheel passes the stepper by, as it passes the field.
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

void TextField::keyReleaseEvent(QKeyEvent* event)
{
    stepKey(event->key());
    QLineEdit::keyReleaseEvent(event);
}

FOLMac_Edtr_TextField::FOLMac_Edtr_TextField(QWidget* parent)
    : QLineEdit(parent)
    , m_wheelClaim(new FOLWheelClaim(this))
{
    connect(this, &QLineEdit::editingFinished, this, &FOLMac_Edtr_TextField::action);
    followProgramChanges(this);
}

void FOLMac_Edtr_TextField::setMyState(float fMin, float fMax, float fStep, bool bType)
{
    m_fMinimum = fMin;
    m_fMaximum = fMax;
    m_fStepSize = fStep;
    m_bFloatType = bType;
}

// Six significant digits are kept, and the next step starts from them: a third is shown as
// 0.333333.
void FOLMac_Edtr_TextField::setFloatValue(float value) { setText(QString::number(value, 'g', 6)); }

void FOLMac_Edtr_TextField::writeValue(double value)
{
    if (m_bFloatType)
        setFloatValue(static_cast<float>(value));
    else
        setIntValue(static_cast<int>(std::trunc(value)));
    emit action();
}

void FOLMac_Edtr_TextField::stepWheel(double deltaX, double deltaY, double deltaZ)
{
    if (isReadOnly() || deltaX != 0 || deltaZ != 0)
        return;
    double value = floatValue();
    // One turn of 256 is added or taken off: 5 with -10 gives -5, then 251; 250 with 10 gives 260,
    // then 4. The range set by setMyState plays no part here.
    if (m_bWheelWraps) {
        const int v = intValue();
        if (deltaY <= -1) {
            const int r = static_cast<int>(std::trunc(v + deltaY));
            value = v == 0 ? std::trunc(256 + deltaY) : (r < 0 ? r + 256 : r);
        } else if (deltaY >= 1) {
            const int r = static_cast<int>(std::trunc(v + deltaY));
            value = v == 255 ? std::trunc(deltaY - 1) : (r >= 256 ? r - 256 : r);
        }
    } else if (deltaY <= -1) {
        value = std::max<double>(m_fMinimum, value + deltaY);
    } else if (deltaY >= 1) {
        value = std::min<double>(m_fMaximum, value + deltaY);
    }
    writeValue(value);
}

void FOLMac_Edtr_TextField::stepKey(int key)
{
    if (isReadOnly() || (key != Qt::Key_Up && key != Qt::Key_Down))
        return;
    // The last step is cut short at the limit: with a maximum of 10 and a step of 0.5, 9.8 goes up
    // to 10.
    double value = floatValue();
    if (key == Qt::Key_Down)
        value = value != m_fMinimum ? std::max<double>(m_fMinimum, value - m_fStepSize) : m_fMinimum;
    else
        value = value != m_fMaximum ? std::min<double>(m_fMaximum, value + m_fStepSize) : m_fMaximum;
    writeValue(value);
}

void FOLMac_Edtr_TextField::wheelEvent(QWheelEvent* event)
{
    if (!m_wheelClaim->taken()) {
        event->ignore();
        return;
    }
    stepWheel(event->angleDelta().x() / kNotch, event->angleDelta().y() / kNotch);
    event->accept();
}

void FOLMac_Edtr_TextField::keyReleaseEvent(QKeyEvent* event)
{
    stepKey(event->key());
    QLineEdit::keyReleaseEvent(event);
}
