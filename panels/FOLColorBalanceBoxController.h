#pragma once
#include "FOLPanelBase.h"

// The colour balance of the gallery palette: brightness, contrast, gamma and the three
// colour axes of the selected objects, six ready tones, a grayscale switch, two resets,
// and tone files ("ton") to save and load these settings. Every change is one undoable
// step for all the selected objects.
class FOLColorBalanceBoxController : public FOLEffectPanel {
    Q_OBJECT
public:
    // The panel puts itself into the host's layout (one is made when the host has none).
    explicit FOLColorBalanceBoxController(QWidget* host);

    // The button commands.
    enum { kLoadTone = 371, kSaveTone = 383, kResetAdjustments = 643, kResetColour = 647, kReadyTone1 = 654,
           kGrayscale = 660 };

    void setInitialValues() override;
    void setValue(CPaintObj* object) override;
    void setControls(bool enable) { enableControls(enable); }

    void pressColorDlgBtn(int command);
    void applyTone(int tone);
    void btnGrayScaleClk();
    void Reset(bool adjustments);
    void saveTone();
    void loadTone();

    FOLuBitmapButton* readyTone(int tone) const { return otlRT[tone - 1]; }
    FOLuBitmapButton* otlGrayscale() const { return m_otlGrayscale; }
    FOLuBitmapButton* button(int command) const;
    bool isGreyScale() const { return m_bIsGreyScale; }

private:
    void showGrayscale(bool on);
    void showColourValues(int red, int green, int blue);
    static QString toneFolder(bool* created);

    FOLuBitmapButton* otlRT[6] = {};
    FOLuBitmapButton* otlSaveTone = nullptr;
    FOLuBitmapButton* otlLoadTone = nullptr;
    FOLuBitmapButton* m_otlGrayscale = nullptr;
    FOLuBitmapButton* otlColourReset = nullptr;
    FOLuBitmapButton* otlAdjustmentsReset = nullptr;
    bool m_bIsGreyScale = false;
};
