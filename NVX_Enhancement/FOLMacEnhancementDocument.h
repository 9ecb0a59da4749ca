#pragma once
#include "CSelRegion.h"
#include "FOLGeometry.h"
#include "FOLMacCMBitmap.h"
#include "FOLSelectionOutlines.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDrawObj;
class CEnhancementCanvas;
struct UMNotificationData;

inline constexpr long kEnhancementUndoCapacity = 20;
inline constexpr char kMaskVersionText[] = "MASK_VERSION_5";
inline constexpr char kLassoVersionText[] = "LASSO_VERSION_5";
// Bounds of what a selection file may hold; a larger file is refused as damaged.
inline constexpr size_t kSelectionFileMaxObjects = 100000;

// The enhancement editor's one document, without its windows: the photo being edited,
// the draw objects over it in drawing order (index 0 drawn first, owned by the list), the
// selection mask, and the selection files (".lso" cut-out files and ".msk" mask files).
// It is its own undo target; the undo history sets and clears its edited flag.
class FOLMacEnhancementDocument {
public:
    // Registers the document as undo target (capacity 20, the standard notifier) when the
    // undo manager exists.
    FOLMacEnhancementDocument();
    // Clears and removes its undo history, then drops its objects.
    ~FOLMacEnhancementDocument();
    FOLMacEnhancementDocument(const FOLMacEnhancementDocument&) = delete;
    FOLMacEnhancementDocument& operator=(const FOLMacEnhancementDocument&) = delete;

    // The document as it starts from the handed-over photo: keeps the path as docName and
    // loads the photo. False (nothing changed) when it does not load.
    bool initWithPhoto(const std::string& path);
    // Registers (again) as undo target with a capacity of 20 and the standard notifier.
    void registerUndoTarget();

    // --- image ----------------------------------------------------------------------------------
    // Loads a photo as the document's image (24-bit; a 32-bit file drops its alpha). The
    // image and its size change only when the file loaded: false otherwise.
    bool LoadBgImage(const std::string& path);
    static std::unique_ptr<FOLMacCMBitmap> stripAlphaData(const FOLMacCMBitmap& bitmap);
    FOLMacCMBitmap* mCMBitmap() const { return m_mCMBitmap.get(); }
    // Keeps a copy of the bitmap as the image (the size follows it).
    void setmBitamp(const FOLMacCMBitmap& bitmap);
    void setmBitamp(std::unique_ptr<FOLMacCMBitmap> bitmap);
    FOLMacCMBitmap* mBmpSelImage() const { return m_ptrBmpSelImage.get(); }
    void setmBmpSelImage(std::unique_ptr<FOLMacCMBitmap> bitmap);
    // A new, empty (black) selection image of the image's geometry replaces the old one;
    // null without an image.
    FOLMacCMBitmap* newSelectionImage();
    // Invert Selection's work: unless there are no regions (false then, nothing changed),
    // every pixel whose first byte is not 0 becomes black and every other white (the first
    // three bytes), the selection is traced again and the canvas's marching ants restart.
    bool invertSelection(CEnhancementCanvas* canvas);
    // The outlines of the selection image, traced anew by updateSelPts.
    const CSelRegionManager& selectionRegions() const { return m_selRgnManager; }
    // In the cut-out mode: traces the selection image into closed regions and tells the
    // program whether there are any (the cut-out box's buttons follow). Nothing in other modes.
    void updateSelPts(CEnhancementCanvas* canvas);
    const std::string& docName() const { return m_docName; }
    void setDocName(const std::string& name) { m_docName = name; }
    FOLSize getSize() const { return m_size; }
    FOLPoint getImageOrigin() const { return FOLPoint{0, 0}; }
    uint32_t getPapercolor() const { return m_paperColor; }

    // --- the canvas and the edited flag ---------------------------------------------------
    void setCanvas(CEnhancementCanvas* canvas) { m_pCanvas = canvas; }
    CEnhancementCanvas* canvas() const { return m_pCanvas; }
    bool isDocumentEdited() const { return m_bEdited; }
    // true: a change was done; false: the changes are cleared (saved or dropped).
    void updateChangeCount(bool changeDone);
    // Told whenever the edited flag changes (the window's modified mark).
    std::function<void(bool edited)> onEditedChanged;

    // --- object list ----------------------------------------------------------------------------
    const std::vector<std::unique_ptr<CDrawObj>>& getObjects() const { return m_objects; }
    size_t objectCount() const { return m_objects.size(); }
    CDrawObj* objectAtIndex(size_t index) const;
    // Appends the object, sets its document and redraws it; answers the object.
    CDrawObj* addDrawObject(std::unique_ptr<CDrawObj> object);
    // Inserts at index (appends past the end).
    CDrawObj* insertObject(std::unique_ptr<CDrawObj> object, size_t index);
    // Takes the object out of the list and the canvas's selection and hands it back; the
    // background region is never removed (null then, as for an object not in the list).
    std::unique_ptr<CDrawObj> removeObject(CDrawObj* object);
    std::unique_ptr<CDrawObj> removeObjectAtIndex(size_t index);
    // Empties the list and the canvas's selection.
    void removeAllObj();
    // The topmost object whose intersects() answers yes for the 1 × 1 rectangle at point.
    CDrawObj* objectAt(const FOLPoint& point) const;
    // Index of the object in the list by identity; -1 when absent.
    long indexOfObject(const CDrawObj* object) const;
    void invalidateObject(CDrawObj* object);

    // Switches the canvas's selected regions into or out of colour correction; each
    // rectangle region's switch is one undo step.
    void updateColorCorrectObj();

    // --- cut-out paths -------------------------------------------------------------------------
    // Turns every pixel of the selection image whose first byte is not 0 black and every
    // other one white (the first three bytes), and drops the regions. False, nothing
    // changed, while there is no region.
    bool invertSelection();
    // Adds one closed cut-out path per selection region (a region too small for a curve
    // gives none), drops the regions (the canvas's copy too) and empties the selection image
    // (black, 24 bits, its size). The paths made.
    int convertToBezier();

    // --- selection files ---------------------------------------------------------------------------
    // Writes the version text (maskVer 1 "MASK_VERSION_5", 2 "LASSO_VERSION_5") and every
    // qualifying object. No file for an empty list. False (with error) when the write failed.
    bool saveLSOFile(const std::filesystem::path& path, int maskVer, std::string* error = nullptr);
    // Reads a selection file and appends its objects (colour correction on unless the mode is
    // the cut-out mode). A file that cannot be decoded, holds an unknown class or a count out
    // of bounds adds nothing: false with the message the alert shows.
    bool loadLSOFile(const std::filesystem::path& path, std::string* error = nullptr);
    // The decoding part of loadLSOFile, for bytes: the objects, or false with a reason.
    static bool decodeSelection(const std::vector<uint8_t>& bytes, std::vector<std::unique_ptr<CDrawObj>>& objects,
                                std::string* versionText, std::string* reason);

private:
    std::unique_ptr<FOLMacCMBitmap> m_mCMBitmap;
    std::unique_ptr<FOLMacCMBitmap> m_ptrBmpSelImage;
    CSelRegionManager m_selRgnManager;
    std::vector<std::unique_ptr<CDrawObj>> m_objects;
    FOLSize m_size{};
    std::string m_docName;
    uint32_t m_paperColor = 0xFFFFFF;
    CEnhancementCanvas* m_pCanvas = nullptr;
    bool m_bEdited = false;
};
