#pragma once
#include "CEnhancementContext.h"

#include <memory>
#include <string>

class FOLMacCMBitmap;
class FOLMacEnhancementController;
class FOLMacEnhancementDocument;

// One edit mode: its panels, buttons and tools, and how it saves. The mode manager makes a
// mode object at every entry and deletes it at every switch.
class IAppMode {
public:
    virtual ~IAppMode() = default;
    // Saves the result; true when a file was written.
    virtual bool OnSave(bool save) = 0;
    virtual bool OnEnter() = 0;
    virtual bool OnLeave() = 0;
    // Ends the mode; with save it saves first and answers false when nothing was written.
    virtual bool OnExit(bool save) = 0;
    virtual void SelectTool(int drawAction) = 0;
    virtual void ConfigTool() = 0;

    int m_nMode = kModeNone;
    int m_nDisplayFlags = 0;

    explicit IAppMode(FOLMacEnhancementController& app) : m_app(app) {}

protected:
    FOLMacEnhancementController& m_app;
};

// The colour-correction mode (2): regions and their corrections.
class CColorCorrectMode : public IAppMode {
public:
    using IAppMode::IAppMode;
    bool OnSave(bool save) override;
    bool OnEnter() override;
    bool OnLeave() override;
    bool OnExit(bool save) override;
    void SelectTool(int drawAction) override;
    void ConfigTool() override;
    void UpdateModeCtrls(bool on);

private:
    // The corrected pixels become the document's image (the regions go afterwards).
    void keepCorrections(FOLMacEnhancementDocument& document);
};

// The cut-out mode (1): selections saved as the photo's transparency.
class CLassoMode : public IAppMode {
public:
    using IAppMode::IAppMode;
    bool OnSave(bool save) override;
    bool OnEnter() override;
    bool OnLeave() override;
    bool OnExit(bool save) override;
    void SelectTool(int drawAction) override;
    void ConfigTool() override;
    void UpdateModeCtrls(bool on);

    // The cut-out's transparency in the first byte of each pixel (24-bit, the document
    // image's size): the closed cut-out paths in list order, white inside a plain path and
    // black inside an inverted one, over black (white when every path is inverted). Null
    // when there is no closed cut-out path.
    static std::unique_ptr<FOLMacCMBitmap> PrepareAlphaData(const FOLMacEnhancementDocument& document);
    // Writes the image (with the cut-out as alpha when there is one), then its ".lso" file
    // beside it. False with the image's error when the image was not written; a failed
    // ".lso" is reported through the context and the save goes on.
    static bool ExportImage(FOLMacEnhancementDocument& document, const std::string& path, std::string& error);
    // Gives the freehand lasso the selection image, and the magic wand a fresh copy of the
    // image, the selection image and the toolbar's tolerance.
    void ConfigOnClick();
};

// The touch-up mode (0): retouching the photo.
class CNormalMode : public IAppMode {
public:
    using IAppMode::IAppMode;
    bool OnSave(bool save) override;
    bool OnEnter() override;
    bool OnLeave() override;
    bool OnExit(bool save) override;
    void SelectTool(int drawAction) override;
    void ConfigTool() override;
    void UpdateModeCtrls(bool on);
};

// Holds the current mode, switches modes with the save question, and gives each new mode a
// fresh undo history.
class CAppModeManager {
public:
    explicit CAppModeManager(FOLMacEnhancementController& app) : m_app(app) {}
    virtual ~CAppModeManager() = default;

    // Switches to mode 0, 1 or 2; asks first when the document is edited. False when the
    // mode stayed (Cancel, or a cancelled save).
    bool ChangeMode(int type);
    bool OnSave();
    void SelectTool(int drawAction);
    IAppMode* currentMode() const { return m_pMode.get(); }
    int currentModeNumber() const { return m_pMode ? m_pMode->m_nMode : kModeNone; }

private:
    void restoreToolbarButtons();

    FOLMacEnhancementController& m_app;
    std::unique_ptr<IAppMode> m_pMode;
};

// The program's mode manager, while the program runs.
extern CAppModeManager* g_AppModeManager;
