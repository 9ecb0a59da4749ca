#pragma once
#include "FOLPanelBase.h"

class FOLButton;
class FOLuBitmapButton;

// The glow panel: size, spread, opacity and colour of the inner and the outer glow.
class CDlgFXGlow : public FOLEffectPanel {
    Q_OBJECT
public:
    explicit CDlgFXGlow(QWidget* parent = nullptr);

    void setInitialValues() override;
    void setValue(CPaintObj* object) override;
    void resetAll();

    // The colour buttons and resets (inner true, outer false).
    void onColorBtnClicked(bool inner);
    void onResetBtnClicked(bool inner);
    FOLButton* colorButton(bool inner) const { return inner ? gloInsideColorBtn : gloOutsideColorBtn; }
    FOLuBitmapButton* resetButton(bool inner) const { return inner ? gloInsideResetBtn : gloOutsideResetBtn; }
    QColor color(bool inner) const { return inner ? m_oInsideGlowColor : m_oOutsideGlowColor; }

private:
    void commit(PaintPropertyId property, int value, bool inner);
    void commitColor(bool inner);
    static bool isInner(PaintPropertyId property);

    FOLButton* gloInsideColorBtn;
    FOLButton* gloOutsideColorBtn;
    FOLuBitmapButton* gloInsideResetBtn;
    FOLuBitmapButton* gloOutsideResetBtn;
    QColor m_oInsideGlowColor;
    QColor m_oOutsideGlowColor;
};
