/*
 * Switches the enhancement program between touch-up, cut-out and colour correction, holding one
 * mode object at a time. A change goes through ChangeMode, which settles unsaved work, runs OnExit
 * on the old mode, clears the undo history, then builds the new mode and runs its OnEnter. OnExit
 * saves or drops the work and calls OnLeave, while OnEnter shows the mode's controls and picks its
 * first tool. The modes share the application's document, canvas and panels, and the tools of
 * GetTheTools(). A mode that cannot save refuses to exit, and the change is then called off.
 */
#include "CAppModeManager.h"

#include "CBezierTool.h"
#include "CCloneTool.h"
#include "CFreeHandTool.h"
#include "CMagicWandTool.h"
#include "FOLMacTouchUpPropertiesController.h"
#include "CDrawPhoto.h"
#include "CDrawTool.h"
#include "FOLDrawView.h"
#include "FOLMacColourCorrectionSettingsController.h"
#include "FOLMacEnhancementController.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLMacEnhancementDrawWindowController.h"
#include "FOLMacEnhancementSidebarController.h"
#include "FOLMacEnhancementToolbarController.h"

#include "CUndoManager.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLuBitmapButton.h"

#include <QFileInfo>

#include <filesystem>

CAppModeManager* g_AppModeManager = nullptr;

namespace {
// The default tool of the region modes is the pen; a program without it starts with the
// tool that draws (colour correction) or selects (cut-out) instead.
int defaultRegionTool(int fallback) { return GetTheTools().FindTool(kDrawPen) ? int(kDrawPen) : fallback; }

// Gives null when there is no pen tool or the tool found is of another class, so callers test the
// result before use.
CBezierTool* pen() { return dynamic_cast<CBezierTool*>(GetTheTools().FindTool(kDrawPen)); }

// Makes the tool active; the pen learns which kind of path this mode draws.
void selectRegionTool(int drawAction, bool colourCorrection)
{
    GetTheTools().SetActiveTool(drawAction);
    // The flag is written only when the pen itself is chosen; picking another tool leaves it as
    // the last pen selection set it.
    if (CBezierTool* tool = pen(); tool && drawAction == kDrawPen)
        tool->m_blIsClrCorrect = colourCorrection;
}

// Entering a region mode: the pen, holding no path.
void configRegionTool(IAppMode& mode, int fallback)
{
    // The call goes through the mode's own SelectTool, so the cursor is set too, and the cut-out
    // mode also refreshes its freehand and wand tools. The pen's path pointer is cleared
    // afterwards, so that a path begun in the mode before is not continued here.
    mode.SelectTool(defaultRegionTool(fallback));
    if (CBezierTool* tool = pen())
        tool->m_bzObj = nullptr;
}

// Only the last extension is replaced: "trip.old.jpg" with ".lso" gives "trip.old.lso". An empty
// path gives just ".lso", so callers have to rule that out themselves.
std::string withExtension(const std::string& path, const char* extension)
{
    return std::filesystem::path(path).replace_extension(extension).string();
}
} // namespace

// --- the manager -------------------------------------------------------------------------------
bool CAppModeManager::ChangeMode(int type)
{
    FOLMacEnhancementDocument* document = m_app.document();
    // Asking for the mode already running is not new: it skips the question and OnExit, but the
    // mode object is still rebuilt and entered again below. With no mode yet there is nothing to
    // leave either.
    const bool isNew = !m_pMode || type != m_pMode->m_nMode;
    bool doSwitch = false;
    if (!m_pMode || !isNew) {
        doSwitch = true;
    } else if (!document) {
        m_pMode->OnExit(false);
        doSwitch = true;
    } else if (!document->isDocumentEdited()) {
        // Passing false does not always drop work. The colour correction mode sees the unedited
        // document and burns its saved layers into the photo, while the touch-up mode reloads the
        // photo from its file.
        m_pMode->OnExit(false);
        document->updateChangeCount(false);
        doSwitch = true;
    } else {
        const int answer = FOLMac_Edtr_Alert::ask(m_app.windowController(), FOLMac_Edtr_Alert::text("IDS_SAVE_MSG"),
                                                  {"Yes", "No", "Cancel"});
        // The answer is the place in the button list: 0 saves, 1 drops the changes, and anything
        // else stays in the present mode.
        if (answer == 0) {
            // A failed save makes OnExit return false before it has taken anything down, so the
            // old mode goes on working and only the toolbar buttons need putting back.
            if (m_pMode->OnExit(true)) {
                document->updateChangeCount(false);
                doSwitch = true;
            } else {
                restoreToolbarButtons();
            }
        } else if (answer == 1) {
            // OnExit has to come before the change count is cleared. The colour correction mode
            // reads isDocumentEdited() to tell "No" from "nothing to save", and would keep the
            // unwanted corrections if the document already counted as unedited.
            m_pMode->OnExit(false);
            document->updateChangeCount(false);
            doSwitch = true;
        } else {
            restoreToolbarButtons();
        }
    }
    if (m_pMode && !isNew)
        m_pMode->SelectTool(m_pMode->m_nMode == kModeNormal ? int(kDrawClone) : defaultRegionTool(kDrawSelect));
    if (!doSwitch)
        return false;
    m_pMode.reset();
    // Undo steps do not carry over from one mode to the next. The document is registered again
    // with an empty history, and the canvas lets go of its last action, before the new mode's
    // OnEnter can add anything.
    if (document && gUndoManager) {
        gUndoManager->ClearTarget(document);
        document->registerUndoTarget();
        if (FOLDrawView* canvas = m_app.canvas())
            canvas->setLastAction(nullptr);
    }
    switch (type) {
    case kModeNormal: m_pMode = std::make_unique<CNormalMode>(m_app); break;
    case kModeLasso: m_pMode = std::make_unique<CLassoMode>(m_app); break;
    default: m_pMode = std::make_unique<CColorCorrectMode>(m_app); break;
    }
    m_pMode->m_nMode = type;
    m_pMode->OnEnter();
    return true;
}

// Used when a change was cancelled or its save failed: each button group is told whether its mode
// is the one still running. In the cut-out mode, for instance, the three calls get true, false and
// false.
void CAppModeManager::restoreToolbarButtons()
{
    FOLMacEnhancementToolbarController* toolbar = m_app.toolbar();
    if (!toolbar || !m_pMode)
        return;
    const int mode = m_pMode->m_nMode;
    toolbar->updateLassoCtrls(mode == kModeLasso);
    toolbar->updateColorCorrectCtrls(mode == kModeColorCorrect);
    toolbar->updateNormalCtrls(mode == kModeNormal);
}

// False also when no mode has been entered. None of the three modes looks at the argument.
bool CAppModeManager::OnSave() { return m_pMode ? m_pMode->OnSave(true) : false; }

void CAppModeManager::SelectTool(int drawAction)
{
    if (m_pMode)
        m_pMode->SelectTool(drawAction);
}

// --- colour correction --------------------------------------------------------------------------
bool CColorCorrectMode::OnSave(bool)
{
    FOLMacEnhancementDocument* document = m_app.document();
    if (!document)
        return false;
    // The function handed over writes to whatever path saveResult gives it and reports failure
    // through its result and the error text. The document's own bitmap and objects stay as they
    // are, so editing can go on after the save.
    const bool written = m_app.saveResult([document](const std::string& path, std::string& error) {
        // The layers are burnt into a copy, so a second save does not burn them twice.
        std::unique_ptr<FOLMacCMBitmap> flat = FOLFlattenLayers(*document);
        if (!flat) {
            error = "nothing to save";
            return false;
        }
        if (!flat->saveImageToFile(path, FOLMacCMBitmap::getImageFormat(path, false), 100)) {
            error = flat->lastError();
            return false;
        }
        return true;
    });
    if (written) {
        // The history as it is now is what was saved: a step back from here is a change.
        if (gUndoManager && gUndoManager->FindActionManager(document))
            gUndoManager->TargetCleaned(document);
        document->updateChangeCount(false);
    }
    return written;
}

// The selection left by another mode is cleared before the controls and the tool are set up, so
// the first pen path starts on a canvas with nothing selected.
bool CColorCorrectMode::OnEnter()
{
    if (FOLDrawView* canvas = m_app.canvas()) {
        if (FOLMacEnhancementDocument* document = m_app.document())
            document->setmBmpSelImage(nullptr);
        canvas->clearSelection();
    }
    if (FOLMacEnhancementSidebarController* sidebar = m_app.sidebar())
        sidebar->change_convert(0);
    UpdateModeCtrls(true);
    ConfigTool();
    return true;
}

bool CColorCorrectMode::OnLeave()
{
    if (FOLMacEnhancementSidebarController* sidebar = m_app.sidebar())
        sidebar->change_convert(0);
    UpdateModeCtrls(false);
    return true;
}

// The sidebar has one place for two tool sets, so showing one hides the other. Windows are
// arranged only on entry: ChangeMode enters the next mode right after leaving this one, and that
// entry arranges them again.
void CColorCorrectMode::UpdateModeCtrls(bool on)
{
    if (FOLMacEnhancementSidebarController* sidebar = m_app.sidebar()) {
        sidebar->otlEnhTools()->setVisible(on);
        sidebar->otlLassoTools()->setVisible(!on);
        m_app.set_sidebardlg(1);
        sidebar->showEnhancementSidebar();
        sidebar->updateColorCorrectCtrls(on);
    }
    if (FOLMacEnhancementToolbarController* toolbar = m_app.toolbar())
        toolbar->updateColorCorrectCtrls(on);
    if (on)
        m_app.reArrangeWindows();
}

bool CColorCorrectMode::OnExit(bool save)
{
    FOLMacEnhancementDocument* document = m_app.document();
    // Corrections saved now, or saved before and unchanged since, are what the user goes on
    // with; "No" at the question goes back to what was saved last, as in the touch-up mode
    // (the photo itself when nothing was).
    const bool keep = save || (document && !document->isDocumentEdited());
    if (save && !OnSave(true))
        return false;
    // The picture is settled while the correction objects still exist, since keepCorrections draws
    // them into the photo. Removing the objects, further down, must stay after this step.
    if (document && m_app.canvas()) {
        if (keep) {
            keepCorrections(*document);
        } else {
            document->LoadBgImage(document->docName());
            m_app.canvas()->imageChanged();
        }
    }
    OnLeave();
    if (m_app.colordlg() == 1) {
        m_app.set_colordlg(0);
        if (m_app.colourPanel())
            m_app.colourPanel()->hide();
    }
    if (FOLMacEnhancementSidebarController* sidebar = m_app.sidebar()) {
        sidebar->otlSaveSelE->setEnabled(false);
        sidebar->otlShowProp->setEnabled(false);
        sidebar->otlSelSH->setEnabled(false);
        sidebar->m_iEnhSaveSel = 0;
        sidebar->m_iSHSel = 0;
        sidebar->m_bShowProperties = true;
    }
    // By now the objects are either part of the photo or given up. Were they left in the document,
    // kept corrections would be applied a second time over the photo that already holds them.
    if (m_app.canvas() && m_app.document())
        m_app.document()->removeAllObj();
    return true;
}

// Replaces the document's photo with a flattened copy, whose ownership passes to the document.
// Without objects there is nothing to burn in, and the bitmap is left alone.
void CColorCorrectMode::keepCorrections(FOLMacEnhancementDocument& document)
{
    if (document.getObjects().empty())
        return;
    std::unique_ptr<FOLMacCMBitmap> flat = FOLFlattenLayers(document);
    if (!flat)
        return;
    document.setmBitamp(std::move(flat));
    if (FOLDrawView* canvas = m_app.canvas())
        canvas->imageChanged();
}

// The arrow is for selecting and the pen has its own cursor; every other tool here gets the common
// creation cursor.
void CColorCorrectMode::SelectTool(int drawAction)
{
    selectRegionTool(drawAction, true);
    if (FOLDrawView* canvas = m_app.canvas())
        canvas->setCursor(drawAction == kDrawSelect ? "ARROW" : drawAction == kDrawPen ? "Pen_1" : CDrawTool::creationCursor());
}

void CColorCorrectMode::ConfigTool() { configRegionTool(*this, kDrawRect); }

// --- cut-out ----------------------------------------------------------------------------------------
bool CLassoMode::OnSave(bool)
{
    FOLMacEnhancementDocument* document = m_app.document();
    if (!document || !document->mCMBitmap())
        return false;
    return m_app.saveResult([document](const std::string& path, std::string& error) {
        return ExportImage(*document, path, error);
    });
}

// The order matters: the new selection image comes first, a stored cut-out is loaded next, and
// ConfigTool runs last, because it hands the document's selection image to the freehand and wand
// tools. Undo and redo are hidden until OnExit shows them again.
bool CLassoMode::OnEnter()
{
    if (FOLMacEnhancementToolbarController* toolbar = m_app.toolbar()) {
        toolbar->otlUndo()->hide();
        toolbar->otlRedo()->hide();
    }
    FOLMacEnhancementDocument* document = m_app.document();
    if (FOLDrawView* canvas = m_app.canvas(); canvas && document) {
        canvas->clearSelection();
        document->newSelectionImage();
    }
    if (document) {
        // The cut-out file beside the photo, unless it is older than the photo.
        const QString photo = FOLMacEnhancementController::readHandOverPath();
        const QString lso = QString::fromStdString(withExtension(photo.toStdString(), ".lso"));
        const QFileInfo photoInfo(photo), lsoInfo(lso);
        // Equal times count as up to date: with a photo of 10:00, a cut-out of 10:00 or 10:05 is
        // loaded and one of 9:59 is passed over. The empty test keeps a bare ".lso" in the working
        // folder from being taken. A failed load is reported, but the mode is entered all the
        // same.
        if (!photo.isEmpty() && lsoInfo.isFile() && photoInfo.lastModified() <= lsoInfo.lastModified()) {
            std::string error;
            if (!document->loadLSOFile(lso.toStdString(), &error))
                m_app.reportError(lso.toStdString() + " " + FOLMac_Edtr_Alert::text("IDS_MSG_ERROR").toStdString());
        }
    }
    UpdateModeCtrls(true);
    ConfigTool();
    return true;
}

bool CLassoMode::OnLeave()
{
    UpdateModeCtrls(false);
    return true;
}

void CLassoMode::UpdateModeCtrls(bool on)
{
    if (FOLMacEnhancementSidebarController* sidebar = m_app.sidebar()) {
        sidebar->otlLassoTools()->setVisible(on);
        sidebar->otlEnhTools()->setVisible(!on);
        m_app.set_sidebardlg(1);
        sidebar->showEnhancementSidebar();
        sidebar->updateLassoCtrls(on);
    }
    if (FOLMacEnhancementToolbarController* toolbar = m_app.toolbar())
        toolbar->updateLassoCtrls(on);
    if (on)
        m_app.reArrangeWindows();
}

// Leaving without saving drops the selection image and the objects but does not reload the photo,
// unlike the other two modes.
bool CLassoMode::OnExit(bool save)
{
    if (save && !OnSave(true))
        return false;
    OnLeave();
    if (FOLMacEnhancementSidebarController* sidebar = m_app.sidebar()) {
        sidebar->otlSaveSelL->setEnabled(false);
        sidebar->otlViewMask->setEnabled(false);
        sidebar->otlAlphaInv->setEnabled(false);
        sidebar->m_iViewMask = sidebar->m_iAlphaInvert = sidebar->m_iLassoSaveSel = sidebar->m_iInvertStatus = 0;
    }
    if (FOLMacEnhancementToolbarController* toolbar = m_app.toolbar()) {
        toolbar->otlUndo()->show();
        toolbar->otlRedo()->show();
    }
    if (FOLDrawView* canvas = m_app.canvas(); canvas && m_app.document()) {
        m_app.document()->setmBmpSelImage(nullptr);
        canvas->clearSelection();
        m_app.document()->removeAllObj();
    }
    return true;
}

void CLassoMode::SelectTool(int drawAction)
{
    selectRegionTool(drawAction, false);
    ConfigOnClick();
    if (FOLDrawView* canvas = m_app.canvas())
        canvas->setCursor(drawAction == kDrawPen           ? "Pen_2"
                          : drawAction == kDrawFreehand    ? "Free_Hand"
                          : drawAction == kDrawMagicWand   ? "Magicwand"
                                                           : "ARROW");
}

// Runs at every tool selection, whichever tool was picked, so that the freehand and wand tools
// both work on the document's present selection image. Without a document or a canvas it does
// nothing.
void CLassoMode::ConfigOnClick()
{
    FOLMacEnhancementDocument* document = m_app.document();
    if (!document || !m_app.canvas())
        return;
    if (auto* freehand = dynamic_cast<CFreeHandTool*>(GetTheTools().FindTool(kDrawFreehand)))
        freehand->setToolParam(document->mBmpSelImage());
    auto* wand = dynamic_cast<CMagicWandTool*>(GetTheTools().FindTool(kDrawMagicWand));
    const FOLMacCMBitmap* image = document->mCMBitmap();
    if (!wand || !image)
        return;
    // The wand becomes the owner of a full-size copy of the photo, while the selection image it
    // gets is the document's own.
    std::unique_ptr<FOLMacCMBitmap> copy =
        FOLMacCMBitmap::cloneImage(*image, FOLPixelRect{0, 0, image->pixelsWide(), image->pixelsHigh()});
    if (!copy)
        return;
    const int tolerance = m_app.magicWandTolerance(wand->tolerance());
    wand->configure(std::move(copy), document->mBmpSelImage(), tolerance);
}

void CLassoMode::ConfigTool() { configRegionTool(*this, kDrawSelect); }

// --- touch-up ---------------------------------------------------------------------------------------
bool CNormalMode::OnSave(bool)
{
    FOLMacEnhancementDocument* document = m_app.document();
    if (!document || !document->mCMBitmap())
        return false;
    return m_app.saveResult([document](const std::string& path, std::string& error) {
        // A bitmap with alpha is written through a 24-bit copy that lives until the file is done;
        // the document keeps its own bitmap with the alpha.
        FOLMacCMBitmap* image = document->mCMBitmap();
        std::unique_ptr<FOLMacCMBitmap> opaque;
        if (image->hasAlpha())
            opaque = FOLMacCMBitmap::convert32to24(*image);
        FOLMacCMBitmap* out = opaque ? opaque.get() : image;
        if (!out->saveImageToFile(path, FOLMacCMBitmap::getImageFormat(path, false), 100)) {
            error = out->lastError();
            return false;
        }
        return true;
    });
}

bool CNormalMode::OnEnter()
{
    UpdateModeCtrls(true);
    ConfigTool();
    if (FOLMacTouchUpPropertiesController* panel = m_app.touchUpPanel())
        panel->drawBrushImage();
    return true;
}

bool CNormalMode::OnLeave()
{
    UpdateModeCtrls(false);
    return true;
}

// The touch-up panel and the sidebar take turns: entering hides the sidebar, and leaving hides the
// panel and brings the sidebar back for the region modes.
void CNormalMode::UpdateModeCtrls(bool on)
{
    if (on) {
        m_app.set_touchupdlg(1);
        m_app.set_sidebardlg(0);
        if (m_app.sidebar())
            m_app.sidebar()->hide();
        m_app.reArrangeWindows();
    } else {
        m_app.set_touchupdlg(0);
        if (m_app.touchUpPanel())
            m_app.touchUpPanel()->hide();
        m_app.set_sidebardlg(1);
        if (m_app.sidebar())
            m_app.sidebar()->showEnhancementSidebar();
    }
    if (FOLMacEnhancementToolbarController* toolbar = m_app.toolbar())
        toolbar->updateNormalCtrls(on);
}

// Without saving, the photo is read again from the document's file even if nothing was edited.
// After a failed save the function returns before OnLeave, so the panel stays open.
bool CNormalMode::OnExit(bool save)
{
    if (save) {
        if (!OnSave(true))
            return false;
    } else if (FOLMacEnhancementDocument* document = m_app.document(); document && m_app.canvas()) {
        // The retouching that was not saved is dropped.
        document->LoadBgImage(document->docName());
        m_app.canvas()->imageChanged();
    }
    OnLeave();
    return true;
}

void CNormalMode::SelectTool(int drawAction)
{
    // Only the clone tool works here.
    FOLMacEnhancementDocument* document = m_app.document();
    // Any other tool is ignored apart from the cursor, and the active tool stays what it was. The
    // clone tool is started afresh and then given the document's bitmap itself, not a copy as the
    // wand gets.
    if (drawAction == kDrawClone && document && document->mCMBitmap()) {
        if (auto* clone = dynamic_cast<CCloneTool*>(GetTheTools().FindTool(kDrawClone))) {
            GetTheTools().SetActiveTool(kDrawClone);
            clone->initTool();
            clone->setImage(document->mCMBitmap());
        }
    }
    if (FOLDrawView* canvas = m_app.canvas())
        canvas->setCursor("ARROW");
}

// Without a loaded photo no tool is made active and the touch-up panel is not opened from here.
void CNormalMode::ConfigTool()
{
    if (m_app.document() && m_app.document()->mCMBitmap()) {
        SelectTool(kDrawClone);
        if (FOLMacTouchUpPropertiesController* panel = m_app.touchUpPanel())
            panel->showTouchUpDlg();
    }
}
