/*
 * Declares a toolbar widget whose public methods fall into two groups: handlers that act on the
 * application, and update methods that bring the buttons back in line with the mode and the
 * history. The handlers can be called without a click, and their capture tests are inside them, so
 * such calls obey the same rule. The accessors lend out child widgets that the toolbar still owns.
 */
#pragma once
#include <QWidget>

class FOLMac_Edtr_TextField;
class FOLMacEnhancementController;
class FOLuBitmapButton;
class QLabel;

// The strip across the top of the screen: the three mode buttons, Save As, undo and redo,
// the zoom buttons, the edited file's name, the magic wand's tolerance and Back. Every
// button but Back is ignored while the capture flag is set.
class FOLMacEnhancementToolbarController : public QWidget {
    Q_OBJECT
public:
    explicit FOLMacEnhancementToolbarController(FOLMacEnhancementController& app);
    // Null until the shared application object exists.
    static FOLMacEnhancementToolbarController* sharedEnhancementToolbarController();

    void showEnhancementToolbar() { show(); }
    QWidget* Window() { return this; }

    void onSaveAsSelected();
    void onEnhancementModeSelected();
    void onLassoModeSelected();
    void onTouchUpModeSelected();
    void onUndoSelected();
    void onRedoSelected();
    void onZoomOutSelected();
    void onZoomInSelected();
    void onActualSizeSelected();
    void onFitToScreenSelected();
    void onBackToFOLSelected();
    void onToleranceTxt();
    // Undo and redo follow the history.
    void windowUpdated();

    // Each of these three touches only its own mode button, and changes the title only when passed
    // true.
    void updateLassoCtrls(bool on);
    void updateColorCorrectCtrls(bool on);
    void updateNormalCtrls(bool on);

    FOLuBitmapButton* otlUndo() const { return m_otlUndo; }
    FOLuBitmapButton* otlRedo() const { return m_otlRedo; }
    FOLuBitmapButton* otlEnhancementMode() const { return m_otlEnhancementMode; }
    FOLuBitmapButton* otlLassoMode() const { return m_otlLassoMode; }
    FOLuBitmapButton* otlTouchUpMode() const { return m_otlTouchUpMode; }
    FOLuBitmapButton* otlSaveAs() const { return m_otlSaveAs; }
    FOLuBitmapButton* otlBack() const { return m_otlBack; }
    FOLuBitmapButton* otlZoomIn() const { return m_otlZoomIn; }
    QLabel* otlDocName() const { return m_otlDocName; }
    // The tolerance label and field are built hidden; outside code shows or hides them through
    // these two accessors.
    QLabel* otlTolerance() const { return m_otlTolerance; }
    FOLMac_Edtr_TextField* otlTolText() const { return m_otlTolText; }

protected:
    bool event(QEvent* event) override;
    // Installed on the Back button alone.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FOLuBitmapButton* add(const char* strip, const char* label, const char* tipKey, void (FOLMacEnhancementToolbarController::*action)());
    bool captured() const;

    // Held by reference and used in nearly every handler, so the application object must outlive
    // the toolbar.
    FOLMacEnhancementController& m_app;
    // The widgets below are created once in the constructor with the toolbar as their parent. Qt
    // deletes them along with it, so they must not be deleted by hand.
    FOLuBitmapButton* m_otlSaveAs = nullptr;
    FOLuBitmapButton* m_otlEnhancementMode = nullptr;
    FOLuBitmapButton* m_otlLassoMode = nullptr;
    FOLuBitmapButton* m_otlTouchUpMode = nullptr;
    FOLuBitmapButton* m_otlUndo = nullptr;
    FOLuBitmapButton* m_otlRedo = nullptr;
    FOLuBitmapButton* m_otlZoomOut = nullptr;
    FOLuBitmapButton* m_otlZoomIn = nullptr;
    FOLuBitmapButton* m_otlActSize = nullptr;
    FOLuBitmapButton* m_otlFitToScreen = nullptr;
    FOLuBitmapButton* m_otlBack = nullptr;
    QLabel* m_otlTolerance = nullptr;
    FOLMac_Edtr_TextField* m_otlTolText = nullptr;
    QLabel* m_otlDocName = nullptr;
};
