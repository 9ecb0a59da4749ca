/*
 * Builds a floating window with two boxes of tool buttons, one for colour correction and one for
 * cut-outs, and turns clicks into calls on the mode manager, the document or the canvas. The
 * application object given to the constructor is the hub: canvas, document and colour panel are
 * fetched from it at the moment of use and checked for null. An event filter sees a press before
 * its button does and ends an open pen path, because the tool handlers return early while the
 * capture flag is set. Both boxes share one method for loading a mask file and one for saving it.
 * Several handlers also set the public state numbers, which have to stay in step with the buttons
 * enabled here.
 */
#include "FOLMacEnhancementSidebarController.h"

#include "CAppModeManager.h"
#include "CDrawBezier.h"
#include "CDrawObj.h"
#include "CDrawTool.h"
#include "FOLDrawView.h"
#include "FOLMacColourCorrectionSettingsController.h"
#include "FOLMacEnhancementController.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLMacEnhancementDrawWindowController.h"

#include "FOLApplicationFolder.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLSmallControls.h"
#include "FOLuBitmapButton.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>

// The base class gets no parent, so Qt deletes this window for nobody and its creator owns it. The
// boxes and buttons made below are its children and go with it.
FOLMacEnhancementSidebarController::FOLMacEnhancementSidebarController(FOLMacEnhancementController& app)
    : QWidget(nullptr, Qt::Tool)
    , m_app(app)
{
    setObjectName(QStringLiteral("FOLMacEnhancementSidebar"));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    setPalette(grey);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    m_otlEnhTools = new QWidget(this);
    m_otlLassoTools = new QWidget(this);
    column->addWidget(m_otlEnhTools);
    column->addWidget(m_otlLassoTools);
    // The stretch takes the spare height. A hidden box takes no room in the layout, so whichever
    // box is showing sits at the top.
    column->addStretch();

    using S = FOLMacEnhancementSidebarController;
    // The order of these calls is the order on screen, since the loop below fills each grid in the
    // order the children were created. Strip names must differ even where labels are the same:
    // both boxes have a "Select" and a "Pen".
    otlSelectE = add(m_otlEnhTools, "EnhSelectE", "Select", "IDS_TOOLTIPS_LASO_SELCTTOOL", &S::onArrowInEnhancementModeSelected);
    otlPen = add(m_otlEnhTools, "EnhPen", "Pen", "IDS_TOOLTIPS_LASO_PENTOOL", &S::onPenToolSelected);
    otlRectangle = add(m_otlEnhTools, "EnhRectangle", "Rectangle", "IDS_TOOLTIPS_LASO_RECTANGLE", &S::onRectangleSelected);
    otlEllipse = add(m_otlEnhTools, "EnhEllipse", "Ellipse", "IDS_TOOLTIPS_LASO_ELLIPSE", &S::onEllipseSelected);
    otlConvSelE = add(m_otlEnhTools, "EnhConvSelE", "Correct", "IDS_TOOLTIPS_LASO_CONRTSELECTION",
                      &S::onConvertSelectionInEnhancementModeSelected);
    otlLoadSelE = add(m_otlEnhTools, "EnhLoadSelE", "Load Sel.", "IDS_TOOLTIPS_LASO_LOADSELECT",
                      &S::onLoadSelectionInEnhancementModeSelected);
    otlSaveSelE = add(m_otlEnhTools, "EnhSaveSelE", "Save Sel.", "IDS_TOOLTIPS_LASO_SAVESELECT",
                      &S::onSaveSelectionInEnhancementModeSelected);
    otlShowProp = add(m_otlEnhTools, "EnhShowProp", "Settings", "IDS_TOOLTIPS_LASO_SOPROP", &S::onShowPropertiesSelected);
    otlSelSH = add(m_otlEnhTools, "EnhSelSH", "Outlines", "IDS_TOOLTIPS_LASO_SELECTSOHIDE", &S::onShowHideSelectionSelected);
    otlSelectL = add(m_otlLassoTools, "EnhSelectL", "Select", "IDS_TOOLTIPS_LASO_SELCTTOOL", &S::onArrowInLassoModeSelected);
    otlLasso = add(m_otlLassoTools, "EnhLasso", "Pen", "IDS_TOOLTIPS_EHN_LASOTOOL", &S::onLassoToolSelected);
    otlInvSel = add(m_otlLassoTools, "EnhInvSel", "Invert", "IDS_TOOLTIPS_EHN_INVRSELECT", &S::onInvertSelectionSelected);
    otlConvSelL = add(m_otlLassoTools, "EnhConvSelL", "To Paths", "IDS_TOOLTIPS_EHN_CONVRTSELECT",
                      &S::onConvertSelectionInLassoModeSelected);
    otlMagicwand = add(m_otlLassoTools, "EnhMagicwand", "Magic Wand", "IDS_TOOLTIPS_EHN_MAGICWAND", &S::onMagicwandToolSelected);
    otlFreehand = add(m_otlLassoTools, "EnhFreehand", "Freehand", "IDS_TOOLTIPS_EHN_FREEHAND", &S::onFreehandToolSelected);
    otlLoadSelL = add(m_otlLassoTools, "EnhLoadSelL", "Load Sel.", "IDS_TOOLTIPS_LASO_LOADSELECT",
                      &S::onLoadSelectionInLassoModeSelected);
    otlSaveSelL = add(m_otlLassoTools, "EnhSaveSelL", "Save Sel.", "IDS_TOOLTIPS_LASO_SAVESELECT",
                      &S::onSaveSelectionInLassoModeSelected);
    otlAlphaInv = add(m_otlLassoTools, "EnhAlphaInv", "Alpha Inv.", "IDS_TOOLTIPS_EHN_ALPHAINVT", &S::onAlphaInvertSelected);
    otlViewMask = add(m_otlLassoTools, "EnhViewMask", "View Mask", "IDS_TOOLTIPS_EHN_VIEWMASK", &S::onViewMaskSelected);
    for (QWidget* box : {m_otlEnhTools, m_otlLassoTools}) {
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 0);
        int i = 0;
        // Two buttons to a row: the fifth has i = 4 and lands in row 2, column 0. The cast is
        // needed because the grid layout itself is also among the box's children.
        for (QObject* child : box->children())
            if (auto* b = qobject_cast<FOLuBitmapButton*>(child))
                grid->addWidget(b, i / 2, i % 2), ++i;
    }

    // The load, save and invert-selection buttons are left out of this list and keep the type they
    // were created with.
    for (FOLuBitmapButton* b : {otlSelectE, otlSelectL, otlPen, otlRectangle, otlEllipse, otlShowProp, otlSelSH, otlLasso,
                                otlMagicwand, otlFreehand, otlConvSelE, otlConvSelL, otlViewMask, otlAlphaInv})
        b->setButtonType(FOLuBitmapButton::Radio);
    // The window starts with the colour-correction box. Nothing in this class swaps the boxes
    // later; that is done through the accessors for the two widgets.
    m_otlEnhTools->show();
    m_otlLassoTools->hide();
    otlConvSelE->setEnabled(false);
    otlSaveSelE->setEnabled(true);
    otlShowProp->setEnabled(false);
    otlSelSH->setEnabled(false);
    // The cut-out actions start disabled because there is nothing to act on yet. selectionTraced()
    // turns on convert and invert once there is an outline, and converting to paths turns on save,
    // view mask and alpha invert.
    otlSaveSelL->setEnabled(false);
    otlConvSelL->setEnabled(false);
    otlInvSel->setEnabled(false);
    otlViewMask->setEnabled(false);
    otlAlphaInv->setEnabled(false);
    otlPen->setState(1);
    for (FOLuBitmapButton* b : {otlShowProp, otlSelSH, otlAlphaInv, otlViewMask, otlConvSelE, otlConvSelL})
        b->setRespondFlag(true);
    // True stands for a hidden settings panel. onShowPropertiesSelected() flips the flag before
    // testing it, so the first click makes it false and shows the panel.
    m_bShowProperties = true;
}

// Returns null when there is no shared application object, so callers must check the result.
FOLMacEnhancementSidebarController* FOLMacEnhancementSidebarController::sharedEnhancementSidebarController()
{
    FOLMacEnhancementController* app = FOLMacEnhancementController::shared();
    return app ? app->sidebar() : nullptr;
}

// Creates one button inside the given box and wires its click to a member function. The text strip
// is registered first because the button is then constructed under the same strip name.
FOLuBitmapButton* FOLMacEnhancementSidebarController::add(QWidget* box, const char* strip, const char* label, const char* tipKey,
                                                          void (FOLMacEnhancementSidebarController::*action)())
{
    FOLuBitmapButton::registerTextStrip(QString::fromLatin1(strip), QString::fromLatin1(label), 28);
    auto* b = new FOLuBitmapButton(QString::fromLatin1(strip), box);
    // The minimum width keeps short labels in even columns: a hint of 60 becomes 76, while a hint
    // of 90 stays 90.
    b->setFixedSize(qMax(b->sizeHint().width(), 76), b->sizeHint().height());
    b->setToolTip(FOLMac_Edtr_Alert::text(QString::fromLatin1(tipKey)));
    connect(b, &QAbstractButton::clicked, this, action);
    // Every button in both boxes goes through eventFilter(), so a new one made here gets the
    // path-ending behaviour without further work.
    b->installEventFilter(this);
    return b;
}

// Only a press on an enabled button ends the path; pressing a disabled one leaves it open. The
// event is passed on and not swallowed, so the same press still reaches the button.
bool FOLMacEnhancementSidebarController::eventFilter(QObject* watched, QEvent* event)
{
    // Seen before the button itself, which would ignore the press while the path holds the
    // capture.
    if (event->type() == QEvent::MouseButtonPress && captured())
        if (auto* b = qobject_cast<FOLuBitmapButton*>(watched); b && b->isEnabled())
            m_app.endOpenPath();
    return QWidget::eventFilter(watched, event);
}

bool FOLMacEnhancementSidebarController::captured() const { return m_app.isCaptured(); }

// The list is a subset of the sidebar. The pen, magic wand, freehand, settings and view mask
// buttons are among those it leaves as they are.
void FOLMacEnhancementSidebarController::setEnter(int state)
{
    for (FOLuBitmapButton* b : {otlRectangle, otlEllipse, otlLasso, otlSelectE, otlSelectL, otlLoadSelE, otlLoadSelL,
                                otlSaveSelE, otlSaveSelL, otlSelSH, otlAlphaInv})
        b->setState(state);
}

// Acts only when the mode is entered. A call with false changes nothing.
void FOLMacEnhancementSidebarController::updateColorCorrectCtrls(bool on)
{
    if (on)
        otlPen->setState(1);
}

// Entering the cut-out mode also turns off the colour-correction convert button. A call with false
// changes nothing.
void FOLMacEnhancementSidebarController::updateLassoCtrls(bool on)
{
    if (on) {
        otlLasso->setState(1);
        otlConvSelE->setEnabled(false);
    }
}

// The invert status number moves together with the two buttons, so code reading the number agrees
// with what the sidebar shows: an outline gives 1, none gives 0.
void FOLMacEnhancementSidebarController::selectionTraced(bool anyOutline)
{
    otlConvSelL->setEnabled(anyOutline);
    otlInvSel->setEnabled(anyOutline);
    setInvertStatus(anyOutline ? 1 : 0);
}

// Both pen buttons choose the same tool, kDrawPen, and differ only in the cursor name. The capture
// test comes first so that an open path keeps its tool and button states. The cursor is set last,
// so it holds whatever the tool change did to it.
void FOLMacEnhancementSidebarController::selectPen(const char* cursor)
{
    if (captured())
        return;
    setEnter(0);
    if (g_AppModeManager)
        g_AppModeManager->SelectTool(kDrawPen);
    if (FOLDrawView* canvas = m_app.canvas())
        canvas->setCursor(cursor);
}

void FOLMacEnhancementSidebarController::onPenToolSelected() { selectPen("Pen_1"); }

void FOLMacEnhancementSidebarController::onLassoToolSelected() { selectPen("Pen_2"); }

void FOLMacEnhancementSidebarController::onInvertSelectionSelected()
{
    otlInvSel->setState(m_bInvert ? 1 : 0);
    m_bInvert = !m_bInvert;
    FOLMacEnhancementDocument* document = m_app.document();
    if (!document || !document->invertSelection())
        return;
    // Reached only when the document reports that it inverted something. The animation is stopped
    // before the outline points are rebuilt, and the canvas is told of a new selection only once
    // those points are in place.
    FOLDrawView* canvas = m_app.canvas();
    if (canvas && canvas->marchingAntsRunning())
        canvas->stopMarchingAnts();
    document->updateSelPts(canvas);
    if (canvas)
        canvas->selectionProduced();
}

void FOLMacEnhancementSidebarController::onConvertSelectionInLassoModeSelected()
{
    if (FOLMacEnhancementDocument* document = m_app.document())
        document->convertToBezier();
    // The painted selection has become paths, so the actions on a painted selection go off and
    // those on paths come on. A later selectionTraced(true) brings convert and invert back.
    otlConvSelL->setEnabled(false);
    otlInvSel->setEnabled(false);
    otlViewMask->setEnabled(true);
    otlAlphaInv->setEnabled(true);
    otlSaveSelL->setEnabled(true);
    // These numbers repeat the button states set just above and must change with them.
    m_iViewMask = m_iLassoSaveSel = m_iAlphaInvert = 1;
    m_iInvertStatus = 0;
    if (FOLDrawView* canvas = m_app.canvas())
        canvas->update();
}

void FOLMacEnhancementSidebarController::onAlphaInvertSelected()
{
    otlAlphaInv->setState(1);
    m_bIsInverted = !m_bIsInverted;
    // The one flag is assigned to each selected path, not toggled path by path, so a mixed
    // selection ends up uniform: with the flag now true, a path that was false and one that was
    // true both become true. Objects that are not Bezier paths are skipped by the cast.
    if (FOLDrawView* canvas = m_app.canvas()) {
        for (CDrawObj* object : canvas->m_selection())
            if (auto* path = dynamic_cast<CDrawBezier*>(object))
                path->m_blIsInvert = m_bIsInverted;
        canvas->update();
    }
}

void FOLMacEnhancementSidebarController::onViewMaskSelected()
{
    // The exclusive-or flips the mask bit alone and leaves the other display flags as they were.
    // flags receives the new value, so the button shows the state after the click; without a
    // current mode it stays 0 and the button goes off.
    int flags = 0;
    if (g_AppModeManager && g_AppModeManager->currentMode())
        flags = g_AppModeManager->currentMode()->m_nDisplayFlags ^= kFlagMaskView;
    setEnter(0);
    otlViewMask->setState(flags & kFlagMaskView ? 1 : 0);
    if (FOLDrawView* canvas = m_app.canvas())
        canvas->update();
}

// Serves the select buttons of both boxes, and loadSelection() ends with it in colour-correction
// mode. It changes no button state itself.
void FOLMacEnhancementSidebarController::onArrowInEnhancementModeSelected()
{
    if (captured())
        return;
    if (g_AppModeManager)
        g_AppModeManager->SelectTool(kDrawSelect);
    if (FOLDrawView* canvas = m_app.canvas())
        canvas->setCursor("ARROW");
}

void FOLMacEnhancementSidebarController::onArrowInLassoModeSelected() { onArrowInEnhancementModeSelected(); }

// Unlike selectPen(), this leaves the canvas cursor alone.
void FOLMacEnhancementSidebarController::selectPaintingTool(int drawAction)
{
    if (captured())
        return;
    setEnter(0);
    if (g_AppModeManager)
        g_AppModeManager->SelectTool(drawAction);
}

void FOLMacEnhancementSidebarController::onMagicwandToolSelected() { selectPaintingTool(kDrawMagicWand); }

void FOLMacEnhancementSidebarController::onFreehandToolSelected() { selectPaintingTool(kDrawFreehand); }

void FOLMacEnhancementSidebarController::onRectangleSelected()
{
    if (captured())
        return;
    setEnter(0);
    if (g_AppModeManager)
        g_AppModeManager->SelectTool(kDrawRect);
    if (FOLDrawView* canvas = m_app.canvas())
        canvas->setCursor(CDrawTool::creationCursor());
}

void FOLMacEnhancementSidebarController::onEllipseSelected()
{
    if (captured())
        return;
    setEnter(0);
    // Must follow setEnter(0), which clears this button along with the others in its list.
    otlEllipse->setState(1);
    if (g_AppModeManager)
        g_AppModeManager->SelectTool(kDrawEllipse);
    if (FOLDrawView* canvas = m_app.canvas())
        canvas->setCursor(CDrawTool::creationCursor());
}

void FOLMacEnhancementSidebarController::onConvertSelectionInEnhancementModeSelected()
{
    // Flips the button between 0 and 1 on each click, whereas the two state numbers below are set
    // to 1 every time.
    otlConvSelE->setState(otlConvSelE->state() == 1 ? 0 : 1);
    m_iConvert = 1;
    m_iEnhSaveSel = 1;
    if (FOLMacEnhancementDocument* document = m_app.document())
        document->updateColorCorrectObj();
    // The panel makes room for itself; the picture keeps the zoom and place the user chose.
    m_app.reArrangeWindows(false);
    if (FOLMacColourCorrectionSettingsController* panel = m_app.colourPanel())
        panel->otlColorDialog()->show();
    // The outlines button is disabled by the constructor; within this class, this conversion is
    // what makes it available.
    otlSelSH->setEnabled(true);
    if (FOLDrawView* canvas = m_app.canvas())
        canvas->update();
}

// Creates the folder on first use, with any missing parent folders, so the file dialogs have a
// place to open in.
QString FOLMacEnhancementSidebarController::maskFolder() const
{
    const QString folder = QString::fromStdString((FOLApplicationFolder() / "Mask").string());
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    return folder;
}

// An empty result means the user cancelled, and callers must test for it. A replacement panel set
// by setFilePanel() comes before both dialogs. Its answer for a save still goes through
// settledPath() with the msk extension, while its answer for an open is returned as it is.
QString FOLMacEnhancementSidebarController::chooseMaskFile(bool save)
{
    const QString folder = maskFolder();
    if (m_filePanel)
        return save ? FOL_Mac_SavePanel::settledPath(this, m_filePanel(save, folder), QStringLiteral("msk"))
                    : m_filePanel(save, folder);
    if (save)
        return FOLMacEnhancementController::runSavePanel(folder, QStringLiteral("msk"));
    // The open panel is a shared object, so its options are set again before each run in case
    // another user of it left them different. A result other than 1 is returned as an empty path.
    FOL_Mac_OpenPanel* panel = FOL_Mac_OpenPanel::sharedOpenPanel();
    panel->setCanChooseDirectories(false);
    panel->setCanChooseFiles(true);
    return panel->runModalForDirectory(folder, QString(), {QStringLiteral("msk")}) == 1 ? panel->filename() : QString();
}

// The capture test covers only the dialog and the file work; the repaint at the end happens either
// way.
void FOLMacEnhancementSidebarController::loadSelection(int mode)
{
    m_bIsLoadSelection = true;
    if (!captured()) {
        const QString path = chooseMaskFile(false);
        // Fetched after the dialog has closed, so the pointer is the one current at the time of
        // loading.
        FOLMacEnhancementDocument* document = m_app.document();
        if (!path.isEmpty() && document) {
            std::string error;
            // A failed load shows the alert and goes no further with the document. A successful
            // one marks the document as changed in cut-out mode only.
            if (!document->loadLSOFile(path.toStdString(), &error))
                FOLMac_Edtr_Alert::run(m_app.windowController(), path + QLatin1Char(' ') + FOLMac_Edtr_Alert::text("IDS_MSG_ERROR"),
                                       {"Ok"}, QStringLiteral("Error"));
            else if (mode == kModeLasso)
                document->updateChangeCount(true);
        }
        if (mode == kModeColorCorrect) {
            otlSaveSelE->setEnabled(true);
            m_iEnhSaveSel = 1;
        } else {
            otlSaveSelL->setEnabled(true);
            m_iLassoSaveSel = 1;
        }
    }
    if (FOLDrawView* canvas = m_app.canvas())
        canvas->update();
    // Colour correction goes on with the select tool, ready for picking the loaded shapes; cut-out
    // mode keeps its tool.
    if (mode == kModeColorCorrect)
        onArrowInEnhancementModeSelected();
}

void FOLMacEnhancementSidebarController::onLoadSelectionInEnhancementModeSelected() { loadSelection(kModeColorCorrect); }

void FOLMacEnhancementSidebarController::onLoadSelectionInLassoModeSelected() { loadSelection(kModeLasso); }

// Both save buttons end here, as the mask is written the same way in either mode. Cancelling, or
// having no document, leaves without a message, while a failed write shows the document's own
// error text.
void FOLMacEnhancementSidebarController::saveSelection()
{
    if (captured())
        return;
    const QString path = chooseMaskFile(true);
    FOLMacEnhancementDocument* document = m_app.document();
    if (path.isEmpty() || !document)
        return;
    std::string error;
    if (!document->saveLSOFile(path.toStdString(), 1, &error))
        FOLMac_Edtr_Alert::run(m_app.windowController(), QString::fromStdString(error), {"OK"}, QStringLiteral("Error"));
}

void FOLMacEnhancementSidebarController::onSaveSelectionInEnhancementModeSelected() { saveSelection(); }

void FOLMacEnhancementSidebarController::onSaveSelectionInLassoModeSelected() { saveSelection(); }

void FOLMacEnhancementSidebarController::onShowPropertiesSelected()
{
    // Starting from true, the first click gives false: set_colordlg(1), button state 1, panel
    // shown. The second gives true: set_colordlg(0), button state 0, panel hidden.
    m_bShowProperties = !m_bShowProperties;
    m_app.set_colordlg(m_bShowProperties ? 0 : 1);
    otlShowProp->setState(m_bShowProperties ? 0 : 1);
    FOLMacColourCorrectionSettingsController* panel = m_app.colourPanel();
    if (m_bShowProperties) {
        if (panel) {
            panel->otlColorDialog()->hide();
            panel->hide();
        }
        // The windows are arranged after the panel has been hidden or shown, in both branches, so
        // the arrangement can take its new visibility into account.
        m_app.reArrangeWindows(false);
        return;
    }
    if (panel) {
        panel->otlColorDialog()->show();
        panel->showColourCorrectionPanel();
    }
    m_app.reArrangeWindows(false);
}

void FOLMacEnhancementSidebarController::onShowHideSelectionSelected()
{
    // Flips one display bit and repaints. The objects and the selection itself are not touched, so
    // a second click restores the view.
    if (g_AppModeManager && g_AppModeManager->currentMode())
        g_AppModeManager->currentMode()->m_nDisplayFlags ^= kFlagHideSelection;
    if (FOLDrawView* canvas = m_app.canvas())
        canvas->update();
}
