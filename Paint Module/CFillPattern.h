#pragma once
#include "FOLGeometry.h"

#include <QColor>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FOLArchiveWriter;
class FOLArchiveReader;
class FOLMacCMBitmap;

// FillType values.
inline constexpr int32_t FILL_TYPE_SOLID = 0;
inline constexpr int32_t FILL_TYPE_GRADIENT = 1;
inline constexpr int32_t FILL_TYPE_TEXTURE = 2;

// BrushMode values. 9021 is kept and archived but paints as 9022.
inline constexpr int32_t BRUSH_MODE_9021 = 9021;
inline constexpr int32_t BRUSH_MODE_NORMAL = 9022;
inline constexpr int32_t BRUSH_MODE_TILED = 9023;

// GradientFillMode values.
inline constexpr int32_t GRADIENT_HORIZONTAL = 9001;
inline constexpr int32_t GRADIENT_VERTICAL = 9002;
inline constexpr int32_t GRADIENT_FORWARD_DIAGONAL = 9003;
inline constexpr int32_t GRADIENT_BACKWARD_DIAGONAL = 9004;
inline constexpr int32_t GRADIENT_FROM_CENTRE = 9005;
inline constexpr int32_t GRADIENT_FROM_CORNERS = 9006;
inline constexpr int32_t GRADIENT_INSIDE_RADIAL = 9007;
inline constexpr int32_t GRADIENT_OUTSIDE_RADIAL = 9008;

// ---------------------------------------------------------------------------------------
// Brushes: what one paint call of the canvas fill painter paints. Short-lived; the colours
// are copies, so a brush stays valid even if its pattern goes first.

class Brush {
public:
    virtual ~Brush() = default;
    int32_t m_lModeOfDrawing = 0;  // 0 to 5; 0 for solid and texture brushes
    FOLRect m_rcDrawRect;          // only gradient brushes set it; no painter reads it

    int32_t modeOfDrawing() const { return m_lModeOfDrawing; }
};

class SolidBrush final : public Brush {
public:
    QColor m_nscSolidColor;

    void setColor(const QColor& color) { m_nscSolidColor = color; }
    const QColor& solidColor() const { return m_nscSolidColor; }
};

class TextureBrush final : public Brush {
public:
    // Shared with the texture pattern that loaded it.
    std::shared_ptr<FOLMacCMBitmap> imageRep;

    // Takes a bitmap, not a path (the name is the historical one).
    void setTexturePath(std::shared_ptr<FOLMacCMBitmap> bitmap) { imageRep = std::move(bitmap); }
    const std::shared_ptr<FOLMacCMBitmap>& getTextureImageRep() const { return imageRep; }
};

// The two gradient brushes share their fields; the class tells the painter which
// geometry family (axial or from the centre) the drawing mode belongs to.
class GradientBrush : public Brush {
public:
    QColor m_nscgradientColor1;
    QColor m_nscgradientColor2;

    const QColor& gradientColor1() const { return m_nscgradientColor1; }
    const QColor& gradientColor2() const { return m_nscgradientColor2; }

protected:
    void set(const QColor& color1, const QColor& color2, const FOLRect& rect, int32_t fillMode)
    {
        m_nscgradientColor1 = color1;
        m_nscgradientColor2 = color2;
        m_rcDrawRect = rect;
        m_lModeOfDrawing = fillMode;
    }
};

class LinearGradientBrush final : public GradientBrush {
public:
    void linGrBrush(const QColor& color1, const QColor& color2, const FOLRect& rect, int32_t fillMode)
    {
        set(color1, color2, rect, fillMode);
    }
};

class PathGradientBrush final : public GradientBrush {
public:
    void pathGrBrush(const QColor& color1, const QColor& color2, const FOLRect& rect, int32_t fillMode)
    {
        set(color1, color2, rect, fillMode);
    }
};

// ---------------------------------------------------------------------------------------
// How the inside of a shape, line, text, outline or page background is painted.

class CFillPattern {
public:
    CFillPattern() = default;
    virtual ~CFillPattern() = default;

    int32_t m_iBrushMode = BRUSH_MODE_NORMAL;  // BrushMode
    int32_t m_iTiledHeight = 0;
    int32_t m_iTiledWidth = 0;
    // Inverted each time the page's arrangement is mirrored. Copies and archives keep it,
    // so that an undo copy or a pasted object of a mirrored page still paints mirrored.
    bool m_bFlipFillingFlag = false;

    // The FillType the pattern stands for; -1 for the bare base.
    virtual int32_t fillType() const { return -1; }
    // Same class and values, the flip flag included; a texture copy has no bitmap.
    virtual std::unique_ptr<CFillPattern> Clone() const;
    void UpdateFlipShapeFillingFlag() { m_bFlipFillingFlag = !m_bFlipFillingFlag; }

    // A new brush over rect, or null (the base, an unknown gradient mode). Only the
    // texture pattern reads bExport; no pattern reads the mapping mode. Never changes the
    // pattern's archived values.
    virtual std::unique_ptr<Brush> PrepareBrush(const FOLRect& rect, bool bExport, int mappingMode);

    // Order: brush mode, tile height, tile width, the class's own values, then the flip
    // flag as a Bool. The flag is last and optional, so archives written before it existed
    // read as unflipped; an owner that archives a pattern inline therefore never lets a
    // Bool follow it directly.
    virtual void encodeWithCoder(FOLArchiveWriter& coder) const;
    // Starting values, then the archived ones; false on damaged input (the pattern is
    // then left as it was).
    virtual bool initWithCoder(FOLArchiveReader& coder);

    // A new pattern with starting values for a FillType; null for other types.
    static std::unique_ptr<CFillPattern> makePatternForFillType(int32_t fillType);

protected:
    void copyBaseTo(CFillPattern& copy) const;
    void encodeBase(FOLArchiveWriter& coder) const;
    bool decodeBase(FOLArchiveReader& coder);
    void encodeFlipFlag(FOLArchiveWriter& coder) const;
    bool decodeFlipFlag(FOLArchiveReader& coder);
};

class CSolidFillPattern final : public CFillPattern {
public:
    QColor m_clSolidColor = QColor::fromRgbF(1, 1, 1, 1);

    void setSolidColor(const QColor& color) { m_clSolidColor = color; }

    int32_t fillType() const override { return FILL_TYPE_SOLID; }
    std::unique_ptr<CFillPattern> Clone() const override;
    std::unique_ptr<Brush> PrepareBrush(const FOLRect& rect, bool bExport, int mappingMode) override;
    void encodeWithCoder(FOLArchiveWriter& coder) const override;  // + colour
    bool initWithCoder(FOLArchiveReader& coder) override;
};

class CGradientFillPattern final : public CFillPattern {
public:
    QColor m_nscGradient1 = QColor::fromRgbF(1, 1, 1, 1);
    QColor m_nscGradient2 = QColor::fromRgbF(0, 0, 0, 0);
    int32_t m_iFillMode = GRADIENT_FROM_CORNERS;  // GradientFillMode

    std::vector<QColor> getGradientColors() const { return {m_nscGradient1, m_nscGradient2}; }
    // Element 0 becomes colour 1, element 1 colour 2; missing elements change nothing.
    void setGradientColors(const std::vector<QColor>& colors);

    int32_t fillType() const override { return FILL_TYPE_GRADIENT; }
    std::unique_ptr<CFillPattern> Clone() const override;
    // The fill mode picks the builder; the flip flag mirrors the direction where the mode
    // has a mirror image.
    std::unique_ptr<Brush> PrepareBrush(const FOLRect& rect, bool bExport, int mappingMode) override;
    void encodeWithCoder(FOLArchiveWriter& coder) const override;  // + fill mode, colour 1, colour 2
    bool initWithCoder(FOLArchiveReader& coder) override;

    std::unique_ptr<Brush> PrepareBrushForHoriVertiDrawing(const FOLRect& rect) const;
    std::unique_ptr<Brush> PrepareBrushForFWDAndBKWDDiagonalDrawing(const FOLRect& rect) const;
    std::unique_ptr<Brush> PrepareBrushForDrawingFromCentersAndCorners(const FOLRect& rect) const;
    std::unique_ptr<Brush> PrepareBrushForInsideOutsideRadialDrawing(const FOLRect& rect) const;
};

class CTextureFillPattern final : public CFillPattern {
public:
    std::string m_strTextureFileName;
    // The bitmap the last brush preparation loaded (mirrored when the flip flag was set);
    // shared with that brush. Not copied, not archived.
    std::shared_ptr<FOLMacCMBitmap> imageRep;

    void setTextureFileName(const std::string& path) { m_strTextureFileName = path; }

    int32_t fillType() const override { return FILL_TYPE_TEXTURE; }
    std::unique_ptr<CFillPattern> Clone() const override;
    // Loads a fresh bitmap on every call: with bExport the full file with the image
    // password, else the working copy. A file that cannot be read gives a brush without a
    // bitmap.
    std::unique_ptr<Brush> PrepareBrush(const FOLRect& rect, bool bExport, int mappingMode) override;
    void encodeWithCoder(FOLArchiveWriter& coder) const override;  // + path
    bool initWithCoder(FOLArchiveReader& coder) override;

private:
    std::unique_ptr<FOLMacCMBitmap> loadTexture(bool bExport) const;
};
