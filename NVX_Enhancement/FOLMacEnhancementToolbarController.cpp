/*
 * Lays out a strip of buttons and turns their clicks into calls on the mode manager, the canvas or
 * the application object, with canvas and document fetched anew for each click. Handlers for
 * saving, modes, history and zoom do nothing while a pen path holds the capture. Back is the
 * exception: an event filter carries out its click during capture. Information comes back by two
 * routes: windowUpdated() copies the canvas's undo state into the buttons, and the three
 * update...Ctrls() methods set the mode buttons and the window title.
 */
#include "FOLMacEnhancementToolbarController.h"

#include "CAppModeManager.h"
#include "FOLDrawView.h"
#include "FOLMacColourCorrectionSettingsController.h"
#include "FOLMacEnhancementController.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLMacEnhancementDrawWindowController.h"
#include "FOLPaletteKeys.h"

#include "FOLFormatters.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLSteppedFields.h"
#include "FOLuBitmapButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

// Starts out as the enhancement mode's toolbar, with that title and that button on, so it agrees
// with the mode before any update call arrives. As with the sidebar, no parent is given and the
// creator owns the window.
FOLMacEnhancementToolbarController::FOLMacEnhancementToolbarController(FOLMacEnhancementController& app)
    : QWidget(nullptr, Qt::Tool)
    , m_app(app)
{
    setObjectName(QStringLiteral("FOLMacEnhancementToolbarContent"));
    setWindowTitle(FOLMac_Edtr_Alert::text("ID_MENU_MODE_ENHANCE"));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    setPalette(grey);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(4);

    m_otlSaveAs = add("EnhSaveAs", "Save As", "IDS_TOOLTIPS_SAVE", &FOLMacEnhancementToolbarController::onSaveAsSelected);
    row->addSpacing(8);
    m_otlEnhancementMode = add("EnhModeEnhance", "Enhance", "IDS_TOOLTIPS_ENHANCEMODE",
                               &FOLMacEnhancementToolbarController::onEnhancementModeSelected);
    m_otlLassoMode = add("EnhModeLasso", "Cut-out", "IDS_TOOLTIPS_LASSMODE", &FOLMacEnhancementToolbarController::onLassoModeSelected);
    m_otlTouchUpMode = add("EnhModeTouchUp", "Touch-up", "IDS_TOOLTIPS_TOUCHUP",
                           &FOLMacEnhancementToolbarController::onTouchUpModeSelected);
    m_otlUndo = add("EnhUndo", "Undo", nullptr, &FOLMacEnhancementToolbarController::onUndoSelected);
    m_otlRedo = add("EnhRedo", "Redo", nullptr, &FOLMacEnhancementToolbarController::onRedoSelected);
    m_otlZoomOut = add("EnhZoomOut", "-", "IDS_TOOLTIPS_ZOOMOUT", &FOLMacEnhancementToolbarController::onZoomOutSelected);
    m_otlZoomIn = add("EnhZoomIn", "+", "IDS_TOOLTIPS_ZOOMIN", &FOLMacEnhancementToolbarController::onZoomInSelected);
    m_otlActSize = add("EnhActualSize", "1:1", "IDS_TOOLTIPS_ACTULSIZE", &FOLMacEnhancementToolbarController::onActualSizeSelected);
    m_otlFitToScreen = add("EnhFit", "Fit", "IDS_TOOLTIPS_FITTOSCREN", &FOLMacEnhancementToolbarController::onFitToScreenSelected);
    for (FOLuBitmapButton* b : {m_otlSaveAs, m_otlEnhancementMode, m_otlLassoMode, m_otlTouchUpMode, m_otlUndo, m_otlRedo,
                                m_otlZoomOut, m_otlZoomIn, m_otlActSize, m_otlFitToScreen})
        row->addWidget(b);

    m_otlTolerance = new QLabel(FOLMac_Edtr_Alert::text("Tolerance"), this);
    m_otlTolText = new FOLMac_Edtr_TextField(this);
    // Three characters without a sign still allow a number such as 999, so the formatter alone
    // does not keep the value within 255. onToleranceTxt() does the rest.
    auto* formatter = new FOLMac_Edtr_IntFormatter(m_otlTolText);
    formatter->hasNegative(false);
    formatter->setMaxCharsAllowed(3);
    m_otlTolText->setValidator(formatter);
    m_otlTolText->setMyState(0, 255, 1, false);
    m_otlTolText->setWheelWraps(true);
    m_otlTolText->setFixedWidth(40);
    m_otlTolText->setIntValue(32);
    // Connected after the starting value of 32 is set, so setting it cannot call the handler
    // during construction.
    connect(m_otlTolText, &FOLMac_Edtr_TextField::action, this, &FOLMacEnhancementToolbarController::onToleranceTxt);
    // Label and field start hidden and are reached through their accessors; code that shows one
    // should show the other too.
    m_otlTolerance->hide();
    m_otlTolText->hide();
    row->addWidget(m_otlTolerance);
    row->addWidget(m_otlTolText);
    FOLKeepPaletteKeysForTheDocument(this, {m_otlTolText});

    m_otlDocName = new QLabel(this);
    m_otlDocName->setMinimumWidth(200);
    // The strip's grey is fixed and does not follow the system theme, so the text colour is fixed
    // as well to stay readable on it.
    m_otlDocName->setStyleSheet(QStringLiteral("color: black"));
    // This is the only widget in the row with a stretch factor. It takes the spare width and so
    // pushes Back to the far right.
    row->addWidget(m_otlDocName, 1);
    m_otlBack = add("EnhBack", "Back", "IDS_TOOLTIPS_BACK", &FOLMacEnhancementToolbarController::onBackToFOLSelected);
    // The buttons are held still while a pen path is open; Back is not.
    m_otlBack->installEventFilter(this);
    row->addWidget(m_otlBack);

    for (FOLuBitmapButton* b : {m_otlEnhancementMode, m_otlLassoMode, m_otlTouchUpMode})
        b->setButtonType(FOLuBitmapButton::Radio);
    // There is no history to follow yet. windowUpdated() enables these two once the canvas reports
    // something to undo or redo.
    m_otlUndo->setEnabled(false);
    m_otlRedo->setEnabled(false);
    m_otlEnhancementMode->setState(1);
}

// Returns null when there is no shared application object, so callers must check the result.
FOLMacEnhancementToolbarController* FOLMacEnhancementToolbarController::sharedEnhancementToolbarController()
{
    FOLMacEnhancementController* app = FOLMacEnhancementController::shared();
    return app ? app->toolbar() : nullptr;
}

// Creates and connects a button but does not put it in the row; the constructor does that, so a
// new button also needs an addWidget() call.
FOLuBitmapButton* FOLMacEnhancementToolbarController::add(const char* strip, const char* label, const char* tipKey,
                                                          void (FOLMacEnhancementToolbarController::*action)())
{
    FOLuBitmapButton::registerTextStrip(QString::fromLatin1(strip), QString::fromLatin1(label), 28);
    auto* b = new FOLuBitmapButton(QString::fromLatin1(strip), this);
    b->setFixedSize(b->sizeHint());
    // Undo and Redo pass a null key and get no tooltip.
    if (tipKey)
        b->setToolTip(FOLMac_Edtr_Alert::text(QString::fromLatin1(tipKey)));
    connect(b, &QAbstractButton::clicked, this, action);
    return b;
}

bool FOLMacEnhancementToolbarController::captured() const { return m_app.isCaptured(); }

namespace {
FOLDrawView* canvasOf(FOLMacEnhancementController& app) { return app.canvas(); }
} // namespace

// Beyond the capture test, a click needs a canvas, a mode manager and a document with unsaved
// edits. If one of these is lacking, it does nothing.
void FOLMacEnhancementToolbarController::onSaveAsSelected()
{
    if (captured())
        return;
    FOLMacEnhancementDocument* document = m_app.document();
    // Save As saves: asking whether to save before going back makes no sense here, and its
    // No would save nothing. The save panel is where the user can still cancel.
    if (canvasOf(m_app) && document && document->isDocumentEdited() && m_app.modeManager())
        m_app.modeManager()->OnSave();
}

void FOLMacEnhancementToolbarController::onEnhancementModeSelected()
{
    if (captured() || !m_app.modeManager())
        return;
    // Only the mode is requested here. The button state and the title are set in
    // updateColorCorrectCtrls(), not by the click handler.
    m_app.modeManager()->ChangeMode(kModeColorCorrect);
}

void FOLMacEnhancementToolbarController::onLassoModeSelected()
{
    if (!captured() && m_app.modeManager())
        m_app.modeManager()->ChangeMode(kModeLasso);
}

void FOLMacEnhancementToolbarController::onTouchUpModeSelected()
{
    if (!captured() && m_app.modeManager())
        m_app.modeManager()->ChangeMode(kModeNormal);
}

void FOLMacEnhancementToolbarController::onUndoSelected()
{
    if (FOLDrawView* canvas = canvasOf(m_app); canvas && !captured()) {
        // The buttons are refreshed straight after the step, because it can use up one side of the
        // history and open the other: undoing the only change should leave Undo off and Redo on.
        canvas->onEditUndo();
        windowUpdated();
    }
}

void FOLMacEnhancementToolbarController::onRedoSelected()
{
    if (FOLDrawView* canvas = canvasOf(m_app); canvas && !captured()) {
        canvas->onEditRedo();
        windowUpdated();
    }
}

// Zooming out, zooming in and going to actual size all use the centre of the clip view as the
// fixed point, so they need a clip view as well as a canvas. Fit to screen needs no such point and
// leaves that test out.
void FOLMacEnhancementToolbarController::onZoomOutSelected()
{
    if (FOLDrawView* canvas = canvasOf(m_app); canvas && !captured() && canvas->clipView())
        canvas->zoomOutFromPoint(canvas->clipView()->centerPoint());
}

void FOLMacEnhancementToolbarController::onZoomInSelected()
{
    if (FOLDrawView* canvas = canvasOf(m_app); canvas && !captured() && canvas->clipView())
        canvas->zoomInToPoint(canvas->clipView()->centerPoint());
}

void FOLMacEnhancementToolbarController::onActualSizeSelected()
{
    if (FOLDrawView* canvas = canvasOf(m_app); canvas && !captured() && canvas->clipView())
        canvas->zoomToActualSizeFromPoint(canvas->clipView()->centerPoint());
}

void FOLMacEnhancementToolbarController::onFitToScreenSelected()
{
    if (FOLDrawView* canvas = canvasOf(m_app); canvas && !captured())
        canvas->DoZoomFitToScreen(1.25f);
}

// There is no capture test here on purpose of the event filter below, which calls this method
// while a path is still open.
void FOLMacEnhancementToolbarController::onBackToFOLSelected() { m_app.onBackToFOL(); }

void FOLMacEnhancementToolbarController::onToleranceTxt()
{
    // Typing 300 gives 255, and 255 itself is left alone. Negative numbers are already kept out by
    // the formatter.
    if (m_otlTolText->intValue() >= 256)
        m_otlTolText->setIntValue(255);
}

void FOLMacEnhancementToolbarController::windowUpdated()
{
    FOLDrawView* canvas = canvasOf(m_app);
    // Without a canvas or an action target, the buttons keep the state they had.
    if (!canvas || !canvas->getActionTarget())
        return;
    m_otlUndo->setEnabled(canvas->canDoUndo());
    m_otlRedo->setEnabled(canvas->canDoRedo());
}

// The toolbar's title names the mode it serves.
void FOLMacEnhancementToolbarController::updateLassoCtrls(bool on)
{
    // Switching off clears only the button. The title is written by the mode being switched on, so
    // it comes out right whichever of the two calls is made first.
    m_otlLassoMode->setState(on ? 1 : 0);
    if (on)
        setWindowTitle(FOLMac_Edtr_Alert::text("ID_MENU_MODE_LASSO"));
}

void FOLMacEnhancementToolbarController::updateColorCorrectCtrls(bool on)
{
    m_otlEnhancementMode->setState(on ? 1 : 0);
    if (on)
        setWindowTitle(FOLMac_Edtr_Alert::text("ID_MENU_MODE_ENHANCE"));
}

void FOLMacEnhancementToolbarController::updateNormalCtrls(bool on)
{
    m_otlTouchUpMode->setState(on ? 1 : 0);
    if (on)
        setWindowTitle(FOLMac_Edtr_Alert::text("ID_MENU_MODE_TOUCHUP"));
}

bool FOLMacEnhancementToolbarController::eventFilter(QObject* watched, QEvent* event)
{
    // Everything except Back during capture takes the normal route, in which the button handles
    // its own click.
    if (watched != m_otlBack || !captured() || !m_otlBack->isEnabled())
        return QWidget::eventFilter(watched, event);
    // Does the button's work by hand: only a left release inside its rectangle counts, so pressing
    // Back and sliding off before letting go cancels as usual. The position is relative to the
    // button, which is why it is compared with rect().
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_otlBack->rect().contains(mouse->position().toPoint()))
            onBackToFOLSelected();
        // The release is swallowed even when it missed, so the button cannot also emit a click and
        // go back twice.
        return true;
    }
    // The press is swallowed to match the release. Other events, such as painting and hovering,
    // still reach the button.
    return event->type() == QEvent::MouseButtonPress;
}

bool FOLMacEnhancementToolbarController::event(QEvent* event)
{
    // Undo and Redo are brought up to date when the window becomes active and when a repaint is
    // due, which catches changes made outside this toolbar. The event is then passed on, as
    // QWidget has to do the repaint itself.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::UpdateRequest)
        windowUpdated();
    return QWidget::event(event);
}
