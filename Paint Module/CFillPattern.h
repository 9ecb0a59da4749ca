#pragma once
#include <QColor>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FOLArchiveWriter;
class FOLArchiveReader;

// FillType values.
inline constexpr int32_t FILL_TYPE_SOLID = 0;
inline constexpr int32_t FILL_TYPE_GRADIENT = 1;
inline constexpr int32_t FILL_TYPE_TEXTURE = 2;

// How the inside of a shape, line, text, outline or page background is painted. This
// holds the pattern's values; brushes are prepared from them by the painters.
class CFillPattern {
public:
    CFillPattern() = default;
    virtual ~CFillPattern() = default;

    int32_t m_iBrushMode = 9022;  // BrushMode: 9022 at start, 9023 tiled
    int32_t m_iTiledHeight = 0;
    int32_t m_iTiledWidth = 0;
    bool m_bFlipFillingFlag = false;  // in memory only: not archived, not cloned

    // The FillType the pattern stands for; -1 for the bare base.
    virtual int32_t fillType() const { return -1; }
    // Same class and values; the flip flag starts off again.
    virtual std::unique_ptr<CFillPattern> Clone() const;
    void UpdateFlipShapeFillingFlag() { m_bFlipFillingFlag = !m_bFlipFillingFlag; }

    // Order: brush mode, tile height, tile width, then the class's own values.
    virtual void encodeWithCoder(FOLArchiveWriter& coder) const;
    // Starting values, then the archived ones; false on damaged input (the pattern is
    // then left as it was).
    virtual bool initWithCoder(FOLArchiveReader& coder);

    // A new pattern with starting values for a FillType; null for other types.
    static std::unique_ptr<CFillPattern> makePatternForFillType(int32_t fillType);

protected:
    void copyBaseTo(CFillPattern& copy) const;
    bool decodeBase(FOLArchiveReader& coder);
};

class CSolidFillPattern final : public CFillPattern {
public:
    QColor m_clSolidColor = QColor::fromRgbF(1, 1, 1, 1);

    void setSolidColor(const QColor& color) { m_clSolidColor = color; }

    int32_t fillType() const override { return FILL_TYPE_SOLID; }
    std::unique_ptr<CFillPattern> Clone() const override;
    void encodeWithCoder(FOLArchiveWriter& coder) const override;  // + colour
    bool initWithCoder(FOLArchiveReader& coder) override;
};

class CGradientFillPattern final : public CFillPattern {
public:
    QColor m_nscGradient1 = QColor::fromRgbF(1, 1, 1, 1);
    QColor m_nscGradient2 = QColor::fromRgbF(0, 0, 0, 0);
    int32_t m_iFillMode = 9006;  // GradientFillMode

    std::vector<QColor> getGradientColors() const { return {m_nscGradient1, m_nscGradient2}; }
    // Element 0 becomes colour 1, element 1 colour 2; missing elements change nothing.
    void setGradientColors(const std::vector<QColor>& colors);

    int32_t fillType() const override { return FILL_TYPE_GRADIENT; }
    std::unique_ptr<CFillPattern> Clone() const override;
    void encodeWithCoder(FOLArchiveWriter& coder) const override;  // + fill mode, colour 1, colour 2
    bool initWithCoder(FOLArchiveReader& coder) override;
};

class CTextureFillPattern final : public CFillPattern {
public:
    std::string m_strTextureFileName;

    void setTextureFileName(const std::string& path) { m_strTextureFileName = path; }

    int32_t fillType() const override { return FILL_TYPE_TEXTURE; }
    std::unique_ptr<CFillPattern> Clone() const override;
    void encodeWithCoder(FOLArchiveWriter& coder) const override;  // + path
    bool initWithCoder(FOLArchiveReader& coder) override;
};
