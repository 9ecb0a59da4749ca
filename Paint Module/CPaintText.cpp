/*
 * Draws text as glyph outlines filled with a colour, gradient or texture. layoutGlyphs does the
 * layout without touching the object, calculatePathForText stores its font, rectangle and path,
 * and getBitmap rasterises that path through a brush and hands the image to setBmpImage. getBitmap
 * also records whether the export scale was used, and exportToWorkingScale and glyphPathInBitmap
 * rely on that, so they describe the bitmap made last. The fill lives in two fields, the pattern
 * object and m_enumFillType, and getBitmap passes both to the pattern manager.
 */
#include "CPaintText.h"

#include "CApplicationContext.h"
#include "CCanvasData.h"
#include "CEffectRecord.h"
#include "CFillPatternSlots.h"
#include "CPatternManager.h"
#include "FOLArchiver.h"
#include "FOLFontLookup.h"
#include "FOLMac_DrawCanvas.h"
#include "FOLQImageBridge.h"
#include "I_UI_Object_Info_Updater.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtGlobal>

#include <cmath>

namespace {

constexpr int kPointsPerInch = 72;
constexpr int kDefaultTextDPI = 300;
// Text runs on one line: the container is as wide as the platform's default.
constexpr double kLineWidth = 1.0e7;
// getBitmap tests its float sizes against this before casting them to int, because converting an
// out-of-range float is undefined.
constexpr float kMaxBitmapSide = 32767.0f;

QVariant preference(const char* key)
{
    CApplicationContext* context = CApplicationContext::shared();
    return context ? context->getPrefrenceInfo(key) : QVariant();
}

int preferenceInt(const char* key, int fallback)
{
    const QVariant value = preference(key);
    bool ok = false;
    // ok stays false for a missing value and turns false for one that isn't a number, so both give
    // the fallback, while a stored 0 is kept.
    const int number = value.isValid() ? value.toInt(&ok) : 0;
    return ok ? number : fallback;
}

CCanvasData* currentCanvas()
{
    CApplicationContext* context = CApplicationContext::shared();
    return context ? context->currentCanvas() : nullptr;
}

// Line breaks of the text become the layout's own line separators.
QString layoutText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    // QTextLayout doesn't break lines at '\n' but does at the separator. One character replaces
    // one, so character positions stay the same.
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return s;
}

} // namespace

CPaintText::CPaintText()
{
    takeFillFromPreferences();
}

CPaintText::CPaintText(const FOLRect& rect) : CPaintObj(rect)
{
    takeFillFromPreferences();
}

CPaintText::~CPaintText() = default;

void CPaintText::takeFillFromPreferences()
{
    // Red stands in for any colour missing from the preferences. In each case the type is set
    // before the arguments, since setting the type creates the pattern that receives them.
    const QColor red = folCalibratedColor(1, 0, 0);
    switch (preferenceInt("PrevFillModeForTEXT", FILL_TYPE_SOLID)) {
    case FILL_TYPE_SOLID:
        setPatternTypeForFill(FILL_TYPE_SOLID);
        setPatternArgumentForFill(CEffectRecord::preferenceColor("PrevSoildColorForTEXT", red));
        break;
    case FILL_TYPE_GRADIENT:
        setPatternTypeForFill(FILL_TYPE_GRADIENT);
        setPatternArgumentForFill(preferenceInt("PrevGradientFillTypeForTEXT", GRADIENT_HORIZONTAL),
                                  CEffectRecord::preferenceColor("PrevStartColorForTEXT", red),
                                  CEffectRecord::preferenceColor("PrevEndColorForTEXT", folCalibratedColor(0, 0, 1)),
                                  BRUSH_MODE_NORMAL, 0, 0);
        break;
    case FILL_TYPE_TEXTURE: {
        const QVariant path = preference("PrevTextureFileNameInTEXT");
        if (path.isValid() && !path.toString().isEmpty()) {
            setPatternTypeForFill(FILL_TYPE_TEXTURE);
            setPatternArgumentForFill(path.toString().toStdString(), BRUSH_MODE_NORMAL, 0, 0);
        } else {
            setPatternTypeForFill(FILL_TYPE_SOLID);
            setPatternArgumentForFill(red);
        }
        break;
    }
    default:  // an unknown mode leaves the text without a fill
        // The type says solid here while the pattern is null, so getFillType reports -1 and the
        // pattern manager returns no brush.
        m_enumFillType = FILL_TYPE_SOLID;
        m_pFillPattern.reset();
        break;
    }
}

int CPaintText::pageDPI() const
{
    if (m_iPageDPI > 0)
        return m_iPageDPI;
    CCanvasData* canvas = currentCanvas();
    // A canvas with a resolution of 0 or less counts as no canvas, so the result is always
    // positive and can scale the font.
    return canvas && canvas->getDPI() > 0 ? canvas->getDPI() : kDefaultTextDPI;
}

void CPaintText::setExportScale(float sx, float sy)
{
    // One bad factor resets both: (2, NaN) becomes (1, 1). The scaled sizes and the square root in
    // exportToWorkingScale therefore never start from a negative, zero or non-finite factor.
    const bool usable = std::isfinite(sx) && std::isfinite(sy) && sx > 0 && sy > 0;
    m_fExportScaleX = usable ? sx : 1;
    m_fExportScaleY = usable ? sy : 1;
}

double CPaintText::exportToWorkingScale() const
{
    // One number has to stand for two factors, so it is their geometric mean: 2 and 8 give 4. The
    // flag comes from the last getBitmap but the factors are read now, so set the scale before
    // making the bitmap and keep it until this is read.
    return m_bRasterScaled ? std::sqrt(double(m_fExportScaleX) * m_fExportScaleY) : 1.0;
}

std::optional<QPainterPath> CPaintText::glyphPathInBitmap(int width, int height) const
{
    CTextGlyphs glyphs = layoutGlyphs();
    // A page view bitmap already has the path's own pixels, so the path goes back unscaled. The
    // size tests keep the divisions below from dividing by zero.
    if (!glyphs.path || !m_bRasterScaled || !glyphs.textRect || !(glyphs.textRect->size.width > 0) ||
        !(glyphs.textRect->size.height > 0))
        return glyphs.path;
    // The factors come from the real bitmap size, not the export scale, so the path matches the
    // bitmap's whole-pixel size. A 200 x 50 text rectangle in a 400 x 100 bitmap is scaled by 2
    // both ways.
    return QTransform::fromScale(width / glyphs.textRect->size.width, height / glyphs.textRect->size.height)
        .map(*glyphs.path);
}

// --- fill ----------------------------------------------------------------------------------------

void CPaintText::setPatternTypeForFill(int fillType)
{
    m_enumFillType = fillType;
    // The old pattern is destroyed with its colours or texture, so arguments set before this call
    // are lost.
    m_pFillPattern = CFillPattern::makePatternForFillType(fillType);
}

void CPaintText::setPatternArgumentForFill(const QColor& color)
{
    FOLFillSetColor(m_pFillPattern.get(), color);
}

void CPaintText::setPatternArgumentForFill(const std::string& texturePath)
{
    // The cast gives null for a missing pattern as well as for one of another class, and the path
    // is then ignored.
    if (auto* texture = dynamic_cast<CTextureFillPattern*>(m_pFillPattern.get()))
        texture->setTextureFileName(texturePath);
}

void CPaintText::setPatternArgumentForFill(const std::string& texturePath, int bMode, int tWidth, int tHeight)
{
    FOLFillSetTexture(m_pFillPattern.get(), texturePath, bMode, tWidth, tHeight);
}

void CPaintText::setPatternArgumentForFill(int gradientMode, const QColor& color1, const QColor& color2, int bMode,
                                           int tWidth, int tHeight)
{
    FOLFillSetGradient(m_pFillPattern.get(), gradientMode, color1, color2, bMode, tWidth, tHeight);
}

void CPaintText::copyFillPatternDataFrom(const CPaintObj& source)
{
    auto* text = dynamic_cast<const CPaintText*>(&source);
    if (!text || text == this)
        return;
    // A clone gives each text its own pattern, as the unique_ptr requires. A source without a
    // pattern clears this one's.
    m_pFillPattern = text->m_pFillPattern ? text->m_pFillPattern->Clone() : nullptr;
}

int CPaintText::getFillType() const
{
    return m_pFillPattern ? m_pFillPattern->fillType() : -1;
}

std::string CPaintText::getShapeStringPropertyValue(PaintPropertyId id) const
{
    auto* texture = dynamic_cast<const CTextureFillPattern*>(m_pFillPattern.get());
    // The path is given only when the pattern's class and the recorded fill type both say texture;
    // otherwise the result is empty.
    if (id != PROP_TEXTURE_FILE || !texture || m_enumFillType != FILL_TYPE_TEXTURE)
        return {};
    return texture->m_strTextureFileName;
}

void CPaintText::updateFlipTextFlag()
{
    if (m_pFillPattern)
        m_pFillPattern->UpdateFlipShapeFillingFlag();
}

void CPaintText::checkForModifiedFlag()
{
    if (getFillType() != FILL_TYPE_TEXTURE)
        return;
    std::error_code error;
    // The error_code form reports a missing or unreadable file through error instead of throwing.
    const FOLFileTime stamp = std::filesystem::last_write_time(getShapeStringPropertyValue(PROP_TEXTURE_FILE), error);
    // The bitmap is kept only if the file's time could be read and equals the recorded one. A read
    // error or a missing record counts as a change. The new time isn't stored here; that is left
    // to setTextureModifiedDate.
    if (!error && m_tmModifiedTimeFlagForTextureFile && FOLSameFileTime(*m_tmModifiedTimeFlagForTextureFile, stamp)) {
        m_bValueChanged = false;
        return;
    }
    setBmpImage(nullptr);
    m_bValueChanged = true;
}

// --- layout ----------------------------------------------------------------------------------------

std::optional<QFont> CPaintText::fontForPixelSize(float pixelSize) const
{
    if (FOLFontFamilyExists(m_strFontName))
        return FOLFontForFamilyAndStyle(m_strFontName, m_strFontStyle, pixelSize);
    // The stand-in family keeps the text's style: a bold title stays bold.
    if (FOLFontFamilyExists("Arial"))
        return FOLFontForFamilyAndStyle("Arial", m_strFontStyle, pixelSize);
    qWarning("Arial font is missing in system");
    return std::nullopt;
}

bool CPaintText::lookUpFont(float pixelSize)
{
    std::optional<QFont> font = fontForPixelSize(pixelSize);
    // On failure m_Font keeps its earlier value, which layoutGlyphs can still measure with.
    if (font)
        m_Font = *font;
    return font.has_value();
}

void CPaintText::calculatePathForText()
{
    CTextGlyphs glyphs = layoutGlyphs();
    // Font and rectangle are replaced only when the layout produced them, but the path always is.
    // An empty text thus clears the path and leaves the last rectangle in place. Any flip made to
    // m_Path is lost too, since the new path is unmirrored.
    if (glyphs.font)
        m_Font = *glyphs.font;
    if (glyphs.textRect)
        m_textRect = *glyphs.textRect;
    m_Path = std::move(glyphs.path);
}

CPaintText::CTextGlyphs CPaintText::layoutGlyphs() const
{
    CTextGlyphs glyphs;
    // Points become pixels at the page's resolution: 36 points at 300 DPI are 36 * 300 / 72 = 150
    // pixels.
    const float pixelSize = m_fFontSize * static_cast<float>(pageDPI()) / kPointsPerInch;
    glyphs.font = fontForPixelSize(pixelSize);
    const bool haveFont = glyphs.font.has_value();
    if (!m_strText || m_strText->empty())
        return glyphs;

    // The layout substitutes a font that has it for every character the chosen font lacks.
    QTextLayout layout(layoutText(*m_strText), haveFont ? *glyphs.font : m_Font);
    // Without caching, endLayout drops most of the layout data, which glyphRuns below would then
    // have to work out again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    double width = 0;
    // createLine returns an invalid line once the text is used up, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's height and natural width are read, as this is
        // what fills the line with text. It is so large that in practice only the separators break
        // lines.
        line.setLineWidth(kLineWidth);
        line.setPosition(QPointF(0, y));
        // Lines are stacked by their heights: two lines of 40 pixels stand at y 0 and 40 and give
        // a total of 80.
        y += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    if (layout.lineCount() == 0 || y <= 0)
        return glyphs;
    FOLRect textRect = FOLMakeRect(0, 0, static_cast<float>(width), static_cast<float>(y));

    QPainterPath path;
    // With no font found, the rectangle is still measured with m_Font, but the path stays present
    // and empty.
    if (haveFont) {
        // A run holds glyphs of a single font, so substituted characters get their outlines from
        // their own raw font rather than the chosen one.
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphIndexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            // A glyph index means something only in its run's raw font. Its outline starts at the
            // glyph's own origin, so it is moved to its place in the layout.
            for (qsizetype i = 0; i < glyphIndexes.size() && i < positions.size(); ++i)
                path.addPath(raw.pathForGlyph(glyphIndexes[i]).translated(positions[i]));
        }
    }
    // A glyph reaching left of the origin moves the path right and widens the rectangle.
    const QRectF bounds = path.boundingRect();
    const double tx = bounds.x() < 0 ? -bounds.x() : 0;
    path.translate(tx, 0);
    const QRectF moved = path.boundingRect();
    // With a text width of 100 and a path from x -3 that is 103 wide, tx is 3 and the result is 3
    // + 103 + 0 = 106. A path from x 2 that is 95 wide gives 0 + 100 + 2 = 102.
    textRect.size.width =
        static_cast<float>(tx + std::max<double>(textRect.size.width, moved.width()) + (path.isEmpty() ? 0 : moved.x()));
    glyphs.textRect = textRect;
    glyphs.path = path;
    return glyphs;
}

float CPaintText::maxHeight()
{
    if (!m_strText || m_strText->empty())
        return 1;
    // This is a full new layout, so m_Font, m_textRect and m_Path are refreshed as a side effect.
    calculatePathForText();
    return m_textRect.size.height;
}

void CPaintText::defaultPosition()
{
    CCanvasData* canvas = currentCanvas();
    // Without a canvas the point size is used directly as a pixel size.
    const float size = canvas ? static_cast<float>(canvas->getDPI()) * m_fFontSize / kPointsPerInch : m_fFontSize;
    if (!lookUpFont(size))
        return;
    const float h = static_cast<float>(QFontMetricsF(m_Font).lineSpacing());
    // Lowering the origin and raising the height by the same amount keeps the opposite edge fixed:
    // y 100 and height 20 with a line of 30 become y 70 and height 50, still ending at 120.
    m_rcPosition.origin.y -= h;
    m_rcPosition.size.height += h;
}

QFont CPaintText::getFontForText(const std::string& text, const QFont& font)
{
    if (text.empty())
        return font;
    QTextLayout layout(layoutText(text), font);
    layout.beginLayout();
    // Only the first line is laid out, which is enough to learn the font of the first character.
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(kLineWidth);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(0, 1);
    if (runs.isEmpty())
        return font;
    QFont used = font;
    // Only the family is swapped; size and other attributes stay those of the font passed in.
    used.setFamily(runs.first().rawFont().familyName());
    return used;
}

void CPaintText::flipGraphicsPath()
{
    if (!m_Path)
        return;
    // Maps y to height - y, so the path stays inside the text rectangle: in a height of 50, y 10
    // goes to 40. A second call restores the path. m_textRect must belong to the current path.
    QTransform mirror(1, 0, 0, -1, 0, m_textRect.size.height);
    m_Path = mirror.map(*m_Path);
}

void CPaintText::flipGraphicsHorizontalPath()
{
    if (!m_Path)
        return;
    // Maps x to width - x within the text rectangle, leaving y alone.
    QTransform mirror(-1, 0, 0, 1, m_textRect.size.width, 0);
    m_Path = mirror.map(*m_Path);
}

// --- the bitmap ----------------------------------------------------------------------------------------

bool CPaintText::getBitmap(bool bExport, int iMapMode)
{
    // An empty text counts as success, and the bitmap held so far is left alone.
    if (!m_strText || m_strText->empty())
        return true;
    calculatePathForText();
    const float w = m_textRect.size.width, h = m_textRect.size.height;
    // Both sizes take the unscaled w and h, so an export doesn't change the object's size on the
    // page.
    m_rcPosition.size = FOLSize{w, h};
    m_rcBaseRect.size = FOLSize{w, h};
    // On export the letters are drawn at the output's scale; the page view draws them in
    // page pixels.
    const bool scaled = bExport && (m_fExportScaleX != 1 || m_fExportScaleY != 1);
    const float fw = scaled ? w * m_fExportScaleX : w, fh = scaled ? h * m_fExportScaleY : h;
    // NaN would slip past the size comparisons, as every comparison with it is false, so
    // finiteness is tested first.
    if (!std::isfinite(fw) || !std::isfinite(fh) || fw > kMaxBitmapSide || fh > kMaxBitmapSide)
        return false;
    // The cast drops fractions, so a text 0.9 pixels wide gets W = 0 and fails below.
    const int W = static_cast<int>(fw), H = static_cast<int>(fh);
    if (W < 1 || H < 1 || !m_Path)
        return false;
    // The factor is taken from the truncated size: w = 10.3 at scale 2 gives 20.6, W = 20 and a
    // factor of 20 / 10.3, so the letters fit the bitmap exactly instead of losing their right
    // edge.
    const QTransform toBitmap = scaled ? QTransform::fromScale(W / w, H / h) : QTransform();
    const QPainterPath letters = toBitmap.map(*m_Path);

    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    // A new QImage holds undefined pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    const CPatternManager manager;
    const FOLMac_DrawCanvas canvas;
    // The brush is laid over the bitmap itself, so gradients and textures line up with the
    // letters wherever the text stands on the page.
    const FOLRect area = FOLMakeRect(0, 0, static_cast<float>(scaled ? W : w), static_cast<float>(scaled ? H : h));
    std::unique_ptr<Brush> brush = manager.GetPatternBrush(area, m_pFillPattern.get(), m_enumFillType, bExport, iMapMode);
    const QRectF full(0, 0, W, H);
    const int feather = getIntPropertyValue(PROP_ALPHA_FEATHER);
    QImage result;
    if (feather == 0) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The letters act as a clip, so one rectangle fill paints them all with a continuous
        // brush.
        painter.setClipPath(letters);
        canvas.fillRectangle(painter, brush.get(), full);
        // Painting has to be finished before the image is converted.
        painter.end();
        result = image.convertToFormat(QImage::Format_RGBA8888);
    } else {
        // The fill lies under the whole bitmap; only the alpha follows the letters, so a
        // feathered edge fades into the fill's own colour.
        {
            QPainter painter(&image);
            canvas.fillRectangle(painter, brush.get(), full);
        }
        QImage coverage(W, H, QImage::Format_ARGB32_Premultiplied);
        coverage.fill(Qt::transparent);
        {
            // The same brush is used as for the fill, so any transparency of its own also ends up
            // in the copied alpha.
            QPainter painter(&coverage);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipPath(letters);
            canvas.fillRectangle(painter, brush.get(), full);
        }
        // This format isn't premultiplied, so the alpha can be replaced without altering the
        // colour bytes.
        result = image.convertToFormat(QImage::Format_RGBA8888);
        const QImage alpha = coverage.convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < H; ++y) {
            uchar* out = result.scanLine(y);
            const uchar* a = alpha.constScanLine(y);
            for (int x = 0; x < W; ++x)
                out[4 * x + 3] = a[4 * x + 3];
        }
    }
    std::unique_ptr<FOLMacCMBitmap> bitmap = FOLBitmapFromImage(result);
    if (!bitmap)
        return false;
    // Set only once a bitmap exists, so after a failure the flag still matches the older bitmap.
    m_bRasterScaled = scaled;
    setBmpImage(std::shared_ptr<FOLMacCMBitmap>(std::move(bitmap)));
    return true;
}

void CPaintText::Select(bool b32Bit)
{
    CText_Obj_Info_Updater updater;
    notifySelection(updater, true);
}

void CPaintText::deSelect()
{
    CText_Obj_Info_Updater updater;
    notifySelection(updater, false);
}

// --- undo copies and archive -------------------------------------------------------------------------------

std::unique_ptr<CPaintObj> CPaintText::Clone1() const
{
    // The constructor fills the copy from the preferences, and the lines below replace that. The
    // font, text rectangle, path and raster flag aren't copied here, so the copy needs its own
    // layout before they can be used.
    auto copy = std::make_unique<CPaintText>();
    copyBaseDataTo(*copy);
    copy->m_strFontName = m_strFontName;
    copy->m_fFontSize = m_fFontSize;
    copy->m_strFontStyle = m_strFontStyle;
    copy->m_strText = m_strText;
    copy->m_pFillPattern = m_pFillPattern ? m_pFillPattern->Clone() : nullptr;
    copy->m_enumFillType = m_enumFillType;
    copy->m_tmModifiedTimeFlagForTextureFile = m_tmModifiedTimeFlagForTextureFile;
    copy->m_iPageDPI = m_iPageDPI;
    copy->m_fExportScaleX = m_fExportScaleX;
    copy->m_fExportScaleY = m_fExportScaleY;
    return copy;
}

void CPaintText::retrieveData1(const CPaintObj& clone)
{
    auto* text = retrieveBaseData1<CPaintText>(clone);
    if (!text)
        return;
    // The bitmap shows the text before the restore, so it is dropped rather than kept beside the
    // restored values.
    setBmpImage(nullptr);
    m_bValueChanged = true;
    m_strFontName = text->m_strFontName;
    m_strFontStyle = text->m_strFontStyle;
    m_fFontSize = text->m_fFontSize;
    m_strText = text->m_strText;
    m_rcPosition = text->m_rcPosition;
    m_rcBaseRect = text->m_rcBaseRect;
    m_bFlipObjectFlag = text->m_bFlipObjectFlag;
}

void CPaintText::encodeWithCoder(FOLArchiveWriter& coder) const
{
    // The order of writes is the format: initWithCoder reads the same values in the same sequence,
    // so a change here needs the same change there.
    CPaintObj::encodeWithCoder(coder);
    // Nil keeps a text that was never set apart from an empty string.
    if (m_strText)
        coder.encodeString(*m_strText);
    else
        coder.encodeNil();
    coder.encodeString(m_strFontName);
    coder.encodeFloat(m_fFontSize);
    coder.encodeString(m_strFontStyle);
    coder.encodeInt32(m_enumFillType);
    FOLEncodeNestedPattern(coder, m_pFillPattern.get());
}

bool CPaintText::initWithCoder(FOLArchiveReader& coder)
{
    if (!CPaintObj::initWithCoder(coder))
        return false;
    std::optional<std::string> text;
    // The type is looked at before decoding, since nil and a string need different calls.
    if (coder.nextType() == FOLArchiveType::Nil) {
        if (!coder.decodeNil())
            return false;
    } else {
        std::string value;
        if (!coder.decodeString(value))
            return false;
        text = value;
    }
    // Everything is read into locals and assigned only after the last read succeeds, so a damaged
    // archive can't leave these fields half replaced. The base values have already been read by
    // then.
    std::string name, style;
    float size = 0;
    int32_t fillType = 0;
    std::unique_ptr<CFillPattern> pattern;
    // The || chain reads left to right and stops at the first failure, which keeps the archive
    // order. A non-finite size is refused because the layout scales the font by it.
    if (!coder.decodeString(name) || !coder.decodeFloat(size) || !std::isfinite(size) ||
        !coder.decodeString(style) || !coder.decodeInt32(fillType) || !FOLDecodeNestedPattern(coder, pattern))
        return false;
    m_strText = text;
    m_strFontName = name;
    m_fFontSize = size;
    m_strFontStyle = style;
    m_enumFillType = fillType;
    m_pFillPattern = std::move(pattern);
    return true;
}
