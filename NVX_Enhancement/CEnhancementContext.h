#pragma once
#include <filesystem>
#include <string>

class CDrawObj;

// Edit modes and their display flags (the mode manager keeps the current mode).
enum EnhancementMode : int { kModeNone = -1, kModeNormal = 0, kModeLasso = 1, kModeColorCorrect = 2 };
enum EnhancementDisplayFlag : int { kFlagHideSelection = 1, kFlagMaskView = 2, kFlagPenBorrowed = 4 };

// What the model (document, draw objects, correction photos, actions) asks of the running
// program: the current mode, the panels to bring into line, the work folder, and where to
// report a failure. The program installs one; without one the model runs with no mode,
// no panels and failures only logged, as the tests and tools need.
class CEnhancementContext {
public:
    virtual ~CEnhancementContext() = default;

    // The current mode's number (EnhancementMode) and display flags.
    virtual int currentMode() const { return kModeNone; }
    virtual int displayFlags() const { return 0; }
    virtual void setDisplayFlags(int flags) { (void)flags; }

    // Folder the regions write their region images into ("Temp1" of the application folder).
    virtual std::filesystem::path workFolder() const;
    // The running number of the last region image; the next file is one more.
    int nextRegionImageNumber() { return ++m_nRegionImages; }
    int regionImageCounter() const { return m_nRegionImages; }

    // A region or correction photo was selected or deselected: the object updaters of the
    // rectangle region and the correction photo run here.
    virtual void objectSelected(CDrawObj* object) {}
    virtual void objectDeselected(CDrawObj* object) {}
    // The mode manager's tool choice (the current mode's SelectTool).
    virtual void selectTool(int drawAction);
    // The document window controller's capture flag.
    virtual void setCapture(int capture) {}
    // A tool became active or inactive: its tool updater runs here.
    virtual void toolSelected(int drawAction) {}
    virtual void toolDeselected(int drawAction) {}
    // The canvas's path message (a path closed, a region switched into correction): outside
    // the colour-correction mode the cut-out buttons come on; in it, once the background
    // region exists, the correction's buttons and the settings panel.
    virtual void pathMessageOutsideCorrection() {}
    virtual void correctionStarted() {}
    // The selection image was traced again: the cut-out box's Convert and Invert Selection
    // buttons and its invert status follow whether any region exists.
    virtual void selectionTraced(bool hasRegions) {}
    // The toolbar's tolerance field for the magic wand; the fallback without a toolbar.
    virtual int magicWandTolerance(int fallback) const { return fallback; }
    // A selection file was loaded into the document in this mode: the sidebar's buttons.
    virtual void selectionFileLoaded(int mode) {}
    // A failure the user must hear of (an alert), with the message the user sees.
    virtual void reportError(const std::string& message);

private:
    int m_nRegionImages = 0;
};

// The program's context (a default one until the program installs its own). Main thread.
CEnhancementContext& FOLEnhancementContext();
// Installs a context (null: back to the default). The caller keeps ownership.
void FOLSetEnhancementContext(CEnhancementContext* context);
