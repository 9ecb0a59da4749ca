#pragma once
#include "FOLPanelBase.h"

class FOLuBitmapButton;

// The rotate and flip panel: the turn within the page (Z), the perspective tilts about
// the horizontal and vertical axes (X and Y), and the two mirrors.
class FOLEditPhotoController : public FOLEffectPanel {
    Q_OBJECT
public:
    enum Axis { Z = 1, X = 2, Y = 3 };
    enum Button { CW, CCW, Flip180, ResetZ, ResetX, ResetY, ResetFlip };

    explicit FOLEditPhotoController(QWidget* parent = nullptr);

    void setInitialValues() override;
    void setValue(CPaintObj* object) override;
    void resetAll();

    void pressEditPhDlgBtn(Button button);
    // 412 mirrors horizontally, 683 vertically.
    void onFlipBtnClk(int command);
    void onResetX() { resetTilt(X); }
    void onResetY() { resetTilt(Y); }
    void onBnClickedBtnFlipReset();

    FOLValueChannel* axis(Axis a) const { return m_axes[a - 1]; }
    FOLuBitmapButton* button(Button b) const { return m_buttons7[b]; }
    FOLuBitmapButton* flipButton(bool horizontal) const { return horizontal ? m_btnFlipH : m_btnFlipV; }
    // The panel's Z, X or Y.
    int value(Axis a) const { return axis(a)->value(); }

private:
    // Writes one axis to every selected object, unless none differs from the panel.
    void commonFunctionforSliders(Axis a);
    bool updatedDataOfSlider(const std::vector<CPaintObj*>& selection) const;
    void resetTilt(Axis a);
    void setTiltEnabled(bool enable);

    FOLValueChannel* m_axes[3] = {};
    FOLuBitmapButton* m_buttons7[7] = {};
    FOLuBitmapButton* m_btnFlipH = nullptr;
    FOLuBitmapButton* m_btnFlipV = nullptr;
};
