#pragma once
#include "BSPCurveModel.h"
#include "FOLMac_Edtr_ColorBalance.h"
#include "FOLMac_Edtr_Histogramdata.h"

#include <QWidget>

class FOLMac_Edtr_Controller;
class FOLMac_Edtr_TextField;
class FOLuBitmapButton;
class QComboBox;
class QLabel;
class QStackedWidget;
class TECustomSlider;

// The histogram of the channel chosen on the levels page, scaled so the largest bin
// reaches the top.
class FOLHistogram : public QWidget {
    Q_OBJECT
public:
    explicit FOLHistogram(QWidget* parent = nullptr);
    void setData(const FOLMac_Edtr_Histogramdata* data, int channel);
    QSize sizeHint() const override { return {258, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const FOLMac_Edtr_Histogramdata* m_data = nullptr;
    int m_channel = 0;
};

// The "Levels" page: per channel an input range, an output range and a gamma, applied to
// the reference state of the photo after every accepted change.
class FOLMac_Edtr_LevelControl : public QWidget {
    Q_OBJECT
public:
    explicit FOLMac_Edtr_LevelControl(FOLMac_Edtr_Controller* controller);

    void setControls(bool enable);
    void doReset();
    void onEditDialog();
    void onSetValue();
    void OnCopyData();
    void CalcHistData();
    void onSelectionChanged(int channel);
    void onReset();
    void onResetAll();
    // Field entries, as when editing ends.
    void onLevelEdited(int field);
    void onGammaEdited();
    // Slider moves, as the slider sends them.
    void onLevelSlider(int slider);
    void onGammaSlider();

    const FOLMac_Edtr_Histogramdata& HistogramData() const { return m_histdata; }
    TECustomSlider* slider(int index) const { return m_sliders[index]; }
    FOLMac_Edtr_TextField* field(int index) const { return m_fields[index]; }
    QComboBox* selection() const { return m_selection; }

private:
    // Counts the histogram once the event loop has drawn what waits to be drawn.
    void CalcHistDataLater();

    FOLMac_Edtr_Controller* m_controller;
    FOLMac_Edtr_Histogramdata m_histdata;
    bool m_histogramPending = false;
    FOLHistogram* m_levels = nullptr;
    QComboBox* m_selection = nullptr;
    TECustomSlider* m_sliders[5] = {};       // low in, high in, low out, high out, gamma
    FOLMac_Edtr_TextField* m_fields[5] = {};
    int m_accepted[5] = {0, 255, 0, 255, -500};
    FOLuBitmapButton* m_reset = nullptr;
    FOLuBitmapButton* m_resetAll = nullptr;
};

// The tone curve editor: the curve of one channel in a 256 × 256 square.
class BSPCurve : public QWidget {
    Q_OBJECT
public:
    BSPCurve(const QColor& color, QWidget* parent = nullptr);
    BSPCurveModel& model() { return m_model; }
    const BSPCurveModel& model() const { return m_model; }
    int activePoint() const { return m_iActiveptIndex; }
    // The point whose levels the readout shows after a channel switch: the last interior
    // point dragged, or the start point when that index names no point any more.
    int displayIndex() const { return m_iDisplayindex; }
    QPoint displayedPoint() const; // (input, output)
    void resetCurve();
    QSize sizeHint() const override { return {256, 256}; }

signals:
    void curveChanged();
    void position(int input, int output);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void activateNearerNeighbour(QPoint p);

    BSPCurveModel m_model;
    QColor m_color;
    int m_iActiveptIndex = -1;
    int m_iCtlPtIndex = -1;   // interior point just before the last press, −1 none
    int m_iDisplayindex = 0;
    int m_iReturnIndex = -1;  // active point set aside when the pointer left
    bool m_bStartPtSelected = false;
    bool m_bEndPtSelected = false;
    bool m_bReturnStartPt = false;
    bool m_bReturnEndPt = false;
    bool MouseOnCurve = false;
    bool m_bMousePressed = false;
    bool m_bIsMouseLeave = false;
    bool m_bMax_No_Of_Points = false;
};

// The "Curve" page: a master curve and one per colour; all four tables apply together.
class FOLMac_Edtr_CurveControl : public QWidget {
    Q_OBJECT
public:
    explicit FOLMac_Edtr_CurveControl(FOLMac_Edtr_Controller* controller);
    void setControls(bool enable);
    void doReset();
    void onReset();
    void onResetAll();
    void onSelectionChanged(int channel);
    void UpdateImage();
    void showPosition(int input, int output);
    BSPCurve* curve(int channel) const { return m_curves[channel]; }
    QString readout() const;

private:
    FOLMac_Edtr_Controller* m_controller;
    BSPCurve* m_curves[4] = {};
    QStackedWidget* m_stack = nullptr;
    QComboBox* m_selection = nullptr;
    QLabel* m_input = nullptr;
    QLabel* m_output = nullptr;
    FOLuBitmapButton* m_reset = nullptr;
    FOLuBitmapButton* m_resetAll = nullptr;
};

// The "Color" page: cyan–red, magenta–green and yellow–blue shifts for shadows, midtones
// and highlights.
class FOLMac_Edtr_RGBControl : public QWidget {
    Q_OBJECT
public:
    explicit FOLMac_Edtr_RGBControl(FOLMac_Edtr_Controller* controller);
    void setControls(bool enable);
    void doReset();
    void onReset();
    void onResetAll();
    void onSelectionChanged(int range);
    void onSlider(int axis);
    void onEdited(int axis);
    void CopySliderValue();
    const FOLMac_Edtr_ColorBalance& balance() const { return m_balance; }
    TECustomSlider* slider(int axis) const { return m_sliders[axis]; }
    FOLMac_Edtr_TextField* field(int axis) const { return m_fields[axis]; }
    QComboBox* selection() const { return m_selection; }

private:
    void applyToImage();
    int* amounts(int axis);

    FOLMac_Edtr_Controller* m_controller;
    FOLMac_Edtr_ColorBalance m_balance;
    TECustomSlider* m_sliders[3] = {};
    FOLMac_Edtr_TextField* m_fields[3] = {};
    int m_edit[3] = {0, 0, 0};
    QComboBox* m_selection = nullptr;
    FOLuBitmapButton* m_reset = nullptr;
    FOLuBitmapButton* m_resetAll = nullptr;
};
