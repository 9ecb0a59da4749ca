#pragma once
#include "CApplicationContext.h"
#include "FOLApplicationFolder.h"
#include "FOLProfileStore.h"

#include <QVariantMap>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

// The application context of window-less programs (the export renderer, tools) and of
// the tests: no page view and no current document unless one is set, a profile store
// of its own and a preference map kept in memory. Every state the main program would
// change has a setter here.
class CHeadlessApplicationContext : public CApplicationContext {
public:
    struct Options {
        std::filesystem::path applicationFolder = FOLApplicationFolder();
        // Empty: the user's configuration folder (FOLProfileStore::defaultFolder()), where
        // the profile outlives the run; the main program empties "Temp" at every start.
        // Tests and tools pass a folder of their own.
        std::filesystem::path profileFolder;
        // Forms the profile key on every profile call; empty: the empty key.
        FOLProfileStore::KeyFunction profileKey;
        std::string imagePassword;
    };

    CHeadlessApplicationContext();
    explicit CHeadlessApplicationContext(Options options);

    std::filesystem::path getApplicationPath() const override;
    std::string GetLMCPassword() const override;
    void setImagePassword(const std::string& password);

    int getProfileInt(const std::string& section, const std::string& entry, int defaultVal) override;
    bool writeProfileInt(const std::string& section, const std::string& entry, int value) override;
    std::string getProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultString) override;
    bool writeProfileString(const std::string& section, const std::string& entry,
                            const std::string& value) override;
    FOLProfileStore& profileStore() { return m_profile; }

    QVariant getPrefrenceInfo(const std::string& key) const override;
    void setPrefrenceInfo(const std::string& key, const QVariant& value) override;

    // The path itself when the file exists; a headless program has no searches, so
    // anything else answers "".
    std::string browseImageFile(const std::string& path, int flag, FOLSize size,
                                const std::string& tempFileName, bool isProjectLoading) override;

    bool isExportRunning() const override { return m_exportRunning; }
    bool isPageSizeExport() const override { return m_pageSizeExport; }
    bool isTemplateMode() const override { return m_templateMode; }
    bool isChangeModeForFlip() const override { return m_changeModeForFlip; }
    bool isAlbumOpen() const override { return m_albumOpen; }
    int currentAlbumIndex() const override { return m_currentAlbumIndex; }
    bool hasCoverPage() const override { return m_coverPage; }
    bool isProportionChecked() const override { return m_proportionChecked; }
    int coverPageWidth() const override { return m_coverPageWidth; }
    int coverPageHeight() const override { return m_coverPageHeight; }
    int albumOutlineWidth() const override { return m_albumOutlineWidth; }
    QColor albumOutlineColor() const override;
    int templatePagePosition() const override { return m_templatePagePosition; }
    bool isParentAlbumMode() const override { return m_parentAlbumMode; }
    bool isImportingPages() const override { return m_importingPages; }
    int albumSetupPageWidth() const override { return m_setupPageWidth; }
    int albumSetupPageHeight() const override { return m_setupPageHeight; }
    void setAlbumSetupPageSize(int width, int height) override
    {
        m_setupPageWidth = width;
        m_setupPageHeight = height;
    }
    int exportDialogMode() const override { return m_exportDialogMode; }
    bool isPageFromTemplate() const override { return m_pageFromTemplate; }
    bool isNewPage() const override { return m_newPage; }
    bool isPageInfoModified() const override { return m_pageInfoModified; }

    void setExportRunning(bool on) { m_exportRunning = on; }
    void setPageSizeExport(bool on) { m_pageSizeExport = on; }
    void setTemplateMode(bool on) { m_templateMode = on; }
    void setChangeModeForFlip(bool on) { m_changeModeForFlip = on; }
    void setAlbumOpen(bool on) { m_albumOpen = on; }
    void setCurrentAlbumIndex(int index) { m_currentAlbumIndex = index; }
    void setCoverPage(bool on) { m_coverPage = on; }
    void setProportionChecked(bool on) { m_proportionChecked = on; }
    void setCoverPageSize(int width, int height)
    {
        m_coverPageWidth = width;
        m_coverPageHeight = height;
    }
    void setAlbumOutlineWidth(int width) { m_albumOutlineWidth = width; }
    void setAlbumOutlineColor(const QColor& color);
    void setTemplatePagePosition(int position) { m_templatePagePosition = position; }
    void setParentAlbumMode(bool on) { m_parentAlbumMode = on; }
    void setImportingPages(bool on) { m_importingPages = on; }
    void setExportDialogMode(int mode) { m_exportDialogMode = mode; }
    void setPageFromTemplate(bool on) { m_pageFromTemplate = on; }
    void setNewPage(bool on) { m_newPage = on; }
    void setPageInfoModified(bool on) { m_pageInfoModified = on; }

    // The page view stand-in (main thread, like the page view).
    CCanvasData* currentCanvas() override { return m_canvas; }
    float zoomScale() const override { return m_zoomScale; }
    int editMode() const override { return m_editMode; }
    bool isViewActive() const override { return m_viewActive; }
    bool isSelected(const CPaintObj* object) const override;
    void setNeedsDisplayInRect(const FOLRect& rect) override;

    void setCurrentCanvas(CCanvasData* canvas) { m_canvas = canvas; }  // not owned
    void setZoomScale(float scale) { m_zoomScale = scale; }
    void setEditMode(int mode) { m_editMode = mode; }
    void setViewActive(bool on) { m_viewActive = on; }
    void setSelected(const CPaintObj* object, bool selected);

    // The rectangles the page view was asked to redraw, oldest first.
    std::vector<FOLRect> invalidatedRects() const;
    void clearInvalidatedRects();

    // No lists to show them: the page thumbnails and page strip refreshes handed over are
    // kept, oldest first.
    struct StoryBoardRefresh {
        std::string path;
        int index = -1;
        bool bMakeNewThumb = false;
    };
    void onUpdateprjCatalog(const catalogdata_type& record) override;
    void refreshStoryBoardPage(const std::string& path, int index, bool bMakeNewThumb) override;
    std::vector<catalogdata_type> updatedCatalogs() const;
    std::vector<StoryBoardRefresh> storyBoardRefreshes() const;

    // No album: the used-file reports are kept, oldest first. An object report names the
    // objects it was given (null for none); a path report has the two paths.
    struct UsedFileReport {
        const CPaintObj* oldObj = nullptr;
        const CPaintObj* newObj = nullptr;
        bool blDelete = false;
        std::string strAdd;
        std::string strRemove;
        bool isPathReport = false;
    };
    void updateFilListFromUndoManager(const CPaintObj* oldObj, const CPaintObj* newObj, bool blDelete) override;
    void updateFilListFromUndoManager(const std::string& strAdd, const std::string& strRemove) override;
    std::vector<UsedFileReport> usedFileReports() const;
    void clearUsedFileReports();

private:
    void storeDefaultColors();

    const std::filesystem::path m_applicationFolder;
    FOLProfileStore m_profile;

    mutable std::mutex m_lock;  // guards the password, the preference map and the view and list records
    std::string m_imagePassword;
    QVariantMap m_preferences;
    std::set<const CPaintObj*> m_selected;
    std::vector<FOLRect> m_invalidated;
    std::vector<catalogdata_type> m_catalogs;
    std::vector<StoryBoardRefresh> m_storyBoardRefreshes;
    std::vector<UsedFileReport> m_usedFileReports;
    QColor m_albumOutlineColor;

    std::atomic<bool> m_exportRunning{false};
    std::atomic<bool> m_pageSizeExport{false};
    std::atomic<bool> m_templateMode{false};
    std::atomic<bool> m_changeModeForFlip{false};
    std::atomic<bool> m_albumOpen{false};
    std::atomic<int> m_currentAlbumIndex{0};
    std::atomic<bool> m_coverPage{false};
    std::atomic<bool> m_proportionChecked{false};
    std::atomic<int> m_coverPageWidth{0};
    std::atomic<int> m_coverPageHeight{0};
    std::atomic<int> m_albumOutlineWidth{0};
    std::atomic<int> m_templatePagePosition{0};
    std::atomic<bool> m_parentAlbumMode{false};
    std::atomic<bool> m_importingPages{false};
    std::atomic<int> m_setupPageWidth{0};
    std::atomic<int> m_setupPageHeight{0};
    std::atomic<int> m_exportDialogMode{0};
    std::atomic<bool> m_pageFromTemplate{false};
    std::atomic<bool> m_newPage{false};
    std::atomic<bool> m_pageInfoModified{false};

    CCanvasData* m_canvas = nullptr;
    float m_zoomScale = 1.0f;
    int m_editMode = 0;
    bool m_viewActive = false;
};
