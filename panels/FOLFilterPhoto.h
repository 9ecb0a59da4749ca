#pragma once
#include "FOLPanelBase.h"

class FOLuBitmapButton;

// The filter panel: the object's opacity, blur or sharpen, and its mask's softness and
// feather.
class FOLFilterPhoto : public FOLEffectPanel {
    Q_OBJECT
public:
    explicit FOLFilterPhoto(QWidget* parent = nullptr);

    void setInitialValues() override;
    void setValue(CPaintObj* object) override;
    // Each selected object gets one edit back to the neutral values.
    void reset();
    void resetAll() { reset(); }

    FOLValueChannel* opacity() const { return m_opacity; }
    FOLValueChannel* blurSharp() const { return m_blurSharp; }
    FOLValueChannel* softness() const { return m_softness; }
    FOLValueChannel* feather() const { return m_feather; }
    FOLuBitmapButton* resetButton() const { return otlReset; }
    // The feather controls follow the alpha channel of a deselected object's bitmap.
    void enableFeather(bool enable) { m_feather->setEnabled(enable); }

private:
    void commit(FOLValueChannel& channel, bool typed);

    FOLValueChannel* m_opacity;
    FOLValueChannel* m_blurSharp;
    FOLValueChannel* m_softness;
    FOLValueChannel* m_feather;
    FOLuBitmapButton* otlReset;
};
