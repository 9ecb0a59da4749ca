#pragma once
#include "CPaintObj.h"
#include "FOLGeometry.h"
#include "FOLMacCMBitmap.h"

#include <QImage>
#include <QRect>
#include <QPainterPath>
#include <QTransform>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCanvasData;
class CPaintShape;
class COutLineData;
class FOLPageModel;
class QPainter;

// The page's objects in drawing order, backmost first. The compositor draws copies of
// them, so the open page is never changed by a composition.
using CPageObjects = std::vector<const CPaintObj*>;

// What one full composition needs besides the page. Everything is the caller's and is
// handed over per call, so that an export and the page view never share settings.
struct CExportJob {
    int iExportDPI = 300;                // the export's resolution (not read for print)
    int nPageIndex = -1;                 // the page's index in its album: the cover has its own size
    // True once the user has cancelled the export; asked from the pool's threads too.
    std::function<bool()> isCancelled;
    std::function<void()> progress;      // told after each drawing step, on the calling thread
    // Told of a whole page written to its file, with the page's picture (not for halves).
    std::function<void(const FOLMacCMBitmap& picture, const std::string& path)> written;
};

// Where a page lies in its album; the preview picture of a lone page is half a spread.
struct CPreviewPlacement {
    int noOfPages = 0;
    bool isPanaromic = false;
    bool hasCoverPage = false;
    bool isFirstPagePosInRight = false;
    int pageIndex = 0;
    int albumRepresentation = 0;  // the product's code: 1 to 4 count pages as sheets
};

// The placement of page rectangles (page pixels, origin at the page centre) in an output
// bitmap of another size: translated by 0.48 and 0.52 of the page, scaled with whole-pixel
// truncations, then shifted back by (dx, -dy), which puts the page centre at the bitmap
// centre up to the truncations.
struct CPageToOutputMap {
    FOLSize page{};    // the canvas size (cw, ch)
    FOLSize output{};  // (W, H)
    float dx = 0;
    float dy = 0;

    // The full composition's shift: one fiftieth of the integer page size.
    static CPageToOutputMap forFinalPage(const FOLSize& page, int pageWidth, int pageHeight, const FOLSize& output);
    // The small compositions' shift: trunc(2 × cw / 100) scaled.
    static CPageToOutputMap forThumbnail(const FOLSize& page, const FOLSize& output);
    FOLRect map(const FOLRect& r) const;
};

// Renders one album page with every object and effect into a bitmap: at export or print
// resolution (composeFinalPage, exportPage) or small (thumbnails, the preview picture).
// One compositor per job; the running photo number of the watermark counts across its
// compositions until setCount.
class CExportManager {
public:
    CExportManager();  // export quality, count 0

    // --- the watermark's running number ---------------------------------------------------
    int getIncrementedCount() { return ++nObjIndexEmail; }
    void setCount() { nObjIndexEmail = 0; }
    int count() const { return nObjIndexEmail; }

    // --- placement --------------------------------------------------------------------------
    static FOLRect getTranslatedRect(const FOLRect& r, const FOLSize& s);
    static FOLRect getThumbObjectDestRect(const FOLSize& from, const FOLRect& r, const FOLSize& to);
    // w / pageDPI × DPI by h / pageDPI × DPI, each rounded up to a whole pixel. Worked out
    // exactly: in single precision a page already at the output's resolution came out a
    // pixel larger each way (3543 / 300 × 300 is above 3543).
    static FOLSize finalPageSize(int w, int h, int pageDPI, int DPI);

    // --- full resolution ------------------------------------------------------------------------
    // The page as a 24-bit bitmap at the page's own resolution (bForPrint) or the job's.
    // Null when the export was cancelled (error empty) or an object could not be drawn
    // (error says which and names its file).
    std::unique_ptr<FOLMacCMBitmap> composeFinalPage(const CPageObjects& objects, const CCanvasData& canvas,
                                                     bool bWaterMark, bool bForPrint, const CExportJob& job,
                                                     std::string& error);
    // The same for a page (its objects and canvas data).
    std::unique_ptr<FOLMacCMBitmap> composeFinalPage(const FOLPageModel& document, bool bWaterMark, bool bForPrint,
                                                     const CExportJob& job, std::string& error);
    // The page's objects in drawing order, as the compositions take them.
    static CPageObjects pageObjectsOf(const FOLPageModel& document);

    // Composes the page and writes it to path in the file type (a MIME type of the image
    // layer), stamped with the composition's resolution: whole, with the centre fold marks
    // (bCenterFoldMark without bSplit), or as two halves "_A" and "_B" (bSplit). False with
    // error on a failed composition or save; a cancelled export writes nothing and answers
    // false with an empty error.
    bool exportPage(const CPageObjects& objects, const CCanvasData& canvas, const std::string& strFinalPath,
                    const std::string& strFileType, bool bWaterMark, bool bCenterFoldMark, bool bSplit,
                    bool bForPrint, const CExportJob& job, std::string& error);
    bool exportPage(const FOLPageModel& document, const std::string& strFinalPath, const std::string& strFileType,
                    bool bWaterMark, bool bCenterFoldMark, bool bSplit, bool bForPrint, const CExportJob& job,
                    std::string& error);
    // Two strips at the horizontal middle, at the bottom and the top, black to white
    // upward: iFoldMarkSize millimetres long, max(1, DPI × 3 / 300) pixels wide. The bitmap
    // keeps its depth; a size of 0 draws nothing.
    static void drawFoldMarks(std::unique_ptr<FOLMacCMBitmap>& pBmp, int iDPI, int iFoldMarkSize);
    // Writes the left and right halves (W / 2 each; an odd last column belongs to neither).
    static bool splitFinalImage(const FOLMacCMBitmap& pBmp, const std::string& strFinalPath,
                                const std::string& strImageFilter, const FOLSaveOptions& options,
                                std::string& error);
    // The per-save settings for a file type: the protected format stores an embedded JPEG
    // stream under the image password.
    static FOLSaveOptions saveOptionsFor(const std::string& strFileType);

    // --- small ------------------------------------------------------------------------------------
    // A 24-bit bitmap of exactly size, the page fitted and centred in it over grey (slide
    // shows) or magenta, the rest black.
    std::unique_ptr<FOLMacCMBitmap> createThumbnailImage(const FOLSize& size, const CPageObjects& objects,
                                                         const CCanvasData& canvas, bool isThmbForSlideShow,
                                                         bool waterMark);
    // Writes the JPEG preview of the page whose file is pagePath beside it (the extension
    // replaced by "jpg"). False with error when the save failed; true without a file for
    // the cover previewed as part of a spread.
    bool createJPGImage(const FOLSize& size, const CPageObjects& objects, const CCanvasData& canvas,
                        bool isThmbForSlideShow, bool waterMark, bool align, const CPreviewPlacement& placement,
                        const std::string& pagePath, std::string& error);
    // The preview picture createJPGImage writes; null for the cover previewed with align.
    std::unique_ptr<FOLMacCMBitmap> previewPicture(const FOLSize& size, const CPageObjects& objects,
                                                   const CCanvasData& canvas, bool isThmbForSlideShow,
                                                   bool waterMark, bool align, const CPreviewPlacement& placement);

    // --- outlines (drawn into the composition's painter) ---------------------------------------
    // The geometry an object's outline is placed with.
    struct OutlineObject {
        bool isText = false;
        float baseWidth = 0;  // width of the object's rectangle before rotation, page pixels
        int wB4 = 0;          // the outline path's space: the bitmap before rotation
        int hB4 = 0;
        int angle = 0;        // rotation in degrees
        bool traced = false;  // the path is traced from the bitmap's alpha
    };
    static constexpr unsigned kInner = 101;
    static constexpr unsigned kOuter = 102;
    static constexpr unsigned kCentre = 103;
    void drawOutline(QPainter& painter, const QPainterPath& path, const OutlineObject& obj, const FOLRect& rect,
                     COutLineData& outline, unsigned type, bool bFill);
    void drawOutlineForText(QPainter& painter, const QPainterPath& path, const OutlineObject& obj,
                            const FOLRect& rect, COutLineData& outline, unsigned type);
    // pageScale: output pixels per page pixel.
    static void drawOutLineForCanvas(QPainter& painter, const FOLRect& rect, const CPaintObj& obj,
                                     COutLineData& outline, unsigned type, bool bExport, float pageScale);
    // The path mirrored left to right within width.
    static QPainterPath flipGraphicsHorizontalPath(const QPainterPath& path, int width);
    // Where the outline path lies in rect for a type: scale, then translation, then the
    // rotation about rect's centre.
    static QTransform outlinePlacement(const OutlineObject& obj, const FOLRect& rect, float sx, float sy, float tx,
                                       float ty);

    bool m_bExportFlag = true;

private:
    struct Composition;
    bool compose(Composition& c, const CPageObjects& objects, const CCanvasData& canvas, std::string& error);
    // Paints one page's background into area; false (with error) when it cannot be drawn.
    bool drawBackground(Composition& c, CPaintShape& page, const QRect& area, std::string& error);
    bool paintsStraight(const CPaintShape& page, const QRect& area) const;
    static void runWhereQtDrawsInline(const CExportJob& job, const std::function<void(const CExportJob&)>& work);
    // An object's picture with its effects and its shadow and glow layers, made on any
    // thread before the object is drawn.
    struct PreparedObject {
        std::unique_ptr<CPaintObj> obj;
        CObjectRendering r;
        bool rendered = false;
        std::string error;  // why it was not
        bool blank = false;  // a text with nothing to show, left out of the page
        bool shadowMade = false;
        bool glowMade = false;
        // The picture and the shadow already drawn at the size of their place on the page,
        // when that differs from their own (null otherwise).
        QImage placedImage;
        QImage placedShadow;
    };
    void prepareObject(Composition& c, PreparedObject& p) const;
    // Draws a prepared object into the composition, in page order.
    bool drawObject(Composition& c, PreparedObject& p, std::string& error);
    void drawWatermark(Composition& c, const FOLRect& b);
    // The page at the fitted size (an opaque picture); fitted receives that size.
    QImage composeSmall(const FOLSize& size, const CPageObjects& objects, const CCanvasData& canvas, bool waterMark,
                        FOLSize& fitted);

    QImage* tempBMP = nullptr;  // the working picture of the composition under way
    int nObjIndexEmail = 0;
};
