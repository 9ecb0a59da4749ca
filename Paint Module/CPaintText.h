#pragma once
#include "CFillPattern.h"
#include "CPaintObj.h"

#include <QFont>
#include <QPainterPath>

#include <optional>
#include <string>

// One line of display text drawn as glyph outlines: the text is laid out in a font named
// by family, style and point size, turned into one path of all glyphs, and painted with a
// fill pattern clipped to that path. Being a path and a bitmap, it takes every effect.
//
// The text is laid out at its page's resolution, so a point is the same size on a page of
// any resolution. Characters the font lacks are drawn in a font that has them, one by one.
class CPaintText : public CPaintObj {
public:
    CPaintText();                             // init
    explicit CPaintText(const FOLRect& rect); // initWithPosRect:
    ~CPaintText() override;

    PaintObjectKind objectKind() const override { return PaintObjectKind::Text; }

    // --- text and font --------------------------------------------------------------------------
    void setTextString(const std::string& text) { m_strText = text; }
    const std::optional<std::string>& getTextString() const { return m_strText; }
    void setFontName(const std::string& name) { m_strFontName = name; }
    void setFontStyle(const std::string& style) { m_strFontStyle = style; }
    void setFontSize(float size) { m_fFontSize = size; }
    const std::string& getFontName() const { return m_strFontName; }
    const std::string& getFontStyle() const { return m_strFontStyle; }
    float getFontSize() const { return m_fFontSize; }
    void notifyChange(const std::string& text, int nNewCurPos) { m_strText = text; }

    // The resolution of the page the text lies on; 0 (the start) takes the page view's
    // current document's, and 300 without one.
    void setPageDPI(int dpi) { m_iPageDPI = dpi; }
    int pageDPI() const;
    // Output pixels per page pixel of an export: the letters are rasterised at the output's
    // own scale there, so their edges, and the seam to their outline, stay sharp. The text
    // rectangle, position and base rectangle stay in page pixels.
    void setExportScale(float sx, float sy);
    // Export pixels per page pixel of the bitmap last made (1 in the page view's bitmap).
    double exportToWorkingScale() const override;
    // The glyph path laid out anew, in the pixels of the bitmap last made (width x height),
    // unmirrored: what the outlines and glows follow.
    std::optional<QPainterPath> glyphPathInBitmap(int width, int height) const;

    // --- fill ------------------------------------------------------------------------------------
    using CPaintObj::setPatternArgumentForFill;
    void setPatternTypeForFill(int fillType) override;
    void setPatternArgumentForFill(const QColor& color) override;
    void setPatternArgumentForFill(const std::string& texturePath) override;
    void setPatternArgumentForFill(const std::string& texturePath, int bMode, int tWidth, int tHeight) override;
    void setPatternArgumentForFill(int gradientMode, const QColor& color1, const QColor& color2, int bMode,
                                   int tWidth, int tHeight);
    void setFillPattern(std::unique_ptr<CFillPattern> pattern) { m_pFillPattern = std::move(pattern); }
    CFillPattern* getFillPattern() const { return m_pFillPattern.get(); }
    void copyFillPatternDataFrom(const CPaintObj& source) override;
    // 0, 1 or 2 by the class of the pattern; -1 without one.
    int getFillType() const override;
    std::string getShapeStringPropertyValue(PaintPropertyId id) const override;
    void updateFlipTextFlag();
    void setTextureModifiedDate(std::optional<FOLFileTime> date) { m_tmModifiedTimeFlagForTextureFile = date; }
    void checkForModifiedFlag();

    // --- layout ------------------------------------------------------------------------------------
    // Builds m_Font, m_textRect and m_Path from the text, font and size.
    void calculatePathForText();
    // What calculatePathForText would store, leaving the object as it is: the font (none
    // when no font is found), the text rectangle (none for an empty layout) and the glyph
    // path (none for an empty text), unmirrored.
    struct CTextGlyphs {
        std::optional<QFont> font;
        std::optional<FOLRect> textRect;
        std::optional<QPainterPath> path;
    };
    CTextGlyphs layoutGlyphs() const;
    float maxHeight();
    float textLen() const { return m_textRect.size.width; }
    // Grows the position down by one line of the font.
    void defaultPosition();
    // The font the first character is drawn in when the text is laid out in font.
    static QFont getFontForText(const std::string& text, const QFont& font);
    void flipGraphicsPath() override;
    void flipGraphicsHorizontalPath() override;
    const std::optional<QPainterPath>& glyphPath() const { return m_Path; }
    const FOLRect& textRect() const { return m_textRect; }
    const QFont& usedFont() const { return m_Font; }

    // --- drawing -------------------------------------------------------------------------------------
    bool getBitmap(bool bExport, int iMapMode) override;
    void Select(bool b32Bit) override;
    void deSelect() override;

    // --- undo copies and archive -----------------------------------------------------------------------
    std::unique_ptr<CPaintObj> Clone1() const override;
    void retrieveData1(const CPaintObj& clone) override;
    // After the base values: text, font name, size, style, fill type, then the fill
    // pattern as an object of its own.
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;

    // --- fields ------------------------------------------------------------------------------------------
    std::optional<std::string> m_strText;
    std::string m_strFontName = "Arial";
    float m_fFontSize = 72;
    std::string m_strFontStyle = "Regular";
    std::unique_ptr<CFillPattern> m_pFillPattern;
    int32_t m_enumFillType = FILL_TYPE_SOLID;
    std::optional<FOLFileTime> m_tmModifiedTimeFlagForTextureFile;
    QFont m_Font;
    FOLRect m_textRect;
    std::optional<QPainterPath> m_Path;

private:
    void takeFillFromPreferences();
    // The font of the family and style at a pixel size, falling back to the family alone,
    // then "Arial"; false (and a log line) when not even that exists.
    bool lookUpFont(float pixelSize);
    std::optional<QFont> fontForPixelSize(float pixelSize) const;

    int m_iPageDPI = 0;
    float m_fExportScaleX = 1;
    float m_fExportScaleY = 1;
    // Whether the bitmap last made was rasterised at the export scale.
    bool m_bRasterScaled = false;
};
