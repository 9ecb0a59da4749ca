#pragma once
#include "FOLPanelBase.h"

class FOLButton;
class FOLuBitmapButton;

// The drop-shadow panel: depth, softness, opacity, the direction (eight compass points and
// the centre) and the colour.
class FOLEffectsShadow : public FOLEffectPanel {
    Q_OBJECT
public:
    explicit FOLEffectsShadow(QWidget* parent = nullptr);

    void setInitialValues() override;
    void setValue(CPaintObj* object) override;
    void resetAll() { onReset(); }

    // The direction button of a tag (1 north … 8 north-west, 9 centre).
    void pressFXShadowDlgBtn(int tag);
    void btnShadowClrClk();
    void onReset();
    // Shows a direction code: its button on, the others off.
    void setShadowDirection(int direction);

    FOLuBitmapButton* directionButton(int tag) const { return m_direction[tag - 1]; }
    FOLButton* colorButton() const { return otlColorSelect; }
    FOLuBitmapButton* resetButton() const { return otlReset; }
    int shadowDirection() const { return m_nShadowDirection; }

private:
    FOLuBitmapButton* m_direction[9] = {};
    FOLButton* otlColorSelect = nullptr;
    FOLuBitmapButton* otlReset = nullptr;
    int m_nShadowDirection = 3;
};

// The direction code of a direction button's tag (1 … 9); -1 for another tag.
int FOLShadowDirectionOfTag(int tag);
