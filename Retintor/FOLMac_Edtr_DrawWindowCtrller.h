#pragma once
#include <QRect>
#include <QWidget>

#include <optional>

class FOLMac_Edtr_Controller;
class FOLMac_Edtr_Document;
class FOLMac_Edtr_ImageView;
class FOLuBitmapButton;
class QLabel;
class QScrollArea;

// The photo window: the photo before correction on the left and after on the right, each
// in its own zoomable scroll area with four zoom buttons, the automatic buttons, Reset
// Image, and a status bar with the size, bits per pixel, resolution and zoom.
class FOLMac_Edtr_DrawWindowCtrller : public QWidget {
    Q_OBJECT
public:
    FOLMac_Edtr_DrawWindowCtrller(FOLMac_Edtr_Document* document, FOLMac_Edtr_Controller* controller);
    ~FOLMac_Edtr_DrawWindowCtrller() override;

    FOLMac_Edtr_Document* document() const { return m_document; }
    // The after side: the view the document's zoom commands drive.
    FOLMac_Edtr_ImageView* graphicView() const { return m_after; }
    FOLMac_Edtr_ImageView* beforeView() const { return m_before; }

    // Shows the document's active image on the after side.
    void setImageToDraw();
    // Fills the status texts and shows the photo on the before side.
    void setImageInfo();
    void updateZoomScale();
    void setStatusBarVisible();
    bool isStatusBarVisible() const;

    void onZoomInLeftImage();
    void onZoomOutLeftImage();
    void onActualSizeLeftImage();
    void onFitToScreenLeftImage();
    void onZoomInRightImage();
    void onZoomOutRightImage();
    void onActualSizeRightImage();
    void onFitToScreenRightImage();
    float leftZoom() const { return m_scaleZoomLeftImage; }
    // The after side is the graphic view: its zoom is the view's, whichever command set it.
    float rightZoom() const;
    int leftImageZoomCounter() const { return m_leftImageZoomCounter; }

    // The window manager maximised the window, in one direction or both: it takes the zoomed frame below the toolbar
    // and right of the column instead, and goes back to its own frame when zoomed again.
    void windowShouldZoom();
    bool isZoomed() const { return m_unzoomedFrame.has_value(); }

    void onAutoColor();
    void onAutoContrast();
    void onAutoLevels();
    void onResetAll();

    QString zoomText() const;
    QString statusText(int index) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    enum class Auto { Color, Contrast, Levels };
    void runAutomatic(Auto which);
    void rememberFrame();
    // Gives the before side a copy of its own before the photo it shows changes.
    void keepBeforePicture();
    void sideZoom(bool left, float factor);
    void writeZoomText(float factor);

    FOLMac_Edtr_Document* m_document;
    FOLMac_Edtr_Controller* m_controller;
    FOLMac_Edtr_ImageView* m_before = nullptr;
    FOLMac_Edtr_ImageView* m_after = nullptr;
    QScrollArea* m_beforeArea = nullptr;
    QScrollArea* m_afterArea = nullptr;
    QWidget* m_status = nullptr;
    QLabel* m_texts[4] = {};
    QLabel* m_fileName = nullptr;
    float m_scaleZoomLeftImage = 1.0f;
    int m_leftImageZoomCounter = 0;
    bool m_bShouldArrangeWindow = true;
    // Each automatic button is armed for the first press.
    bool m_bAutoColor = true, m_bAutoContrast = true, m_bAutoLevel = true;
    bool m_closing = false;
    // The window's last frames (latest first) while the window system held it neither
    // maximised nor minimised: a maximise may pass through more than one; the frame a zoom
    // goes back to, and the zoomed frame it was given.
    QRect m_frames[4];
    std::optional<QRect> m_unzoomedFrame;
    QRect m_zoomedFrame;
    bool m_maximiseAnswered = false;
};
