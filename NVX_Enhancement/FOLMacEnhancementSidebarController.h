#pragma once
#include <QWidget>
#include <functional>

class FOLMacEnhancementController;
class FOLuBitmapButton;

// The floating tool window down the left: the colour-correction box (select, pen,
// rectangle, ellipse, convert to correction, load and save a mask file, the settings panel,
// show or hide the outlines) and the cut-out box (select, pen, invert the selection, convert
// it to paths, load and save a mask file, alpha invert, view mask). A press on one of its
// buttons while a pen path is open ends the path first, as Escape does, so the button acts.
class FOLMacEnhancementSidebarController : public QWidget {
    Q_OBJECT
public:
    explicit FOLMacEnhancementSidebarController(FOLMacEnhancementController& app);
    static FOLMacEnhancementSidebarController* sharedEnhancementSidebarController();

    void showEnhancementSidebar() { show(); }
    QWidget* Window() { return this; }
    QWidget* otlEnhTools() const { return m_otlEnhTools; }
    QWidget* otlLassoTools() const { return m_otlLassoTools; }

    // --- actions ----------------------------------------------------------------------------
    void onArrowInEnhancementModeSelected();
    void onArrowInLassoModeSelected();
    void onPenToolSelected();
    void onLassoToolSelected();
    void onInvertSelectionSelected();
    void onConvertSelectionInLassoModeSelected();
    void onAlphaInvertSelected();
    void onViewMaskSelected();
    void onMagicwandToolSelected();
    void onFreehandToolSelected();
    void onRectangleSelected();
    void onEllipseSelected();
    void onConvertSelectionInEnhancementModeSelected();
    void onLoadSelectionInEnhancementModeSelected();
    void onLoadSelectionInLassoModeSelected();
    void onSaveSelectionInEnhancementModeSelected();
    void onSaveSelectionInLassoModeSelected();
    void onShowPropertiesSelected();
    void onShowHideSelectionSelected();

    // Turns the tool buttons off (before one of them is turned on).
    void setEnter(int state);
    void updateColorCorrectCtrls(bool on);
    void updateLassoCtrls(bool on);

    // --- state numbers the menus read ---------------------------------------------------------
    int m_iConvert = 0;
    int m_iEnhSaveSel = 0;
    int m_iLassoSaveSel = 0;
    int m_iSHSel = 0;
    int m_iConvertStat = 0;
    int m_iViewMask = 0;
    int m_iAlphaInvert = 0;
    int m_iInvertStatus = 0;
    bool m_bShowProperties = true;
    bool m_bIsLoadSelection = false;
    void change_convert(int value) { m_iConvert = value; }
    void setSHSelStatus(int value) { m_iSHSel = value; }
    void setEnhConvertStatus(int value) { m_iConvertStat = value; }
    void setInvertStatus(int value) { m_iInvertStatus = value; }
    // The painted selection was traced: convert and invert are there exactly when it has
    // an outline.
    void selectionTraced(bool anyOutline);
    bool m_bIsInverted = false;
    bool m_bInvert = false;
    bool m_bIvert() const { return m_bInvert; }

    FOLuBitmapButton* otlSelectE = nullptr;
    FOLuBitmapButton* otlRectangle = nullptr;
    FOLuBitmapButton* otlEllipse = nullptr;
    FOLuBitmapButton* otlConvSelE = nullptr;
    FOLuBitmapButton* otlLoadSelE = nullptr;
    FOLuBitmapButton* otlSaveSelE = nullptr;
    FOLuBitmapButton* otlShowProp = nullptr;
    FOLuBitmapButton* otlSelSH = nullptr;
    FOLuBitmapButton* otlPen = nullptr;
    FOLuBitmapButton* otlSelectL = nullptr;
    FOLuBitmapButton* otlLasso = nullptr;
    FOLuBitmapButton* otlInvSel = nullptr;
    FOLuBitmapButton* otlConvSelL = nullptr;
    FOLuBitmapButton* otlAlphaInv = nullptr;
    FOLuBitmapButton* otlViewMask = nullptr;
    FOLuBitmapButton* otlMagicwand = nullptr;
    FOLuBitmapButton* otlFreehand = nullptr;
    FOLuBitmapButton* otlLoadSelL = nullptr;
    FOLuBitmapButton* otlSaveSelL = nullptr;

    // Instead of the dialogs: the chosen mask file, empty for Cancel (tests).
    void setFilePanel(std::function<QString(bool save, const QString& folder)> panel) { m_filePanel = std::move(panel); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The magic wand and the freehand lasso: chosen through the mode, which prepares them.
    void selectPaintingTool(int drawAction);
    FOLuBitmapButton* add(QWidget* box, const char* strip, const char* label, const char* tipKey, void (FOLMacEnhancementSidebarController::*action)());
    bool captured() const;
    // The pen from either box, with that box's cursor.
    void selectPen(const char* cursor);
    QString maskFolder() const;
    QString chooseMaskFile(bool save);
    void loadSelection(int mode);
    void saveSelection();

    FOLMacEnhancementController& m_app;
    QWidget* m_otlEnhTools = nullptr;
    QWidget* m_otlLassoTools = nullptr;
    std::function<QString(bool save, const QString& folder)> m_filePanel;
};
