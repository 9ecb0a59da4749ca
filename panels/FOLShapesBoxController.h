#pragma once
#include "FOLPanelBase.h"

class CColourPicker;
class FOLMacColorPicker;

// The shapes box of the gallery palette: the drawing tools (selection, rectangle, rounded
// rectangle, ellipse, line), the fill of the selected shapes, their outline colour, and
// shape opacity, outline thickness and outline opacity. Every change is one undoable edit
// per shape or line it changes.
class FOLShapesBoxController : public FOLEffectPanel {
    Q_OBJECT
public:
    // The box puts itself into the host's layout (one is made when the host has none).
    explicit FOLShapesBoxController(QWidget* host);

    // The slider codes of the three values.
    enum { kShapeOpacity = 633, kOutlineThickness = 634, kOutlineOpacity = 1262 };
    enum { kFillCode = 440 };

    void pressShapesBtn(int tag);
    void setCheck(int state);
    FOLuBitmapButton* otlArrow() const { return m_tools[0]; }
    FOLuBitmapButton* otlRectButton() const { return m_tools[1]; }
    FOLuBitmapButton* otlRoundRect() const { return m_tools[2]; }
    FOLuBitmapButton* otlCircleButton() const { return m_tools[3]; }
    FOLuBitmapButton* otlLineButton() const { return m_tools[4]; }

    void commonFunctionForSliders(int code);
    void doClickFillShapes();
    bool onSelEndOK(int code, const FOLMacColorPicker& picker);
    void btnOutlineClrClk();
    void doReset();

    void setInitialValues() override;
    void setValue(CPaintObj* object) override;
    void refreshSliders();
    void refreshSlidersForLine();
    void fillColorForShape(bool enable);
    void setControls(bool enable);
    void enableControls(bool enable) override;
    int getSelectedObjsPosition(void*) const { return 0; }

    FOLValueChannel* valueChannel(int code) const;
    CColourPicker* fillButton() const { return m_btnFillColor; }
    FOLButton* outlineColorButton() const { return m_btnOutlineColor; }
    FOLuBitmapButton* resetButton() const { return otlReset; }
    QColor outlineColor() const { return m_StartColor; }

    int m_nTransparency = 100;
    int m_nPenSize = 0;
    int m_nOutlineOpacity = 100;

private:
    void channelMoved(FOLValueChannel& channel);
    int& valueOf(int code);

    FOLValueChannel* m_channels3[3] = {};
    CColourPicker* m_btnFillColor = nullptr;
    FOLButton* m_btnOutlineColor = nullptr;
    FOLuBitmapButton* otlReset = nullptr;
    FOLuBitmapButton* m_tools[5] = {};
    QColor m_StartColor = Qt::white;
};
