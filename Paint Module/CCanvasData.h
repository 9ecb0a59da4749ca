#pragma once
#include "CPageSettings.h"
#include "CPaintShape.h"
#include "FOLGeometry.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class CxFile;
class FOLArchiveWriter;
class FOLArchiveReader;
class QPainter;

// Page positions of content on a spread, as the template library chooses them.
inline constexpr int PAGE_POSITION_LEFT = -1;
inline constexpr int PAGE_POSITION_BOTH = 0;
inline constexpr int PAGE_POSITION_RIGHT = 1;

// The canvas of one page document: its page settings and its background. The background
// is a page-background shape spanning the whole page or spread, centred on the page
// origin; a split spread has a second background for its right half, and then the first
// one paints only its left half. Fill changes go to the current background: the right one
// while it is chosen, else the first.
//
// Used by one thread at a time, like the rest of the page model.
class CCanvasData {
public:
    CCanvasData();                                   // init
    explicit CCanvasData(const FOLRect& rect);       // initWithRect:
    ~CCanvasData();
    CCanvasData(const CCanvasData&) = delete;
    CCanvasData& operator=(const CCanvasData&) = delete;

    // --- undo snapshots and archive ------------------------------------------------------
    // A deep copy: both backgrounds, the page settings and the current half.
    std::unique_ptr<CCanvasData> clone1() const;
    // Restores this canvas from a snapshot. The page settings object becomes shared with
    // the snapshot; the setters below copy it before their first change, so later edits
    // never reach back into the snapshot.
    void retrieveData(const CCanvasData& snapshot);
    // Version, page settings and first background, then the right background (or nil)
    // and the current half, so that a split spread survives the archive.
    void encodeWithCoder(FOLArchiveWriter& coder) const;
    // Reads one object written by encodeWithCoder (an archive that ends after the first
    // background reads as unsplit). False on damaged input; this canvas is then unchanged.
    bool initWithCoder(FOLArchiveReader& coder);

    // --- page settings ----------------------------------------------------------------------
    // A read-only view. The canvas never writes into a record someone else holds (an undo
    // snapshot or a caller keeping this view), so the view keeps the values it showed.
    std::shared_ptr<const CPageSettings> getPageSettings() const { return m_PageSettings; }
    // Takes a copy of the given values; the caller's record and any snapshot stay as they are.
    void setPageSettings(const CPageSettings& settings);

    int getWidth() const { return m_PageSettings->getWidth(); }
    void setWidth(int width) { settings().setWidth(width); }
    int getHeight() const { return m_PageSettings->getHeight(); }
    void setHeight(int height) { settings().setHeight(height); }
    int getDPI() const { return m_PageSettings->getDPI(); }
    void setDPI(int dpi) { settings().setDPI(dpi); }
    int getUnits() const { return m_PageSettings->getUnit(); }
    int getCanvasUnit() const { return m_PageSettings->getUnit(); }
    void setCanvasUnit(int unit) { settings().setUnit(unit); }
    int getCanvasLeftMargin() const { return m_PageSettings->getLeftMargin(); }
    void setCanvasLeftMargin(int margin) { settings().setLeftMargin(margin); }
    int getCanvasTopMargin() const { return m_PageSettings->getTopMargin(); }
    void setCanvasTopMargin(int margin) { settings().setTopMargin(margin); }
    const QString& getDescription() const { return m_PageSettings->getPageDesc(); }
    void setDescription(const QString& desc) { settings().setPageDesc(desc); }
    int getCanvasOutlineWidth() const { return m_PageSettings->getOutlineWidth(); }
    // The page border is drawn as the backgrounds' inner outline.
    void setCanvasOutlineWidth(int width);
    const QColor& getCanvasOutlineColor() const { return m_PageSettings->getOutlineColor(); }
    void setCanvasOutlineColor(const QColor& color);
    // The page settings' limits (one rule for the page and its settings record).
    bool isValidPageSettings() const { return m_PageSettings->isValidPageSettings(); }

    int getCanvasDocVersion() const { return m_iDocVersion; }
    void setCanvasDocVersion(int version) { m_iDocVersion = version; }

    // --- backgrounds -----------------------------------------------------------------------
    CPaintShape* getShapeObj() const { return m_pShapeObj.get(); }
    CPaintShape* getShapeObjRight() const { return m_pShapeObjRight.get(); }
    FOLRect getCanvasRect() const;
    void setCanvasRect(const FOLRect& rect);
    FOLRect getLeftPage() const;
    FOLRect getRightPage() const;
    bool isRightPos() const { return m_blIsRightPos; }
    void setIsRightPos(bool isRight) { m_blIsRightPos = isRight; }

    void setShapeObj(std::unique_ptr<CPaintShape> shape);
    void setShapeObjRight(std::unique_ptr<CPaintShape> shape);
    void releaseRightRect() { m_pShapeObjRight.reset(); }

    // The first background's fill, whatever half is current.
    int getCanvasFillType() const { return m_pShapeObj->getFillType(); }
    QColor getCanvasSolidColor() const { return m_pShapeObj->getShapeSolidColor(); }
    QColor getCanvasGradientStartColor() const { return m_pShapeObj->getShapeGradientStartColor(); }
    QColor getCanvasGrtadientEndColor() const { return m_pShapeObj->getShapeGradientEndColor(); }
    int getCanvasGradientFillMode() const { return m_pShapeObj->getShapeGradientFillMode(); }
    void updateFlipShapeFlag() { m_pShapeObj->updateFlipShapeFlag(); }
    // -1 or 0: the first background's fill type; 1: the right one's. -1 for any other
    // index and for 1 on an unsplit canvas (no texture there).
    int getFillTypeOf(int index) const;

    // --- fills of the current background ------------------------------------------------
    void setPatternArgumentForFill(const QColor& color);
    void setPatternArgumentForFill(const std::string& texturePath);
    void setPatternArgumentForFill(int gradientMode, const QColor& color1, const QColor& color2, int bMode,
                                   int tWidth, int tHeight);
    void setPatternArgumentForFill(const std::string& texturePath, int bMode, int tWidth, int tHeight);
    void setPatternTypeForFill(int fillType);
    void setPatternArgumentForOutline(const QColor& color);
    void SetPatternTypeForOutline(int fillType);
    int getFillType() const;
    std::string getTextureFillFileName() const;  // empty when none
    void setShapeModifiedFlag(bool changed);

    // --- spread and size ---------------------------------------------------------------------
    void initializeRightRectForPage(int pagePosition);
    // Swaps the fills of the two halves; false (nothing changed) on an unsplit canvas.
    bool flipCanvas();
    void setCanvasSize(const FOLSize& size);
    // The size of this canvas as album page nPageIndex: the cover size when that page is
    // the cover of an album that has one and no export runs, else the page size.
    void getCanvasSize(FOLSize& size, int nPageIndex) const;

    // --- painting and caches -------------------------------------------------------------------
    // Paints the backgrounds into the painter, whose coordinates are page pixels as the
    // page view shows them. The screen path draws through the backgrounds' pipeline; with
    // bExport the backgrounds are built at full size as the export does. Where a background
    // cannot be painted the page shows opaque white; its stored fill is left as it is.
    void PaintCanvas(QPainter& painter, int iMapMode, bool bExport = false);
    // Writes (bStore) or reads the cached bitmaps of the first and then the right
    // background on the page's side file. False when a record could not be written or read.
    bool readWritePageImageData(CxFile& file, bool bStore);

private:
    // The page settings for a change: a private copy when a snapshot still shares them.
    CPageSettings& settings();
    CPaintShape* currentBackground() const;
    std::unique_ptr<CPaintShape> makeRightBackground() const;
    void placeRight(CPaintShape& shape) const;
    bool burnBackground(CPaintShape& shape, QPainter& painter, int iMapMode, bool bExport);

    int32_t m_iDocVersion = 0;
    std::shared_ptr<CPageSettings> m_PageSettings;
    std::unique_ptr<CPaintShape> m_pShapeObj;
    std::unique_ptr<CPaintShape> m_pShapeObjRight;
    bool m_blIsRightPos = false;
};

// Gives `target` the fill of `source` by fill type: the colour, the gradient (brush mode
// 9022, no tile) or the texture path with brushModeForTexture. The fill's mirror state
// goes with it. Nothing else of either shape changes.
void CopyBackgroundFill(const CPaintShape& source, CPaintShape& target, int brushModeForTexture);
