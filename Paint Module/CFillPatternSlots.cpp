/*
 * Sets and reads pattern values through a base pointer, and archives a pattern as a nested object.
 * A dynamic_cast finds the class, so a null pointer or a pattern of another class simply falls
 * through. The nested form starts with the fill type, which tells the reader which class to create
 * before that class reads its own values.
 */
#include "CFillPatternSlots.h"

#include "FOLArchiver.h"

void FOLFillSetColor(CFillPattern* pattern, const QColor& color)
{
    if (auto* solid = dynamic_cast<CSolidFillPattern*>(pattern))
        solid->setSolidColor(color);
    else if (auto* gradient = dynamic_cast<CGradientFillPattern*>(pattern))
        gradient->m_nscGradient1 = color;
}

QColor FOLFillColor(const CFillPattern* pattern)
{
    if (auto* solid = dynamic_cast<const CSolidFillPattern*>(pattern))
        return solid->m_clSolidColor;
    if (auto* gradient = dynamic_cast<const CGradientFillPattern*>(pattern))
        return gradient->m_nscGradient1;
    return QColor();
}

void FOLFillSetTexture(CFillPattern* pattern, const std::string& texturePath, int bMode, int tWidth, int tHeight)
{
    auto* texture = dynamic_cast<CTextureFillPattern*>(pattern);
    if (!texture)
        return;
    texture->m_iBrushMode = bMode;
    // For other brush modes the tile size of an earlier call stays in the pattern.
    if (bMode == BRUSH_MODE_TILED) {
        texture->m_iTiledWidth = tWidth;
        texture->m_iTiledHeight = tHeight;
    }
    texture->setTextureFileName(texturePath);
}

void FOLFillSetGradient(CFillPattern* pattern, int gradientMode, const QColor& color1, const QColor& color2,
                        int bMode, int tWidth, int tHeight)
{
    auto* gradient = dynamic_cast<CGradientFillPattern*>(pattern);
    if (!gradient)
        return;
    gradient->m_iBrushMode = bMode;
    if (bMode == BRUSH_MODE_TILED) {
        gradient->m_iTiledWidth = tWidth;
        gradient->m_iTiledHeight = tHeight;
    }
    gradient->setGradientColors({color1, color2});
    gradient->m_iFillMode = gradientMode;
}

void FOLEncodeNestedPattern(FOLArchiveWriter& coder, const CFillPattern* pattern)
{
    coder.beginObject();
    // A null pointer and a bare base pattern both write -1 and no values, so both come back as
    // null.
    const int32_t type = pattern ? pattern->fillType() : -1;
    coder.encodeInt32(type);
    if (type >= FILL_TYPE_SOLID)
        pattern->encodeWithCoder(coder);
    coder.endObject();
}

bool FOLDecodeNestedPattern(FOLArchiveReader& coder, std::unique_ptr<CFillPattern>& pattern)
{
    int32_t type = -1;
    // The range is checked here because the factory answers null for -1 and for an unknown type
    // alike; a 3 would otherwise pass as "no pattern".
    if (!coder.beginObject() || !coder.decodeInt32(type) || type < -1 || type > FILL_TYPE_TEXTURE)
        return false;
    std::unique_ptr<CFillPattern> read = CFillPattern::makePatternForFillType(type);
    if ((read && !read->initWithCoder(coder)) || !coder.endObject())
        return false;
    // Reached only after the object has closed properly; on any failure the caller keeps its old
    // pattern.
    pattern = std::move(read);
    return true;
}
