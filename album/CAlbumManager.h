#pragma once
#include "CPageSettings.h"
#include "GridLine.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class FOLArchiveWriter;
class FOLArchiveReader;

// What the album model needs of a loaded page document; the page document implements it.
class CAlbumPageDoc {
public:
    virtual ~CAlbumPageDoc() = default;
    virtual int getNoOfPhotos() const = 0;
    // The page's file title, which is its page name.
    virtual void setFileTitle(const QString& title) = 0;
    // Lets go of the page's objects when the album forgets the document.
    virtual void clearDocData() = 0;
    // Unsaved changes (isDocumentEdited).
    virtual bool isDocumentEdited() const { return false; }
    // Saves the page to the path (onSaveDocument:, or onSaveDocument2: with second);
    // false when it was not written, the previous file then whole.
    virtual bool onSaveDocument(const QString& path, bool second) { return false; }
    // Marks the document unchanged (the change count cleared).
    virtual void clearChangeCount() {}
    // Closes the page without asking to save it: its page is being deleted.
    virtual void closeForDeletedPage() {}
};

using GridLineList = std::vector<std::shared_ptr<GridLine>>;

// The project settings of an album: folder, product and project name, page count,
// copies, spine and binding widths, the cover and spread flags.
class CProjectSettings {
public:
    QString getProjPath() const { return m_szProjPath; }
    void setProjPath(const QString& path) { m_szProjPath = path; }
    QString getProjName() const { return m_szProjName; }
    void setProjName(const QString& name) { m_szProjName = name; }
    QString getProName() const { return m_szProName; }
    void setProName(const QString& name) { m_szProName = name; }
    bool isFirstPagePosInRight() const { return m_bFirstPgPos; }
    void setFirstPagePos(bool right) { m_bFirstPgPos = right; }
    bool isPanaromic() const { return m_blIsPanaromic; }
    void setIsPanaromic(bool panoramic) { m_blIsPanaromic = panoramic; }
    int noOfPages() const { return iNoOfPages; }
    void setNoOfPages(int pages) { iNoOfPages = pages; }
    int noOfCopies() const { return iNoOfCopies; }
    void setNoOfCopies(int copies) { iNoOfCopies = copies; }
    float spineWidth() const { return fSpineWidth; }
    void setSpineWidth(float width) { fSpineWidth = width; }
    float bindWidth() const { return fBindWidth; }
    void setBindWidth(float width) { fBindWidth = width; }
    bool hasCoverPage() const { return m_blHasCoverPage; }
    void setHasCoverPage(bool cover) { m_blHasCoverPage = cover; }

    // One nested object: the project path, the project name and the first-page flag.
    void encodeWithCoder(FOLArchiveWriter& coder) const;
    bool initWithCoder(FOLArchiveReader& coder);

private:
    QString m_szProjPath = QStringLiteral("");
    QString m_szProName;
    QString m_szProjName = QStringLiteral("");
    bool m_bFirstPgPos = false;
    bool m_blIsPanaromic = false;
    int iNoOfPages = 0;
    int iNoOfCopies = 0;
    float fSpineWidth = 0;
    float fBindWidth = 0;
    bool m_blHasCoverPage = false;
};

// One page entry of an album (a spread in a panoramic album): its name, its guide
// lines and, while the page is loaded, its document.
class CActiveAlbumPage {
public:
    QString getAlbumPageName() const { return m_szAlbumPageName; }
    void setAlbumPageName(const QString& name) { m_szAlbumPageName = name; }
    CAlbumPageDoc* m_ptrDoc() const { return m_pDoc; }
    void setDoc(CAlbumPageDoc* doc) { m_pDoc = doc; }
    bool isNew() const { return m_bIsNew; }
    void setIsNew(bool isNew) { m_bIsNew = isNew; }
    bool applyAlbumManagerSettings() const { return m_bApplyAlbumManagerSettings; }
    void setApplyAlbumManagerSettings(bool apply) { m_bApplyAlbumManagerSettings = apply; }
    int getPageNo() const { return m_iPageNo; }

    // Page guide lines; the current line is the one the canvas picked (not owned, and
    // forgotten when it leaves the list).
    int getPageGridLinesCount() const { return static_cast<int>(m_arrActivePageGridLines.size()); }
    void addActivePageGridLine(std::shared_ptr<GridLine> line);
    void removePageGridLine(const GridLine* line);
    void removePageGridLineIndex(int index);
    std::shared_ptr<GridLine> getGridLineObject(int index) const;  // null outside the list
    std::shared_ptr<GridLine> getGridLineFromPoint(FOLPoint point) const;
    GridLine* currentActiveGridLine() const { return m_pCurrentActiveGridLine; }
    void setCurrentActiveGridLine(GridLine* line) { m_pCurrentActiveGridLine = line; }
    void drawPageGridLines(QPainter* painter, const FOLRect& canvasBounds, float zoomScale, bool gridShown);

private:
    GridLineList m_arrActivePageGridLines;
    GridLine* m_pCurrentActiveGridLine = nullptr;
    QString m_szAlbumPageName = QStringLiteral("");
    CAlbumPageDoc* m_pDoc = nullptr;
    int m_iPageNo = 0;
    bool m_bIsNew = true;
    bool m_bApplyAlbumManagerSettings = true;
};

// One open album: its page entries keyed 0..n-1 (0 is the cover when there is one),
// the page geometry shared by its pages, its project settings, the lists of files,
// unique photos, favourites and templates its pages use, per-page photo counts and
// album-wide guide lines, and the naming of its pages.
//
// Paths in the file and unique-photo lists are stored upper-cased and every lookup
// upper-cases its argument; favourites keep their case and compare exactly, as the file
// system does; page and template paths keep their case and compare ignoring it. Changed on the main thread only.
// The last slideshow made of the album while the program runs (never written to the
// album file): the generator shows its name and save folder again next time.
struct SlideShowInfo {
    QString szName;
    QString szExePath;
    QString szAudioPath;
    QString szFirstPagePath;
    QString szLastPagePath;
};

class CAlbumManager {
public:
    CAlbumManager();

    SlideShowInfo m_SlideShowInfo;

    // Pages.
    int getNoOfAlbumPages() const { return static_cast<int>(m_arrActiveAlbumPages.size()); }
    bool isValidIdx(int index) const { return index >= 0 && index < getNoOfAlbumPages(); }
    std::shared_ptr<CActiveAlbumPage> getActiveAlbumPage(int index) const;
    CAlbumPageDoc* getDocPtr(int index) const;
    QString getPageNameFromLst(int index) const;  // null for an invalid index
    int getIndex(const CAlbumPageDoc* doc) const;
    int getOpenDocumentCount() const;
    void addActiveDoc(CAlbumPageDoc* doc, int index);
    void setActiveAlbumPage(CAlbumPageDoc* doc, int index);
    void removeDocument(int index);
    void swapDocument(int source, int destination, bool swap);
    void setActivePg(int index, bool isNew);
    const std::map<int, std::shared_ptr<CActiveAlbumPage>>& getActiveAlbumPages() const { return m_arrActiveAlbumPages; }
    const std::map<int, int>& getNoOfPhotos() const { return m_nNoOfPhotosLst; }
    // Sets the entry under its stored index, as the album reader does.
    void setActiveAlbumPageAt(int index, std::shared_ptr<CActiveAlbumPage> page, int photoCount);
    // The photo count stored for an existing entry.
    void setNoOfPhotosAt(int index, int count);
    // removeAt: on the page map and the photo-count map (later entries move down).
    bool removePageEntry(int index);

    // Files on disk. P is the project path, N the project name, S a page name.
    QString get_LBM_FilePath() const;                                 // P/N.xlb
    QString getPageFolder() const;                                    // P/N
    QString getPagePath(int index, const QString& extension) const;  // P/N/S + extension; null for an invalid index
    QString getAbsolutePathOfPage(int index) const;                  // P/N/S.xpg
    // Whether a page or project name read from a file can name a file inside the album's
    // folder: no path separator, no "..".
    static bool isSafeFileName(const QString& name);
    // Why the album's files were last not written (null after a good save); the album's
    // file operations of the archiving library set it.
    const QString& lastSaveError() const { return m_szLastSaveError; }
    void setLastSaveError(const QString& error) { m_szLastSaveError = error; }
    // The log of files still missing, in the page folder.
    static QString missingFilesLogName() { return QStringLiteral(" MissingFilesLog.txt"); }

    // Names.
    static QString getPageIndex(int k);  // "001" for 0, "1000" for 999
    static QString getPageName(int k);   // the localised IDS_PAGE followed by getPageIndex
    QString getPageNameForDisplay(int index) const;  // null when the entry has no label

    // Files, photos, favourites.
    void addToFileList(const QString& path, bool isPhoto);
    // Removes one use; a photo leaves the unique list only with its last use.
    void removeFromFileList(const QString& path, bool isPhoto);
    bool isFileUsedInAlbum(const QString& path) const;
    const QStringList& getFileList() const { return m_arrFileList; }
    const QStringList& getUniquePhotoList() const { return m_arrUniquePhotoList; }
    int getNoOfFilesUsedInAlbum() const { return static_cast<int>(m_arrFileList.size()); }
    int getNoOfUniquePhotosUsedInAlbum() const { return static_cast<int>(m_arrUniquePhotoList.size()); }
    // Appends to the unique-photo list as it stands (upper-cased), as the album reader does.
    void appendUniquePhoto(const QString& path) { m_arrUniquePhotoList.append(path.toUpper()); }
    void clearFileList() { m_arrFileList.clear(); }
    void clearUniquePhotoList() { m_arrUniquePhotoList.clear(); }
    void clearNoofPhotosList() { m_nNoOfPhotosLst.clear(); }
    void clearTemplateList() { m_arrTemplateList.clear(); }
    void clearPageList() { m_arrPageList.clear(); }
    void clearFavPhotoList() { m_arrFavPhotoList.clear(); }
    void add_FileList_Data_To_ImportList(QStringList& importList) const { importList += m_arrFileList; }
    void addFileToFavPhotoList(const QString& path);
    void removeFileFromFavPhotoList(const QString& path);
    // The favourite `from` (or an upper-cased one of that name) names `to` in its place, and
    // goes when `to` is a favourite already. False when no favourite names `from`.
    bool replaceFavourite(const QString& from, const QString& to);
    bool isFileUsedInFavorites(const QString& path) const;
    // The album file lags behind the album in memory, apart from its pages: the favourites
    // changed (they live in the album file only), or its lists could not follow page files
    // rewritten on disk. The album then needs a save as for a changed page.
    bool albumFileBehind() const { return m_bAlbumFileBehind; }
    void setAlbumFileBehind(bool behind) { m_bAlbumFileBehind = behind; }
    int getNoFavPhotosInAlbum() const { return static_cast<int>(m_arrFavPhotoList.size()); }
    QString getAtOfFavFileName(int index) const;  // null outside the list

    // Templates (template list and page list, parallel).
    void addTailForTemplateIndication(bool isTemplate, const QString& name);
    QString getAtForTemplateIndication(bool isTemplate, int position) const;  // "" outside
    int getSizeForTemplateIndication(bool isTemplate) const;
    // flag 0 append, 1 replace, 2 remove.
    void appendOrReplaceTemplate(const QString& templateName, const QString& pagePath, int flag);

    void setNoOfPhotos(int total) { m_nNoOfPhotos = total; }
    int getNoOfPhotosUsedInAlbum() const { return m_nNoOfPhotos; }
    void setLastPageNo(int number) { m_iLastPageNo = number; }
    int getLastPageNo() const { return m_iLastPageNo; }

    // Album-wide guide lines (no line twice).
    void addAlbumGridLine(std::shared_ptr<GridLine> line);
    void removeAlbumGridLine(const GridLine* line);
    void clearAlbumGridLines() { m_arrAlbumGridLines.clear(); }
    int getAlbumGridLinesCount() const { return static_cast<int>(m_arrAlbumGridLines.size()); }
    std::shared_ptr<GridLine> getGridLineObject(int index) const;
    std::shared_ptr<GridLine> getGridLineFromPoint(FOLPoint point) const;
    void drawAlbumGridLines(QPainter* painter, const FOLRect& canvasBounds, float zoomScale, bool gridShown);

    // Geometry. The cover values hold when this album has a cover and the application's
    // current page index is 0.
    int getAlbumLeftMargin() const;
    int getAlbumTopMargin() const;
    FOLSize getAlbumSize() const;
    void setAlbumSize(FOLSize size);
    int getAlbumWidth() const { return m_PageSettings.getWidth(); }
    void setAlbumWidth(int width) { m_PageSettings.setWidth(width); }
    int getAlbumHeight() const { return m_PageSettings.getHeight(); }
    void setAlbumHeight(int height) { m_PageSettings.setHeight(height); }
    int getAlbumUnit() const { return m_PageSettings.getUnit(); }
    void setAlbumUnit(int unit) { m_PageSettings.setUnit(unit); }
    int getDPI() const { return m_PageSettings.getDPI(); }
    void setDPI(int dpi) { m_PageSettings.setDPI(dpi); }
    void setAlbumTopMargin(int margin) { m_PageSettings.setTopMargin(margin); }
    void setAlbumLeftMargin(int margin) { m_PageSettings.setLeftMargin(margin); }
    void setAlbumCenterMargin(int margin) { m_PageSettings.setCenterMargin(margin); }
    int getAlbumOutlineWidth() const { return m_PageSettings.getOutlineWidth(); }
    void setAlbumOutlineWidth(int width) { m_PageSettings.setOutlineWidth(width); }
    QColor getAlbumOutlineColor() const { return m_PageSettings.getOutlineColor(); }
    void setAlbumOutlineColor(const QColor& color) { m_PageSettings.setOulineColor(color); }
    QString getDescription() const { return m_PageSettings.getPageDesc(); }
    void setDescription(const QString& description) { m_PageSettings.setPageDesc(description); }
    QString getAlbumDimension() const { return m_PageSettings.getPageDesc(); }
    int coverPageWidth() const { return m_PageSettings.coverPageWidth(); }
    void setCoverPageWidth(int width) { m_PageSettings.setCoverPageWidth(width); }
    int coverPageHeight() const { return m_PageSettings.coverPageHeight(); }
    void setCoverPageHeight(int height) { m_PageSettings.setCoverPageHeight(height); }
    int coverPageLeftMargin() const { return m_PageSettings.coverPageLeftMargin(); }
    void setCoverPageLeftMargin(int margin) { m_PageSettings.setCoverPageLeftMargin(margin); }
    int coverPageTopMargin() const { return m_PageSettings.coverPageTopMargin(); }
    void setCoverPageTopMargin(int margin) { m_PageSettings.setCoverPageTopMargin(margin); }
    int centerMargin() const { return m_PageSettings.centerMargin(); }
    void setCenterMargin(int margin) { m_PageSettings.setCenterMargin(margin); }
    QString getCoverPageStyle() const { return m_PageSettings.getCoverPageStyle(); }
    void setCoverPageStyle(const QString& style) { m_PageSettings.setCoverPageStyle(style); }
    QString getCoverPageType() const { return m_PageSettings.getCoverPageType(); }
    void setCoverPageType(const QString& type) { m_PageSettings.setCoverPageType(type); }
    bool isCoverPage() const { return m_PageSettings.isCoverPage(); }
    void setIsCoverPage(bool cover) { m_PageSettings.setIsCoverPage(cover); }
    float getOriginalAlbumWidth() const { return m_PageSettings.getOriginalWidth(); }
    void setOriginalAlbumWidth(float width) { m_PageSettings.setOriginalWidth(width); }
    float getOriginalAlbumHeight() const { return m_PageSettings.getOriginalHeight(); }
    void setOriginalAlbumHeight(float height) { m_PageSettings.setOriginalHeight(height); }

    // Project.
    void setProjPath(const QString& path) { m_ProjectSettings.setProjPath(path); }
    QString get_LBM_ParentPath() const { return m_ProjectSettings.getProjPath(); }
    void setProjName(const QString& name) { m_ProjectSettings.setProjName(name); }
    QString getProjectName() const { return m_ProjectSettings.getProjName(); }
    void setProductName(const QString& name) { m_ProjectSettings.setProName(name); }
    QString getProductName() const { return m_ProjectSettings.getProName(); }
    void setAlbumFirstPgPosition(bool right) { m_ProjectSettings.setFirstPagePos(right); }
    bool getAlbumFirstPgPosition() const { return m_ProjectSettings.isFirstPagePosInRight(); }
    bool isFirstPagePosInRight() const { return m_ProjectSettings.isFirstPagePosInRight(); }
    bool isPanaromic() const { return m_ProjectSettings.isPanaromic(); }
    void setIsPanaromic(bool panoramic) { m_ProjectSettings.setIsPanaromic(panoramic); }
    int noOfPages() const { return m_ProjectSettings.noOfPages(); }
    void setNoOfPages(int pages) { m_ProjectSettings.setNoOfPages(pages); }
    int noOfCopies() const { return m_ProjectSettings.noOfCopies(); }
    void setNoOfCopies(int copies) { m_ProjectSettings.setNoOfCopies(copies); }
    float spineWidth() const { return m_ProjectSettings.spineWidth(); }
    void setSpineWidth(float width) { m_ProjectSettings.setSpineWidth(width); }
    float bindWidth() const { return m_ProjectSettings.bindWidth(); }
    void setBindWidth(float width) { m_ProjectSettings.setBindWidth(width); }
    bool hasCoverPage() const { return m_ProjectSettings.hasCoverPage(); }
    void setHasCoverPage(bool cover) { m_ProjectSettings.setHasCoverPage(cover); }
    CPageSettings& getPageSettings() { return m_PageSettings; }
    const CPageSettings& getPageSettings() const { return m_PageSettings; }
    CProjectSettings& getProjectSettings() { return m_ProjectSettings; }
    const CProjectSettings& getProjectSettings() const { return m_ProjectSettings; }
    void setHasParentAlbums(bool has) { hasParentAlbums = has; }
    bool hasParentAlbum() const { return hasParentAlbums; }
    bool isSavedFile() const { return m_bSavedFile; }
    void setSavedFile(bool saved) { m_bSavedFile = saved; }

    // Refreshes the stored version from the running program and answers it.
    QString getVersion();
    void setVersion(const QString& version) { m_nVersion = version; }
    QString getPrevoiusProjVersion() const { return m_nVersion.isNull() ? QStringLiteral("") : m_nVersion; }
    void setConfigurationAlbumData(const std::optional<QVariantMap>& data) { m_configrationAlbumData = data; }
    std::optional<QVariantMap> configurationAlbumData() const { return m_configrationAlbumData; }

    // The page settings' limits (the one check of the page model).
    bool isValidPageSettings() const { return m_PageSettings.isValidPageSettings(); }

    // One nested object: version, page settings, project settings, last page number and
    // photo total. Reading gives those five back.
    void encodeWithCoder(FOLArchiveWriter& coder) const;
    bool initWithCoder(FOLArchiveReader& coder);

private:
    bool isCoverCase() const;

    QString m_nVersion;
    CPageSettings m_PageSettings;
    CProjectSettings m_ProjectSettings;
    std::map<int, std::shared_ptr<CActiveAlbumPage>> m_arrActiveAlbumPages;
    std::map<int, int> m_nNoOfPhotosLst;
    QStringList m_arrFileList;
    QStringList m_arrUniquePhotoList;
    QStringList m_arrPageList;
    GridLineList m_arrAlbumGridLines;
    QStringList m_arrTemplateList;
    QStringList m_arrFavPhotoList;
    int m_iLastPageNo = 0;
    int m_nNoOfPhotos = 0;
    std::optional<QVariantMap> m_configrationAlbumData;
    bool m_bSavedFile = false;
    bool m_bAlbumFileBehind = false;
    bool hasParentAlbums = false;
    QString m_szLastSaveError;
};
