#pragma once
#include "FOLWindowRoles.h"

#include <QPointer>
#include <QWidget>

class CDlgFXGlow;
class CDlgFXOutline;
class FOLEditPhotoController;
class FOLEffectPanel;
class FOLEffectsShadow;
class FOLFilterPhoto;
class FOLMainWindows;
class FOLuBitmapButton;
class QStackedWidget;

// The floating effects palette: a row of effect buttons, each showing its panel in the box,
// and a reset of every effect of the selection. The selected object's effects are
// highlighted on their buttons; the panels show the object, or are cleared and disabled
// while nothing is selected.
class FOLEffectsBoxController : public QWidget, public FOLEffectsBoxRole {
    Q_OBJECT
public:
    enum Effect { Outline, Glow, Filter, Shadow, Bevel, Rotate, EffectCount };

    // The one box, made on first use.
    static FOLEffectsBoxController* sharedEffectsBoxController();
    // Makes the box the windows' effects box (the program does it for every main-window set).
    static void install(FOLMainWindows& windows);

    // FOLEffectsBoxRole
    void On_Object_Enter(const I_UI_Object_Info_Updater& updater, CPaintObj* object) override;
    void On_Object_Leave(const I_UI_Object_Info_Updater& updater, CPaintObj* object) override;
    void deselect() override;
    bool toggleEffectsWindow() override;

    // The panels get the object: outline, glow, shadow, filter, rotate.
    void setValue(CPaintObj* object);
    void resetAllDlgValues();
    void enableButtons(bool enable);
    void enableChildWindows(bool enable);
    void setChildWindowsEnabled(bool enable) override { enableChildWindows(enable); }
    // The reset-all button is enabled while the last selected object carries an effect.
    void onUpdateReset();
    // Asks, then gives each selected object one edit that drops its effects (masks, frames
    // and colour adjustments stay).
    void onBnClickedButReset();
    // Shows one effect's panel (the effect buttons' action).
    void onEffectClicked(Effect effect);
    // Places the box at the right edge of the backdrop, above the gallery's height.
    void placeOnBackdrop(const QRect& backdrop, int galleryHeight);

    FOLuBitmapButton* effectButton(Effect effect) const { return m_buttons[effect]; }
    FOLuBitmapButton* otlResetAllButton() const { return otlResetAll; }
    QStackedWidget* panelStack() const { return m_stack; }
    CDlgFXOutline* outlinePanel() const { return m_dlgOutline; }
    CDlgFXGlow* glowPanel() const { return m_dlgGlow; }
    FOLFilterPhoto* filterPanel() const { return m_dlgFilterPhoto; }
    FOLEffectsShadow* shadowPanel() const { return m_dlgShadow; }
    FOLEditPhotoController* dlgEditPhoto() const { return m_dlgEditPhoto; }

protected:
    // Every repaint of any window may follow a change of the selection, whichever road it
    // came by (a click, a deletion, an undo, a page closed or brought forward): the reset-all
    // button follows it there.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    FOLEffectsBoxController();

    FOLuBitmapButton* m_buttons[EffectCount] = {};
    FOLuBitmapButton* otlResetAll = nullptr;
    QStackedWidget* m_stack = nullptr;
    CDlgFXOutline* m_dlgOutline = nullptr;
    CDlgFXGlow* m_dlgGlow = nullptr;
    FOLFilterPhoto* m_dlgFilterPhoto = nullptr;
    FOLEffectsShadow* m_dlgShadow = nullptr;
    FOLEditPhotoController* m_dlgEditPhoto = nullptr;
    QPointer<QWidget> m_backdrop;
    QPointer<QWidget> m_gallery;
    bool m_placed = false;
    bool m_resetRefreshPosted = false;
};
