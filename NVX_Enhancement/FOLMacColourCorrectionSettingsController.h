#pragma once
#include <QWidget>
#include <functional>

class CDrawPhoto;
class FOLMac_Edtr_TextField;
class FOLMacEnhancementController;
class FOLuBitmapButton;
class QPushButton;
class TECustomSlider;

// The colour-correction settings panel along the bottom: blur or sharpen, feather and
// opacity, brightness, contrast and gamma, the three colour axes, six ready tones,
// grayscale, resets, and tone files. Every change is applied to the correction photo of
// each selected region as one undo step per photo.
class FOLMacColourCorrectionSettingsController : public QWidget {
    Q_OBJECT
public:
    // The property numbers the panel applies.
    enum Prop {
        kGrayscale = 1, kSharp, kFeather, kOpacity, kBrightness, kContrast, kGamma, kRed, kGreen, kBlue, kReadyTone1,
    };
    // The nine settings in panel order: sharp, feather, opacity, brightness, contrast,
    // gamma, cyan-red, magenta-green, yellow-blue.
    static constexpr int kSettings = 9;

    explicit FOLMacColourCorrectionSettingsController(FOLMacEnhancementController& app);
    ~FOLMacColourCorrectionSettingsController() override;
    static FOLMacColourCorrectionSettingsController* sharedEnhancementColourCorrectionController();

    void showColourCorrectionPanel() { show(); }
    QWidget* Window() { return this; }
    QWidget* otlColorDialog() const { return m_otlColorDlg; }

    void enableControls(bool enable);
    // Shows the photo's values (not its grayscale).
    void setValue(const CDrawPhoto& photo);
    // Applies one value to every selected region's photo.
    void applyObjProperties(int proptype, int value);
    // The same for the photos whose value differs: one undo step each, none for the others.
    void applyChangedObjProperties(int proptype, int value);
    void setPropertyOfPhoto(CDrawPhoto* photo, int proptype, int value);
    void applyReadyTones(CDrawPhoto* photo, int tone);

    // --- actions --------------------------------------------------------------------------
    void onSelectingReadyTone(int tone);
    void onSelectingGrayscale();
    void onSelectingResetEffects();
    void onSelectingResetAdjustments();
    void onSelectingResetColour();
    void onSelectingLoadTone();
    void onSelectingSaveTone();
    // The field of setting i was confirmed.
    void onFieldEntered(int i);
    // The slider of setting i was released (or reset to its cutoff).
    void onSliderMouseUp(int i);

    TECustomSlider* slider(int i) const { return m_sliders[i]; }
    FOLMac_Edtr_TextField* field(int i) const { return m_fields[i]; }
    FOLuBitmapButton* readyTone(int tone) const { return m_readyTones[tone - 1]; }
    QPushButton* otlGrayscale() const { return m_otlGrayscale; }
    bool m_bIsGreyScale = false;

    // The tone folder ("Tone" of the application folder), made when missing.
    static QString toneFolder();
    // Instead of the dialogs: the chosen tone file, empty for Cancel (tests).
    void setFilePanel(std::function<QString(bool save, const QString& folder)> panel) { m_filePanel = std::move(panel); }

private:
    void applyToSelection(int proptype, int value, bool onlyChanged);
    void showSetting(int i, int value);
    QString chooseToneFile(bool save);

    FOLMacEnhancementController& m_app;
    QWidget* m_otlColorDlg = nullptr;
    TECustomSlider* m_sliders[kSettings] = {};
    FOLMac_Edtr_TextField* m_fields[kSettings] = {};
    FOLuBitmapButton* m_readyTones[6] = {};
    QPushButton* m_otlGrayscale = nullptr;
    QPushButton* m_resets[3] = {};
    QPushButton* m_otlLoadTone = nullptr;
    QPushButton* m_otlSaveTone = nullptr;
    std::function<QString(bool save, const QString& folder)> m_filePanel;
};
