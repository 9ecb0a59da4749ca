#pragma once
#include <QWidget>

class FOLMac_Edtr_TextField;
class FOLMacEnhancementController;
class QCheckBox;
class QLabel;
class QPushButton;
class TECustomSlider;

// The touch-up panel beside the canvas: the clone brush's size, feather and opacity
// (slider and field each), aligned cloning, and a preview of the brush's softness. Every
// change reaches the clone tool through applyToolProperties, so panel and tool agree.
class FOLMacTouchUpPropertiesController : public QWidget {
    Q_OBJECT
public:
    enum Property { kBrushSize = 1, kOpacity = 2, kSoftness = 3, kAlign = 4 };

    explicit FOLMacTouchUpPropertiesController(FOLMacEnhancementController& app);
    ~FOLMacTouchUpPropertiesController() override;
    static FOLMacTouchUpPropertiesController* sharedTouchUpPropertiesController();

    void showTouchUpDlg() { show(); }
    QWidget* Window() { return this; }
    // Sets one clone-brush property; nothing at all while the clone tool has no image.
    void applyToolProperties(int property, int value);
    // Redraws the softness preview into otlBrushImg.
    void drawBrushImage();

    // --- actions ------------------------------------------------------------------------------
    void onBrushSize();
    void onFeather();
    void onOpacity();
    void onAlign();
    void onSliderMouseUpBrushSize();
    void onSliderMouseUpFeather();
    void onSliderMouseUpOpacity();

    TECustomSlider* otlBrushSize() const { return m_otlBrushSize; }
    TECustomSlider* otlFeather() const { return m_otlFeather; }
    TECustomSlider* otlOpacity() const { return m_otlOpacity; }
    FOLMac_Edtr_TextField* otltxtBrush() const { return m_otltxtBrush; }
    FOLMac_Edtr_TextField* otltxtFeather() const { return m_otltxtFeather; }
    FOLMac_Edtr_TextField* otltxtOpacity() const { return m_otltxtOpacity; }
    QCheckBox* otlAlign() const { return m_otlAlign; }
    QLabel* otlBrushImg() const { return m_otlBrushImg; }
    int m_nBrushSize = 50;

private:
    FOLMacEnhancementController& m_app;
    TECustomSlider* m_otlBrushSize = nullptr;
    TECustomSlider* m_otlFeather = nullptr;
    TECustomSlider* m_otlOpacity = nullptr;
    FOLMac_Edtr_TextField* m_otltxtBrush = nullptr;
    FOLMac_Edtr_TextField* m_otltxtFeather = nullptr;
    FOLMac_Edtr_TextField* m_otltxtOpacity = nullptr;
    QCheckBox* m_otlAlign = nullptr;
    QPushButton* m_otlTalign = nullptr;
    QLabel* m_otlBrushImg = nullptr;
};
