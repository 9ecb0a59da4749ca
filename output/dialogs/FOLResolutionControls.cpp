/*
 * Edits one resolution value that lives in the dialog and is held here by reference, so it must
 * outlive the group. The radio buttons, the field and the stepper each write it directly, and
 * showValue copies it back into the field and the stepper. Typed values may lie outside the range
 * until clampValue is called. The constructor displays no value, so selectForValue has to follow
 * it.
 */
#include "FOLResolutionControls.h"

#include "FOLMac_Edtr_Alert.h"
#include "FOLuBitmapButton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

FOLResolutionControls::FOLResolutionControls(int& dpi, OffValue offValue, QWidget* parent)
    : QWidget(parent), m_nDPI(dpi), m_offValue(offValue)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const QString name = QStringLiteral("DPI%1").arg(kValues[i]);
        FOLuBitmapButton::registerTextStrip(name, QStringLiteral("%1 DPI").arg(kValues[i]), 24);
        auto* b = new FOLuBitmapButton(name, this);
        b->setButtonType(FOLuBitmapButton::Radio);
        b->setFixedSize(72, 24);
        connect(b, &QAbstractButton::clicked, this, [this, i] { onDPIButtonClick(int(i)); });
        // Three buttons to a row: index 4 (250) lands in row 1, column 1, which leaves row 2 for
        // the custom controls.
        grid->addWidget(b, int(i) / 3, int(i) % 3);
        m_buttons[i] = b;
    }
    m_pCustomDPIButton = new QCheckBox(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_DPI_CUSTOM")), this);
    m_pCustomDPITextField = new QLineEdit(this);
    // Starts at 0 rather than kMinDPI so that a number can be typed digit by digit; clampValue
    // enforces the real range later.
    m_pCustomDPITextField->setValidator(new QIntValidator(0, 999, m_pCustomDPITextField));
    m_pCustomDPITextField->setMaxLength(3);
    m_pCustomDPITextField->setFixedWidth(48);
    m_pCustomDPIStepper = new QSpinBox(this);
    m_pCustomDPIStepper->setRange(kMinDPI, kMaxDPI);
    m_pCustomDPIStepper->setFixedWidth(60);
    grid->addWidget(m_pCustomDPIButton, 2, 0);
    grid->addWidget(m_pCustomDPITextField, 2, 1);
    grid->addWidget(m_pCustomDPIStepper, 2, 2);

    connect(m_pCustomDPIButton, &QCheckBox::clicked, this, [this] { onCustomDPIButtonClick(); });
    // The field's edits set the value at once; the stepper's clicks copy theirs.
    connect(m_pCustomDPITextField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_nDPI = text.toInt();
        // The stepper raises a typed "7" to 50; unblocked, its signal would write 50 over the
        // value and the field before "72" is finished.
        const QSignalBlocker block(m_pCustomDPIStepper);
        m_pCustomDPIStepper->setValue(m_nDPI);
    });
    connect(m_pCustomDPIStepper, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_showing)
            return;
        m_nDPI = value;
        // setText does not emit textEdited, so this does not come back through the field's
        // handler.
        m_pCustomDPITextField->setText(QString::number(value));
    });
}

void FOLResolutionControls::showValue()
{
    // The stepper clamps what it is given: for a value of 20 it moves to 50, and without the flag
    // its handler would overwrite the 20.
    m_showing = true;
    m_pCustomDPITextField->setText(QString::number(m_nDPI));
    m_pCustomDPIStepper->setValue(m_nDPI);
    m_showing = false;
}

void FOLResolutionControls::onDPIButtonClick(int index)
{
    if (index < 0 || index >= int(m_buttons.size()))
        return;
    m_nDPI = kValues[size_t(index)];
    setDPIButtonState(m_buttons[size_t(index)]);
    showValue();
}

void FOLResolutionControls::setDPIButtonState(FOLuBitmapButton* button)
{
    if (std::find(m_buttons.begin(), m_buttons.end(), button) == m_buttons.end())
        return;
    for (FOLuBitmapButton* b : m_buttons)
        b->setState(b == button ? 1 : 0);
}

void FOLResolutionControls::setSixEnabled(bool enabled)
{
    for (FOLuBitmapButton* b : m_buttons)
        b->setEnabled(enabled);
}

void FOLResolutionControls::onCustomDPIButtonClick()
{
    const bool on = m_pCustomDPIButton->isChecked();
    m_pCustomDPITextField->setEnabled(on);
    m_pCustomDPIStepper->setEnabled(on);
    setSixEnabled(!on);
    if (on) {
        showValue();
    } else {
        // Leaving custom mode keeps the value: 100 turns the third button on, while 120 matches
        // none and m_offValue decides.
        const auto* it = std::find(kValues.begin(), kValues.end(), m_nDPI);
        if (it != kValues.end())
            setDPIButtonState(m_buttons[size_t(it - kValues.begin())]);
        else if (m_offValue == OffValue::AllOff)
            for (FOLuBitmapButton* b : m_buttons)
                b->setState(0);
    }
}

void FOLResolutionControls::setButtonState()
{
    const auto* it = std::find(kValues.begin(), kValues.end(), m_nDPI);
    if (it == kValues.end())
        return;
    // For 150 only the fourth button stays enabled; which button is ON does not change.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setEnabled(kValues[i] == m_nDPI);
}

void FOLResolutionControls::selectForValue()
{
    const auto* it = std::find(kValues.begin(), kValues.end(), m_nDPI);
    if (it != kValues.end()) {
        // setChecked does not emit clicked, so onCustomDPIButtonClick does not run and the enabled
        // states stay as they were.
        m_pCustomDPIButton->setChecked(false);
        setDPIButtonState(m_buttons[size_t(it - kValues.begin())]);
    } else {
        m_pCustomDPIButton->setChecked(true);
    }
    showValue();
}

bool FOLResolutionControls::clampValue()
{
    if (m_nDPI >= kMinDPI && m_nDPI <= kMaxDPI)
        return true;
    // 20 becomes 50 and 700 becomes 600.
    m_nDPI = m_nDPI < kMinDPI ? kMinDPI : kMaxDPI;
    showValue();
    return false;
}

void FOLResolutionControls::setGroupEnabled(bool enabled)
{
    if (enabled) {
        // The check box decides whether the six buttons come back: they stay disabled while custom
        // is ticked.
        onCustomDPIButtonClick();
    } else {
        setSixEnabled(false);
    }
    m_pCustomDPIButton->setEnabled(enabled);
    m_pCustomDPITextField->setEnabled(enabled);
    m_pCustomDPIStepper->setEnabled(enabled);
}
