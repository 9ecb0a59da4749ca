#pragma once
#include <QWidget>

#include <array>

class FOLuBitmapButton;
class QCheckBox;
class QLineEdit;
class QSpinBox;

// The resolution group of the export and e-mail dialogs: six radio buttons (50, 72, 100,
// 150, 250 and 300 DPI), the custom check box with its field (50 to 600, at most three
// digits) and stepper. The dialog owns the value (m_nDPI); the group shows and edits it.
class FOLResolutionControls : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<int, 6> kValues{50, 72, 100, 150, 250, 300};
    static constexpr int kMinDPI = 50;
    static constexpr int kMaxDPI = 600;

    // What the custom check box turned OFF does with a value that is none of the six:
    // the export dialog leaves the buttons as they are, the e-mail dialog turns all off.
    enum class OffValue { KeepButtons, AllOff };

    FOLResolutionControls(int& dpi, OffValue offValue, QWidget* parent = nullptr);

    FOLuBitmapButton* button(int index) const { return m_buttons[size_t(index)]; }
    QCheckBox* customButton() const { return m_pCustomDPIButton; }
    QLineEdit* customField() const { return m_pCustomDPITextField; }
    QSpinBox* customStepper() const { return m_pCustomDPIStepper; }

    // The six buttons' actions: the value, the radio state and the custom field.
    void onDPIButtonClick(int index);
    // Radio behaviour: the given button ON, the others OFF; another button changes nothing.
    void setDPIButtonState(FOLuBitmapButton* button);
    // The custom check box's action, whatever its state. It leaves the export-running flag
    // alone: only the export worker clears it.
    void onCustomDPIButtonClick();
    // Enables only the button of the value (the others disabled); another value changes nothing.
    void setButtonState();
    // Shows the value in the custom field and stepper.
    void showValue();
    // At set-up: the value's button ON, or the custom check box ON for another value.
    void selectForValue();
    // The value is within 50 … 600; otherwise it is clamped to the nearer bound and shown,
    // and false is answered (the caller shows "IDS_DLGEXPORT_MSG1").
    bool clampValue();
    // Enables or disables the whole group as the dialogs' setControls: do.
    void setGroupEnabled(bool enabled);
    void setSixEnabled(bool enabled);

private:
    int& m_nDPI;
    OffValue m_offValue;
    std::array<FOLuBitmapButton*, 6> m_buttons{};
    QCheckBox* m_pCustomDPIButton = nullptr;
    QLineEdit* m_pCustomDPITextField = nullptr;
    QSpinBox* m_pCustomDPIStepper = nullptr;
    bool m_showing = false;
};
