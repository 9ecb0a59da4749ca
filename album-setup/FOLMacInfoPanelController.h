#pragma once
#include "FOLWindowRoles.h"

#include <QAbstractNativeEventFilter>
#include <QWidget>

class FOLController;
class FOLDocument;
class FOLDocumentView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The size and position panel: the last selected object's position and size (or the
// current guide line's position) in the ruler's unit. Typed values go to the page view in
// page pixels, which applies them (photos as undoable edits).
class FOLMacInfoPanelController : public QWidget, public FOLInfoPanelRole, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    static FOLMacInfoPanelController* sharedInfoPanelController();
    ~FOLMacInfoPanelController() override;
    void setController(FOLController* controller) { m_controller = controller; }

    // Refresh from the current page's selection; a guide line's point, or 0, 0.
    void setInitialValues(float x, float y);
    void displayObjPosition();
    void convertUnits(float x, float y);
    void getMarkerPosition(float x, float y);
    void onOK();
    void convertForPhoto(float width, float height, float x, float y);
    void onChangeWidth(bool fromUser);
    void onChangeHeight(bool fromUser);
    void onChangeXPos();
    void onChangeYPos();
    void validateForRange(QLineEdit* field);
    void onSwap();
    void onReset();
    void onCancel() override;
    void enableControls(bool enable) override;
    void setEditToZero() override;
    bool getProportionCheck() const override;
    void setControlPosition();

    // FOLInfoPanelRole
    bool isInfoPanelOpen() const override;
    void showPointInInfoPanel(float x, float y) override { setInitialValues(x, y); }
    void refreshInfoPanel() override { setInitialValues(0, 0); }
    // View > Size and Position: shows or hides the panel (onViewInfoWindowONOFF).
    void toggle() override;
    void placeOnTheStoryboard() override;
    void albumClosed() override;

    QLineEdit *otlHField = nullptr, *otlWField = nullptr, *otlXField = nullptr, *otlYField = nullptr;
    QCheckBox* otlProportionSwitch = nullptr;
    QPushButton *otlSwap = nullptr, *otlReset = nullptr, *otlCancel = nullptr;
    QLabel *otlCposition = nullptr, *otlCsize = nullptr;
    float m_Min = -999.99f, m_Max = 999.99f;
    bool m_blValidate = false;
    // The values last shown, in panel units; the old size is also the ratio kept.
    float oldX = 0, oldY = 0, oldWidth = 0, oldHeight = 0, initWidth = 0, initHeight = 0;

protected:
    bool event(QEvent* event) override;
    // The window manager's new stacking: a click in the strip, the gallery or the page raised
    // that window over the panel.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    FOLMacInfoPanelController();
    // A floating panel: raised over any of the program's windows the window manager put above
    // it, while the program is in use and no dialog asks.
    void keepOnTop();
    bool m_keepOnTopPending = false;
    FOLController* controller() const;
    FOLDocumentView* pageView() const;
    // The panel unit of the ruler mode (pixels, inches, millimetres, centimetres codes);
    // none for another mode.
    std::optional<int> unit() const;
    float toPanel(float pixels) const;
    float toPixels(float value) const;
    bool zeroAtCentre() const;
    void write(QLineEdit* field, float value);

    FOLController* m_controller = nullptr;
};
