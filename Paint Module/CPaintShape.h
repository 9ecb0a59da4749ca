#pragma once
#include "CFillPattern.h"
#include "CPaintObj.h"

#include <QColor>
#include <QPointF>
#include <QSize>

#include <memory>
#include <optional>
#include <string>

class QPainter;

class CxFile;

// ShapeKind values. Kinds 3 and 4 come only from page files: they draw nothing and are
// never hit.
inline constexpr int32_t SHAPE_RECTANGLE = 0;
inline constexpr int32_t SHAPE_ROUND_RECTANGLE = 1;
inline constexpr int32_t SHAPE_ELLIPSE = 2;

// The handle of a rounded rectangle that sets its corner roundness.
inline constexpr int kRoundnessHandle = 9;
// The application's cursor for the roundness handle.
inline constexpr int kRoundnessCursor = 9;

// The filled geometric page object: a rectangle, a rounded rectangle or an ellipse with a
// solid, gradient or texture fill. The same class is the page background (is-for-canvas
// set): one spans the page or spread; a split spread has a second one for its right half,
// and the left one then paints only its left half (half-size).
class CPaintShape : public CPaintObj {
public:
    // initWithRectBool:IsForCanvas: — a new shape on rect taking its fill from the user's
    // last choices; an ordinary shape also gets opacity 100 and a 1-pixel outer outline.
    CPaintShape(const FOLRect& rect, bool IsForCanvas);
    // initWithbool: — the same without rectangle and fill (undo copies and archives).
    explicit CPaintShape(bool bIsForCanvas);
    ~CPaintShape() override;

    PaintObjectKind objectKind() const override { return PaintObjectKind::Shape; }

    // --- fill ------------------------------------------------------------------------------
    // Records the fill type and gives the shape a new pattern of it (none for other types).
    void setPatternTypeForFill(int fillType) override;
    // The first value slot: the solid colour or the gradient start colour...
    void setPatternArgumentForFill(const QColor& color) override;
    // ...or the texture path.
    void setPatternArgumentForFill(const std::string& texturePath) override;
    // Gradient: mode, start, end, brush mode and tile size (kept only for the tiled mode).
    void setPatternArgumentForFill(int gradientMode, const QColor& color1, const QColor& color2, int bMode,
                                   int tWidth, int tHeight);
    void setPatternArgumentForFill(const std::string& texturePath, int bMode, int tWidth, int tHeight) override;

    // 0, 1 or 2 by the class of the pattern; -1 without one.
    int getFillType() const override;
    // The recorded fill type (what the page file and the archive keep).
    int recordedFillType() const { return m_enumFillType; }
    void setFillType(int fillType) { m_enumFillType = fillType; }
    QColor getShapeSolidColor() const;          // first slot; invalid when it holds no colour
    QColor getShapeGradientStartColor() const;  // first slot
    QColor getShapeGradientEndColor() const;    // second slot
    int getShapeGradientFillMode() const;       // 0 for a pattern that is no gradient
    std::string getShapeStringPropertyValue(PaintPropertyId id) const override;
    CFillPattern* getFillPattern() const { return m_pFillPattern.get(); }
    void setFillPattern(std::unique_ptr<CFillPattern> pattern) { m_pFillPattern = std::move(pattern); }
    void copyFillPatternDataFrom(const CPaintObj& source) override;
    void updateFlipShapeFlag();
    void setTextureModifiedDate(std::optional<FOLFileTime> date) { m_tmModifiedTimeFlagForTextureFile = date; }
    std::optional<FOLFileTime> getTextureModifiedDate() const { return m_tmModifiedTimeFlagForTextureFile; }

    // --- other values ------------------------------------------------------------------------
    int getEnumShape() const { return m_enumShape; }
    void setEnumShape(int kind) { m_enumShape = kind; }
    QPointF getRoundness() const { return m_ptRoundness; }
    void setRoundness(const QPointF& roundness) { m_ptRoundness = roundness; }
    int getTransparency() const { return m_Transparency; }
    void setTransparency(int transparency) { m_Transparency = transparency; }
    bool getBlHalf() const { return m_blIsHalfSize; }
    void setBlHalf(bool half) { m_blIsHalfSize = half; }
    bool isForCanvas() const override { return m_bIsForCanvas; }

    // --- drawing ------------------------------------------------------------------------------
    // The bare shape with its fill as the object bitmap: full size for export, a quarter
    // for a page background on screen, 1 / "WorkingBitmapSize" for other shapes on screen.
    bool getBitmap(bool bExport, int iMapMode) override;
    // The scale getBitmap draws at.
    static float bitmapScale(bool bExport, bool bIsForCanvas);
    // The size of the bitmap getBitmap makes; empty when it would refuse.
    QSize bitmapPixelSize(bool bExport) const;
    // Whether the shape's picture is its fill and nothing else (no effect changes its
    // pixels), so that a caller may paint the fill straight onto its own picture.
    bool picturesItsFillAlone() const;
    // Paints the fill into (0, 0, width, height) as getBitmap paints it into its bitmap.
    void paintFill(QPainter& painter, int width, int height, bool bExport) const;
    // The one colour paintFill gives every pixel, when the fill is a plain opaque colour
    // over the whole rectangle; nothing otherwise.
    std::optional<QColor> opaqueFillColour(bool bExport) const;
    // The export's bitmap is drawn at full size, the page view's at bitmapScale.
    double exportToWorkingScale() const override;
    // The side-file record (the cached bitmap); reading a texture-filled shape then checks
    // that its texture is still the one the cache was drawn from.
    bool readWriteImageData(CxFile& file, bool bStore) override;
    void checkForModifiedFlag();

    // --- handles and tracking -----------------------------------------------------------------
    // A rounded rectangle adds the roundness handle 9; kinds 3 and 4 answer handle 2 as 5.
    int getHandleCount() const override;
    FOLPoint getHandle(int nHandle) const override;
    int getHandleCursor(int nHandle) const override;
    int hitTest(const FOLPoint& point, float iZoomScale, bool bRotateFlag, bool bSelected, int iDocumentMode,
                int iDPI) const override;
    bool Intersects(const FOLRect& rect) const override;
    void moveTo(const FOLRect& rect) override;
    // Answers the handle the drag continues with (mirrored when an edge was crossed).
    int moveHandleTo(int nHandle, const FOLPoint& point, float iZoomScale) override;
    void Select(bool b32Bit) override;
    void deSelect() override;

    // --- undo copies and archive ----------------------------------------------------------------
    std::unique_ptr<CPaintObj> Clone1() const override;
    void retrieveData1(const CPaintObj& clone) override;
    // After the base values: roundness x and y, fill type, transparency, kind, then the
    // fill pattern's own values last (its archive may end with an optional Bool).
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;

    // --- fields ---------------------------------------------------------------------------------
    std::unique_ptr<CFillPattern> m_pFillPattern;
    int32_t m_enumFillType = FILL_TYPE_SOLID;
    // Kept in page files and archives; drawing uses the opacity property instead.
    int32_t m_Transparency = 0;
    int32_t m_enumShape = SHAPE_RECTANGLE;
    bool m_bIsForCanvas = false;
    // Twice the corner radius in x and in y.
    QPointF m_ptRoundness{400, 400};
    std::optional<FOLFileTime> m_tmModifiedTimeFlagForTextureFile;
    bool m_blIsHalfSize = false;

private:
    float handleHalfSide(float s) const override;
    void takeFillFromPreferences();
    int moveRoundnessHandle(const FOLPoint& point);
    int resizeByHandle(int nHandle, const FOLPoint& point);
    void replaceFillWithSolid(const QColor& color);
    QColor fallbackColor() const;
};
