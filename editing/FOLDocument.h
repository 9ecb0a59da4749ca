#pragma once
#include "CAlbumManager.h"
#include "CMAction.h"
#include "FOLGeometry.h"
#include "FOLPageModel.h"

#include <QColor>
#include <QString>

#include <functional>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CAction;
class CRotateTracker;
class FOLDocument;
class CPaintPhoto;
class CPaintShape;
class CUndoManager;
class FOLMacCMBitmap;
struct catalogdata_type;
class GridLine;

// The settings the canvas tools read on every gesture (the application settings' guide,
// snap and ruler options).
struct FOLCanvasToolSettings {
    bool gridShown = false;       // blGridShow: guide lines are shown
    bool snapToGrid = false;      // blSnapToGrid
    int toleranceLevel = 40;      // iToleranceLevel: snap distance in page pixels
    bool rulerVisible = false;    // the rulers are shown
    bool cutCurrentPos = false;   // the rulers mark the selection's position
};

// The page canvas as the page document, its undo actions and the canvas tools see it.
// The page window's canvas implements it; a document without a window has none and skips
// these steps. All coordinates are page coordinates (page pixels, origin at the page
// centre, y down). Main thread only.
class FOLDocumentView : public CMActionView {
public:
    ~FOLDocumentView() override = default;

    // --- the page -------------------------------------------------------------------------
    // The page document shown (also the undo target, getActionTarget); null when none.
    virtual FOLDocument* folDocument() const = 0;
    // The page's background rectangle in view coordinates, and the page size to show.
    virtual FOLRect getBgRect() const = 0;
    virtual void setPageSize(const FOLSize& size) = 0;
    // The visible part of the view (its bounds), in page coordinates.
    virtual FOLRect viewBounds() const = 0;
    virtual float zoomScale() const = 0;
    // The canvas becomes the active page (onActivateView: YES): the page number, page
    // strip, panels and drawing are refreshed.
    virtual void onActivateView(bool activate) = 0;

    // --- selection (m_selection: most recently selected last) ----------------------------
    virtual const std::vector<CPaintObj*>& selection() const = 0;
    // Without bAdd the selection is cleared first; the object is appended when it is not
    // selected yet; null only clears.
    virtual void select(CPaintObj* object, bool bAdd) = 0;
    // The object is deselected (after it left the page); its area is redrawn.
    virtual void Deselect(CPaintObj* object) = 0;
    // The object leaves the view's selection (before it leaves the page).
    virtual void Remove(CPaintObj* object) = 0;
    virtual bool isSelected(const CPaintObj* object) const = 0;
    // Adds every object of the page inside the rectangle (nothing in crop mode).
    virtual void selectWithInRect(const FOLRect& rect, bool bAdd) = 0;
    // The selection rectangle being dragged (mc_NetSelection); empty when none.
    virtual FOLRect netSelection() const = 0;
    virtual void setNetSelection(const FOLRect& rect) = 0;

    // --- redrawing ------------------------------------------------------------------------
    // The object's area (grown for its handles when selected) is redrawn.
    virtual void InvalObj(CPaintObj* object) = 0;
    // Hint 0 redraws the whole view; other hints redraw the objects given (the selection
    // when null).
    virtual void onUpdate(int hint, const std::vector<CPaintObj*>* objects) = 0;
    virtual void setNeedsDisplayInRect(const FOLRect& rect) = 0;
    // The rulers' position markers (m_rcHorPosRect, m_rcVerPosRect) are redrawn.
    virtual void redrawRulerMarkers() = 0;

    // --- undo -------------------------------------------------------------------------------
    // (CMActionView: getActionTarget, lastAction, setLastAction, makeKeyWindow.)
    // No pending action, or it is finished.
    virtual bool canAddNewAction() const = 0;
    // The newest action of the page's history is taken off (not undone) and dropped: the
    // page's removeLastAction, so that the page's change state follows.
    virtual void removeLastAction() = 0;
    // m_nAddAction: undo recording is on (compound commands switch it off).
    virtual bool isUndoRecording() const = 0;

    // --- rotation ---------------------------------------------------------------------------
    // m_rotate: the canvas is in rotation mode (0 off).
    virtual int rotateMode() const = 0;
    virtual void setRotateMode(int mode) = 0;
    // The canvas's tracker (created with it, never null).
    virtual CRotateTracker* rotateTracker() = 0;
    // m_blRotateFlag: the pointer is in the rotation zone of a corner handle.
    virtual bool rotateFlag() const = 0;
    virtual void setRotateFlag(bool inZone) = 0;

    // --- paste --------------------------------------------------------------------------------
    // n_Copies: how many pastes were made.
    virtual int pasteCount() const = 0;
    virtual void setPasteCount(int count) = 0;
    // pasteNative: the program's own objects on the general pasteboard, unarchived, now the
    // selection; empty (selection unchanged) when the pasteboard holds none.
    virtual std::vector<std::shared_ptr<CPaintObj>> pasteNative() = 0;

    // --- cursors and the windows around the canvas ---------------------------------------
    // The document cursor made from the named picture of Resources, hot spot at its centre;
    // "ARROW" the arrow, "CLOSEDHAND" the closed hand.
    virtual void setCursor(const std::string& name) = 0;
    // A cursor of the application's cursor table by number (kArrowCursor: the arrow).
    virtual void setCursorNumber(int number) = 0;
    // The mouse is over the effects box window while it is on screen.
    virtual bool isMouseInVisibleEffectsBox() const = 0;
    // The gallery's shapes box shows the select tool again (its arrow button pressed).
    virtual void showSelectToolInShapesBox() = 0;
    virtual FOLCanvasToolSettings toolSettings() const = 0;
    // oFlagStart: a guide line is being dragged from the ruler or the page.
    virtual bool isGuideDragging() const = 0;
    // oFlagShape and oFlagArrow of the application controller.
    virtual void setShapeArrowFlags(bool shape, bool arrow) = 0;
    // The size and position panel: whether it is open, and showing a point (or, with
    // refreshInfoPanel, the selection or current guide again).
    virtual bool isInfoPanelOpen() const = 0;
    virtual void showPointInInfoPanel(const FOLPoint& point) = 0;
    virtual void refreshInfoPanel() = 0;

    // --- what the application controller forwards to the page's canvas -----------------------
    // Neutral answers for a view that does not show the page on screen.
    // The canvas is the active page canvas.
    virtual bool isViewActive() const { return false; }
    // The most recently selected object; null without a selection.
    virtual CPaintObj* lastSelectedObject() const { return nullptr; }
    virtual bool canUndoStep() const { return false; }
    virtual bool canRedoStep() const { return false; }
    virtual void onEditUndo() {}
    virtual void onEditRedo() {}
    virtual void onEditSelectAll() {}
    virtual bool onUpdateEditSelectAll() const { return false; }
    // Command 17 toggles full screen; other codes do nothing.
    virtual void processCommand(unsigned code) {}
    virtual bool canZoomIn() const { return false; }
    virtual bool canZoomOut() const { return false; }
    virtual void doZoomIn() {}
    virtual void doZoomOut() {}
    virtual void doZoomActualSize() {}
    virtual void doZoomFitToScreen() {}
    virtual void updateFrame() {}
    // The canvas's menu commands by their selectors ("onEditCopy:", "pgLeft:", ...): whether
    // the canvas takes a command, whether it is enabled now (with its check mark, where it
    // has one), and running it (false when it is not the canvas's or not enabled).
    virtual bool handlesCommand(const std::string& selector) const { return false; }
    virtual bool validateCommand(const std::string& selector, std::optional<bool>* checked) const { return false; }
    virtual bool performCommand(const std::string& selector) { return false; }
};

// One album page (or one template while templates are edited) held open: its canvas
// data, its paint objects in drawing order, its edit mode, paper colour and the display
// sides and rectangles of the chosen product. Headless: the page window and its canvas
// view reach it through FOLDocumentView, and everything here runs without widgets.
//
// Main thread only, except that the export worker may read a page it loaded itself.
class FOLDocument : public CAlbumPageDoc, public FOLPageModel {
public:
    // Edit modes.
    static constexpr int kEditModeNormal = 0;
    static constexpr int kEditModeCrop = 1;
    // Undo capacity in crop mode; outside it "Preferences"/"UndoLevel" (default 10).
    static constexpr long kCropUndoCapacity = 5;
    static constexpr int kDefaultUndoLevel = 10;
    static constexpr int kMaxUndoLevel = 10;

    // init: page count -1, map mode 8, current page 1, edit mode 0, transparent black
    // paper, no canvas data, empty lists, undo capacity from the profile store; an undo
    // target of gUndoManager when it exists.
    FOLDocument();
    ~FOLDocument() override;
    FOLDocument(const FOLDocument&) = delete;
    FOLDocument& operator=(const FOLDocument&) = delete;

    // --- object list (kept by the page model: getObjects, setObjects, Add, indexOf) ------------
    // Takes the object out of the view's selection and then off the page; true always.
    bool Remove(const CPaintObj* object);
    // Takes the object off the page, then the view deselects it; true always.
    bool removeObjectFromList(const CPaintObj* object);
    // The object at the next index while the object's index is below last - 1; else null
    // (also for an object not on the page).
    CPaintObj* findObjectAfter(const CPaintObj* object, unsigned last) const;
    // Hit test from the front: an object marked for all pages that meets the point, or any
    // object that meets it while the current page is not 0.
    CPaintObj* objectAt(const FOLPoint& point) const;
    bool isDocumentEmpty() const { return m_objects.empty(); }
    // Photos of image kind 0 (clip-art and titles are not counted).
    int getNoOfPhotos() const override;

    // --- accessors ----------------------------------------------------------------------------
    int getPageCnt() const { return iPageCount; }
    void setPageCnt(int count) { iPageCount = count; }
    int getEditMode() const { return m_nDocumentEditMode; }
    // Entering or leaving crop mode drops the undo history; crop mode keeps a shorter one,
    // leaving it restores "UndoLevel".
    void setEditMode(int mode);
    bool isModified() const { return m_bModified; }
    // A change made outside the undo history (true) or the page declared saved (false).
    void setModifiedFlag(bool modified);
    const QString& getFileTitle() const { return szFileTitle; }
    void setFileTitle(const QString& title) override { szFileTitle = title; }
    // Undo capacity of this page's undo stack (what the undo manager is given).
    long undoCapacity() const { return m_undoCapacity; }

    // --- undo target ------------------------------------------------------------------------------
    // The page is its own undo target, registered with gUndoManager when one exists at
    // construction; undo and redo drive its change state through UMCmdTargetNotifier.
    static constexpr int kChangeDone = 0;
    static constexpr int kChangeCleared = 2;
    // The platform's change count: kChangeDone marks the page edited, kChangeCleared clean.
    void updateChangeCount(int change);
    // Whether undoing back to the saved depth really gives the saved page: not after a
    // change the history does not hold, nor after the history was dropped while edited.
    bool undoReachesSavedState() const { return m_bUndoReachesSaved; }
    // The page behind an undo target, null for any other target (and for a page already
    // destroyed).
    static FOLDocument* fromUndoTarget(const void* target);
    // Told after every change of a page's undo and redo stacks (the toolbar's undo and
    // redo buttons follow it). One listener; none by default.
    using UndoListener = std::function<void(FOLDocument& page)>;
    static void setUndoListener(UndoListener listener);
    // The newest action leaves the history without being undone (and is destroyed); the
    // page's change state follows the history again.
    void removeLastAction();

    // --- window and geometry -------------------------------------------------------------------
    FOLDocumentView* drawView() const { return m_pView; }
    void setDrawView(FOLDocumentView* view) { m_pView = view; }  // not owned
    // (-width / 2, -height / 2) of the canvas's page size; (0, 0) without canvas data.
    FOLPoint getImageOrigin() const;
    // The page's size in page pixels as its canvas data gives it for this page's own index
    // in the album (the cover's size only for the cover page).
    FOLSize pageCanvasSize() const;
    // Gives the view's background rectangle to the canvas and the canvas size to the view.
    void computePageSize();
    // Whether a menu action may run: in crop mode only the view, guide, ruler and crop
    // commands; everything outside it.
    bool validateMenuItem(const std::string& action) const;

    // --- album entry and guide lines ----------------------------------------------------------
    // The album that holds this page (not owned); guide lines go to this page's own entry.
    void setAlbum(CAlbumManager* album) { m_pAlbum = album; }
    CAlbumManager* getAlbum() const { return m_pAlbum; }
    // Adds the line to this page's entry and makes it the entry's current line; false when
    // the page is in no album.
    bool addGridLine(std::shared_ptr<GridLine> line);
    // Removes the entry's current line; the last remaining line becomes current.
    bool removeGridLine();
    // Removes that very line from the entry's lines or, when it is album-wide, from the
    // album's; when it was the entry's current line, the entry's last remaining line
    // becomes current. False when neither list holds it.
    bool removeGridLine(const GridLine* line);
    // Adds the line to the album-wide lines and makes it this page's current line; false
    // when the page is in no album.
    bool addAlbumGridLine(std::shared_ptr<GridLine> line);
    // Whether the album-wide lines hold the line.
    bool isAlbumGridLine(const GridLine* line) const;
    // This page's entry of its album: its guide lines and current line; null in no album.
    CActiveAlbumPage* pageEntry() const { return albumEntry(); }

    // Lets go of the objects, crop state and undo history; edit mode 0.
    void clearDocData() override;

    // --- saving --------------------------------------------------------------------------------
    // Writes the page file at path: the page's XML followed by its preview block, in a
    // temporary file that replaces the previous page only once both are whole, then the
    // ".jpg" preview beside it. Only then is the page marked clean. False, with error and
    // nothing changed, in an edit mode or when the page could not be written.
    bool saveDocument(const std::string& path, std::string& error);
    // The album's save of this page. `second`: the page file was written elsewhere, and
    // only the page strip takes its new thumbnail from it; false (nothing done) while the
    // page still has unsaved changes, which no save elsewhere has written.
    bool onSaveDocument(const QString& path, bool second) override;
    // Reads the page's image caches back from its side file at path (blstore false; a page
    // never stores one): the canvas's background records first, then one record for each
    // object in drawing order. A side file that cannot be opened turns texture fills
    // without a texture file into plain ones (white backgrounds, black shapes). False, with
    // error naming the file, when it is damaged: the objects it did not reach keep their
    // own caches, and nothing leaves the page. Nothing is done for a page of document
    // version -111, nor with blstore true.
    bool readWriteImageDataInDocFile1(const QString& path, bool blstore, std::string* error = nullptr);
    // Writes the page as a template file at path, replacing an existing file only once the
    // new one is whole. The page itself stays as it was: its history, its own page file and
    // whether it has unsaved changes. False, with error, as saveDocument.
    bool saveTemplateCopy(const std::string& path, std::string& error);
    // Saves only a page with unsaved changes; true when nothing needed saving.
    bool customSave(const QString& path, std::string& error);
    // The menu's save of this page (onFileSave): a page with unsaved changes outside an edit
    // mode is written to its own album entry's page file. True when nothing needed saving;
    // false, with error, when the page is in no album or could not be written.
    bool onFileSave(std::string& error);
    bool isDocumentEdited() const override { return m_bModified; }
    // The page as it stands is its file's content: the undo depth here is the clean one.
    void clearChangeCount() override { markSavedState(); }
    // The page file the page was opened from or last saved to.
    const QString& fileURL() const { return m_fileURL; }
    // Hands the thumbnail stored in the page file at path (100 x 100, bytes B, G, R as
    // stored) with the page's description to the list that shows the page: the template
    // list in template mode, else the page strip. The thumbnail itself is not changed; the
    // list gets a copy. Nothing for a null thumbnail, nor for a page in no album outside
    // template mode (no page strip shows it).
    void updatePageThumb(const QString& path, const FOLMacCMBitmap* thmBmp);
    // The page as it is now, unsaved, for the page strip: the thumbnail a save would store
    // with the page's description, as updatePageThumb hands a saved one. False for a page
    // in no album or one whose thumbnail cannot be made.
    bool unsavedThumbRecord(catalogdata_type& record) const;
    // --- new page, open page, re-layout -----------------------------------------------------------
    // Sets up an empty page for the album (getAlbum()) at the application's current index:
    // canvas from the album, background from the application settings, entered in the
    // album. False without an album.
    bool onNewDocument();
    // Reads a page or template file into this page and enters it in the album. False, with
    // error naming the file and an alert, when there is no album, the file is missing or it
    // cannot be read; an unreadable page is never set up as an empty one in its place.
    bool onOpenDocument(const QString& path, std::string* error = nullptr);
    // A page open while the album's page size or resolution changed takes them as a page
    // read from its file does: the album's settings when its entry follows them, the
    // album's page size, and its objects re-laid with their texts at their printed size.
    // False, with error saying why, when it cannot be re-laid.
    bool followAlbumPageChange(std::string* error = nullptr);
    // The page's display sides and rectangles from the chosen product.
    void SaveDocument();
    // A cover page's display sides and rectangles, rebuilt from the chosen product's cover:
    // its sides, the cameo cover's placeholders and picture (cover types 3, 4 and 5), its
    // rectangles, then the spine edges, spine and centre marks and whole-page pictures the
    // sides ask for.
    void SetCoverDisplayConfig_ForAll();
    // Every photo (not clip-art) shows the horizontal or vertical placeholder picture of
    // the application folder, by the shape of its frame.
    void replaceWithHVPhoto();
    // Re-lays the objects for a new page size (or a parent album's, which also scales the
    // effect sizes) and marks the page edited; false, with nothing changed, for an
    // unusable size.
    // oldDPI: the resolution the old size was counted at when it differs from the page's
    // now (0: the same); texts then keep their printed size.
    bool rearrangeAllObjsForNewPageSize(FOLSize oldSize, FOLSize newSize, std::string* error = nullptr, int oldDPI = 0);
    bool rearrangeAllObjsForNewParentPageSize(FOLSize oldSize, FOLSize newSize, std::string* error = nullptr);
    // Mirrors the layout: 0 left and right exchanged, any other value top and bottom.
    void flipTheObjectArrangements(unsigned vertical);

    // --- fields the page editor reads and writes directly ---------------------------------------
    bool m_blThmbGeneration = false;  // reading only for a thumbnail: stop after the canvas
    bool bMouseDown = false;
    int m_nMapMode = 8;
    bool m_blDrwCenterLine = false;
    bool m_blShouldSerialiseFull = false;
    int m_ObjPosition = 0;
    bool m_blIsImport = false;
    bool m_blIsFirst = true;          // not saved since created or opened
    bool m_blTemplateFlag = false;    // being created or opened from a template
    bool m_thumFlag = false;
    int m_nImageEnhancementMode = 0;
    int m_iOldTemplatePos = -2;
    bool bIsDeletePage = false;
    FOLObjectList m_TempObjs;
    // Crop-mode working objects.
    std::shared_ptr<CPaintPhoto> m_Photo;
    std::shared_ptr<CPaintPhoto> m_CropPhoto;
    std::shared_ptr<CPaintShape> m_CropRect;

    // --- crop mode ------------------------------------------------------------------------------
    // Enters crop mode with one of this page's photos: it shows its whole picture at its
    // scale, without effects, locked, under a crop rectangle where its frame was; the photo
    // is the object being edited. False, with nothing changed, outside normal mode or when
    // the photo is not on the page or its picture cannot be read.
    bool changeToCropMode(CPaintPhoto* photo, int pos);
    // Which of the two is edited: 0 the photo (the crop rectangle locked), 1 the crop
    // rectangle (the photo locked). Only in crop mode.
    void selectObjInCrop(int which);
    enum class CropResult {
        NotInCropMode,
        Unreadable,        // the photo's picture cannot be read: nothing changed
        Applied,           // the photo shows the part under the crop rectangle (bCropApplied)
        AppliedUnchanged,  // applied where the photo was last cropped, unturned
        AppliedWhole,      // the crop frame was too large: the photo shows its whole picture
    };
    // Applies the crop as one undo step (undo gives the photo as it was before crop mode) and
    // leaves crop mode. A crop frame more than five times the photo's is refused with
    // "IDS_MSG_SMALL_CROP": the photo takes the frame and shows its whole picture.
    CropResult updateCroppedPhoto();
    // Leaves crop mode dropping the crop: the photo as it was on entry, alone selected; the
    // crop-mode undo steps go.
    void cancelCropMode();
    // The photo's base rectangle and lock when crop mode was entered.
    FOLRect rcB4Reset;
    bool m_blIsPhotoLock = false;

private:
    // The album's unit, margins, description, border and resolution, when the page's entry
    // follows the album's settings or always is set; answers the resolution the page had.
    int takeAlbumPageSettings(const CAlbumManager& album, bool always);
    // The page's XML and preview block at path through a temporary file; nothing of the
    // page changes.
    bool writePageFile(const std::string& path, std::string& error, std::unique_ptr<FOLMacCMBitmap>* stripThumbnail) const;
    CActiveAlbumPage* albumEntry() const;
    // gUndoManager when this page is registered with it, else null.
    CUndoManager* undoManager() const;
    void registerUndoTarget();
    // Destroys the actions of both stacks; the view lets go of its pending one.
    void clearUndoStacks();
    // Empties both stacks; a page with unsaved changes can no longer undo back to clean.
    void dropUndoHistory();
    // The current undo depth is the saved state, and the page is clean.
    void markSavedState();
    // After a save (bMakeNewThumb false) or a save made elsewhere (true): the page strip
    // shows the page file again, when the album lists the page and the strip has a cell
    // for it; not in template mode.
    void refreshStoryBoardAfterSave(const std::string& path, bool bMakeNewThumb) const;
    // The record updatePageThumb hands on; false when no list would show the page.
    bool pageThumbRecord(const QString& path, const FOLMacCMBitmap& thmBmp, bool templateMode,
                         catalogdata_type& record) const;

    bool m_bModified = false;
    bool m_bUndoReachesSaved = true;
    int iPageCount = -1;
    int m_nDocumentEditMode = kEditModeNormal;
    QString szFileTitle = QStringLiteral("");
    long m_undoCapacity = kDefaultUndoLevel;
    FOLDocumentView* m_pView = nullptr;
    CAlbumManager* m_pAlbum = nullptr;
    QString m_fileURL;
};

// The files a page needs, taken from its objects on the main thread, so that the export
// worker checks them without reading the page while it is edited.
struct FOLPageFiles {
    struct Photo {
        std::string file;
        int paintImg = 0;  // 0 photo, 1 brush (clip-art)
        std::string mask;  // empty: none
        std::string frame;
    };
    std::vector<Photo> photos;  // in drawing order
};
FOLPageFiles FOLTakePageFiles(const FOLPageModel& page);

// What the check of a page's files reports to, as the export asks.
struct FOLPageCheck {
    int exportDialogMode = 0;     // 1: a page report "<page>.inf" is made in reportFolder
    std::string reportFolder;
    bool waterMarkOn = false;     // the page report numbers the photos present
    bool exportOn = false;        // missing files go to the export log
    // notifyPageLog: the report file, one record, "w" for the first and "a" for the rest.
    std::function<void(const std::string& file, const std::string& record, const char* mode)> pageLog;
    // notifyExportLog with found NO.
    std::function<void(const std::string& line)> exportLog;
    // Out: the last missing file, named with its kind (" (Photo)", " (Brushes)", ...).
    std::string missingFile;
};

// isValidDoc: true when every photo, brush, mask and frame file of the page is present.
// Every missing file is reported; nothing stops at the first. Safe on a worker thread.
bool FOLIsValidDoc(const FOLPageFiles& files, const std::string& pageName, FOLPageCheck& check);

// The page document of an album entry for reading: the loaded one (owned stays empty), or
// a new document read from the page file, which the caller then owns and which the entry
// does not know. False, with error naming the file, when the page file cannot be read: an
// export never renders an empty page in its place.
bool returnUpdatedDocument(const CAlbumManager& album, int index, FOLDocument*& document,
                           std::unique_ptr<FOLDocument>& owned, std::string* error = nullptr);
