/*
 * Declares a panel whose three outlines share one set of methods, told apart by a Side argument.
 * The side is also the index into the button and colour arrays, so each array needs one entry for
 * every side.
 */
#pragma once
#include "FOLPanelBase.h"

class FOLButton;
class FOLuBitmapButton;

// The outline panel: thickness, opacity and colour of the inner, outer and centre
// outlines.
class CDlgFXOutline : public FOLEffectPanel {
    Q_OBJECT
public:
    // Used as array indexes, so the values must run from 0 without gaps.
    enum Side { Inside = 0, Outside = 1, Center = 2 };

    explicit CDlgFXOutline(QWidget* parent = nullptr);

    void setInitialValues() override;
    void setValue(CPaintObj* object) override { setValueOutline(object); }
    void setValueOutline(CPaintObj* object);
    void resetAll();

    void onColorBtnClicked(Side side);
    void onReset(Side side);
    FOLButton* colorButton(Side side) const { return m_colorButtons[side]; }
    FOLuBitmapButton* resetButton(Side side) const { return m_resetButtons[side]; }
    QColor color(Side side) const { return m_colors[side]; }

private:
    void commit(const FOLValueChannel& channel, bool typed);

    FOLButton* m_colorButtons[3] = {};
    FOLuBitmapButton* m_resetButtons[3] = {};
    QColor m_colors[3];
    QColor m_StartColor;
};
