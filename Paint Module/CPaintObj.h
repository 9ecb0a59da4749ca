#pragma once
#include "CAlphaData.h"
#include "CBlurSharpData.h"
#include "CColorData.h"
#include "CEffectRenderers.h"
#include "CExportDetails.h"
#include "CGlowData.h"
#include "COutLineData.h"
#include "CPaintFrameData.h"
#include "CRotationData.h"
#include "CShadowData.h"
#include "CSkewPerspective.h"
#include "FOLGeometry.h"
#include "FOLMacCMBitmap.h"
#include "PaintPropertyId.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class FOLArchiveWriter;
class FOLArchiveReader;
class CxFile;
class QPainter;
class I_UI_Object_Info_Updater;

// Which subclass an object is; the property copy and the setters treat some kinds apart.
enum class PaintObjectKind { PaintObj, Shape, Line, Photo, Text, MultiLineText };

// The property dictionary: record key (PROP_CENTER_OUTLINE ... PROP_OUTER_OUTLINE) to the
// effect record. Each record is shared with the object's field of the same key.
using PaintPropertyMap = std::map<PaintPropertyId, std::shared_ptr<CEffectRecord>>;

// One entry of the flat form of an outline path: a tag ("MoveTo", "LineTo", "CurveTo",
// "ClosePath") or a coordinate.
using FOLPathComponent = std::variant<std::string, float>;
using FOLPathComponents = std::vector<FOLPathComponent>;

using FOLFileTime = std::filesystem::file_time_type;
// Page files keep file times in whole seconds: a time read back from one is the file's own
// time when the two agree to the second.
inline bool FOLSameFileTime(const FOLFileTime& a, const FOLFileTime& b)
{
    return std::chrono::floor<std::chrono::seconds>(a) == std::chrono::floor<std::chrono::seconds>(b);
}

// Cursor ids of the application controller that handles ask for; kArrowCursor stands for
// the system's plain arrow.
inline constexpr int kArrowCursor = -1;
inline constexpr int kDenyCursor = 8;
inline constexpr int kLockCursor = 10;

// What the export path renders, apart from the page view's caches: the object bitmap with
// its effects (32-bit ones premultiplied), its platform image (none for a text object, which
// is drawn from its bitmap), the glow and shadow layers the compositor builds for it, and
// the geometry the effects gave the object. Held until the next export or
// releaseExportRendering, so a caller releases it once the object is composed.
struct CObjectRendering {
    FOLBitmapPtr bitmap;
    QImage image;
    CEffectLayers layers;
    FOLRect position{};
    FOLRect baseRect{};
    std::optional<QPainterPath> path;  // the outline path, in the pixels of bitmap before rotation
    int iBmpWidth_B4_Rotation = 0;
    int iBmpHeight_B4_Rotation = 0;
};

// The base of every object on a page: its place, lock and flip state, the caches its
// drawing produces, its outline path and its effect records. Effects change only through
// the property interface here, which creates and drops the records, keeps the dictionary
// in step with the fields and raises the change flags the drawing reads.
class CPaintObj : public CWorkingBitmapSource {
public:
    CPaintObj();                                 // init: zero rectangles, no records
    explicit CPaintObj(const FOLRect& rcPos);    // initWithPosRect:
    virtual ~CPaintObj();
    CPaintObj(const CPaintObj&) = delete;
    CPaintObj& operator=(const CPaintObj&) = delete;

    virtual PaintObjectKind objectKind() const { return PaintObjectKind::PaintObj; }
    // A photo's image kind (m_nPaintImg: 0 photo, 1 clip-art, 2 title); -1 for other objects.
    virtual int paintImageKind() const { return -1; }

    // --- property interface ------------------------------------------------------------
    void setProperty(PaintPropertyId id, int value);
    void setProperty(PaintPropertyId id, const std::string& strName);
    void setProperty(PaintPropertyId id, const QColor& objColor);
    int getIntPropertyValue(PaintPropertyId id) const;
    std::string getStringPropertyValue(PaintPropertyId id) const;
    // Invalid colour for ids that are no colour.
    QColor getColorPropertyValue(PaintPropertyId id) const;

    void setPatternTypeForOutline(PaintPropertyId key, int filltype);
    void setPatternArgumentForOutline(PaintPropertyId key, const QColor& color);

    bool isAlphaApplied() const { return m_pAlphaData != nullptr; }
    void notifyOutline();
    const PaintPropertyMap& getObjectProperties() const { return m_MapWordToObProperties; }

    // --- records -------------------------------------------------------------------------
    const std::shared_ptr<CPaintFrameData>& frameData() const { return m_pFrameData; }
    const std::shared_ptr<CShadowData>& shadowData() const { return m_pShadowData; }
    const std::shared_ptr<CGlowData>& glowData() const { return m_pGlowData; }
    const std::shared_ptr<COutLineData>& outerOutlineData() const { return m_pOuterOutlineData; }
    const std::shared_ptr<COutLineData>& innerOutlineData() const { return m_pInnerOutlineData; }
    const std::shared_ptr<COutLineData>& centerOutlineData() const { return m_pCenterOutlineData; }
    const std::shared_ptr<CAlphaData>& alphaData() const { return m_pAlphaData; }
    const std::shared_ptr<CColorData>& colorData() const { return m_pColorData; }
    const std::shared_ptr<CRotationData>& rotationData() const { return m_pRotationData; }
    const std::shared_ptr<CBlurSharpData>& blurSharpData() const { return m_pBlurSharpData; }
    const std::shared_ptr<CSkewPerspective>& skewPerspective() const { return m_pSkewPerspectiveObj; }

    // Replace a record. The dictionary follows (null removes the key), so a reader that
    // also enters the record under its key finds it already there. An outline record
    // whose type does not fit the setter is refused.
    void setShadowData(std::shared_ptr<CShadowData> record);
    void setRotationData(std::shared_ptr<CRotationData> record);
    void setColorData(std::shared_ptr<CColorData> record);
    void setAlphaData(std::shared_ptr<CAlphaData> record);
    void setSkewPerspective(std::shared_ptr<CSkewPerspective> record);
    void setPaintFrameData(std::shared_ptr<CPaintFrameData> record);
    void setGlowData(std::shared_ptr<CGlowData> record);
    void setCenterOutLineData(std::shared_ptr<COutLineData> record);
    void setInnerOutLineData(std::shared_ptr<COutLineData> record);
    void setOuterOutLineData(std::shared_ptr<COutLineData> record);
    void setBlurSharpData(std::shared_ptr<CBlurSharpData> record);

    void removeAllPropertiesOfObject(bool bWithMaskFrameColor);
    void removeAllPropertiesOfObjectBeforePaste();
    void copyPropertyFrom(const CPaintObj& source);
    virtual void copyFillPatternDataFrom(const CPaintObj& source) {}

    // --- undo copies and archive ---------------------------------------------------------
    // Null in the base; each subclass answers a deep copy of itself (copyBaseDataTo helps).
    virtual std::unique_ptr<CPaintObj> Clone1() const { return nullptr; }
    virtual void retrieveData1(const CPaintObj& clone);
    virtual void encodeWithCoder(FOLArchiveWriter& coder) const;
    // Reads into a freshly made object. False (object left without effects, consistent)
    // on a damaged archive.
    virtual bool initWithCoder(FOLArchiveReader& coder);

    // --- geometry and caches --------------------------------------------------------------
    const FOLRect& getPosition() const { return m_rcPosition; }
    void setPosition(const FOLRect& rect) { m_rcPosition = rect; }
    const FOLRect& getBaseRect() const { return m_rcBaseRect; }
    void setBaseRect(const FOLRect& rect) { m_rcBaseRect = rect; }
    FOLSize getSizeBeforeRotation() const;
    int getBmpWdB4Rotation() const { return m_iBmpWidth_B4_Rotation; }
    int getBmpHtB4Rotation() const { return m_iBmpHeight_B4_Rotation; }
    void setBmpWdB4Rotation(int width) { m_iBmpWidth_B4_Rotation = width; }
    void setBmpHtB4Rotation(int height) { m_iBmpHeight_B4_Rotation = height; }
    FOLSize getPhotoImageSize() const;
    // The pixel size of the shadow bitmap the page view shows; zero without a shadow
    // record or before the shadow is built.
    FOLSize getShadowImageSize() const;
    bool isImageInProportion() const;

    bool getFlipObjectFlag() const { return m_bFlipObjectFlag; }
    // The mask and frame records follow the object's mirror flag.
    void setFlipObjectFlag(bool flag)
    {
        m_bFlipObjectFlag = flag;
        applyFlipObjectFlagToRecords(flag);
    }
    void updateFlipObjectFlag();
    void setAlphaModifiedTime(std::optional<FOLFileTime> time) { m_tmAlphaModifiedTimeFlag = time; }
    void setFrameModifiedTime(std::optional<FOLFileTime> time) { m_tmFrameModifiedTimeFlag = time; }

    std::optional<QPainterPath> getPath() const { return m_pOutlineGrPath; }
    void setPath(const std::optional<QPainterPath>& path);
    // Empty for a missing or empty path.
    FOLPathComponents pathComponents() const;
    void extractPathComponents(const FOLPathComponents& components);

    void setBmpImage(std::shared_ptr<FOLMacCMBitmap> bitmap) { m_pBmpImage = std::move(bitmap); }
    void setBmpCanvasImage(std::shared_ptr<FOLMacCMBitmap> bitmap) { m_pBmpCanvasImage = std::move(bitmap); }
    void setAlPhaImage(std::unique_ptr<FOLMacCMBitmap> bitmap) { m_pAlphaImage = std::move(bitmap); }
    void setPImage(const QImage& image)
    {
        pImage = image;
        m_wrapped = {};
    }

    // --- rendering pipeline (CPaintObjPipeline.cpp) ---------------------------------------
    // Model code has no widgets: the screen path draws into the page view's current
    // painter, which Draw and Burn receive. No subclass needs the view itself to paint its
    // bare bitmap, so getBitmap and createBitmapOfObject take only the export flag and the
    // map mode (handed on unchanged; the screen draw passes 8).
    //
    // Subclass hook: leave the bare object bitmap in m_pBmpImage (setBmpImage) and answer
    // true; false when it cannot be made. The base object has no picture of its own.
    virtual bool getBitmap(bool bExport, int iMapMode) { return false; }
    virtual bool Draw(QPainter& painter);
    bool clippCanvasArea(QPainter& painter) const;
    // Lines and text blocks draw themselves straight into the painter instead.
    virtual bool Burn(QPainter& painter, int iMapMode);
    // Rebuilds the object bitmap with its effects. False when the subclass could not make
    // its bitmap, on the export path too (an export must not go on without the object).
    // The export path (bExport) leaves the page view's bitmaps, layers and outline path as
    // they were and puts its result into exportRendering(); an effect without renderer is
    // then an error, and lastError() names the effect.
    bool createBitmapOfObject(bool bExport, int iMapMode);
    const CObjectRendering& exportRendering() const { return m_exportRendering; }
    void releaseExportRendering() { m_exportRendering = CObjectRendering{}; }
    // Why the last createBitmapOfObject failed; empty after a success.
    const std::string& lastError() const { return m_strLastError; }
    bool constructLayeredCanvasBitmapOfObject(bool bExport, int iMapMode);
    void drawOutline(QPainter& painter, const QPainterPath& path, COutLineData& outline,
                     int outlinetype, bool bFill);
    void drawTextOutline(QPainter& painter, const QPainterPath& path, COutLineData& outline,
                         int outlinetype);
    FOLRect getObjPaintRect() const;
    void deleteBitmapImages(bool bWithShadow);
    void preMultiply();
    // Writes (bStore) or reads the object's record of the page's side file. False when
    // the write failed or the record read is damaged (the bitmap is then left as it was).
    virtual bool readWriteImageData(CxFile& file, bool bStore);
    void checkForAlphaFrameModifiedFlag();
    // Rebuilds the outline path from the object bitmap (nothing without an outline builder).
    void detectOutline();
    // The export's output pixels per page pixel, told by the compositor before it has the
    // object rendered: an outline traced for a bitmap drawn at or above its own size is
    // smoothed, so that it does not show the bitmap's pixel steps.
    void setOutlineExportScale(float outputPerPagePixel) { m_fOutlineExportScale = outputPerPagePixel; }
    // True where a bitmap of this size is drawn at or above its own size: on the page view
    // at the page's pixels, in an export at its output pixels.
    bool outlineDrawnEnlarged(int bitmapWidth, int bitmapHeight) const;
    // The base rectangle follows the position; a rotated object keeps its base size,
    // centred in the position.
    virtual void updateBaseRect();
    const CEffectLayers& effectLayers() const { return m_effectLayers; }
    CEffectLayers& effectLayers() { return m_effectLayers; }
    // True when the object bitmap's colours already carry its alpha.
    bool isBmpPremultiplied() const { return m_pBmpImage && m_pBmpImage->isPremultiplied(); }

    // Subclass answers the pipeline needs. A photo's rotation before crop (it then flips
    // its source itself); a page-background shape and a shape's fill type (0, 1, 2; -1
    // without fill) decide what the side file keeps; a text object mirrors its glyph path.
    virtual int getRotationBeforeCrop() const { return 0; }
    // How many pixels of the bare bitmap the export path makes stand for one pixel of the
    // one the page view makes (from working copies, or at a reduced size); effects sized in
    // pixels grow by it on export. 1 for an object that makes both alike.
    virtual double exportToWorkingScale() const { return 1.0; }
    virtual bool isForCanvas() const { return false; }
    virtual int getFillType() const { return -1; }
    virtual void flipGraphicsHorizontalPath() {}
    virtual void flipGraphicsPath() {}

    // --- handles, hit testing and tracking (CPaintObjHandles.cpp) --------------------------
    // Handles 1 to 8 run round the position rectangle from the corner (x, y + h): 1, 3, 5
    // and 7 are corners, 2, 4, 6 and 8 edge middles; 0 is no handle. The view is not
    // needed by any of them, so they take the zoom, resolution and document mode only.
    virtual int getHandleCount() const { return 8; }
    virtual FOLPoint getHandle(int nHandle) const;
    virtual FOLRect getHandleRect(int nHandle, float iZoomScale, int iDPI, int iDocumentMode) const;
    virtual int hitTest(const FOLPoint& point, float iZoomScale, bool bRotateFlag, bool bSelected,
                        int iDocumentMode, int iDPI) const;
    virtual bool Intersects(const FOLRect& rect) const;
    bool inRect(const FOLRect& rect) const;
    static int flipHandle(int nHandle, bool horizontal);
    virtual void moveTo(const FOLRect& rect);
    // Resizes by dragging a handle; answers the handle the drag continues with.
    virtual int moveHandleTo(int nHandle, const FOLPoint& point, float iZoomScale);
    // Cursor ids of the application (kArrowCursor for the plain arrow).
    virtual int getHandleCursor(int nHandle) const;
    int getRotationCursor(int nHandle) const;
    // The selection frame, drawn by the page view over the objects in page coordinates.
    virtual void drawTracker(QPainter& painter, int trackerstate, float iZoomScale, int bShowTracker, int iDPI,
                             int iDocMode);
    // Whether the tracker's black partial frames can be left out: black under the
    // difference blend leaves opaque pixels as they are, and a window's surface is opaque.
    static bool trackerTargetIsOpaque(const QPainter& painter);
    // The dashed pen of the selection frame: one screen pixel wide whatever the zoom.
    static QPen trackerPen(const QColor& colour, const QList<qreal>& dashes);
    // The effect flags the palettes show for a selected object.
    void onSelectUpdateUI(I_UI_Object_Info_Updater& updater);
    void onDeSelectUpdateUI(I_UI_Object_Info_Updater& updater);
    bool hasRotationOrSkew() const;

    // Selection look and fills: nothing in the base.
    virtual void Select(bool b32Bit) {}
    virtual void deSelect() {}
    virtual void Invalidate() {}
    virtual void setPatternTypeForFill(int fillType) {}
    virtual void setPatternArgumentForFill(const QColor& color) {}
    virtual void setPatternArgumentForFill(const std::string& texturePath) {}
    virtual void setPatternArgumentForFill(const std::string& texturePath, int bMode, int tWidth, int tHeight) {}

    // Hooks answered by the subclasses that own these values.
    virtual void setLineProperty(PaintPropertyId id, int iValue) {}
    virtual int getLineProperty(PaintPropertyId id) const { return 0; }
    virtual std::string getShapeStringPropertyValue(PaintPropertyId id) const { return {}; }

    // --- fields ----------------------------------------------------------------------------
    std::optional<QPainterPath> m_pOutlineGrPath;  // empty: not yet computed
    // The path's verbs as a file or an archive gave them: Qt keeps no closing of a
    // subpath (it adds a line back to the start, or nothing when the subpath ends there),
    // so these are handed out while the path is still the one they made.
    FOLPathComponents m_pathAsGiven;
    int iImageBPP = 0;
    bool bMDrag = false;
    FOLRect m_rcPosition;
    FOLRect m_rcBaseRect;
    FOLRect m_rcShapeRect;
    bool m_bLock = false;
    std::shared_ptr<FOLMacCMBitmap> m_pBmpImage;        // object bitmap
    std::shared_ptr<FOLMacCMBitmap> m_pBmpCanvasImage;  // layered bitmap; may be the object bitmap itself
    std::unique_ptr<FOLMacCMBitmap> m_pAlphaImage;
    QImage pImage;
    bool m_bValueChanged = false;
    bool m_bRotation = false;
    bool m_bFromMoveHandleTo = false;
    bool m_iFlipH = false;
    bool m_iFlipV = false;
    bool m_bExportImg = false;
    bool m_bTrackerStart = false;
    bool m_bOutlineValueChanged = false;
    float m_fOutlineExportScale = 1;
    bool m_bTracingForExport = false;
    float m_iOldWidth = 0;
    float m_iOldHeight = 0;
    float m_iOldBaseRectWidth = 0;
    float m_iOldBaseRectHeight = 0;
    bool m_bPropertyApplied = false;
    bool m_bIsFlipped = false;
    bool m_bIsImage32Bit = false;
    bool m_bFlipObjectFlag = false;
    bool m_bForAllPages = false;  // hit on every page, whatever the page's current page number
    std::optional<FOLFileTime> m_tmFrameModifiedTimeFlag;
    std::optional<FOLFileTime> m_tmAlphaModifiedTimeFlag;
    int m_iBmpHeight_B4_Rotation = 0;
    int m_iBmpWidth_B4_Rotation = 0;

protected:
    // The common start of a subclass's retrieveData1: nothing for a copy of itself;
    // otherwise the records are dropped, the shared data restored, and the copy handed back
    // as the subclass (null for another kind of object).
    template <class T>
    const T* retrieveBaseData1(const CPaintObj& clone)
    {
        if (&clone == this)
            return nullptr;
        removeAllPropertiesOfObject(true);
        m_MapWordToObProperties.clear();
        CPaintObj::retrieveData1(clone);
        return dynamic_cast<const T*>(&clone);
    }

    // Half the side of a handle square of this object, from the unit s of the handle size
    // (outside crop mode).
    virtual float handleHalfSide(float s) const;
    // A handle drag starts: the sizes before it are kept for the proportional resize.
    void beginHandleMove();
    // The base handle centres of the position rectangle.
    FOLPoint baseHandle(int nHandle) const;
    // The first handle whose square holds the point (corners only in crop mode); 0 for none.
    int firstHandleAt(const FOLPoint& point, float iZoomScale, int iDPI, int iDocumentMode) const;
    // A subclass says why its bitmap could not be made (lastError()).
    void setLastError(const std::string& error) { m_strLastError = error; }
    // Runs the selection observer: flags, then enter (select) or leave.
    void notifySelection(I_UI_Object_Info_Updater& updater, bool bSelect);

    // Gives `copy` this object's base data with deep copies of every record, so that a
    // subclass's Clone1 only adds its own fields.
    void copyBaseDataTo(CPaintObj& copy) const;

    // The record fields. Each is null or the very record the dictionary holds under its key.
    std::shared_ptr<COutLineData> m_pCenterOutlineData;
    std::shared_ptr<COutLineData> m_pInnerOutlineData;
    std::shared_ptr<COutLineData> m_pOuterOutlineData;
    std::shared_ptr<CGlowData> m_pGlowData;
    std::shared_ptr<CShadowData> m_pShadowData;
    std::shared_ptr<CPaintFrameData> m_pFrameData;
    std::shared_ptr<CAlphaData> m_pAlphaData;
    std::shared_ptr<CColorData> m_pColorData;
    std::shared_ptr<CRotationData> m_pRotationData;
    std::shared_ptr<CBlurSharpData> m_pBlurSharpData;
    std::shared_ptr<CSkewPerspective> m_pSkewPerspectiveObj;
    PaintPropertyMap m_MapWordToObProperties;
    CEffectLayers m_effectLayers;  // glow and shadow output bitmaps (pipeline caches)

private:
    // --- pipeline helpers (CPaintObjPipeline.cpp) ---
    // What one run of the pipeline reads and writes besides the records.
    struct PipelineState {
        CObjectRendering rendering;
        FOLBitmapPtr canvasImage;
        int iImageBPP = 0;
        bool bRotation = false;
        bool bOutlineValueChanged = false;
    };
    void exchangePipelineState(PipelineState& other);
    bool rebuildObjectBitmap(const CEffectRenderers& renderers, bool bExport, int iMapMode);
    // The effect (as the user knows it) whose record needs a renderer this process lacks.
    const char* missingEffectRenderer(const CEffectRenderers& renderers) const;
    void wrapPlatformImage(const std::shared_ptr<FOLMacCMBitmap>& bitmap);
    // pImage is the platform image of this bitmap as it stands.
    bool wrapsPlatformImageOf(const std::shared_ptr<FOLMacCMBitmap>& bitmap) const;
    void replaceBitmap(std::shared_ptr<FOLMacCMBitmap> bitmap);
    bool hasOutlineOrGlow() const;
    // An outline or glow needs the outline path, and it has changed or is missing.
    bool outlinePathWanted() const;
    // The bitmap pImage was made from, as it was then: a page repaint that finds it unchanged
    // draws pImage again instead of converting the bitmap anew.
    struct WrappedBitmap {
        std::weak_ptr<const FOLMacCMBitmap> bitmap;
        const uint8_t* pixels = nullptr;
        int width = 0, height = 0;
        bool premultiplied = false;
    } m_wrapped;
    // The screen images of the layers a repaint draws besides pImage (the layered picture
    // when it is not the object bitmap, shadow, glows, a text's bitmap), each made once
    // from its bitmap as it stands instead of at every repaint. A rebuild of the object or
    // of a layer drops them; the identity check catches a bitmap replaced by any other path.
    struct ScreenLayer {
        WrappedBitmap source;
        QImage image;
    };
    struct ScreenLayers {
        ScreenLayer canvas, shadow, outerGlow, innerGlow, text;
        // pImage in the screen's pixel format, made again when pImage changes.
        qint64 pImageKey = 0;
        QImage pImageScreen;
    } m_screenLayers;
    const QImage& screenFormOfPImage();
    const QImage& screenLayer(ScreenLayer& slot, const FOLBitmapPtr& bitmap, bool premultipliedColours);
    void dropScreenLayers() { m_screenLayers = {}; }
    void applyBitmapEffects(const CEffectRenderers& renderers, bool bExport);
    void applyGeometryEffects(const CEffectRenderers& renderers);
    void refreshSelectionLook();
    void drawShadow(QPainter& painter, const CEffectRenderers& renderers);
    void drawObjectImage(QPainter& painter, const CEffectRenderers& renderers);
    void drawOutlineOf(QPainter& painter, const std::shared_ptr<COutLineData>& record, PaintPropertyId sizeId,
                       int outlinetype, bool bFill);
    void composeGlowLayers(const CEffectRenderers& renderers);
    void applyLayerOpacity(const CEffectRenderers& renderers);
    bool storesBitmapInSideFile() const;
    bool writeImageData(CxFile& file);
    bool readImageData(CxFile& file);
    CObjectRendering m_exportRendering;
    std::string m_strLastError;

    template <class R> void putRecord(std::shared_ptr<R>& field, PaintPropertyId key, std::shared_ptr<R> record);
    template <class R, class... A> R& makeRecord(std::shared_ptr<R>& field, PaintPropertyId key, A&&... args);
    template <class R> void dropRecord(std::shared_ptr<R>& field, PaintPropertyId key);
    std::shared_ptr<COutLineData>& outlineField(PaintPropertyId key);
    const std::shared_ptr<COutLineData>* outlineFieldFor(PaintPropertyId id) const;
    bool adoptRecord(PaintPropertyId key, const std::shared_ptr<CEffectRecord>& record);

    void setMaskValue(PaintPropertyId id, int value);
    void setBlurValue(PaintPropertyId id, int value);
    void setColorValue(PaintPropertyId id, int value);
    void setOutlineValue(PaintPropertyId id, int value);
    void setRotationValue(int value);
    void setShadowValue(PaintPropertyId id, int value);
    void setGlowValue(PaintPropertyId id, int value);
    void setSkewValue(PaintPropertyId id, int value);
    bool anyOutlineSize() const;
    void flagAndNotify();

    enum class CopyMode { Paste, Retrieve };
    void copyRecordsFrom(const CPaintObj& source, CopyMode mode);
    void copyOutlineFrom(const CPaintObj& source, PaintPropertyId key, PaintPropertyId sizeId,
                         PaintPropertyId opacityId, PaintPropertyId colorId);
    void clearAllRecords();
    // Gives the mask and frame records this mirror flag.
    void applyFlipObjectFlagToRecords(bool flag);

    void encodeDictionary(FOLArchiveWriter& coder) const;
    bool decodeDictionary(FOLArchiveReader& coder, PaintPropertyMap& map) const;
};

// The outline path as its flat form and back; false when the components do not form a path
// (unknown tag or missing coordinates).
FOLPathComponents FOLPathToComponents(const QPainterPath& path);
// Builds the path; applied (when given) receives the verbs and coordinates taken, without
// what was skipped.
bool FOLPathFromComponents(const FOLPathComponents& components, QPainterPath& path, bool bStrict,
                           FOLPathComponents* applied = nullptr);
