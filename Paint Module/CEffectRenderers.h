#pragma once
#include "FOLGeometry.h"

#include <QPainterPath>

#include <memory>
#include <optional>

class CAlphaData;
class CBlurSharpData;
class CGlowData;
class CPaintFrameData;
class CPaintObj;
class CRotationData;
class CShadowData;
class BitmapImageRep;
class CSkewPerspective;
class CxFile;
class FOLMacCMBitmap;

using FOLBitmapPtr = std::shared_ptr<FOLMacCMBitmap>;

// The rendered layers an object's glow and shadow records produce. They belong to the
// object (one set per object, never shared), so the renderers themselves keep no state
// and one renderer serves the page view and the export worker alike. Glow and shadow
// bitmaps are 32-bit RGBA with premultiplied alpha, marked so (isPremultiplied).
struct CEffectLayers {
    FOLBitmapPtr innerGlow;  // the inner glow renderer's output, object-sized
    FOLBitmapPtr outerGlow;  // the outer glow renderer's output, larger than the object
    FOLBitmapPtr shadow;     // the cached shadow bitmap
};

// One interface per effect the drawing pipeline applies. Each later effect implements
// its interface and is registered once at start. On screen an effect without a
// registered renderer is skipped, so the page still shows; on export it is an error that
// names the effect (createBitmapOfObject answers false), so no page goes to the lab
// without an effect the user set.
//
// Renderers are shared by every thread that draws: their members are const and keep no
// state between calls. A bitmap argument is the object's current bitmap; a returned
// bitmap replaces it, null leaves it as it was. A renderer may change the bitmap it is
// handed in place (the pipeline owns it).
//
// Pixel contract. Whether a bitmap's colours carry its alpha is a flag of the bitmap
// itself (BitmapImageRep::isPremultiplied), so it travels with every copy and no step
// can premultiply twice. In the order the pipeline runs them:
//   getBitmap (the object's own picture)   returns straight (not premultiplied) pixels
//   flips, colour adjustment               straight in, straight out
//   applyBlurSharp, processAlpha,
//   applyFrame, applySkewPerspective       take straight pixels and return straight ones
//   prepareOutlinePath                     reads the alpha only; either form
//   applyOpacity                           either form; keeps the form it was given
//                                          (premultiplied colours are scaled with alpha)
//   applyRotation                          straight in, straight out
//   applyRotationForText                   a text bitmap is premultiplied before it turns:
//                                          premultiplied in, premultiplied out (flag set)
//   after the effects                      the pipeline premultiplies a 32-bit object
//                                          bitmap once; the object bitmap kept, the
//                                          layered bitmap and the side file's 32-bit
//                                          bitmaps are premultiplied
//   applyGlow, applyShadow                 read the object bitmap in the form its flag
//                                          says; their layers are premultiplied
// A renderer that makes a new bitmap from its input copies the input's flag where its
// output keeps the input's form. 24-bit bitmaps are never premultiplied.

// Mask, softness, feather and opacity.
class CMaskRenderer {
public:
    virtual ~CMaskRenderer() = default;
    // processAlpha: the object's colours with the computed alpha (32 bits), or null.
    virtual FOLBitmapPtr processAlpha(CAlphaData& record, const FOLBitmapPtr& bitmap, bool bExport) const = 0;
    // applyOpacity: scales the alpha by the record's opacity, replacing a 24-bit bitmap by
    // a 32-bit one (straight). A bitmap marked premultiplied has its colours scaled with
    // the alpha, so that it stays premultiplied and keeps its mark.
    virtual void applyOpacity(const CAlphaData& record, FOLBitmapPtr& bitmap) const = 0;
};

class CBlurSharpRenderer {
public:
    virtual ~CBlurSharpRenderer() = default;
    // exportScale: on export, how many pixels of this bitmap stand for one pixel of the
    // bitmap the page view makes of the same object (CPaintObj::exportToWorkingScale), so
    // that a blur looks the same on screen and in print; not read on screen.
    virtual FOLBitmapPtr applyBlurSharp(const CBlurSharpData& record, const FOLBitmapPtr& bitmap, bool bExport,
                                        double exportScale) const = 0;
};

class CFrameRenderer {
public:
    virtual ~CFrameRenderer() = default;
    virtual FOLBitmapPtr applyFrame(CPaintFrameData& record, const FOLBitmapPtr& bitmap, bool bExport) const = 0;
};

class CSkewRenderer {
public:
    virtual ~CSkewRenderer() = default;
    // Reads the position's size only; may replace the outline path.
    virtual FOLBitmapPtr applySkewPerspective(CSkewPerspective& record, const FOLBitmapPtr& bitmap,
                                              const FOLRect& position, const FOLRect& baseRect,
                                              std::optional<QPainterPath>& path, bool textOutline,
                                              bool photoOutline) const = 0;
};

class CRotationRenderer {
public:
    virtual ~CRotationRenderer() = default;
    // Both set position to the area the turned object covers.
    virtual FOLBitmapPtr applyRotation(const CRotationData& record, const FOLBitmapPtr& bitmap,
                                       FOLRect& position, const FOLRect& baseRect) const = 0;
    virtual FOLBitmapPtr applyRotationForText(const CRotationData& record, const FOLBitmapPtr& bitmap,
                                              FOLRect& position, const FOLRect& baseRect) const = 0;
};

// The outline path builder of the outline records.
class COutlineRenderer {
public:
    virtual ~COutlineRenderer() = default;
    // prepareOutlinePath: the object's outline in the bitmap's pixels, laid out as the page
    // view shows the picture (y downward from its top row); empty when the object has none.
    virtual std::optional<QPainterPath> prepareOutlinePath(const FOLMacCMBitmap& bitmap, const CPaintObj& object,
                                                           int width, int height) const = 0;
};

class CGlowRenderer {
public:
    virtual ~CGlowRenderer() = default;
    // applyGlow: renders the glows that need it into layers and clears the record's
    // changed flag. path is the outline traced on bitmap (in its pixels before rotation,
    // y downward); without one no glow is rendered.
    virtual void applyGlow(CGlowData& record, CEffectLayers& layers, const FOLMacCMBitmap& bitmap,
                           const CPaintObj& object, const std::optional<QPainterPath>& path, int hB4Rot,
                           int wB4Rot, bool fExport) const = 0;
    // getOuterGlowRect: where the outer glow bitmap is drawn for an object at position.
    // (The glow blocks of the side file are the record's: CGlowData::readWriteImageData.)
    virtual FOLRect getOuterGlowRect(const CGlowData& record, const CEffectLayers& layers, const FOLRect& position,
                                     const FOLMacCMBitmap& bitmap) const = 0;
};

class CShadowRenderer {
public:
    virtual ~CShadowRenderer() = default;
    // applyShadow: builds layers.shadow and clears the record's changed flag; false when
    // there is no object bitmap.
    virtual bool applyShadow(CShadowData& record, CEffectLayers& layers, const FOLBitmapPtr& bitmap,
                             const FOLRect& position, const CPaintObj& object, bool drawImage,
                             const std::optional<QPainterPath>& path, int rotation) const = 0;
    // getShadowRect: where the shadow bitmap is drawn for an object at position.
    virtual FOLRect getShadowRect(const CShadowData& record, const CEffectLayers& layers, const FOLRect& position,
                                  const FOLMacCMBitmap& bitmap) const = 0;
};

// The renderers of a process. Set up once at start (install); the pipeline takes the
// current set at the start of each call, so a set in use is never changed under it.
struct CEffectRenderers {
    std::shared_ptr<const CMaskRenderer> mask;
    std::shared_ptr<const CBlurSharpRenderer> blurSharp;
    std::shared_ptr<const CFrameRenderer> frame;
    std::shared_ptr<const CSkewRenderer> skew;
    std::shared_ptr<const CRotationRenderer> rotation;
    std::shared_ptr<const COutlineRenderer> outline;
    std::shared_ptr<const CGlowRenderer> glow;
    std::shared_ptr<const CShadowRenderer> shadow;

    // The installed set; an empty set (every effect skipped) before any install.
    static std::shared_ptr<const CEffectRenderers> current();
    static void install(CEffectRenderers renderers);
};

// Premultiplies a 32-bit bitmap in place (each colour sample times alpha / 255, rounded
// down, stepping by the stride) and marks it; a bitmap already marked, or one of another
// depth, is left alone.
void FOLPremultiplyOnce(BitmapImageRep& bitmap);

// One bitmap block of a page's side file: a 20-byte header (pixels wide, pixels high,
// bytes per row, bits per pixel as 32-bit little-endian numbers; an alpha byte, 1 above
// 24 bits; three zero bytes), then bytes per row × pixels high bytes of rows as the bitmap
// holds them. No bitmap is written as 20 zero bytes. A 32-bit bitmap is stored
// premultiplied (a straight one is premultiplied on the way out). False on a failed write.
bool FOLWriteSideFileBitmap(CxFile& file, const FOLMacCMBitmap* bitmap);
// Reads one block: true with a null bitmap for a block of width 0; false for a damaged
// block, checked before anything is allocated or read past the file. A 32-bit bitmap read
// is marked premultiplied.
bool FOLReadSideFileBitmap(CxFile& file, FOLBitmapPtr& bitmap);
